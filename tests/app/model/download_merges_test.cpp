// The merges of downloaded data: joined booklet keys, course codes, roster
// kinds, exam definitions, sheets, the own-school lists and the saved files.

#include "model/download_merges.h"

#include "model/database_load.h"
#include "model/password_hash.h"
#include "model/settings_records.h"
#include "model/user_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {
namespace {

// Appends the key to the exam and returns it, so that a test can fill in the optional arrays
// afterwards. Each array counts only when its flag (OEs, TEs, SEs, QWs) is set as well. Len is
// passed apart from the letters and has to agree with them.
AnswerKey* Key(Exam* exam, int section, int set, int len, std::u16string_view letters)
{
    AnswerKey* k = NewAnswerKey();
    k->Section = section;
    k->Set = set;
    k->Len = len;
    k->Answers = letters;
    AppendAnswerKey(exam, k);
    return k;
}

std::vector<int> Ints(const int* values, int n) { return std::vector<int>(values, values + n); }

// A booklet whose first section has no order and a later one has: each
// section's entries stay under its own questions, the first in its own order.
TEST(JoinBookletKeys, ASectionWithoutAnArrayKeepsItsRoom)
{
    Exam staged{};
    Key(&staged, 1, 2, 3, u"ABC");
    AnswerKey* second = Key(&staged, 2, 2, 3, u"CBA");
    second->OEs = 1;
    second->Order[0] = 2;
    second->Order[1] = 1;
    second->Order[2] = 0;
    second->QWs = 1;
    second->Qweights[0] = 2.0;
    second->SEs = 1;
    second->Subsects[2] = 9;
    Exam target{};
    JoinBookletKeys(&target, staged);
    // Only set 2 was staged, yet two keys come out: the missing first booklet gets a key of its
    // own, so the position in the list still matches the set number. That is why the joined
    // booklet is head->next.
    ASSERT_EQ(target.answerKeys.count, 2);
    const AnswerKey& b = *target.answerKeys.head->next;
    EXPECT_EQ(b.OEs, 1);
    // The first section has no order and gets its own positions 0, 1, 2. The second section's 2,
    // 1, 0 are moved up by the three questions before it and become 5, 4, 3.
    EXPECT_EQ(Ints(b.Order, 6), (std::vector<int>{0, 1, 2, 5, 4, 3}));
    EXPECT_EQ(b.QWs, 1);
    // For weights only the position moves: entry 0 of the second section lands at 0 + 3. The
    // section without weights leaves zeros, not a default weight.
    EXPECT_EQ(std::vector<double>(b.Qweights, b.Qweights + 6), (std::vector<double>{0, 0, 0, 2, 0, 0}));
    EXPECT_EQ(b.SEs, 1);
    // The link at entry 2 lands at 2 + 3 = 5. Its value 9 is an ID and is not shifted, unlike the
    // values in Order.
    EXPECT_EQ(Ints(b.Subsects, 6), (std::vector<int>{0, 0, 0, 0, 0, 9}));
    EXPECT_EQ(b.TEs, 0);
    // These exams live on the stack and are not in any registry, so their keys have to be freed by
    // hand.
    for (Exam* e : {&staged, &target}) FreeAll(e->answerKeys, [](AnswerKey* k) { delete k; });
}

TEST(JoinBookletKeys, BookletsShiftsWeightsAndBounds)
{
    Exam staged{};
    AnswerKey* a1 = Key(&staged, 1, 1, 20, std::u16string(20, u'A'));
    a1->QWs = 1;
    a1->Qweights[0] = 0.5;
    AnswerKey* b1 = Key(&staged, 1, 3, 20, std::u16string(20, u'B'));
    b1->OEs = 1;
    b1->Order[0] = 1;
    b1->Order[1] = 0;
    AnswerKey* b2 = Key(&staged, 2, 3, 25, std::u16string(25, u'C'));
    b2->OEs = 1;
    // Only the ends of the second section's order are set. After 20 questions of the first section
    // they show up as 20 at position 20 and 44 at position 44.
    b2->Order[0] = 0;
    b2->Order[24] = 24;
    b2->TEs = 1;
    b2->Topics[0] = 77;
    Exam target{};
    EXPECT_TRUE(JoinBookletKeys(&target, staged));
    ASSERT_EQ(target.answerKeys.count, 3);
    const AnswerKey& one = *target.answerKeys.head;
    const AnswerKey& two = *one.next;
    const AnswerKey& three = *two.next;
    EXPECT_EQ(one.Len, 20);
    EXPECT_EQ(one.QWs, 1);
    EXPECT_DOUBLE_EQ(one.Qweights[0], 0.5);
    EXPECT_EQ(one.OEs, 0);
    // Set 2 was not staged, so its key is a placeholder: no length, no letters and no flags.
    EXPECT_EQ(two.Len, 0);
    EXPECT_TRUE(two.Answers.empty());
    EXPECT_EQ(two.OEs + two.TEs + two.SEs + two.QWs, 0);
    EXPECT_EQ(three.Set, 3);
    EXPECT_EQ(three.Section, 1);
    // 20 questions of section 1 and 25 of section 2, filed under section 1.
    EXPECT_EQ(three.Len, 45);
    EXPECT_EQ(three.Answers.view(), std::u16string(20, u'B') + std::u16string(25, u'C'));
    EXPECT_EQ(Ints(three.Order, 2), (std::vector<int>{1, 0}));
    EXPECT_EQ(three.Order[20], 20);
    EXPECT_EQ(three.Order[44], 44);
    // Only the second section carried topics: they stay under its questions.
    EXPECT_EQ(three.TEs, 1);
    EXPECT_EQ(three.Topics[0], 0);
    EXPECT_EQ(three.Topics[20], 77);

    // 150 + 100 questions exceed the room for 200, so the join reports false but still keeps what
    // fits: the first section whole and 50 letters of the second. The second section's SEs flag is
    // carried over even though that section is cut.
    Exam big{};
    Key(&big, 1, 1, 150, std::u16string(150, u'A'));
    Key(&big, 2, 1, 100, std::u16string(100, u'B'))->SEs = 1;
    Exam joined{};
    EXPECT_FALSE(JoinBookletKeys(&joined, big));
    EXPECT_EQ(joined.answerKeys.head->Len, 200);
    EXPECT_EQ(joined.answerKeys.head->Answers.size(), 200u);
    EXPECT_EQ(joined.answerKeys.head->SEs, 1);
    // A booklet past D makes no key, and no key for the booklets before it.
    Exam far{};
    Key(&far, 1, 1, 2, u"AB");
    Key(&far, 1, 5000, 1, u"C");
    Exam farJoined{};
    (void)JoinBookletKeys(&farJoined, far);
    EXPECT_EQ(farJoined.answerKeys.count, 1);
    for (Exam* e : {&staged, &target, &big, &joined, &far, &farJoined})
        FreeAll(e->answerKeys, [](AnswerKey* k) { delete k; });
}

TEST(CourseFromExamName, CodesAndTypes)
{
    // In the rows for types 1 and 2 the downloaded course differs from the expected one, so
    // handing it back unchanged would fail. The rows for types 3 and 6 expect it back, and those
    // for 4 and 5 expect 0 although MAT and TRK yield a course under type 1.
    struct Case {
        int type;
        std::u16string name;
        int downloaded, course;
    } cases[] = {
        {1, u"MAT FEN deneme", 9, 3},
        {2, u"DIN HAY", 9, 6},
        {4, u"MAT", 9, 0},
        {3, u"Genel", 9, 9},
        {6, u"mat", 8, 8},
        {1, u"TRK", 0, 1},
        {5, u"TRK", 4, 0},
    };
    // A UTF-16 string cannot be written to a narrow stream, so a failure shows the name's length
    // instead.
    for (const Case& c : cases)
        EXPECT_EQ(CourseFromExamName(c.type, c.name, c.downloaded), c.course) << c.type << ' ' << c.name.size();
}

// A small database and the staging lists of a reload.
struct MergeFixture : ::testing::Test {
    // Declared first, so it is built before the lists and outlives them. The tests open the saved
    // files by relative name, which ties them to the current directory that SetUp takes as dbDir.
    test::TempWorkDir dir;
    ListRegistry lists;
    DownloadMergeContext context;

