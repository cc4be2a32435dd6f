/*
 * Checks the linked lists that hold the program's records: linking and unlinking, lookup, sorted
 * insertion, clearing, the scan result queue, the exam tree map and the report history. Much of it
 * concerns the own school option, under which the plain lists become views of the own lists and
 * share one chain of records, so that each record has one owner and is freed once. The option sits
 * in the global Adjustments, so tests set it before they touch the lists. Most checks walk the
 * links and compare record addresses or ids with an expected order.
 */
#include "model/list_registry.h"
#include "model/settings_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace zembrik {
namespace {

std::vector<int> ExamIds(const RecordList<Exam>& list)
{
    std::vector<int> out;
    for (const Exam* e = list.head; e != nullptr; e = e->next) out.push_back(e->EID);
    return out;
}

// Walks both directions and checks the descriptor against the links.
template <class L>
void ExpectWellFormed(const L& list)
{
    // An empty list must have no tail and a zero count. The early return is needed because the
    // checks below read through head and tail.
    if (list.head == nullptr) {
        EXPECT_EQ(list.tail, nullptr);
        EXPECT_EQ(list.count, 0);
        return;
    }
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(list.tail->next, nullptr);
    int n = 1;
    auto* r = list.head;
    // Stops on the last record instead of running to null, so that r can be compared with the
    // tail. n starts at 1 because the loop counts steps between records: three records take two
    // steps.
    for (; r->next != nullptr; r = r->next, ++n) EXPECT_EQ(r->next->prev, r);
    EXPECT_EQ(r, list.tail);
    EXPECT_EQ(n, list.count);
}

Exam* ExamWithId(int id)
{
    Exam* e = NewExam();
    e->EID = id;
    return e;
}

// Adjustments is global, so it is cleared on both sides of a test to keep one from affecting the
// next. The registry is a member and is destroyed after TearDown, which means its destructor runs
// with the own school option off, even if the test left the lists aliased.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { Adjustments = {}; }
    void TearDown() override { Adjustments = {}; }
    ListRegistry r;
};

TEST_F(RegistryTest, RemovingHeadTailOrMiddleKeepsTheListWellFormed)
{
    // Victims 0, 1 and 2 are the head, the middle and the tail, and each round gets a fresh
    // registry.
    for (int victim = 0; victim < 3; ++victim) {
        ListRegistry local;
        Exam* exams[3];
        for (int i = 0; i < 3; ++i) AppendMyExam(local, exams[i] = ExamWithId(i + 1));
        RemoveMyExam(local, exams[victim]);
        ExpectWellFormed(local.MyExams);
        EXPECT_EQ(local.MyExams.count, 2);
        std::vector<int> expected;
        for (int i = 0; i < 3; ++i)
            if (i != victim) expected.push_back(i + 1);
        EXPECT_EQ(ExamIds(local.MyExams), expected);
    }
    // A sole record is head and tail at once, so removing it must clear both ends.
    AppendExam(r, ExamWithId(9));
    RemoveExam(r, r.Exams.head);
    ExpectWellFormed(r.Exams);
}

TEST(RecordLinks, ARecordTakenOutOfOneListJoinsAnotherWithoutOldLinks)
{
    // Whichever member moves, both lists stay well formed: a stale link on the
    // moved record would splice the rest of its old list into the new one.
    for (int moved = 0; moved < 3; ++moved) {
        // These are bare lists outside a registry, so the test frees their records itself at the
        // end of the round.
        RecordList<Exam> from;
        RecordList<Exam> to;
        Exam* exams[3];
        for (int i = 0; i < 3; ++i) LinkAtTail(from, exams[i] = ExamWithId(i + 1));
        Unlink(from, exams[moved]);
        EXPECT_EQ(exams[moved]->next, nullptr) << moved;
        EXPECT_EQ(exams[moved]->prev, nullptr) << moved;
        LinkAtTail(to, exams[moved]);
        // A record linked behind the moved one shows that the moved one was a proper tail, with
        // its next link free to be set.
        Exam* later = ExamWithId(7);
        LinkAtTail(to, later);
        ExpectWellFormed(from);
        ExpectWellFormed(to);
        EXPECT_EQ(ExamIds(to), (std::vector<int>{moved + 1, 7})) << moved;
        FreeAll(from, FreeExam);
        FreeAll(to, FreeExam);
    }
    RecordList<Exam> single;
    Exam* only = ExamWithId(1);
    LinkAtTail(single, only);
    // Unlink only takes the record out. It stays allocated and belongs to the caller, who may read
    // it and must free it.
    Unlink(single, only);
    ExpectWellFormed(single);
    EXPECT_EQ(only->next, nullptr);
    FreeExam(only);
}

