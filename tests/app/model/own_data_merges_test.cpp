// The merges of downloaded own data: own exams (full and narrow), the own
// school's lists, and topic trees with the maker's course tree; what each
// keeps, replaces, renumbers and writes.

#include "model/own_exam_merges.h"
#include "model/own_school_merge.h"
#include "model/topic_tree_merge.h"

#include "datagen/own_school.h"
#include "model/database_load.h"
#include "model/run_log.h"
#include "model/settings_records.h"
#include "model/topic_store.h"
#include "model/topic_tree_edits.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace zembrik {
namespace {

// Gives each test an empty registry, a temporary folder and a merge context. The helpers build
// records and append them either to the own lists or to the staged, downloaded ones; the merge
// under test then moves the staged data over.
class OwnMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the registry independent of the global UseMySchoolInfo option. The merges write
        // ZembrikData.xml into dbDir, so it must point at the temporary folder.
        r.followsUseMySchoolInfo = false;
        context.dbDir = dir.path();
    }
    void TearDown() override
    {
        // A merge that fails leaves its staged exams in place, so they are cleared here besides
        // the database itself.
        FreeDatabase(r);
        ClearDownloadedExams(r);
    }
    // Appends an own exam without sections or instances. GlobalID 0 stands for an exam that was
    // never sent to the service.
    Exam* Own(int eid, int globalId, std::u16string_view name = u"Yerel")
    {
        Exam* e = NewExam();
        e->EID = eid;
        e->GlobalID = globalId;
        e->ExamName = name;
        AppendMyExam(r, e);
        return e;
    }
    // Appends a downloaded exam. Its one section sets it apart from the own exams, which have
    // none, so a section count of 1 after a merge shows that the content came over.
    Exam* Staged(int eid, int globalId, std::u16string_view name = u"Sunucu")
    {
        Exam* e = NewExam();
        e->EID = eid;
        e->GlobalID = globalId;
        e->ExamName = name;
        Section* s = NewSection();
        s->SectionID = 1;
        s->NumQS = 3;
        AppendSection(e, s);
        AppendDownloadedExam(r, e);
        return e;
    }
    // The instance id follows from the count, so it must be computed before the append; the first
    // instance gets 1.
    static ExamInstance* Instance(Exam* e, std::uint32_t cts)
    {
        ExamInstance* i = NewExamInstance();
        i->InstanceID = e->instances.count + 1;
        i->CTS = cts;
        AppendExamInstance(e, i);
        return i;
    }
    // Each sheet gets the same birth date, local or staged. A merged sheet that shows the date
    // therefore kept it from the local record. A fill-in answer is added only when one is given.
    static Scan* Sheet(ExamInstance* i, int sid, int set, std::u16string_view answers, std::u16string_view fib = {})
    {
        Scan* s = NewScan();
        s->SID = sid;
        s->Set = set;
        s->Answers = answers;
        s->BDate = u"01.01.10";
        if (!fib.empty()) {
            Fib* f = NewFib();
            f->Section = 1;
            f->Index = 2;
            f->Answer = fib;
            AppendScanFib(s, f);
        }
        AppendScan(i, s);
        return s;
    }
    // "sid:set:answers:fib:bdate" of every sheet of the first instance.
    static std::vector<std::string> Sheets(const Exam* e)
    {
        std::vector<std::string> out;
        if (e->instances.head == nullptr) return out;
        // Only the first fill-in answer of a sheet is shown, and the field stays empty when there
        // is none. The order is that of the list, so the comparisons also check where a new sheet
        // goes.
        for (const Scan* s = e->instances.head->scans.head; s; s = s->next)
            out.push_back(std::to_string(s->SID) + ":" + std::to_string(s->Set) + ":" + Utf16ToUtf8(s->Answers.view()) +
                          ":" + (s->fibs.head ? Utf16ToUtf8(s->fibs.head->Answer.view()) : "") + ":" +
                          Utf16ToUtf8(s->BDate.view()));
        return out;
    }

    test::TempWorkDir dir;
    ListRegistry r;
    DownloadMergeContext context;
};

