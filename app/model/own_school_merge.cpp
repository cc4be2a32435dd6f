#include "model/own_school_merge.h"

#include "model/database_save.h"

namespace zembrik {

namespace {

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

// The kinds whose staged records would leave fewer than half of a non-empty
// own list.
std::vector<OwnListShrink> Shrinks(const ListRegistry& r)
{
    std::vector<OwnListShrink> out;
    auto check = [&](int kind, int own, int staged) {
        if (staged > 0 && own > 0 && staged * 2 < own) out.push_back({kind, own, staged});
    };
    check(0, r.MySchools.count, r.DownloadedSchools.count);
    check(1, r.MyClasses.count, r.DownloadedClasses.count);
    check(2, r.MyStudents.count, r.DownloadedStudents.count);
    check(3, r.MyTeachers.count, r.DownloadedTeachers.count);
    return out;
}

} // namespace

DownloadMergeResult ReplaceMySchoolLists(ListRegistry& r, const DownloadMergeContext& context)
{
    DownloadMergeResult out;
    if (const std::vector<OwnListShrink> shrinks = Shrinks(r);
        !shrinks.empty() && context.confirmShrink && !context.confirmShrink(shrinks)) {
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
    if (!saved.ok && !saved.nothingWritten) {
        out.error = saved.error;
        return out;
    }
    out.result = 1;
    return out;
}

} // namespace zembrik