TEST_F(RegistryTest, FindersReturnTheFirstMatchFromTheHead)
{
    EXPECT_EQ(FindExam(r, 1), nullptr);
    // Two exams may share an id, and the later one then stays hidden behind the earlier.
    Exam* first = ExamWithId(4);
    Exam* second = ExamWithId(4);
    AppendExam(r, first);
    AppendExam(r, second);
    EXPECT_EQ(FindExam(r, 4), first);
    EXPECT_EQ(FindExam(r, 5), nullptr);

    Student* s = NewStudent();
    s->SID = 3;
    s->ZembrikID = 77;
    s->ScID = 12;
    AppendStudent(r, s);
    // The student number alone is not enough: with 77 right and school 13 instead of 12 there is
    // no match. User names below are compared with case.
    EXPECT_EQ(FindStudentByNumber(r, 77, 12), s);
    EXPECT_EQ(FindStudentByNumber(r, 77, 13), nullptr);

    User* u = NewUser();
    u->UserName.setUtf8("Ayse");
    AppendUser(r, u);
    EXPECT_EQ(FindUserByName(r, u"Ayse"), u);
    EXPECT_EQ(FindUserByName(r, u"ayse"), nullptr);
}

TEST_F(RegistryTest, ClearsResetTheNextFreeIds)
{
    ClearMyExams(r);
    EXPECT_EQ(r.NextMyExamId, 1);
    // Moved away from 1 first, so that the reset by the three clears can be seen.
    r.NextMyClassId = r.NextMyStudentId = r.NextMyTeacherId = 40;
    ClearMyClasses(r);
    ClearMyStudents(r);
    ClearMyTeachers(r);
    EXPECT_EQ(r.NextMyClassId, 1);
    EXPECT_EQ(r.NextMyStudentId, 1);
    EXPECT_EQ(r.NextMyTeacherId, 1);
}

TEST_F(RegistryTest, OwnSchoolAliasingFollowsEveryChangeOfTheOwnLists)
{
    // No call to AliasMySchoolLists follows. With the option on, each change of an own list must
    // itself bring the plain descriptor up to date, including its tail and count.
    Adjustments.UseMySchoolInfo = 1;
    Student* s = NewStudent();
    s->SID = 1;
    AppendMyStudent(r, s);
    EXPECT_EQ(r.Students.head, r.MyStudents.head);
    EXPECT_EQ(r.Students.tail, s);
    EXPECT_EQ(r.Students.count, 1);

    Class* c = NewClass();
    c->CID = 1;
    InsertMyClassSorted(r, c);
    EXPECT_EQ(r.Classes.head, c);
    // Removing the only class must empty the view too, or Classes would keep pointing at a record
    // that has left the list.
    RemoveMyClass(r, c);
    EXPECT_TRUE(r.Classes.empty());
    EXPECT_EQ(r.Classes.count, 0);

    RemoveMyStudent(r, s);
    EXPECT_TRUE(r.Students.empty());

    Teacher* t = NewTeacher();
    InsertMyTeacherSorted(r, t);
    // Detaching empties the view but leaves the teacher in the own list, which remains its owner.
    DetachMySchoolLists(r);
    EXPECT_TRUE(r.Teachers.empty());
    EXPECT_EQ(r.MyTeachers.head, t);
}

