// The request protocol: queueing, history navigation, home, teacher
// changes, the copies of drill-downs and which exam a request means.

#include "report_model/report_spine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembrik {
namespace {

// The spine holds pointers to the fixture's history and flag, so a test can read or change either
// directly and the spine works on the same state.
struct SpineFixture : ::testing::Test {
    RecordList<ReportRequest> history;
    bool pending = false;
    ReportSpine spine;
    int changes = 0;

    void SetUp() override
    {
        spine.history = &history;
        spine.pending = &pending;
        // The callback captures this, so it may not outlive the fixture; the spine that holds it
        // is a member and goes with it.
        spine.historyChanged = [this] { ++changes; };
    }
    // The entries are linked by raw pointers, so the history is emptied explicitly when a test
    // ends.
    void TearDown() override { ClearReportHistory(history); }

    // Queues a request of `kind` (session marks it) and lets the builder run.
    void queue(int kind)
    {
        // The callback fills in the new request. A failed ASSERT returns from this helper alone,
        // and the calling test goes on.
        ASSERT_TRUE(QueueReport(spine, [kind](ReportRequest& r) {
            r.Kind = static_cast<std::int8_t>(kind);
            r.Session = kind;
        }));
        // Lowering the flag stands for the builder having taken the request. Left up, it would
        // make the next QueueReport return false.
        pending = false;
    }
    std::vector<int> kinds() const
    {
        std::vector<int> out;
        // Walks from head along newer, so the kinds come out oldest first, whichever entry is
        // current.
        for (const ReportRequest* r = history.head; r != nullptr; r = r->newer) out.push_back(r->Kind);
        return out;
    }
};

TEST_F(SpineFixture, QueueingWhilePendingLeavesTheHistoryAlone)
{
    ASSERT_TRUE(QueueReport(spine, [](ReportRequest& r) { r.Kind = 1; }));
    EXPECT_TRUE(pending);
    // The refused request leaves no trace: no second entry and no second notification, so changes
    // stays at 1.
    EXPECT_FALSE(QueueReport(spine, [](ReportRequest& r) { r.Kind = 2; }));
    EXPECT_EQ(kinds(), std::vector<int>{1});
    EXPECT_EQ(changes, 1);
}

TEST_F(SpineFixture, QueueingAfterGoingBackInsertsAfterTheCurrentEntry)
{
    queue(1); // A
    queue(2); // B
    queue(3); // C
    ASSERT_TRUE(GoOlder(spine));
    // queue(4) below would be refused if the flag were still up after the step back.
    pending = false;
    EXPECT_EQ(spine.current()->Kind, 2);
    EXPECT_TRUE(HistoryButtonStates(history).next);
    // With 1, 2, 3 in the history and 2 current, the new request goes directly behind 2 and
    // becomes current. The newer entry 3 is kept rather than cut off, which gives 1, 2, 4, 3.
    queue(4); // D after B
    EXPECT_EQ(kinds(), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(spine.current()->Kind, 4);
    const HistoryButtons b = HistoryButtonStates(history);
    EXPECT_TRUE(b.next);
    EXPECT_TRUE(b.prev);
    ASSERT_TRUE(GoOlder(spine));
    EXPECT_EQ(spine.current()->Kind, 2);
    // Two steps lead from 2 over the inserted 4 to 3. The flag isn't lowered in between, because
    // navigation doesn't depend on it.
    ASSERT_TRUE(GoNewer(spine));
    ASSERT_TRUE(GoNewer(spine));
    EXPECT_EQ(spine.current()->Kind, 3);
    EXPECT_FALSE(GoNewer(spine));
    EXPECT_FALSE(HistoryButtonStates(history).next);
}

TEST_F(SpineFixture, NavigationIgnoresThePendingFlagAndMarksTheEntry)
{
    queue(1);
    queue(2);
    // A raised flag would stop QueueReport, but a step through the history still succeeds and
    // leaves it raised.
    pending = true;
    ASSERT_TRUE(GoOlder(spine));
    EXPECT_TRUE(pending);
    EXPECT_EQ(spine.current()->Kind, 1);
    // Lowered first, so that the next step, refused at the oldest entry, can be seen not to raise
    // it.
    pending = false;
    EXPECT_FALSE(GoOlder(spine));
    EXPECT_FALSE(pending);
}

TEST_F(SpineFixture, EmptyHistoryDisablesBothButtons)
{
    // With no entries there is no current one either, so both buttons are off and both steps
    // return false instead of following a null pointer.
    const HistoryButtons b = HistoryButtonStates(history);
    EXPECT_FALSE(b.next);
    EXPECT_FALSE(b.prev);
    EXPECT_FALSE(GoNewer(spine));
    EXPECT_FALSE(GoOlder(spine));
}

TEST_F(SpineFixture, HomeQueuesTheCatalogueOfTheOwnExamFirst)
{
    Exam exam, own;
    exam.EID = 5;
    own.EID = 9;
    ExamInstance instance, ownInstance;
    instance.InstanceID = 50;
    ownInstance.InstanceID = 90;
    struct Case {
        const char* name;
        bool withOwn, withCatalogue;
        bool queued;
        int examId, myExamId, instanceId, myInstanceId;
    };
    // The first case passes both pairs and expects the catalogue ids to stay 0: the own exam wins,
    // with 9 and 90. Without it the ids 5 and 50 go into ExamID and InstanceID. With neither pair
    // GoHome returns false and queues nothing.
    const Case cases[] = {
        {"own exam", true, true, true, 0, 9, 0, 90},
        {"catalogue exam", false, true, true, 5, 0, 50, 0},
        {"no exam", false, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A catalogue entry left by the case before would make GoHome return false, so every case
        // starts from an empty history.
        ClearReportHistory(history);
        pending = false;
        const bool queued = GoHome(spine, c.withOwn ? &own : nullptr, c.withOwn ? &ownInstance : nullptr,
                                   c.withCatalogue ? &exam : nullptr, c.withCatalogue ? &instance : nullptr);
        EXPECT_EQ(queued, c.queued) << c.name;
        EXPECT_EQ(pending, c.queued) << c.name;
        if (!c.queued) {
            EXPECT_EQ(history.count, 0) << c.name;
            continue;
        }
        const ReportRequest& r = *spine.current();
        EXPECT_EQ(r.Kind, 8) << c.name;
        EXPECT_EQ(r.ExamID, c.examId) << c.name;
        EXPECT_EQ(r.MyExamID, c.myExamId) << c.name;
        EXPECT_EQ(r.InstanceID, c.instanceId) << c.name;
        EXPECT_EQ(r.MyInstanceID, c.myInstanceId) << c.name;
        EXPECT_EQ(r.SchoolSel, 0) << c.name;
        EXPECT_EQ(r.ClassSel, 0) << c.name;
        EXPECT_EQ(r.TeacherID, 0) << c.name;
        // Home on the catalogue changes nothing.
        pending = false;
        // The flag is down here, so the refusal comes from the current entry already being of kind
        // 8 and not from a waiting request.
        EXPECT_FALSE(GoHome(spine, nullptr, nullptr, &exam, &instance)) << c.name;
        EXPECT_EQ(history.count, 1) << c.name;
    }
}

TEST_F(SpineFixture, TeacherChangeRebuildsInPlaceExceptOnTheCatalogue)
{
    queue(8);
    ChangeTeacher(spine, 33);
    EXPECT_FALSE(pending);
    // queue() sets Kind and Session alone, so -1 is the value the new request started with, and
    // the change to 33 was not written.
    EXPECT_EQ(spine.current()->TeacherID, -1);
    queue(4);
    queue(6);
    // The history is 8, 4, 6 and the step back makes 4 current, an entry with neighbours on both
    // sides.
    ASSERT_TRUE(GoOlder(spine));
    pending = false;
    ChangeTeacher(spine, 33);
    EXPECT_TRUE(pending);
    EXPECT_EQ(spine.current()->TeacherID, 33);
    // The teacher is written into the current entry and the flag raised, so the count stays at 3
    // where queueing would have made it 4.
    EXPECT_EQ(history.count, 3);
    // Previous still leads where it did.
    ASSERT_TRUE(GoOlder(spine));
    EXPECT_EQ(spine.current()->Kind, 8);
}

TEST(ReportCopies, DrillDownsNeverCarryExportFlagsButSelectRowsDo)
{
    ReportRequest from{};
    from.Kind = 9;
    from.SubKind = 3;
    from.Session = 4;
    // The selection and id fields hold different numbers from 11 to 20, so a value copied into the
    // wrong one of them would show.
    from.StudentSel = 11;
    from.ClassSel = 12;
    from.SchoolSel = 13;
    from.TeacherID = 14;
    from.ExamID = 15;
    from.InstanceID = 16;
    from.MyExamID = 17;
    from.MyInstanceID = 18;
    from.OrderOption = 2;
    from.ScoreType = 3;
    from.CombinedScoreType = 5;
    from.GroupSel = 19;
    from.PdfFlag = 1;
    from.ExcelFlag = 1;
    from.NodeID = 20;

    ReportRequest* drill = NewReportRequest();
    CopyForDrillDown(from, *drill);
    EXPECT_EQ(drill->Kind, 9);
    EXPECT_EQ(drill->Session, 4);
    EXPECT_EQ(drill->NodeID, 20);
    EXPECT_EQ(drill->StudentSel, 11);
    EXPECT_EQ(drill->MyInstanceID, 18);
    // These fields are nonzero in the source, so a zero here means that the copy did not carry
    // them over.
    EXPECT_EQ(drill->SubKind, 0);
    EXPECT_EQ(drill->OrderOption, 0);
    EXPECT_EQ(drill->ScoreType, 0);
    EXPECT_EQ(drill->CombinedScoreType, 0);
    EXPECT_EQ(drill->GroupSel, 0);
    EXPECT_EQ(drill->PdfFlag, 0);
    EXPECT_EQ(drill->ExcelFlag, 0);

    ReportRequest* row = NewReportRequest();
    CopyForSelectRow(from, *row);
    // A select row keeps the group and both export flags, which a drill-down drops; the order
    // option is dropped by both.
    EXPECT_EQ(row->GroupSel, 19);
    EXPECT_EQ(row->PdfFlag, 1);
    EXPECT_EQ(row->ExcelFlag, 1);
    EXPECT_EQ(row->OrderOption, 0);

    // Both flags are 1 in the source, so the pair of two false values shows that they come from
    // the arguments. SubKind is kept here, while NodeID is not.
    for (auto [pdf, excel] : {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}}) {
        ReportRequest* cat = NewReportRequest();
        CopyForCatalogueRow(from, *cat, pdf, excel);
        EXPECT_EQ(cat->SubKind, 3);
        EXPECT_EQ(cat->PdfFlag, pdf ? 1 : 0);
        EXPECT_EQ(cat->ExcelFlag, excel ? 1 : 0);
        EXPECT_EQ(cat->NodeID, 0);
        FreeReportRequest(cat);
    }
    FreeReportRequest(drill);
    FreeReportRequest(row);
}

TEST(ReportTargets, OwnExamIdDecidesWhichListIsRead)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    Exam* exam = NewExam();
    exam->EID = 3;
    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = 7;
    AppendExamInstance(exam, instance);
    AppendExam(lists, exam);
    Exam* own = NewExam();
    // Both exams have the id 3, so the returned pointer alone tells which list was read.
    own->EID = 3;
    ExamInstance* ownInstance = NewExamInstance();
    ownInstance->InstanceID = 8;
    AppendExamInstance(own, ownInstance);
    AppendMyExam(lists, own);

    struct Case {
        const char* name;
        int examId, instanceId, myExamId, myInstanceId;
        const Exam* exam;
        const ExamInstance* instance;
    };
    // A MyExamID other than 0 selects the own list. With -1 the result is empty although the
    // catalogue holds 3 and 7: there is no falling back to it.
    const Case cases[] = {
        {"own id left at -1 finds no own exam", 3, 7, -1, -1, nullptr, nullptr},
        {"own id 0 reads the catalogue", 3, 7, 0, 0, exam, instance},
        {"own exam", 0, 0, 3, 8, own, ownInstance},
        {"missing instance", 3, 99, 0, 0, exam, nullptr},
        {"no exam at all", 0, 0, 0, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ReportRequest r{};
        r.ExamID = c.examId;
        r.InstanceID = c.instanceId;
        r.MyExamID = c.myExamId;
        r.MyInstanceID = c.myInstanceId;
        const ReportTarget t = ResolveReportTarget(lists, r);
        EXPECT_EQ(t.exam, c.exam) << c.name;
        EXPECT_EQ(t.instance, c.instance) << c.name;
        // found() follows the instance, not the exam: with instance 99 the exam is returned, yet
        // found() is false.
        EXPECT_EQ(t.found(), c.instance != nullptr) << c.name;
    }
}

TEST(ReportAccess, InstitutionReportsAreForAdministratorsOnly)
{
    // User type 8 may open kinds 0 to 27 without exception; type 3 is refused 14 and 15 and
    // allowed the rest.
    for (int kind = 0; kind < 28; ++kind) {
        EXPECT_TRUE(ReportKindAllowed(kind, 8)) << kind;
        EXPECT_EQ(ReportKindAllowed(kind, 3), kind != 14 && kind != 15) << kind;
    }
}

TEST(ReportSelectors, StandForOneIdTheTickedRowsOrTheListedRows)
{
    RecordList<ReportRequest> history;
    bool pending = false;
    ReportSpine spine{&history, &pending, {{4, 2, 0}, {6, 2, 0}}, {{1, 0, 0}, {4, 0, 0}, {6, 0, 0}}, {}};
    // A positive selector stands for itself, even when neither list contains it, as with 9 here.
    // -1 gives the ticked ids and 0 the listed ones, in list order.
    EXPECT_EQ(SelectorIds(9, spine), std::vector<int>{9});
    EXPECT_EQ(SelectorIds(-1, spine), (std::vector<int>{4, 6}));
    EXPECT_EQ(SelectorIds(0, spine), (std::vector<int>{1, 4, 6}));
    // Sized by data: far more rows than the old fixed tables held.
    spine.listedIds.assign(6000, ReportId{1, 0, 0});
    // The rows all have the id 1, so the size also shows that duplicates are kept.
    EXPECT_EQ(SelectorIds(0, spine).size(), 6000u);
}

TEST_F(SpineFixture, ResetEmptiesHistoryIdListsAndFlag)
{
    queue(8);
    queue(9);
    // queue() lowered the flag, so it is raised by hand, and both id lists are filled, to give the
    // reset something to clear in each place.
    pending = true;
    spine.tickedIds = {{1, 0, 0}};
    spine.listedIds = {{1, 0, 0}, {2, 0, 0}};
    ResetReports(spine);
    EXPECT_EQ(history.count, 0);
    EXPECT_EQ(spine.current(), nullptr);
    EXPECT_TRUE(spine.tickedIds.empty());
    EXPECT_TRUE(spine.listedIds.empty());
    EXPECT_FALSE(pending);
}

} // namespace
} // namespace zembrik
