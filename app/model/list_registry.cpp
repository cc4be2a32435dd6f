/*
 * Links, sorts, finds and frees the records of a registry's lists. The four plain roster lists
 * either own their records or are copies of the own lists' ends, and plainRosterIsView tells
 * which. A write to the own roster changes the own list first and then calls AliasMySchoolLists,
 * which renews those copies; without that call they could point at freed records. Plain appends
 * and clears test the flag first, so that a roster record has one owning list. Scan results pass
 * through a first-in, first-out queue apart from all this.
 */
#include "model/list_registry.h"

#include "model/settings_records.h"
#include "model/turkish_order.h"

#include <string>

namespace zembrik {

ListRegistry& Lists()
{
    // Built at the first call and destroyed at program exit, when the destructor frees what the
    // lists still hold.
    static ListRegistry registry;
    return registry;
}

// The option is read anew at each call, so switching it moves no list by itself: the plain lists
// follow at the next AliasMySchoolLists.
bool UsesMySchoolInfo(const ListRegistry& r) { return r.followsUseMySchoolInfo && Adjustments.UseMySchoolInfo != 0; }

namespace {

// Copies the list ends, not the records. The copies go stale once an own list gets another head or
// tail, so this has to run again after such a change.
void ShowOwnLists(ListRegistry& r)
{
    r.Schools = r.MySchools;
    r.Classes = r.MyClasses;
    r.Students = r.MyStudents;
    r.Teachers = r.MyTeachers;
}

void FreeChangeLabel(ChangeLabel* label) { delete label; }

// Drops the pointers without freeing. It is for views only: records that the plain lists owned
// would be lost.
void EmptyViews(ListRegistry& r)
{
    r.Schools = {};
    r.Classes = {};
    r.Students = {};
    r.Teachers = {};
    r.plainRosterIsView = false;
}

} // namespace

// FreeDatabase tells views from owning lists, so no roster record is freed twice. The lines after
// it free the lists it leaves alone, such as the downloaded records and the users.
ListRegistry::~ListRegistry()
{
    FreeDatabase(*this);
    FreeAll(DownloadedExams, FreeExam);
    FreeAll(DownloadedSchools, FreeSchool);
    FreeAll(DownloadedClasses, FreeClass);
    FreeAll(DownloadedStudents, FreeStudent);
    FreeAll(DownloadedTeachers, FreeTeacher);
    FreeAll(Users, FreeUser);
    FreeAll(ScanResultQueue, FreeScan);
    delete CurrentInternetSettings;
    FreeAll(TopicTrees, FreeTopicTree);
    FreeAll(DownloadedTopicTrees, FreeTopicTree);
    ClearFormMasks(*this);
    ClearFormChanges(*this);
    FreeAll(ChangeLabels, FreeChangeLabel);
    FreeOnlineContacts(*this);
}

void AppendExam(ListRegistry& r, Exam* exam) { LinkAtTail(r.Exams, exam); }
void AppendDownloadedExam(ListRegistry& r, Exam* exam) { LinkAtTail(r.DownloadedExams, exam); }
void AppendMyExam(ListRegistry& r, Exam* exam) { LinkAtTail(r.MyExams, exam); }
void AppendSchool(ListRegistry& r, School* school)
{
    // A view has its own copy of the tail, so linking the school here would leave MySchools
    // unaware of it. The flag decides, not the option: a view left over after the option was
    // switched off still passes its records on.
    if (r.plainRosterIsView) return AppendMySchool(r, school);
    LinkAtTail(r.Schools, school);
    MarkRosterChanged();
}
void AppendDownloadedSchool(ListRegistry& r, School* school) { LinkAtTail(r.DownloadedSchools, school); }
void AppendMySchool(ListRegistry& r, School* school)
{
    LinkAtTail(r.MySchools, school);
    AliasMySchoolLists(r);
}
void AppendClass(ListRegistry& r, Class* cls)
{
    if (r.plainRosterIsView) return InsertMyClassSorted(r, cls);
    LinkAtTail(r.Classes, cls);
    MarkRosterChanged();
}
void AppendDownloadedClass(ListRegistry& r, Class* cls) { LinkAtTail(r.DownloadedClasses, cls); }
void AppendStudent(ListRegistry& r, Student* student)
{
    if (r.plainRosterIsView) return AppendMyStudent(r, student);
    LinkAtTail(r.Students, student);
    MarkRosterChanged();
}
void AppendDownloadedStudent(ListRegistry& r, Student* student) { LinkAtTail(r.DownloadedStudents, student); }
void AppendMyStudent(ListRegistry& r, Student* student)
{
    LinkAtTail(r.MyStudents, student);
    AliasMySchoolLists(r);
}
void AppendTeacher(ListRegistry& r, Teacher* teacher)
{
    if (r.plainRosterIsView) return InsertMyTeacherSorted(r, teacher);
    LinkAtTail(r.Teachers, teacher);
}
void AppendDownloadedTeacher(ListRegistry& r, Teacher* teacher) { LinkAtTail(r.DownloadedTeachers, teacher); }
void AppendUser(ListRegistry& r, User* user) { LinkAtTail(r.Users, user); }

namespace {

// Links x before the first record that does not sort before it (equal
// keys: x goes first), or with EqualKeys::Last after the last record that
// does not sort after it; at the tail when none. The list is in order
// (every record came in here), so that place is found from the tail.
// Records read in order, as a saved file holds them, then cost one
// comparison each.
template <class L, class T, class Cmp>
void InsertSorted(L& list, T* x, EqualKeys equal, Cmp compare)
{
    // The walk from the tail goes on while the comparison is at most this value. Adding a 5 to 3,
    // 5, 5, 7: with First (0) it passes 7 and both 5s, stops at 3, and x goes before the first 5;
    // with Last (-1) it passes 7 only, and x goes after the second 5.
    const int stop = equal == EqualKeys::Last ? -1 : 0;
    T* c = list.tail;
    while (c != nullptr && compare(*x, *c) <= stop) c = c->prev;
    // x sorts before all records, or the list is empty. LinkBefore needs a record to stand before,
    // so the empty list takes LinkAtTail.
    if (c == nullptr) {
        if (list.head == nullptr)
            LinkAtTail(list, x);
        else
            LinkBefore(list, list.head, x);
    } else if (c->next == nullptr) {
        // c is the tail, so there is no next record to link before.
        LinkAtTail(list, x);
    } else {
        LinkBefore(list, c->next, x);
    }
}

} // namespace

// Classes go by GradeID, then by name, so "B" of grade 4 stands before "A" of grade 5. The search
// relies on that order: a class whose grade or name is changed in place has to be moved too, or
// later classes may land at a wrong place.
void InsertMyClassSorted(ListRegistry& r, Class* cls, EqualKeys equal)
{
    InsertSorted(r.MyClasses, cls, equal, [](const Class& x, const Class& c) {
        if (x.GradeID != c.GradeID) return x.GradeID < c.GradeID ? -1 : 1;
        return CompareTurkish(x.ClassName.view(), c.ClassName.view());
    });
    AliasMySchoolLists(r);
}

// Teachers go by Name, and Last decides only between equal names. As with classes, changing either
// in place can break the order that the search relies on.
void InsertMyTeacherSorted(ListRegistry& r, Teacher* teacher, EqualKeys equal)
{
    InsertSorted(r.MyTeachers, teacher, equal, [](const Teacher& x, const Teacher& c) {
        int byName = CompareTurkish(x.Name.view(), c.Name.view());
        if (byName != 0) return byName;
        return CompareTurkish(x.Last.view(), c.Last.view());
    });
    AliasMySchoolLists(r);
}

// The exam has to be in Exams. It is unlinked while its links can still be read, then freed, so
// the caller's pointer is dead afterwards.
void RemoveExam(ListRegistry& r, Exam* exam)
{
    Unlink(r.Exams, exam);
    FreeExam(exam);
}
void RemoveMyExam(ListRegistry& r, Exam* exam)
{
    Unlink(r.MyExams, exam);
    FreeExam(exam);
}
void RemoveMyClass(ListRegistry& r, Class* cls)
{
    // Until the alias call below, a view may still have the freed class as its head or tail, so
    // nothing may read Classes in between.
    Unlink(r.MyClasses, cls);
    FreeClass(cls);
    AliasMySchoolLists(r);
}
void RemoveMyStudent(ListRegistry& r, Student* student)
{
    Unlink(r.MyStudents, student);
    FreeStudent(student);
    AliasMySchoolLists(r);
}
void RemoveMyTeacher(ListRegistry& r, Teacher* teacher)
{
    Unlink(r.MyTeachers, teacher);
    FreeTeacher(teacher);
    AliasMySchoolLists(r);
}

void ClearExams(ListRegistry& r) { FreeAll(r.Exams, FreeExam); }
void ClearDownloadedExams(ListRegistry& r) { FreeAll(r.DownloadedExams, FreeExam); }
void ClearMyExams(ListRegistry& r)
{
    FreeAll(r.MyExams, FreeExam);
    // No own exam is left to hold an id, so numbering can start over without a clash.
    r.NextMyExamId = 1;
}
void ClearSchools(ListRegistry& r)
{
    // A view is left as it is, not emptied: Schools goes on showing MySchools after this call.
    if (!r.plainRosterIsView) FreeAll(r.Schools, FreeSchool);
    MarkRosterChanged();
}
void ClearMySchools(ListRegistry& r)
{
    FreeAll(r.MySchools, FreeSchool);
    AliasMySchoolLists(r);
}
void ClearClasses(ListRegistry& r)
{
    if (!r.plainRosterIsView) FreeAll(r.Classes, FreeClass);
    MarkRosterChanged();
}
void ClearMyClasses(ListRegistry& r)
{
    FreeAll(r.MyClasses, FreeClass);
    r.NextMyClassId = 1;
    AliasMySchoolLists(r);
}
void ClearStudents(ListRegistry& r)
{
    if (!r.plainRosterIsView) FreeAll(r.Students, FreeStudent);
    MarkRosterChanged();
}
void ClearMyStudents(ListRegistry& r)
{
    FreeAll(r.MyStudents, FreeStudent);
    r.NextMyStudentId = 1;
    AliasMySchoolLists(r);
}
void ClearTeachers(ListRegistry& r)
{
    if (!r.plainRosterIsView) FreeAll(r.Teachers, FreeTeacher);
}
void ClearMyTeachers(ListRegistry& r)
{
    FreeAll(r.MyTeachers, FreeTeacher);
    r.NextMyTeacherId = 1;
    AliasMySchoolLists(r);
}
void ClearUsers(ListRegistry& r) { FreeAll(r.Users, FreeUser); }

// The plain lists go before the own ones. With the option on, the first own clear turns the
// emptied plain lists into views again; with it off they end empty and ready to own records.
void FreeDatabase(ListRegistry& r)
{
    ClearExams(r);
    ClearReportHistory(r.ReportHistory);
    ClearMyExams(r);
    // Views own nothing: they are only emptied, also when the option was
    // switched off without detaching them.
    if (r.plainRosterIsView) EmptyViews(r);
    // The flag is false from here, so these four clears free whatever the plain lists own; lists
    // that were views are already empty.
    ClearSchools(r);
    ClearClasses(r);
    ClearStudents(r);
    ClearTeachers(r);
    ClearMySchools(r);
    ClearMyClasses(r);
    ClearMyStudents(r);
    ClearMyTeachers(r);
}

// Every write of the own roster ends here.
void AliasMySchoolLists(ListRegistry& r)
{
    // Stands before the branches, so a change of the own lists is reported with the option on or
    // off.
    MarkRosterChanged();
    if (!UsesMySchoolInfo(r)) {
        // A view left behind by switching the option off without detaching
        // must not keep records that the own lists have freed.
        if (r.plainRosterIsView) ShowOwnLists(r);
        return;
    }
    if (!r.plainRosterIsView) {
        // These clears must run before the flag is set: once it is true they free nothing, and
        // ShowOwnLists would then overwrite the only pointers to the plain records.
        ClearSchools(r);
        ClearClasses(r);
        ClearStudents(r);
        ClearTeachers(r);
        r.plainRosterIsView = true;
    }
    // Done at each call, not just at the switch to views, because the own lists' ends may have
    // moved since the last copy.
    ShowOwnLists(r);
}

// Leaves the option alone, so with it still on the next write to the own roster makes the plain
// lists views again.
void DetachMySchoolLists(ListRegistry& r)
{
    // Plain lists that hold records of their own are left alone: emptying
    // them would lose those records.
    if (r.plainRosterIsView) EmptyViews(r);
    MarkRosterChanged();
}

// The scan's next is not set here, so it must be null on entry: PopScanResult takes it as the new
// head. The queue owns the scan until it is popped.
void PushScanResult(ListRegistry& r, Scan* scan)
{
    ++r.ScanResultQueue.count;
    if (r.ScanResultQueue.head != nullptr)
        r.ScanResultQueue.tail->next = scan;
    else
        r.ScanResultQueue.head = scan;
    r.ScanResultQueue.tail = scan;
}

// Takes the oldest scan, or gives null when the queue is empty. The scan then belongs to the
// caller.
Scan* PopScanResult(ListRegistry& r)
{
    Scan* scan = r.ScanResultQueue.head;
    if (scan == nullptr) return nullptr;
    r.ScanResultQueue.head = scan->next;
    if (r.ScanResultQueue.head == nullptr) r.ScanResultQueue.tail = nullptr;
    // Cuts the scan off from those still queued, which also makes it fit to be pushed again.
    scan->next = nullptr;
    --r.ScanResultQueue.count;
    return scan;
}

Exam* FindExam(const ListRegistry& r, int id)
{
    return FindFirst(r.Exams, [&](const Exam& e) { return e.EID == id; });
}
Exam* FindExamByInstanceId(const ListRegistry& r, int id)
{
    // 0 is an exam whose instance id was never set, not an id a sheet can name.
    if (id <= 0) return nullptr;
    return FindFirst(r.Exams, [&](const Exam& e) { return e.IID == id; });
}
Exam* FindMyExam(const ListRegistry& r, int id)
{
    return FindFirst(r.MyExams, [&](const Exam& e) { return e.EID == id; });
}
Exam* FindMyExamByGlobalId(const ListRegistry& r, int id)
{
    return FindFirst(r.MyExams, [&](const Exam& e) { return e.GlobalID == id; });
}
// While Schools is a view this searches the same records as FindMySchool; the other plain roster
// searches behave alike.
School* FindSchool(const ListRegistry& r, int id)
{
    return FindFirst(r.Schools, [&](const School& s) { return s.ScID == id; });
}
School* FindMySchool(const ListRegistry& r, int id)
{
    return FindFirst(r.MySchools, [&](const School& s) { return s.ScID == id; });
}
Class* FindClass(const ListRegistry& r, int id)
{
    return FindFirst(r.Classes, [&](const Class& c) { return c.CID == id; });
}
Class* FindMyClass(const ListRegistry& r, int id)
{
    return FindFirst(r.MyClasses, [&](const Class& c) { return c.CID == id; });
}
// Compares the exact characters, unlike the sorting, which uses CompareTurkish: "5a" does not find
// "5A".
Class* FindMyClassByName(const ListRegistry& r, std::u16string_view name)
{
    return FindFirst(r.MyClasses, [&](const Class& c) { return c.ClassName.view() == name; });
}
Student* FindStudent(const ListRegistry& r, int id)
{
    return FindFirst(r.Students, [&](const Student& s) { return s.SID == id; });
}
Student* FindMyStudent(const ListRegistry& r, int id)
{
    return FindFirst(r.MyStudents, [&](const Student& s) { return s.SID == id; });
}
// The number counts only together with the school: a student with the same number but another ScID
// is passed over.
Student* FindStudentByNumber(const ListRegistry& r, int number, int schoolId)
{
    return FindFirst(r.Students, [&](const Student& s) { return s.ZembrikID == number && s.ScID == schoolId; });
}
Student* FindMyStudentByNumber(const ListRegistry& r, int number, int schoolId)
{
    return FindFirst(r.MyStudents, [&](const Student& s) { return s.ZembrikID == number && s.ScID == schoolId; });
}
Teacher* FindTeacher(const ListRegistry& r, int id)
{
    return FindFirst(r.Teachers, [&](const Teacher& t) { return t.TcID == id; });
}
Teacher* FindMyTeacher(const ListRegistry& r, int id)
{
    return FindFirst(r.MyTeachers, [&](const Teacher& t) { return t.TcID == id; });
}
User* FindUser(const ListRegistry& r, int id)
{
    return FindFirst(r.Users, [&](const User& u) { return u.UserID == id; });
}
// An exact comparison, so upper and lower case differ in user names.
User* FindUserByName(const ListRegistry& r, std::u16string_view name)
{
    return FindFirst(r.Users, [&](const User& u) { return u.UserName.view() == name; });
}

} // namespace zembrik