TEST_F(RegistryTest, FreeingTheDatabaseFreesAliasedRecordsOnce)
{
    Adjustments.UseMySchoolInfo = 1;
    // The school and the student can be reached through both the plain and the own list, yet
    // FreeDatabase must free them once. The exam and the report request have no such second path
    // set up here.
    AppendMySchool(r, NewSchool());
    AppendMyStudent(r, NewStudent());
    AppendMyExam(r, ExamWithId(1));
    PushReportRequest(r.ReportHistory, NewReportRequest());
    FreeDatabase(r);
    EXPECT_TRUE(r.Schools.empty());
    EXPECT_TRUE(r.MySchools.empty());
    EXPECT_TRUE(r.Students.empty());
    EXPECT_EQ(r.ReportHistory.count, 0);
    EXPECT_EQ(r.NextMyExamId, 1);

    // Switched off without detaching: the plain lists still share the chains.
    AppendMySchool(r, NewSchool());
    // From here the option says the lists are separate while they still share the school.
    // FreeDatabase therefore can't decide by the option alone, or it would free that record twice.
    Adjustments.UseMySchoolInfo = 0;
    FreeDatabase(r);
    EXPECT_TRUE(r.Schools.empty());
}

TEST_F(RegistryTest, AliasingIsInertWhileTheOptionIsOff)
{
    School* plain = NewSchool();
    AppendSchool(r, plain);
    School* own = NewSchool();
    AppendMySchool(r, own);
    // With the option off both calls must do nothing. If the first one aliased anyway, the plain
    // school would be lost from its list, and if the second one emptied the view, it would empty a
    // list that owns its records.
    AliasMySchoolLists(r);
    DetachMySchoolLists(r);
    EXPECT_EQ(r.Schools.head, plain);
    EXPECT_EQ(r.Schools.count, 1);
    EXPECT_EQ(r.MySchools.head, own);
}

// Returns the addresses in list order, so comparisons test for the same records and not just equal
// contents.
template <class T>
std::vector<T*> Walk(const RecordList<T>& list)
{
    std::vector<T*> out;
    for (T* r = list.head; r != nullptr; r = r->next) out.push_back(r);
    return out;
}

// Both descriptors reach the same records, and the own one counts them.
template <class T>
void ExpectOneChain(const RecordList<T>& plain, const RecordList<T>& own, const std::vector<T*>& expected)
{
    ExpectWellFormed(own);
    EXPECT_EQ(Walk(own), expected);
    // Comparing the ends and the count as well catches a view that was right once but was not
    // refreshed after the last change.
    EXPECT_EQ(plain.head, own.head);
    EXPECT_EQ(plain.tail, own.tail);
    EXPECT_EQ(plain.count, own.count);
}

TEST_F(RegistryTest, NewRegistryHandsOutOwnIdsFromOne)
{
    EXPECT_EQ(r.NextMyExamId, 1);
    EXPECT_EQ(r.NextMyClassId, 1);
    EXPECT_EQ(r.NextMyStudentId, 1);
    EXPECT_EQ(r.NextMyTeacherId, 1);
}