// The staged exam with GlobalID 900 updates own exam 2. Its EID 5 belongs to the unsent exam, so
// the updated one gets 6 from the counter. The exam with GlobalID 901 is new and gets 7, which
// leaves the counter at 8.
TEST_F(OwnMerge, TheFullMergeUpdatesByGlobalIdAndAddsTheRest)
{
    Exam* kept = Own(1, 500, u"Dokunulmaz");
    Exam* updated = Own(2, 900);
    Own(5, 0, u"Hiç gönderilmedi");
    r.NextMyExamId = 6;
    // EID 5 clashes with the unsent exam; the new one's EID is the service's own.
    Staged(5, 900, u"Güncel");
    Staged(2, 0, u"Yeni 1");
    Staged(77, 901, u"Yeni 2");
    // The log is opened in the test folder so that the refusal of the exam without a GlobalID can
    // be read back, and closed again before it is read.
    ASSERT_TRUE(OpenRunLog(dir.path()));
    ASSERT_EQ(MergeDownloadedMyExams(r, context).result, 1);
    CloseRunLog();
    EXPECT_EQ(kept->ExamName.str(), u"Dokunulmaz");
    EXPECT_EQ(updated->ExamName.str(), u"Güncel");
    EXPECT_EQ(updated->EID, 6) << "the clash with the unsent exam's EID takes the next id";
    EXPECT_EQ(updated->sections.count, 1);
    ASSERT_EQ(r.MyExams.count, 4);
    std::vector<std::pair<int, std::u16string>> added;
    // Skips the three exams that were there before. The assertion on the count just above
    // guarantees that these links exist.
    for (const Exam* e = r.MyExams.head->next->next->next; e; e = e->next) added.push_back({e->EID, e->ExamName.str()});
    EXPECT_EQ(added, (std::vector<std::pair<int, std::u16string>>{{7, u"Yeni 2"}}))
        << "a downloaded exam without a GlobalID is refused, and new exams take the next ids";
    EXPECT_EQ(r.NextMyExamId, 8);
    EXPECT_TRUE(r.DownloadedExams.empty());
    std::ifstream log(dir.path() / kRunLogName);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("\"Yeni 1\" has no service id (0)"), std::string::npos) << logged;
    // Reads the written file into a fresh registry, which shows that the merge saved all four
    // exams and did not only change memory.
    ListRegistry reread;
    reread.followsUseMySchoolInfo = false;
    ASSERT_TRUE(ReadDatabaseXml(reread, dir.path() / "ZembrikData.xml", context.secrets, {}).ok);
    EXPECT_EQ(reread.MyExams.count, 4);
    FreeDatabase(reread);

    // The same reply again, as every reload brings it: nothing grows.
    Staged(5, 900, u"Güncel");
    Staged(2, 0, u"Yeni 1");
    Staged(77, 901, u"Yeni 2");
    // The first merge emptied the staged list, hence the new staging. Now 900 and 901 both find
    // their own exam by GlobalID and the third is refused again, so the count stays at 4.
    ASSERT_EQ(MergeDownloadedMyExams(r, context).result, 1);
    EXPECT_EQ(r.MyExams.count, 4);
}

// Student 10 is only local and stays. Student 11 is in both: booklet, answers and fill-in come
// from the download, while the birth date stays. Student 12 is new and arrives without a birth
// date.
TEST_F(OwnMerge, SheetsMergePerStudent)
{
    Exam* local = Own(1, 900);
    ExamInstance* li = Instance(local, 100);
    Sheet(li, 10, 1, u"AAAA", u"1");
    Sheet(li, 11, 1, u"BBBB", u"2");
    Exam* d = Staged(1, 900);
    ExamInstance* di = Instance(d, 1765000000u);
    Sheet(di, 11, 3, u"CCCC", u"9");
    Sheet(di, 12, 2, u"DDDD");
    ASSERT_EQ(MergeDownloadedMyExams(r, context).result, 1);
    EXPECT_EQ(Sheets(local), (std::vector<std::string>{"10:1:AAAA:1:01.01.10", "11:3:CCCC:9:01.01.10", "12:2:DDDD::"}));
    EXPECT_EQ(local->instances.count, 1);
    // The staged time stamp replaces the local 100, and the time text is derived from it anew.
    EXPECT_EQ(li->CTS, 1765000000u);
    EXPECT_EQ(li->ITS.str(), InstanceTimeText(1765000000u));
}

