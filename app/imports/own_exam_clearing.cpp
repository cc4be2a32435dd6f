/*
 * Backs the database up, clears the own exams and writes the database file, strictly in that
 * order.
 */
#include "imports/own_exam_clearing.h"

#include "model/database_save.h"

namespace zembrik {

OwnExamClearing ClearOwnExams(ListRegistry& lists, const std::filesystem::path& backupFolder,
                              const std::filesystem::path& dbFolder, const std::tm& localTime,
                              const StoreSecrets& secrets, const StatusSink& status)
{
    OwnExamClearing out;
    // Both paths are set before the first return, so a caller can name the file after a failure
    // too.
    out.backupPath = DatedBackupPath(backupFolder, localTime);
    out.databasePath = dbFolder / "ZembrikData.xml";
    // Without a working folder there is nowhere to keep the backup.
    if (backupFolder.empty() || dbFolder.empty()) return out;
    const StoreResult backup = SaveDatabaseBackup(lists, backupFolder, localTime, secrets, status);
    // An empty database leaves nothing to keep.
    if (!backup.ok && !backup.nothingWritten) return out;
    ClearMyExams(lists);
    DatabaseSaveOptions options;
    // Clearing can leave the lists empty. The file must be written even then, or it would keep the
    // old exams.
    options.writeWhenEmpty = true;
    const StoreResult saved = SaveDatabaseXml(lists, out.databasePath, secrets, status, options);
    out.outcome = saved.ok ? OwnExamClearing::Outcome::Cleared : OwnExamClearing::Outcome::SaveFailed;
    return out;
}

} // namespace zembrik
