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

} // namespace

DownloadMergeResult ReplaceMySchoolLists(ListRegistry& r, const DownloadMergeContext& context)
{
    DownloadMergeResult out;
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