TEST_F(OwnMerge, InstancesOfTheStagedExamGoIntoOneLocalInstance)
{
    // Two staged instances, 1000000 and 2000000, end up as one with both sheets. CTS is the later
    // stamp in both cases. The time text follows the later stamp for an existing exam but the
    // first one for a new exam.
    struct Case {
        const char* name;
        bool localExists;
        std::uint32_t cts;
        std::u16string its;
    } cases[] = {
        {"existing exam without instances", true, 2000000, InstanceTimeText(2000000)},
        {"new exam", false, 2000000, InstanceTimeText(1000000)},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty registry, so the new exam can be found at the tail of the
        // list.
        FreeDatabase(r);
        Exam* local = c.localExists ? Own(1, 900) : nullptr;
        Exam* d = Staged(3, 900);
        Sheet(Instance(d, 1000000), 10, 1, u"A");
        Sheet(Instance(d, 2000000), 11, 1, u"B");
        ASSERT_EQ(MergeDownloadedMyExams(r, context).result, 1) << c.name;
        if (local == nullptr) local = r.MyExams.tail;
        ASSERT_EQ(local->instances.count, 1) << c.name;
        EXPECT_EQ(local->instances.head->InstanceID, 1) << c.name;
        EXPECT_EQ(local->instances.head->CTS, c.cts) << c.name;
        EXPECT_EQ(local->instances.head->ITS.str(), c.its) << c.name;
        EXPECT_EQ(Sheets(local).size(), 2u) << c.name;
    }
}