TEST_F(RegistryTest, PlainAppendsWhileAliasedJoinTheOwnListsInEitherOrder)
{
    Adjustments.UseMySchoolInfo = 1;
    AliasMySchoolLists(r);

    // Own and plain appends alternate, so each kind has to continue from a tail that the other
    // kind moved. The student part below starts with a plain append, into a list that is still
    // empty.
    School* own1 = NewSchool();
    AppendMySchool(r, own1);
    School* plain1 = NewSchool();
    AppendSchool(r, plain1);
    School* own2 = NewSchool();
    AppendMySchool(r, own2);
    School* plain2 = NewSchool();
    AppendSchool(r, plain2);
    ExpectOneChain(r.Schools, r.MySchools, {own1, plain1, own2, plain2});

    Student* a = NewStudent();
    AppendStudent(r, a);
    Student* b = NewStudent();
    AppendMyStudent(r, b);
    Student* c = NewStudent();
    AppendStudent(r, c);
    ExpectOneChain(r.Students, r.MyStudents, {a, b, c});

    // Classes and teachers keep the own lists' order, whichever way they came.
    auto cls = [](int grade) {
        Class* k = NewClass();
        k->GradeID = grade;
        return k;
    };
    Class* ten = cls(10);
    AppendClass(r, ten);
    Class* nine = cls(9);
    InsertMyClassSorted(r, nine);
    Class* eleven = cls(11);
    AppendClass(r, eleven);
    // Nine arrived second but comes first, because the grade decides and not the order of the
    // calls.
    ExpectOneChain(r.Classes, r.MyClasses, {nine, ten, eleven});

    auto teacher = [](const char* name) {
        Teacher* t = NewTeacher();
        t->Name.setUtf8(name);
        return t;
    };
    Teacher* veli = teacher("Veli");
    InsertMyTeacherSorted(r, veli);
    Teacher* ali = teacher("Ali");
    // A plain append at the tail would put Ali behind Veli. While the lists are aliased,
    // AppendTeacher has to insert by name as the own list does.
    AppendTeacher(r, ali);
    ExpectOneChain(r.Teachers, r.MyTeachers, {ali, veli});

    // Removing through the own list what came in through the plain one.
    RemoveMyStudent(r, c);
    // With c gone from the tail and a from the head, b is left as both ends of the chain, and the
    // view must agree.
    RemoveMyStudent(r, a);
    ExpectOneChain(r.Students, r.MyStudents, {b});
    RemoveMyClass(r, ten);
    ExpectOneChain(r.Classes, r.MyClasses, {nine, eleven});
    RemoveMyTeacher(r, ali);
    ExpectOneChain(r.Teachers, r.MyTeachers, {veli});
}

TEST_F(RegistryTest, ClearsWhileAliasedFreeEveryRecordOnce)
{
    Adjustments.UseMySchoolInfo = 1;
    AliasMySchoolLists(r);
    School* own = NewSchool();
    AppendMySchool(r, own);
    School* plain = NewSchool();
    AppendSchool(r, plain);
    Student* s = NewStudent();
    AppendStudent(r, s);
    // Gives the student a nested record, so the clear has to free more than the student itself.
    AppendIncludeEntry(s, NewIncludeEntry());

    // The plain lists own nothing while they are views: clearing them frees
    // nothing and leaves the own records in place, still in view.
    ClearSchools(r);
    ClearStudents(r);
    ClearClasses(r);
    ClearTeachers(r);
    ExpectOneChain(r.Schools, r.MySchools, {own, plain});
    ExpectOneChain(r.Students, r.MyStudents, {s});

    // The own clears free them, and the views follow.
    ClearMySchools(r);
    EXPECT_TRUE(r.MySchools.empty());
    EXPECT_TRUE(r.Schools.empty());
    EXPECT_EQ(r.Schools.count, 0);

    // Appends in the other order, then a clear of the own list first.
    Student* t = NewStudent();
    AppendMyStudent(r, t);
    Student* u = NewStudent();
    AppendStudent(r, u);
    ClearMyStudents(r);
    EXPECT_TRUE(r.Students.empty());
    // The student list was already emptied through the own side, so this call must find nothing
    // left to free.
    ClearStudents(r);
    EXPECT_TRUE(r.MyStudents.empty());
    // The registry's destructor frees what is left; a record freed twice or
    // reached after its free stops the sanitiser builds here.
}

