#pragma once
// Throwing away every own exam: a dated backup of the whole database first,
// then the emptied own-exam list, saved at once. Without its backup nothing
// is cleared.

#include "model/list_registry.h"
#include "model/store_secrets.h"
#include "model/store_status.h"

#include <ctime>
#include <filesystem>

namespace zembrik {

struct OwnExamClearing {
    enum class Outcome {
        BackupFailed, // nothing cleared
        Cleared,      // cleared and saved
        SaveFailed,   // cleared in memory, the database file not written
    };
    Outcome outcome = Outcome::BackupFailed;
    std::filesystem::path backupPath;
    std::filesystem::path databasePath;
};

// `status` receives the backup's notice (and the writers' own reports).
OwnExamClearing ClearOwnExams(ListRegistry& lists, const std::filesystem::path& backupFolder,
                              const std::filesystem::path& dbFolder, const std::tm& localTime,
                              const StoreSecrets& secrets, const StatusSink& status);

} // namespace zembrik