    void SetUp() override
    {
        // Off by default so that the roster tests work on plain downloaded lists. The own-school
        // test turns it on together with the global setting.
        lists.followsUseMySchoolInfo = false;
        context.dbDir = std::filesystem::current_path();
    }
    ~MergeFixture() override
    {
        ClearStagingLists(lists);
        FreeDatabase(lists);
    }

    // Appends at the end of the sitting, so the order of the calls is the order SheetTexts
    // reports. The answer text serves as a label telling which side a sheet came from.
    static Scan* Sheet(ExamInstance* instance, int sid, std::u16string_view answers, int set = 1)
    {
        Scan* s = NewScan();
        s->SID = sid;
        s->Set = set;
        s->Answers = answers;
        AppendScan(instance, s);
        return s;
    }
    static ExamInstance* Instance(Exam* exam, int id, std::uint32_t cts = 0)
    {
        ExamInstance* i = NewExamInstance();
        i->InstanceID = id;
        i->CTS = cts;
        AppendExamInstance(exam, i);
        return i;
    }
    // GlobalID 900, Locked 1 and CrsID 4 are values that must not reach the merged exam, so a
    // plain copy would be noticed. The exam goes to the staging list; after the merge the tests
    // look it up again with FindExam instead of using the returned pointer.
    Exam* Staged(int eid)
    {
        Exam* e = NewExam();
        e->EID = eid;
        e->Type = 1;
        e->CrsID = 4;
        e->ExamName = u"MAT deneme";
        e->GlobalID = 900;
        e->Locked = 1;
        e->Published = 1;
        Section* s = NewSection();
        s->SectionID = 1;
        s->NumQS = 2;
        AppendSection(e, s);
        AnswerKey* k = Key(e, 1, 1, 2, u"AB");
        k->TEs = 1;
        k->Topics[0] = 5;
        AppendDownloadedExam(lists, e);
        return e;
    }
};

std::vector<std::u16string> SheetTexts(const ExamInstance* instance)
{
    std::vector<std::u16string> texts;
    for (const Scan* x = instance->scans.head; x; x = x->next) texts.push_back(x->Answers.str());
    return texts;
}

// Sittings are matched by InstanceID when there are several: 1 and 2 exist on both sides, 3 only
// locally, 6 only in the download. Sheet 101 sits in three local sittings at once, so a merge that
// matched sheets by student alone would mix them up.
TEST_F(MergeFixture, ExistingExamKeepsItsOwnFieldsAndEachInstanceTakesItsOwnSheets)
{
    Exam* local = NewExam();
    local->EID = 3;
    local->GlobalID = 11;
    local->Locked = 0;
    local->CreatedBy = 12;
    Key(local, 1, 1, 1, u"E");
    ExamInstance* first = Instance(local, 1);
    Sheet(first, 100, u"local-kept");
    Sheet(first, 101, u"old");
    ExamInstance* second = Instance(local, 2, 77);
    Sheet(second, 101, u"second");
    Sheet(second, 104, u"second-kept");
    ExamInstance* third = Instance(local, 3, 88);
    Sheet(third, 101, u"third");
    AppendExam(lists, local);

    // Listed out of order, one sitting twice and one the local exam lacks.
    Exam* s = Staged(3);
    ExamInstance* si2 = Instance(s, 2, 1000);
    Sheet(si2, 101, u"first", 2);
    Sheet(si2, 102, u"new");
    ExamInstance* si1 = Instance(s, 1, 2000000000u);
    Sheet(si1, 101, u"later", 3);
    // Second block for sitting 2. Its CTS 1500 replaces 1000 and its sheet 102 replaces "new",
    // while sheet 101 from the first block stays.
    Sheet(Instance(s, 2, 1500), 102, u"newer");
    Sheet(Instance(s, 6, 600), 103, u"sixth");
    Exam* fresh = Staged(4);
    Instance(fresh, 9, 500);
    Sheet(fresh->instances.head, 200, u"x");

    const DownloadMergeResult r = MergeExamDetails(lists, context);
    ASSERT_EQ(r.result, 1) << r.error;
    EXPECT_TRUE(lists.DownloadedExams.empty());
    ASSERT_EQ(lists.Exams.count, 2);
    EXPECT_EQ(local->GlobalID, 11);
    EXPECT_EQ(local->Locked, 0);
    EXPECT_EQ(local->CreatedBy, 12);
    EXPECT_EQ(local->Published, 1);
    // Worked out from type 1 and the name "MAT deneme", not taken from the staged 4.
    EXPECT_EQ(local->CrsID, 2);
    EXPECT_EQ(local->ATTID, 1);
    ASSERT_EQ(local->answerKeys.count, 1);
    EXPECT_EQ(local->answerKeys.head->Answers.view(), u"AB");
    ASSERT_EQ(local->instances.count, 4);
    EXPECT_EQ(first->CTS, 2000000000u);
    // Neither side set ITS, so the merge itself has to fill it.
    EXPECT_FALSE(first->ITS.empty());
    EXPECT_EQ(SheetTexts(first), (std::vector<std::u16string>{u"local-kept", u"later"}));
    EXPECT_EQ(FindScan(first, 101)->Set, 3);
    EXPECT_EQ(second->CTS, 1500u);
    // A replaced sheet keeps its place in the list and a new one goes to the end: 101 is still
    // first, the local 104 stays second, and 102 follows.
    EXPECT_EQ(SheetTexts(second), (std::vector<std::u16string>{u"first", u"second-kept", u"newer"}));
    EXPECT_EQ(FindScan(second, 101)->Set, 2);
    // Nothing was staged for sitting 3, so its CTS and its sheet 101 stay, although 101 was staged
    // for two other sittings.
    EXPECT_EQ(third->CTS, 88u);
    EXPECT_EQ(SheetTexts(third), (std::vector<std::u16string>{u"third"}));
    const ExamInstance* sixth = FindExamInstance(local, 6);
    ASSERT_NE(sixth, nullptr);
    EXPECT_EQ(sixth->CTS, 600u);
    EXPECT_EQ(SheetTexts(sixth), (std::vector<std::u16string>{u"sixth"}));

    Exam* added = FindExam(lists, 4);
    ASSERT_NE(added, nullptr);
    // An exam new to the database does not take over the staged GlobalID 900 or the lock.
    EXPECT_EQ(added->GlobalID, 0);
    EXPECT_EQ(added->Locked, 0);
    ASSERT_EQ(added->instances.count, 1);
    EXPECT_EQ(added->instances.head->InstanceID, 9);
    EXPECT_EQ(SheetTexts(added->instances.head), (std::vector<std::u16string>{u"x"}));
    EXPECT_TRUE(std::filesystem::exists("ZembrikData.xml"));
}

// One sitting on each side is the same sitting, whatever the reply numbers it.
TEST_F(MergeFixture, LoneInstanceTakesTheLoneStagedOne)
{
    Exam* local = NewExam();
    local->EID = 5;
    ExamInstance* only = Instance(local, 1);
    Sheet(only, 100, u"old");
    AppendExam(lists, local);
    Sheet(Instance(Staged(5), 4, 300), 100, u"new");

    ASSERT_EQ(MergeExamDetails(lists, context).result, 1);
    ASSERT_EQ(local->instances.count, 1);
    // The local number 1 stays although the reply says 4; CTS and the sheet come from the reply.
    EXPECT_EQ(only->InstanceID, 1);
    EXPECT_EQ(only->CTS, 300u);
    EXPECT_EQ(SheetTexts(only), (std::vector<std::u16string>{u"new"}));
}

// Schools and classes are staged, students and teachers are not. A kind with nothing staged counts
// as not delivered and keeps its records, rather than being emptied.
TEST_F(MergeFixture, RosterKindsAreReplacedSeparately)
{
    School* old = NewSchool();
    old->ScID = 1;
    AppendSchool(lists, old);
    Student* kept = NewStudent();
    kept->SID = 5;
    AppendStudent(lists, kept);
    School* s = NewSchool();
    s->ScID = 2;
    AppendDownloadedSchool(lists, s);
    Class* c = NewClass();
    c->CID = 3;
    AppendDownloadedClass(lists, c);
    RosterMergeOutcome seen;
    // The callback has to run before the old lists are replaced, which the check on ScID 1 proves.
    // The outcome is copied into seen for checking after the merge.
    context.beforeRosterReplace = [&](const RosterMergeOutcome& kinds) {
        seen = kinds;
        EXPECT_EQ(lists.Schools.head->ScID, 1); // still the old list
    };
    const DownloadMergeResult r = MergeExamDetails(lists, context);
    ASSERT_EQ(r.result, 1);
    EXPECT_TRUE(seen.schools && seen.classes && !seen.students && !seen.teachers);
    EXPECT_TRUE(r.rosters.schools && r.rosters.classes && !r.rosters.students);
    EXPECT_EQ(lists.Schools.head->ScID, 2);
    EXPECT_EQ(lists.Schools.count, 1);
    EXPECT_EQ(lists.Classes.head->CID, 3);
    // Compares pointers: the very same record must remain, not an equal copy.
    EXPECT_EQ(lists.Students.head, kept);
    EXPECT_TRUE(lists.DownloadedSchools.empty() && lists.DownloadedClasses.empty());
}

TEST_F(MergeFixture, OwnSchoolListsStayAndStagedRostersAreDropped)
{
    lists.followsUseMySchoolInfo = true;
    // The setting is global to the process, so its old value is put back at the end. Only EXPECT
    // checks are used in between, because a failing ASSERT would return early and leave it changed
    // for later tests.
    const int before = Adjustments.UseMySchoolInfo;
    Adjustments.UseMySchoolInfo = 1;
    School* own = NewSchool();
    own->ScID = 1;
    AppendMySchool(lists, own);
    // From here Schools and MySchools lead to the same school record, so replacing the one would
    // destroy the other.
    AliasMySchoolLists(lists);
    School* s = NewSchool();
    s->ScID = 2;
    AppendDownloadedSchool(lists, s);
    Student* st = NewStudent();
    st->SID = 3;
    AppendDownloadedStudent(lists, st);
    Staged(8);
    const DownloadMergeResult r = MergeExamDetails(lists, context);
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.rosters.schools || r.rosters.students);
    EXPECT_EQ(lists.MySchools.head, own);
    EXPECT_EQ(lists.Schools.head, own);
    EXPECT_TRUE(lists.DownloadedSchools.empty() && lists.DownloadedStudents.empty());
    EXPECT_NE(FindExam(lists, 8), nullptr);
    // Splits the shared lists before the fixture's destructor frees the database, so that the
    // school is not reached through two lists.
    DetachMySchoolLists(lists);
    Adjustments.UseMySchoolInfo = before;
}

