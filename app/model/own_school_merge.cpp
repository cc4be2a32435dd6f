/*
 * Swaps the own-school lists for the staged ones. ReplaceMySchoolLists first asks
 * PlanOwnSchoolReplace what would be lost and may stop there, then saves a backup, tells the
 * caller which kinds go, moves the lists and saves the file. The order matters: question, backup
 * and announcement all need the old records, which Replace frees.
 */
#include "model/own_school_merge.h"

#include "model/database_save.h"
#include "model/roster_identity.h"

#include <algorithm>

namespace zembrik {

namespace {

// The counter is read before clear and put back after it, so a next id of 65 is still 65 whatever
// clear does to it. The staged list is emptied by assignment, not by a clear, since its records
// now belong to the own list.
template <class T>
bool Replace(ListRegistry& r, RecordList<T>& own, RecordList<T>& staged, void (*clear)(ListRegistry&), int* counter)
{
    if (staged.empty()) return false;
    const int kept = counter != nullptr ? *counter : 0;
    clear(r);
    if (counter != nullptr) *counter = kept;
    own = staged;
    own.cursor = nullptr;
    staged = RecordList<T>{};
    return true;
}

} // namespace

bool OwnSchoolLoss::any() const
{
    // Both tests are needed: going from 64 to 70 students can still lose one whose number is not
    // staged.
    return !lostNumbers.empty() ||
           std::any_of(counts.begin(), counts.end(), [](const OwnListShrink& c) { return c.after < c.before; });
}

OwnSchoolLoss PlanOwnSchoolReplace(const ListRegistry& r)
{
    OwnSchoolLoss loss;
    // A kind with nothing staged stays as it is.
    auto count = [&](int kind, int own, int staged) {
        if (staged > 0) loss.counts.push_back({kind, own, staged});
    };
    count(0, r.MySchools.count, r.DownloadedSchools.count);
    count(1, r.MyClasses.count, r.DownloadedClasses.count);
    count(2, r.MyStudents.count, r.DownloadedStudents.count);
    count(3, r.MyTeachers.count, r.DownloadedTeachers.count);
    // With no students staged the own ones stay, so none may be listed as lost.
    if (!r.DownloadedStudents.empty())
        loss.lostNumbers = PairStudentsByNumber(r.MyStudents, r.DownloadedStudents).lostNumbers;
    return loss;
}

DownloadMergeResult ReplaceMySchoolLists(ListRegistry& r, const DownloadMergeContext& context)
{
    DownloadMergeResult out;
    // Without a confirmLoss callback the replace goes on unasked.
    if (const OwnSchoolLoss loss = PlanOwnSchoolReplace(r);
        loss.any() && context.confirmLoss && !context.confirmLoss(loss)) {
        ClearStagingLists(r);
        out.result = 2;
        return out;
    }
    if (!context.backupFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(context.backupFolder, ec);
        const StoreResult backup =
            SaveDatabaseBackup(r, context.backupFolder, context.localTime, context.secrets, context.status);
        if (!backup.ok && !backup.nothingWritten) {
            ClearStagingLists(r);
            out.error = backup.error;
            return out;
        }
    }
    RosterMergeOutcome& kinds = out.rosters;
    // Noted before the moves, which empty the staging lists.
    kinds.schools = !r.DownloadedSchools.empty();
    kinds.classes = !r.DownloadedClasses.empty();
    kinds.students = !r.DownloadedStudents.empty();
    kinds.teachers = !r.DownloadedTeachers.empty();
    if (context.beforeRosterReplace && (kinds.schools || kinds.classes || kinds.students || kinds.teachers))
        context.beforeRosterReplace(kinds);
    Replace(r, r.MySchools, r.DownloadedSchools, ClearMySchools, nullptr);
    Replace(r, r.MyClasses, r.DownloadedClasses, ClearMyClasses, &r.NextMyClassId);
    Replace(r, r.MyStudents, r.DownloadedStudents, ClearMyStudents, &r.NextMyStudentId);
    Replace(r, r.MyTeachers, r.DownloadedTeachers, ClearMyTeachers, &r.NextMyTeacherId);
    // The clears showed the own lists while they were empty; show them whole.
    AliasMySchoolLists(r);
    DatabaseSaveOptions options;
    options.serviceHostName = context.serviceHost;
    const StoreResult saved =
        SaveDatabaseXml(r, context.dbDir / "ZembrikData.xml", context.secrets, context.status, options);
    // The lists in memory stay replaced when the save fails; nothing is rolled back.
    if (!saved.ok && !saved.nothingWritten) {
        out.error = saved.error;
        return out;
    }
    out.result = 1;
    return out;
}

} // namespace zembrik