TEST_F(RegistryTest, SwitchingOnFreesThePlainRecordsAndSwitchingOffEmptiesTheViews)
{
    School* plain = NewSchool();
    plain->ScID = 7;
    AppendSchool(r, plain);
    School* own = NewSchool();
    AppendMySchool(r, own);
    EXPECT_EQ(r.Schools.head, plain);

    Adjustments.UseMySchoolInfo = 1;
    // Turning the lists into views frees the plain school, so its pointer must not be used after
    // this line. Only the own school remains in the chain.
    AliasMySchoolLists(r);
    ExpectOneChain(r.Schools, r.MySchools, {own});

    // Detach has to come before the option is switched off, because with the option off it leaves
    // the plain lists as they are. After both steps the lists are separate again, and a new plain
    // school stays out of the own list.
    DetachMySchoolLists(r);
    Adjustments.UseMySchoolInfo = 0;
    EXPECT_TRUE(r.Schools.empty());
    School* again = NewSchool();
    AppendSchool(r, again);
    EXPECT_EQ(Walk(r.Schools), std::vector<School*>{again});
    EXPECT_EQ(Walk(r.MySchools), std::vector<School*>{own});
}

TEST_F(RegistryTest, OwnClassesSortByGradeThenNameAndEqualOnesGoFirst)
{
    auto add = [&](int grade, const char* name) {
        Class* c = NewClass();
        c->GradeID = grade;
        c->ClassName.setUtf8(name);
        InsertMyClassSorted(r, c);
        return c;
    };
    // The grade is compared as a number before the name. By name alone "10A" would come before
    // "9A".
    add(9, "9B");
    add(9, "9A");
    Class* tenA = add(10, "10A");
    Class* again = add(10, "10A");
    std::vector<std::string> names;
    for (Class* c = r.MyClasses.head; c != nullptr; c = c->next) names.push_back(c->ClassName.utf8());
    EXPECT_EQ(names, (std::vector<std::string>{"9A", "9B", "10A", "10A"}));
    // Of two equal classes the one inserted later stands in front, so a new record goes before its
    // equals and not behind them.
    EXPECT_EQ(again->next, tenA);
    ExpectWellFormed(r.MyClasses);
}

TEST_F(RegistryTest, OwnTeachersSortByFirstThenLastName)
{
    auto add = [&](const char* name, const char* last) {
        Teacher* t = NewTeacher();
        t->Name.setUtf8(name);
        t->Last.setUtf8(last);
        InsertMyTeacherSorted(r, t);
        return t;
    };
    add("Ali", "Zor");
    add("Ali", "Ak");
    // Same first and last name as the record before it, so it must take the head from that one.
    Teacher* first = add("Ali", "Ak");
    add("Veli", "Can");
    std::vector<std::string> names;
    for (Teacher* t = r.MyTeachers.head; t != nullptr; t = t->next) names.push_back(t->Last.utf8());
    EXPECT_EQ(names, (std::vector<std::string>{"Ak", "Ak", "Zor", "Can"}));
    EXPECT_EQ(r.MyTeachers.head, first);
}

// The sorted inserts against an independent order: by key, and among equal
// keys the one inserted last first.
TEST_F(RegistryTest, SortedInsertsMatchASortOfTheKeysInAnyInsertionOrder)
{
    // A fixed seed gives the same rounds on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    const char* names[] = {"A", "B", "C"};
    for (int round = 0; round < 20; ++round) {
        ListRegistry fresh;
        std::vector<Class*> inserted;
        const int n = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i) {
            Class* c = NewClass();
            // Three grades and three names make nine possible keys for up to 40 classes, so a
            // round with more than nine is certain to contain equal keys.
            c->GradeID = 9 + static_cast<int>(random() % 3);
            c->ClassName.setUtf8(names[random() % 3]);
            c->CID = i;
            inserted.push_back(c);
            InsertMyClassSorted(fresh, c);
        }
        std::vector<Class*> expected = inserted;
        // CID holds the insertion index, and comparing it in descending order puts the latest of
        // equal classes first. With the keys 9A, 9A and CIDs 0, 1 the expected order is 1, 0. The
        // plain text comparison of the names serves here because they are just A, B and C.
        std::stable_sort(expected.begin(), expected.end(), [](const Class* a, const Class* b) {
            if (a->GradeID != b->GradeID) return a->GradeID < b->GradeID;
            if (a->ClassName.view() != b->ClassName.view()) return a->ClassName.view() < b->ClassName.view();
            return a->CID > b->CID;
        });
        ASSERT_EQ(Walk(fresh.MyClasses), expected) << "round " << round;
        ExpectWellFormed(fresh.MyClasses);
    }
}