TEST_F(MergeFixture, LoginMergeStoresTheUserWithHisHashAndNoSheets)
{
    User user{};
    user.UserID = 42;
    user.UserName = u"ogretmen";
    user.Password = HashPassword(u"gizli-1", 1000);
    User* other = NewUser();
    // Same UserID as the user logging in, so the merge has to replace this record instead of
    // adding a second one.
    other->UserID = 42;
    other->UserName = u"eski";
    AppendUser(lists, other);
    Exam* s = Staged(6);
    Instance(s, 1, 10);
    Sheet(s->instances.head, 5, u"A");
    const DownloadMergeResult r = MergeDownloadedExams(lists, user, context);
    ASSERT_EQ(r.result, 1) << r.error;
    ASSERT_EQ(lists.Users.count, 1);
    EXPECT_EQ(lists.Users.head->UserName.view(), u"ogretmen");
    Exam* merged = FindExam(lists, 6);
    ASSERT_NE(merged, nullptr);
    // The login merge takes the exam without the staged sitting and its sheet, and Published is 0
    // although 1 was staged.
    EXPECT_EQ(merged->instances.count, 0);
    EXPECT_EQ(merged->Published, 0);

    // Read into a second registry, so that the hash checked below comes from the saved file and
    // not from memory.
    ListRegistry reread;
    reread.followsUseMySchoolInfo = false;
    ASSERT_TRUE(ReadUsersXml(reread, "Users.xml", context.secrets, {}).ok);
    ASSERT_NE(FindUser(reread, 42), nullptr);
    const std::u16string stored = FindUser(reread, 42)->Password.str();
    EXPECT_EQ(stored.find(u"gizli"), std::u16string::npos);
    EXPECT_TRUE(VerifyPassword(u"gizli-1", stored));
    // The fixture only cleans up its own lists, so this registry is cleared here.
    ClearUsers(reread);
}

TEST_F(MergeFixture, UnwritableDatabaseFails)
{
    // Two levels below the working directory that do not exist, so the save cannot open its file.
    // The merge then reports 3 instead of 1.
    context.dbDir = std::filesystem::current_path() / "missing" / "deeper";
    Staged(1);
    EXPECT_EQ(MergeExamDetails(lists, context).result, 3);
}

} // namespace
} // namespace zembrik
