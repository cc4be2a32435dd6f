#pragma once
// Writing the whole database into ZembrikData.xml (or a backup copy of it).

#include "model/list_registry.h"
#include "model/store_secrets.h"
#include "model/store_status.h"

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <string>

namespace zembrik {

struct DatabaseSaveOptions {
    // The web service host, named in the message about a failed students part.
    std::u16string serviceHostName;
    // An empty database is normally not written, so that an empty start can
    // never wipe the file; a reset that empties the lists on purpose sets this.
    bool writeWhenEmpty = false;
    // The file text may not grow past this.
    std::size_t maxFileBytes = std::size_t{1} << 31;
};

// True when none of the ten saved lists holds a record.
bool DatabaseIsEmpty(const ListRegistry& r);

// The file text, or an exception (std::length_error past maxFileBytes). A
// failure inside the students part is reported through `status` before the
// exception goes on.
std::string BuildDatabaseXml(const ListRegistry& r, const StoreSecrets& secrets, const StatusSink& status,
                             const DatabaseSaveOptions& options = {});

// Writes the file through a temporary file in the same folder; on failure the
// old file stays as it was. An empty database is not written unless
// options.writeWhenEmpty: the result is then not ok and says nothingWritten.
StoreResult SaveDatabaseXml(const ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                            const StatusSink& status, const DatabaseSaveOptions& options = {});

// "ZembrikData_%04d%02d%02d_%02d%02d%02d.xml" in the backup folder for the
// given local time.
std::filesystem::path DatedBackupPath(const std::filesystem::path& backupFolder, const std::tm& localTime);

// The dated backup; on success the status shows ("NoForm", "Message", 46)
// with the path.
StoreResult SaveDatabaseBackup(const ListRegistry& r, const std::filesystem::path& backupFolder,
                               const std::tm& localTime, const StoreSecrets& secrets, const StatusSink& status,
                               const DatabaseSaveOptions& options = {});

// The login copy "ZembrikData_<label>_1.xml" to "_3.xml": the first that does
// not exist yet, else the one written longest ago.
std::filesystem::path NumberedBackupPath(const std::filesystem::path& backupFolder, std::u16string_view label);

inline constexpr UiTextRef kSaveStudentsFailedText{"NoForm", "Message", 10};
inline constexpr UiTextRef kBackupWrittenText{"NoForm", "Message", 46};

} // namespace zembrik