// Whatever the desktop's locale: the suite runs under C and tr_TR.
TEST(RegistryOrder, OwnClassesAndTeachersSortInTheTurkishAlphabet)
{
    // This test does not use the fixture, so it has to clear the global options itself.
    Adjustments = {};
    ListRegistry r;
    for (const char* name : {"Ş", "Z", "Ç", "İ", "S", "I", "C", "Ö", "O"}) {
        Class* c = NewClass();
        c->GradeID = 9;
        c->ClassName.setUtf8(name);
        InsertMyClassSorted(r, c);
    }
    std::vector<std::string> classes;
    for (const Class* c : Walk(r.MyClasses)) classes.push_back(c->ClassName.utf8());
    EXPECT_EQ(classes, (std::vector<std::string>{"C", "Ç", "I", "İ", "O", "Ö", "S", "Ş", "Z"}));

    for (const char* name : {"Zeynep", "Şule", "Ömer", "İpek", "Çağla", "Sevgi", "Oya", "Ilgaz", "Cem", "Deniz"}) {
        Teacher* t = NewTeacher();
        t->Name.setUtf8(name);
        // One shared last name for the first ten teachers leaves the order among them to the first
        // names.
        t->Last.setUtf8("Yılmaz");
        InsertMyTeacherSorted(r, t);
    }
    // Same first names: the last names decide, in the same alphabet.
    for (const char* last : {"Şahin", "Sarı", "Çelik"}) {
        Teacher* t = NewTeacher();
        t->Name.setUtf8("Cem");
        t->Last.setUtf8(last);
        InsertMyTeacherSorted(r, t);
    }
    std::vector<std::string> teachers;
    for (const Teacher* t : Walk(r.MyTeachers)) teachers.push_back(t->Name.utf8() + " " + t->Last.utf8());
    // The four Cems stand together, ordered Çelik, Sarı, Şahin, Yılmaz, ahead of Çağla, because
    // the last name counts only when the first names are equal.
    EXPECT_EQ(teachers, (std::vector<std::string>{"Cem Çelik", "Cem Sarı", "Cem Şahin", "Cem Yılmaz", "Çağla Yılmaz",
                                                  "Deniz Yılmaz", "Ilgaz Yılmaz", "İpek Yılmaz", "Oya Yılmaz",
                                                  "Ömer Yılmaz", "Sevgi Yılmaz", "Şule Yılmaz", "Zeynep Yılmaz"}));
}

TEST_F(RegistryTest, ResultQueueIsFirstInFirstOut)
{
    // Popping an empty queue gives null and must not take the count below zero.
    EXPECT_EQ(PopScanResult(r), nullptr);
    EXPECT_EQ(r.ScanResultQueue.count, 0);
    Scan* sheets[3];
    // The loop variable is a reference, so the array is filled while the sheets are pushed.
    for (Scan*& s : sheets) PushScanResult(r, s = NewScan());
    for (Scan* expected : sheets) {
        Scan* got = PopScanResult(r);
        EXPECT_EQ(got, expected);
        // A popped sheet carries no link to the one behind it and belongs to the caller, who frees
        // it.
        EXPECT_EQ(got->next, nullptr);
        FreeScan(got);
    }
    EXPECT_EQ(r.ScanResultQueue.count, 0);
    EXPECT_EQ(r.ScanResultQueue.tail, nullptr);
}

