#pragma once
// Reading ZembrikData.xml: the load replaces the database with the file's
// content; the merge adds a second file's records to it.

#include "model/exam_links.h"
#include "model/list_registry.h"
#include "model/store_secrets.h"
#include "model/store_status.h"

#include <cstdint>
#include <filesystem>
#include <functional>

namespace zembrik {

// The parts of the database file, as a load reaches them.
enum class DatabasePart { File, Schools, Classes, Students, Teachers, Exams };

struct DatabaseReadOptions {
    // False takes the enciphered values as they stand.
    bool decipher = true;
    // Rebuilds a catalogue exam's topic map from the topic trees (none
    // without one, as when the tree is missing).
    TopicMapBuilder buildTopicMap;
    // The merge's idea of "now" (seconds since 1970); 0 takes the clock.
    std::uint32_t now = 0;
    // The load's last word: run when the whole file was read, before the
    // database lists go. False keeps them (the caller has said why).
    std::function<bool()> beforeReplace;
    // Told as the read begins a part (the whole file's parse first), for a
    // caller that says what is being loaded.
    std::function<void(DatabasePart)> reaching;
};

// Reads the whole file into fresh lists and, only when all of it was read,
// puts them in place of the database lists (and empties the report history).
// On failure the lists stay as they were, the status shows the path followed
// by ("NoForm", "Message", 33), or by kNotDatabaseText for a file whose root
// is not the database's, and the result says why. After a successful
// load the caller drops its current school, class, student and teacher.
StoreResult ReadDatabaseXml(ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                            const StatusSink& status, const DatabaseReadOptions& options = {});

// Adds the file's records, matching every list by id. The file is read in
// full before anything changes, so a failure leaves the lists as they were.
StoreResult MergeDatabaseXml(ListRegistry& r, const std::filesystem::path& path, const StoreSecrets& secrets,
                             const StatusSink& status, const DatabaseReadOptions& options = {});

inline constexpr UiTextRef kDatabaseReadFailedText{"NoForm", "Message", 33};
// Any other XML file (a topic tree, the users file) read as the database
// would empty every list.
inline constexpr UiTextRef kNotDatabaseText{"NoForm", "ImportSafetyTexts", 0};
inline constexpr char kDatabaseRootName[] = "ZembrikDB";
// The database menu's texts after a successful load and merge (file name or
// path followed by the text).
inline constexpr UiTextRef kDatabaseLoadedText{"NoForm", "Message", 47};
inline constexpr UiTextRef kDatabaseMergedText{"NoForm", "Message", 50};

} // namespace zembrik