// Exam 902 is staged but not owned, so it is not added. Exam 900 already has an instance: its name
// and time stamp are updated, but the staged sheet for student 10 is ignored and "AAAA" stays.
TEST_F(OwnMerge, TheNarrowMergeAddsNothingAndLeavesSheets)
{
    Exam* local = Own(1, 900);
    ExamInstance* li = Instance(local, 100);
    Sheet(li, 10, 1, u"AAAA");
    Exam* fresh = Own(2, 901);
    Exam* d = Staged(1, 900, u"Güncel");
    Sheet(Instance(d, 5000), 10, 2, u"ZZZZ");
    Exam* d2 = Staged(2, 901);
    ExamInstance* d2i = Instance(d2, 6000);
    // Student 20 comes twice for an exam that has no instance yet. The later sheet wins with
    // booklet 3 and "YY", and the fill-in answer "7" of the first is not carried into it.
    Sheet(d2i, 20, 2, u"XX", u"7");
    Sheet(d2i, 20, 3, u"YY");
    Staged(3, 902, u"Burada yok");
    ASSERT_EQ(UpdateExistingMyExams(r, context).result, 1);
    EXPECT_EQ(r.MyExams.count, 2);
    EXPECT_EQ(local->ExamName.str(), u"Güncel");
    EXPECT_EQ(Sheets(local), std::vector<std::string>{"10:1:AAAA::01.01.10"});
    EXPECT_EQ(li->CTS, 5000u);
    EXPECT_EQ(li->ITS.str(), InstanceTimeText(5000));
    // Without an instance: the sheets' booklets and answers only, a repeated student once.
    EXPECT_EQ(Sheets(fresh), std::vector<std::string>{"20:3:YY::"});
    EXPECT_TRUE(r.DownloadedExams.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ZembrikData.xml"));
}

TEST_F(OwnMerge, OwnExamsTheReplyLacksStayAndAFullCounterFails)
{
    Exam* untouched = Own(4, 44, u"Kalır");
    // With the counter at INT_MAX no id can be handed out for the new exam. The merge must then
    // return 3, add no exam and write no file.
    r.NextMyExamId = INT_MAX;
    Staged(9, 45);
    EXPECT_EQ(MergeDownloadedMyExams(r, context).result, 3);
    EXPECT_EQ(r.MyExams.count, 1);
    EXPECT_EQ(untouched->ExamName.str(), u"Kalır");
    EXPECT_EQ(r.DownloadedExams.count, 1) << "an error keeps the staged copies";
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ZembrikData.xml"));
}

// ---- own school ----

TEST_F(OwnMerge, TheOwnSchoolReplacesOnlyTheKindsThatCame)
{
    School* oldSchool = NewSchool();
    oldSchool->ScID = 1;
    AppendMySchool(r, oldSchool);
    Student* keptStudent = NewStudent();
    keptStudent->SID = 5;
    AppendMyStudent(r, keptStudent);
    // The downloaded classes have ids 2 and 8, so a counter rebuilt from them would fall to 9.
    // Keeping 12 avoids handing out ids again that earlier classes may have used.
    r.NextMyClassId = 12;
    r.NextMyStudentId = 6;
    School* s = NewSchool();
    s->ScID = 3;
    s->GbID = 900;
    AppendDownloadedSchool(r, s);
    for (int id : {2, 8}) {
        Class* c = NewClass();
        c->CID = id;
        c->GbID = 50 + id;
        AppendDownloadedClass(r, c);
    }
    // The callback runs with the kinds that are about to be replaced. The outcome is copied out so
    // that it can be checked after the merge: schools and classes came, students and teachers did
    // not.
    RosterMergeOutcome seen;
    context.beforeRosterReplace = [&](const RosterMergeOutcome& k) { seen = k; };
    ASSERT_EQ(ReplaceMySchoolLists(r, context).result, 1);
    EXPECT_TRUE(seen.schools && seen.classes && !seen.students && !seen.teachers);
    ASSERT_EQ(r.MySchools.count, 1);
    EXPECT_EQ(r.MySchools.head->ScID, 3);
    EXPECT_EQ(r.MyClasses.count, 2);
    EXPECT_EQ(r.NextMyClassId, 12) << "the counter keeps its value across the clearing";
    ASSERT_EQ(r.MyStudents.count, 1);
    // Comparing pointers shows that the student list was left alone, not rebuilt with equal
    // records.
    EXPECT_EQ(r.MyStudents.head, keptStudent);
    EXPECT_TRUE(r.DownloadedSchools.empty() && r.DownloadedClasses.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ZembrikData.xml"));
}

// The own school's download asks before it loses any own student, by the
// rule a roster file is held to (school and number), and before any kind
// would hold fewer records; a download that loses nothing asks nothing. No
// keeps every list.
TEST_F(OwnMerge, TheOwnSchoolAsksBeforeAnyLoss)
{
    // A student is lost when no staged student has the same school and number, so 64 own and 40
    // staged students lose 24, and one changed number loses one. A missing teacher triggers the
    // question as well, but names no student.
    struct Case {
        const char* what;
        int keep;         // own students the reply holds, from the first
        int renumber;     // of those, how many under another number
        bool dropTeacher; // the reply lacks the last teacher
        std::size_t lost; // students the question names
        bool asked;
    } cases[] = {
        {"the same school", 64, 0, false, 0, false},
        {"24 of 64 students gone", 40, 0, false, 24, true},
        {"one student under another number", 64, 1, false, 1, true},
        {"one teacher fewer", 64, 0, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeDatabase(r);
        datagen::OwnRosterSchool(r, 3, 64);
        ASSERT_GE(r.MyTeachers.count, 2);
        // Stages copies of the first count records of an own list, each with its own GbID from
        // 5000 on. It only reads the own list, which has to stay intact for the comparison.
        auto stage = [&](auto& own, auto append, auto copy, int count) {
            int n = 0;
            for (auto* x = own.head; x != nullptr && n < count; x = x->next, ++n) {
                auto* staged = copy(*x);
                staged->GbID = 5000 + n;
                append(r, staged);
            }
        };
        // The copy constructor also copies the list links. They are cleared before the append, or
        // the copy would still point into the own list.
        auto copied = [](const auto& x) {
            auto* copy = new std::remove_cvref_t<decltype(x)>(x);
            copy->next = copy->prev = nullptr;
            return copy;
        };
        stage(r.MySchools, AppendDownloadedSchool, copied, 1);
        stage(r.MyClasses, AppendDownloadedClass, copied, r.MyClasses.count);
        stage(r.MyTeachers, AppendDownloadedTeacher, copied, r.MyTeachers.count - (c.dropTeacher ? 1 : 0));
        stage(
            r.MyStudents, AppendDownloadedStudent,
            [](const Student& x) {
                Student* copy = NewStudent();
                copy->SID = x.SID;
                copy->ScID = x.ScID;
                copy->CID = x.CID;
                copy->ZembrikID = x.ZembrikID;
                return copy;
            },
            c.keep);
        int n = 0;
        // Shifting the number by 100000 moves it away from the own students' numbers, so the
        // student no longer matches although the SID is the same.
        for (Student* x = r.DownloadedStudents.head; x != nullptr && n < c.renumber; x = x->next, ++n)
            x->ZembrikID += 100000;
        std::vector<std::vector<int>> asked;
        // Records the question and answers No. For a download without a loss the vector must stay
        // empty.
        context.confirmLoss = [&](const OwnSchoolLoss& loss) {
            asked.push_back(loss.lostNumbers);
            return false;
        };
        const std::vector<int> before = [&] {
            std::vector<int> ids;
            for (const Student* x = r.MyStudents.head; x != nullptr; x = x->next) ids.push_back(x->SID);
            return ids;
        }();
        const int result = ReplaceMySchoolLists(r, context).result;
        // Must stop the test on a mismatch, since asked[0] is read further down.
        ASSERT_EQ(asked.size(), c.asked ? 1U : 0U);
        if (!c.asked) {
            EXPECT_EQ(result, 1);
            continue;
        }
        // Result 2 means that the user declined. The staged lists are then dropped, unlike after a
        // failed exam merge, and the own students are the same in the same order.
        EXPECT_EQ(result, 2);
        EXPECT_EQ(asked[0].size(), c.lost);
        EXPECT_EQ(r.MyStudents.count, 64) << "No keeps the own lists";
        std::vector<int> after;
        for (const Student* x = r.MyStudents.head; x != nullptr; x = x->next) after.push_back(x->SID);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(r.DownloadedStudents.empty());
    }
}

TEST_F(OwnMerge, WithTheOwnSchoolInUseTheWorkingListsShowTheNewRecordsAtOnce)
{
    // The option is global. Its value is saved here and put back at the end, as other tests share
    // it.
    const int before = Adjustments.UseMySchoolInfo;
    Adjustments.UseMySchoolInfo = 1;
    ListRegistry live; // follows the option
    Student* old = NewStudent();
    old->SID = 1;
    AppendMyStudent(live, old);
    // Makes the working student list show the own students, so both heads are the same record.
    // After the replacement they must agree again, on student 7, or the working list would still
    // show the old data.
    AliasMySchoolLists(live);
    ASSERT_EQ(live.Students.head, old);
    for (int id : {7, 8}) {
        Student* s = NewStudent();
        s->SID = id;
        s->GbID = id;
        AppendDownloadedStudent(live, s);
    }
    DownloadMergeContext c = context;
    EXPECT_EQ(ReplaceMySchoolLists(live, c).result, 1);
    ASSERT_EQ(live.Students.count, 2);
    EXPECT_EQ(live.Students.head, live.MyStudents.head);
    EXPECT_EQ(live.Students.head->SID, 7);
    FreeDatabase(live);
    Adjustments.UseMySchoolInfo = before;
}

// ---- topic trees ----

TopicTree* Tree(int itemId, int globalId, std::u16string_view name, int nodes)
{
    // The nodes are all roots at level 1, so the number of roots equals the nodes argument. The
    // tests use different numbers to tell which tree's content ended up under an id.
    TopicTree* t = NewTopicTree();
    t->ItemID = itemId;
    t->GlobalID = globalId;
    t->ItemName = name;
    for (int i = 0; i < nodes; ++i) {
        Topic* n = NewTopicNode();
        n->ID = i + 1;
        n->Level = 1;
        AppendTopicRoot(t, n);
    }
    return t;
}

std::map<int, std::string> Trees(const ListRegistry& r)
{
    // Describes each tree as "name/GlobalID/roots/Llocked" under its ItemID. One string comparison
    // thus covers content, identity and lock together.
    std::map<int, std::string> out;
    for (const TopicTree* t = r.TopicTrees.head; t; t = t->next)
        out[t->ItemID] = Utf16ToUtf8(t->ItemName.view()) + "/" + std::to_string(t->GlobalID) + "/" +
                         std::to_string(t->RootCount) + "/L" + std::to_string(t->Locked);
    return out;
}

// Course tree 1 takes the maker's five roots. GlobalID 40 finds own tree 3, which keeps its id and
// its lock but takes the new name and roots. Trees 41 and 42 ask for the used ids 1 and 2 and get
// 4 and 5 from the counter, while 43 keeps the free id 20. The deleted tree is not added.
TEST_F(OwnMerge, TreesMatchTheCourseTreeOrTheirGlobalIdOnly)
{
    AppendTopicTree(r, Tree(1, 0, u"Havremont", 1));
    AppendTopicTree(r, Tree(2, 0, u"Benim", 2)); // never sent
    TopicTree* shared = Tree(3, 40, u"Paylaşılan", 1);
    shared->Locked = 1;
    AppendTopicTree(r, shared);
    r.NextTopicTreeId = 4;
    AppendDownloadedTopicTree(r, Tree(1, 0, u"Havremont", 5));    // the maker's
    AppendDownloadedTopicTree(r, Tree(9, 40, u"Yeni ad", 3));     // the shared one
    AppendDownloadedTopicTree(r, Tree(1, 41, u"Başkasından", 2)); // id 1 is the course tree's
    AppendDownloadedTopicTree(r, Tree(2, 42, u"Çakışan", 2));     // id 2 is taken
    AppendDownloadedTopicTree(r, Tree(20, 43, u"Boş yer", 1));
    TopicTree* gone = Tree(21, 44, u"Silinmiş", 1);
    gone->Deleted = 1;
    AppendDownloadedTopicTree(r, gone);
    const auto path = dir.path() / "Topics.xml";
    ASSERT_EQ(MergeDownloadedTopicTrees(r, path).result, 1);
    EXPECT_EQ(Trees(r), (std::map<int, std::string>{{1, "Havremont/0/5/L0"},
                                                    {2, "Benim/0/2/L0"},
                                                    {3, "Yeni ad/40/3/L1"},
                                                    {4, "Başkasından/41/2/L0"},
                                                    {5, "Çakışan/42/2/L0"},
                                                    {20, "Boş yer/43/1/L0"}}));
    EXPECT_TRUE(r.DownloadedTopicTrees.empty());
    // Loading the written file into a second registry must give the same trees, so ids, locks and
    // root counts survive the save.
    ListRegistry reread;
    ASSERT_TRUE(LoadTopicsXml(reread, path, {}).result.ok);
    EXPECT_EQ(Trees(reread), Trees(r));
    ClearTopicTrees(reread);
    ClearTopicTrees(r);
}

// The folder is missing, so the write fails with result 3. The merge in memory still stands: the
// course tree has been added under id 1 beside the own tree, and the staged trees are gone.
TEST_F(OwnMerge, TheCourseTreeIsAddedWhenNoneIsHereAndAFailedWriteKeepsTheFile)
{
    AppendTopicTree(r, Tree(2, 0, u"Benim", 1));
    AppendDownloadedTopicTree(r, Tree(1, 0, u"Havremont", 2));
    const auto blocked = dir.path() / "no-folder" / "Topics.xml";
    EXPECT_EQ(MergeDownloadedTopicTrees(r, blocked).result, 3);
    EXPECT_EQ(Trees(r), (std::map<int, std::string>{{1, "Havremont/0/2/L0"}, {2, "Benim/0/1/L0"}}));
    EXPECT_TRUE(r.DownloadedTopicTrees.empty());
    ClearTopicTrees(r);
}

} // namespace
} // namespace zembrik