TEST(ExamRecords, NewRecordsAreEmptyAndSheetsStartAtBookletA)
{
    Exam* e = NewExam();
    EXPECT_EQ(e->sections.count + e->answerKeys.count + e->instances.count + e->sessions.count, 0);
    EXPECT_EQ(e->topicMap, nullptr);
    EXPECT_EQ(e->sectionMap, nullptr);
    EXPECT_TRUE(e->ExamName.empty());
    FreeExam(e);
    Scan* s = NewScan();
    // Booklets count from 1, so a new sheet already names a valid one, booklet A.
    EXPECT_EQ(s->Set, 1);
    FreeScan(s);
}

TEST(ExamRecords, FindEvalSectFromIsTheStepOfAFilteredWalk)
{
    Eval* ev = NewEval();
    EvalSect* s[3];
    for (int i = 0; i < 3; ++i) {
        s[i] = NewEvalSect();
        s[i]->SectionID = i;
        AppendEvalSect(ev, s[i]);
    }
    // The search includes the record it starts from. A loop over matches must therefore go on from
    // the next record, or it would find the same one for ever.
    EXPECT_EQ(FindEvalSectFrom(s[0], 0), s[0]);
    EXPECT_EQ(FindEvalSectFrom(s[0], 2), s[2]);
    EXPECT_EQ(FindEvalSectFrom(s[1], 0), s[1]);
    // It only looks forward: section 1 exists, but before the start. A null start gives null, so
    // passing the next link of the last record is fine.
    EXPECT_EQ(FindEvalSectFrom(s[2], 1), nullptr);
    EXPECT_EQ(FindEvalSectFrom(s[0], 5), nullptr);
    EXPECT_EQ(FindEvalSectFrom(nullptr, 1), nullptr);
    FreeEval(ev);
}

TEST(ExamRecords, ClearingStatisticsKeepsTheSheets)
{
    ExamInstance* i = NewExamInstance();
    AppendScan(i, NewScan());
    AppendScan(i, NewScan());
    Eval* ev = NewEval();
    // AppendEvalSect returns the section it linked, which lets the topic be attached in the same
    // statement.
    AppendEvalSectTopic(AppendEvalSect(ev, NewEvalSect()), NewEvalTopic());
    AppendEval(i, ev);
    EvalClass* c = NewEvalClass();
    c->CID = 4;
    c->SectionID = 1;
    AppendEvalClass(i, c);
    AppendEvalSchool(i, NewEvalSchool());
    AppendEvalGeneral(i, NewEvalGeneral());
    // The class id alone does not decide, since the statistics are kept per section: class 4
    // exists for section 1 but not for section 2.
    EXPECT_EQ(FindEvalClass(i, 4, 2), nullptr);
    EXPECT_EQ(FindEvalClass(i, 4, 1), c);

    ClearInstanceStatistics(i);
    EXPECT_EQ(i->scans.count, 2);
    EXPECT_EQ(i->evals.count + i->evalClasses.count + i->evalSchools.count + i->evalGenerals.count, 0);
    EXPECT_EQ(i->evals.head, nullptr);
    FreeExamInstance(i);
}

TEST(ExamRecords, MapRootsStayInIdOrderWithEqualIdsInInsertionOrder)
{
    ExamTreeMap* map = NewExamTreeMap();
    std::vector<Topic*> nodes;
    for (int id : {5, 2, 9, 2}) {
        Topic* t = NewTopicNode();
        t->ID = id;
        nodes.push_back(t);
        InsertExamTreeMapRootSorted(map, t);
    }
    std::vector<Topic*> order;
    for (Topic* t = map->firstRoot; t != nullptr; t = t->next) order.push_back(t);
    // The ids 5, 2, 9, 2 become 2, 2, 5, 9, and the 2 inserted first stays first. This is the
    // opposite of the own classes and teachers, where the later of two equals goes in front.
    EXPECT_EQ(order, (std::vector<Topic*>{nodes[1], nodes[3], nodes[0], nodes[2]}));
    EXPECT_EQ(map->lastRoot, nodes[2]);

    Topic* child = NewTopicNode();
    // The insertion also sets the child's parent and raises the parent's ChildCount, so callers do
    // neither themselves.
    InsertTopicChildSorted(nodes[0], child);
    EXPECT_EQ(child->parent, nodes[0]);
    EXPECT_EQ(nodes[0]->ChildCount, 1);
    FreeExamTreeMap(map);
}

TEST(ExamRecords, MapRootsMatchAStableSortOfTheirIds)
{
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        ExamTreeMap* map = NewExamTreeMap();
        std::vector<Topic*> inserted;
        const int n = 1 + static_cast<int>(random() % 50);
        for (int i = 0; i < n; ++i) {
            Topic* t = NewTopicNode();
            // The ids run from -2 to 5, which covers negative ids and zero, and rounds with more
            // than eight nodes must repeat some.
            t->ID = static_cast<int>(random() % 8) - 2;
            inserted.push_back(t);
            InsertExamTreeMapRootSorted(map, t);
        }
        std::vector<Topic*> expected = inserted;
        // A stable sort by id alone keeps equal ids in insertion order, which is exactly the rule
        // the map has to follow.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Topic* a, const Topic* b) { return a->ID < b->ID; });
        std::vector<Topic*> order;
        for (Topic* t = map->firstRoot; t != nullptr; t = t->next) {
            if (t->next != nullptr) {
                EXPECT_EQ(t->next->prev, t);
            }
            order.push_back(t);
        }
        EXPECT_EQ(order, expected) << "round " << round;
        EXPECT_EQ(map->lastRoot, expected.back());
        EXPECT_EQ(map->firstRoot->prev, nullptr);
        FreeExamTreeMap(map);
    }
}

TEST(ReportHistory, NewRequestsCarryTheirDefaults)
{
    ReportRequest* q = NewReportRequest();
    EXPECT_EQ(q->Kind, 0);
    // Ids and selections start at -1 while the options and flags below start at 0, so code that
    // tests for an unset selection must not test for 0.
    for (int v : {q->Session, q->StudentSel, q->ClassSel, q->SchoolSel, q->TeacherID, q->ExamID, q->InstanceID,
                  q->MyExamID, q->MyInstanceID})
        EXPECT_EQ(v, -1);
    EXPECT_EQ(q->OrderOption + q->PdfFlag + q->ExcelFlag + q->NodeID, 0);
    FreeReportRequest(q);
}

TEST(ReportHistory, PushGoesRightAfterTheCurrentRequest)
{
    RecordList<ReportRequest> h;
    auto push = [&](int kind) {
        ReportRequest* q = NewReportRequest();
        q->Kind = static_cast<std::int8_t>(kind);
        return PushReportRequest(h, q);
    };
    auto kinds = [&] {
        std::vector<int> out;
        // The history is chained through newer, not next, so the Walk helper does not fit here.
        for (ReportRequest* q = h.head; q != nullptr; q = q->newer) out.push_back(q->Kind);
        return out;
    };
    push(1);
    push(2);
    ReportRequest* c = push(3);
    EXPECT_EQ(h.cursor, c);
    // The cursor goes from request 3 back to request 1, as if the user had stepped back twice.
    h.cursor = h.head; // two steps back
    // The new request goes between 1 and 2 and becomes the current one. Requests 2 and 3 are kept
    // as newer entries, so the tail is still request 3.
    ReportRequest* d = push(4);
    EXPECT_EQ(kinds(), (std::vector<int>{1, 4, 2, 3}));
    EXPECT_EQ(h.cursor, d);
    EXPECT_EQ(h.count, 4);
    EXPECT_EQ(h.tail, c);
    // With the cursor on the last request, a push is a plain append and the tail moves along.
    h.cursor = h.tail;
    push(5);
    EXPECT_EQ(kinds(), (std::vector<int>{1, 4, 2, 3, 5}));
    ClearReportHistory(h);
    EXPECT_EQ(h.head, nullptr);
    EXPECT_EQ(h.count, 0);
    // A second clear meets an empty history and must leave it empty.
    ClearReportHistory(h);
    EXPECT_EQ(h.count, 0);
}

} // namespace
} // namespace zembrik
