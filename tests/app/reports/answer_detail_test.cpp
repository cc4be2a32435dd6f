// The question detail's groups, numbering and messages; every drill-down
// of the answer reports' frames; the reports through the Reports tab with
// scripted message boxes; and a built page read back through the models.

#include "app/support/answer_fixture.h"

#include "app/platform/qt_app.h"

#include "exports/register.h"
#include "report_model/answer_list_frames.h"
#include "report_model/item_stats.h"
#include "report_render/frame_painter.h"
#include "reports/report_page.h"
#include "reports/reports_tab.h"

#include "model/exam_lookups.h"
#include "model/record_copies.h"
#include "model/settings_files.h"
#include "model/utf.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

namespace zembrik {
namespace {

// Generates fresh answer data before each test, so a test may rename a section or alter a
// booklet's key in d without affecting the next one.
struct AnswerDetail : ::testing::Test {
    std::shared_ptr<TextTableSet> texts;
    AnswerData d;

    void SetUp() override
    {
        texts = InstallAnswerTexts();
        d = GenerateAnswerData();
        // A null exam is a fatal failure here, and GoogleTest then skips the test body, which
        // dereferences d.apart without a check.
        ASSERT_NE(d.apart, nullptr);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
};

// One text line of a built page. The student stays 0 unless the frame's own IsLink field is set;
// link comes from the text item instead, so the two sources can be compared.
struct Line {
    std::u16string text;
    bool link = false;
    int student = 0;
};

// The text lines of a page after its first title block, in order.
std::vector<Line> Lines(const AnswerReportPage& page)
{
    std::vector<Line> out;
    for (const FrameModel& f : page.frames)
        if (f.className == "TTextItemFrm") {
            // The item is used without a null check, so every TTextItemFrm has to carry a
            // "FrameText" item.
            const FrameItem* t = f.item("FrameText");
            out.push_back({t->caption, t->link, f.fields.IsLink != 0 ? f.request.StudentSel : 0});
            if (t->link) {
                // A linked line has to request the same student its frame was built for. EXPECT is
                // used because a fatal ASSERT cannot return from a function with a result.
                EXPECT_EQ(f.request.StudentSel, f.fields.StudentId);
            }
        }
    return out;
}

// The group captions (lines that are not links, after the question line).
std::vector<std::u16string> Groups(const std::vector<Line>& lines)
{
    std::vector<std::u16string> out;
    // Index 0 is the question line, hence the start at 1; an empty page gives an empty result. On
    // a page with two booklets the second question line is no link either, so it is returned among
    // the groups.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].link) out.push_back(lines[i].text);
    return out;
}

// Builds the expected caption from the group's text number and its values: G(12, {"42", "7"})
// gives "G12:42:7".
std::u16string G(int n, std::initializer_list<std::string> values)
{
    std::string s = Cat("G", n);
    for (const std::string& v : values) s += ":" + v;
    return Utf8ToUtf16(s);
}

// Recounts the marks straight from the scans and compares them with the page, for each plain
// question whose key in the first booklet is C.
TEST_F(AnswerDetail, KeyCGroupsComeCThenTheOtherLettersThenEmptyAndInvalidOnlyWhenPresent)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    const std::vector<int> ids = CollectReportStudentIds(in.population, 0, 0);
    const AnswerKey& a = *d.mapped->answerKeys.head;
    int withInvalid = 0, withoutInvalid = 0;
    for (int j = 0; j < a.Len; ++j) {
        // Fill-in and open-ended questions are skipped because their groups are judged by other
        // rules; both lookups take the zero-based j.
        if (a.Answers.buf[j] != u'C' || FindFibQuestionByNumber(d.mapped, j) != nullptr ||
            FindEssayQuestionByNumber(d.mapped, j) != nullptr)
            continue;
        ReportRequest request{};
        // Requests number questions from 1, so j = 0 becomes Session 1. Session 0 would ask for
        // every question at once.
        request.Session = j + 1;
        const AnswerReportPage page = BuildQuestionDetailReport(in, d.mapped, d.mappedInstance, request);
        int count[5] = {}, empty = 0, invalid = 0;
        for (int sid : ids) {
            const Scan* s = FindScan(d.mappedInstance, sid);
            // The sheet's own booklet may hold question j at another position, so the mark is read
            // through that booklet's key. Reading buf[j] directly would mix up different
            // questions.
            const char16_t m = s->Answers.buf[MappedPosition(*BookletOfSheet(d.mapped, s).key, j)];
            // Letters A to E go to slots 0 to 4, so C lands in count[2]; '_' counts as empty and
            // '?' as invalid.
            if (m >= u'A' && m <= u'E') ++count[m - u'A'];
            empty += m == u'_';
            invalid += m == u'?';
        }
        auto n = [](int v) { return std::to_string(v); };
        // The key letter's group leads as text 4, then A, B, D and E follow as 1, 3, 7 and 9, then
        // the empty sheets as 10. These groups are expected even with a zero count, as in "G1:0".
        std::vector<std::u16string> want = {G(4, {n(count[2])}), G(1, {n(count[0])}), G(3, {n(count[1])}),
                                            G(7, {n(count[3])}), G(9, {n(count[4])}), G(10, {n(empty)})};
        // Unlike the others, the invalid group is left out when no sheet has such a mark.
        if (invalid > 0) want.push_back(G(11, {n(invalid)}));
        (invalid > 0 ? withInvalid : withoutInvalid)++;
        const std::vector<Line> lines = Lines(page);
        SCOPED_TRACE(j);
        ASSERT_FALSE(lines.empty());
        const Section* section = FindSectionOfQuestion(d.mapped, j + 1);
        // Compares just the start of the line, up to the section name; the number that follows it
        // is checked in the test of long section names.
        EXPECT_TRUE(
            lines[0].text.starts_with(Utf8ToUtf16(Cat("NoForm/MiscItems/7 ", j + 1)) + u" (" + section->Name.str()));
        EXPECT_EQ(Groups(lines), want);
        // One linked line per student, each opening that student's card.
        int links = 0;
        for (const Line& l : lines) links += l.link ? 1 : 0;
        // The sum covers every group, so a student who is listed twice or dropped makes the totals
        // differ.
        EXPECT_EQ(links, count[0] + count[1] + count[2] + count[3] + count[4] + empty + invalid);
        // The mapped exam gives one title for the question, not one per booklet as the other exam
        // does.
        EXPECT_EQ(OfClass(page.frames, "TReportsHdrFrm").size(), 1u);
    }
    // Both kinds of question have to occur in the data, otherwise one of the two expectations
    // above would pass without being tried.
    EXPECT_GT(withInvalid, 0);
    EXPECT_GT(withoutInvalid, 0);
}

TEST_F(AnswerDetail, FillInAndOpenEndedGroupsCarryTheKeyAnswerAndCredits)
{
    AnswerReportInputs in = InputsFor(d.apart, d.apartInstance);
    const std::vector<int> ids = CollectReportStudentIds(in.population, 0, 0);
    // Takes the question number counted from 1, while the lookups and answer positions below count
    // from 0: page(4) belongs to index 3 and page(21) to position 20.
    auto page = [&](int question) {
        ReportRequest r{};
        r.Session = question;
        return BuildQuestionDetailReport(in, d.apart, d.apartInstance, r);
    };
    // Booklet A's page comes first; count its sheets by hand.
    int judged[3] = {}, marks[5] = {}, empty = 0;
    const Fib* fib = FindFibQuestionByNumber(d.apart, 3);
    for (int sid : ids) {
        const Scan* s = FindScan(d.apartInstance, sid);
        // Keeps to set 1, because the expected groups are compared with the first booklet's part
        // of the page.
        if (BookletOfSheet(d.apart, s).set != 1) continue;
        // The judgement is used as an index, so it has to stay within 0 to 2. Slot 1 feeds the
        // group that shows the key answer 42, slot 2 the next group and slot 0 the empty one.
        ++judged[JudgeFib(s, *fib)];
        const char16_t m = s->Answers.buf[20];
        if (m >= u'A' && m <= u'E') ++marks[m - u'A'];
        empty += m == u'_';
    }
    auto n = [](int v) { return std::to_string(v); };
    const std::vector<std::u16string> fibGroups = Groups(Lines(page(4)));
    // Guards the begin() + 3 below, which would be undefined on a shorter list.
    ASSERT_GE(fibGroups.size(), 3u);
    // Just the first three entries are compared, since the second booklet's question line and
    // groups come after them.
    EXPECT_EQ(std::vector<std::u16string>(fibGroups.begin(), fibGroups.begin() + 3),
              (std::vector<std::u16string>{G(12, {"42", n(judged[1])}), G(13, {n(judged[2])}), G(10, {n(judged[0])})}));
    const std::vector<std::u16string> essayGroups = Groups(Lines(page(21)));
    ASSERT_GE(essayGroups.size(), 6u);
    // The groups run from the best credit down: E has its own caption, then D with 50, C with 25,
    // and B and A with 0 each. Two letters with the same credit keep separate groups, and empty
    // sheets use text 16 here, not 10.
    EXPECT_EQ(std::vector<std::u16string>(essayGroups.begin(), essayGroups.begin() + 6),
              (std::vector<std::u16string>{G(14, {n(marks[4])}), G(15, {"50", n(marks[3])}), G(15, {"25", n(marks[2])}),
                                           G(15, {"0", n(marks[1])}), G(15, {"0", n(marks[0])}), G(16, {n(empty)})}));
    // The "100,50,0,0,0" item's best credit is A: no groups, only the question line.
    const std::vector<Line> best = Lines(page(13));
    EXPECT_EQ(best.size(), 2u); // one question line per booklet
}

TEST_F(AnswerDetail, MessagesAndPerBookletNumbering)
{
    AnswerReportInputs in = InputsFor(d.apart, d.apartInstance);
    ReportRequest all{};
    // Session 0 asks for every question, which is refused while no class is chosen.
    all.Session = 0;
    const AnswerReportPage refused = BuildQuestionDetailReport(in, d.apart, d.apartInstance, all);
    // Message 31 comes once for each of the two booklets, and the page stays without frames.
    EXPECT_EQ(refused.messages, (std::vector<int>{31, 31}));
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.frames.empty());

    // Taking the first student's class ensures that the chosen class has at least one student.
    const Class* cls = FindClass(Lists(), Lists().Students.head->CID);
    in.selections.cls = cls;
    all.ClassSel = cls->CID;
    const AnswerReportPage both = BuildQuestionDetailReport(in, d.apart, d.apartInstance, all);
    EXPECT_TRUE(both.messages.empty());
    const auto titles = OfClass(both.frames, "TReportsHdrFrm");
    // 75 questions in each of two booklets make 150 titles, so titles[75] is the first one of the
    // second booklet.
    ASSERT_EQ(titles.size(), 150u);
    // Title names count from 1000 for the first booklet and from 2000 for the second, and text
    // lines from 1000000 and 2000000, which keeps the two ranges apart.
    EXPECT_EQ(titles[0]->objectName, "H_5_1000");
    EXPECT_EQ(titles[75]->objectName, "H_5_2000");
    // Finds the title's index by address. This works because titles points into both.frames, which
    // must not be copied or resized in between.
    std::size_t second = 0;
    while (&both.frames[second] != titles[75]) ++second;
    EXPECT_EQ(both.frames[second + 1].objectName, "T_2000000");
    EXPECT_EQ(both.frames[1].objectName, "T_1000000");
    // The second booklet starts exactly where the last frame of the first one ends, with no gap or
    // overlap.
    EXPECT_EQ(both.frames[second].y, both.frames[second - 1].y + both.frames[second - 1].h);

    // A booklet whose key is missing: message 30 for it, the other one built.
    d.apart->answerKeys.tail->Set = 3;
    const AnswerReportPage one = BuildQuestionDetailReport(in, d.apart, d.apartInstance, all);
    EXPECT_EQ(one.messages, (std::vector<int>{30}));
    // Half of the 150 titles remain, so the missing key costs just its own booklet's pages.
    EXPECT_EQ(OfClass(one.frames, "TReportsHdrFrm").size(), 75u);
}

TEST_F(AnswerDetail, QuestionsPast100AndLongSectionNamesFit)
{
    Section* last = d.mapped->sections.tail;
    last->Name.assign(u"Fen Bilimleri ve Uygulamalı Teknoloji Dersleri Bölümü");
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest r{};
    r.Session = 118;
    const std::vector<Line> lines = Lines(BuildQuestionDetailReport(in, d.mapped, d.mappedInstance, r));
    ASSERT_FALSE(lines.empty());
    // 118 is the question's number in the exam and 28 its number in the last section, which fits
    // 90 questions before that section. The whole line is compared, so a shortened name would
    // fail.
    EXPECT_EQ(lines[0].text, std::u16string(u"NoForm/MiscItems/7 118 (").append(last->Name.view()).append(u" 28)"));
}

// ---- drill-downs

TEST_F(AnswerDetail, EveryClickOpensItsReport)
{
    AnswerReportInputs in = InputsFor(d.apart, d.apartInstance);
    in.selections.school = FindSchool(Lists(), 1);
    ReportRequest request{};
    request.SchoolSel = 1;
    const AnswerReportPage items = BuildItemAnalysisReport(in, d.apart, d.apartInstance, request, 0);
    const AnswerReportPage schools = BuildSchoolItemsReport(in, d.apart, d.apartInstance, request, 0);
    // The same request is reused from here on: the two pages above were built with the school
    // alone, the difficulty page also gets a class selection of -1 and order 1.
    request.ClassSel = -1;
    request.OrderOption = 1;
    const AnswerReportPage difficulty = BuildQuestionDifficultyReport(in, d.apart, d.apartInstance, request, 0);
    const FrameModel* itemFrame = nullptr;
    // Takes the first question whose caption is enabled, since a cancelled one opens nothing.
    for (const FrameModel* f : OfClass(items.frames, "TItemsFrame"))
        if (itemFrame == nullptr && f->item("QNumText")->enabled) itemFrame = f;
    ASSERT_NE(itemFrame, nullptr);
    const FrameModel* schoolText = OfClass(schools.frames, "TSchoolTextFrame")[3]; // section 2
    ASSERT_EQ(schoolText->fields.SectionId, 2);
    // Looks for the first enabled letter in section 2; the number is needed to work out the
    // expected question.
    int column = 1;
    while (!schoolText->item(Cat("QA", column))->enabled) ++column;
    // Named strings keep the text alive, because the table below stores bare c_str() pointers.
    const std::string ql = Cat("QL", column), qa = Cat("QA", column);
    const FrameModel* schoolRow = OfClass(schools.frames, "TSchoolItemsFrame2")[0];
    const FrameModel* diffRow = OfClass(difficulty.frames, "TQuestionDifficultyFrame")[0];
    // A copy, because the chosen order is changed on it while the built page is const.
    FrameModel diffHeader = *OfClass(difficulty.frames, "TQuestionDifficultyHeaderFrame")[0];
    diffHeader.item("OrderDiff")->itemIndex = 2;
    // Expected results per click. Section 2 starts after question 60, so column 4 means Session
    // 64. In rows that open nothing the numbers are not compared.
    const struct {
        const char* what;
        const FrameModel* frame;
        const char* item;
        bool opens;
        int kind, session, student, order;
    } cases[] = {
        {"item caption", itemFrame, "QNumText", true, 5, itemFrame->request.Session, 0, 0},
        {"header number", schoolText, ql.c_str(), true, 5, 60 + column, 0, 0},
        {"header letter", schoolText, qa.c_str(), true, 5, 60 + column, 0, 0},
        {"hidden column", schoolText, "QL20", false, 0, 0, 0, 0},
        {"student number", schoolRow, "StNoText", true, 3, 0, schoolRow->fields.StudentId, 0},
        {"student name", schoolRow, "StudentNameText", true, 3, 0, schoolRow->fields.StudentId, 0},
        {"class name", schoolRow, "ClassNameText", true, 4, 0, schoolRow->fields.StudentId, 0},
        {"difficulty row", diffRow, "QNumText", true, 5, diffRow->request.Session, 0, 1},
        {"order choice", &diffHeader, "OrderDiff", true, 10, diffHeader.request.Session, 0, 2},
        {"no link", itemFrame, "SA", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ReportRequest out{};
        // A non-fatal check with the row's label lets the remaining rows run after a mismatch.
        EXPECT_EQ(AnswerReportDrillDown(*c.frame, c.item, d.apart, out), c.opens) << c.what;
        if (!c.opens) continue;
        EXPECT_EQ(out.Kind, c.kind) << c.what;
        EXPECT_EQ(out.Session, c.session) << c.what;
        EXPECT_EQ(out.StudentSel, c.student) << c.what;
        EXPECT_EQ(out.OrderOption, c.order) << c.what;
        // The school is not part of the click; it has to carry over from the request the page was
        // built with.
        EXPECT_EQ(out.SchoolSel, 1) << c.what;
        EXPECT_EQ(out.ExamID, d.apart->EID) << c.what;
    }
    // A cancelled question's caption and letters open nothing.
    for (const FrameModel* f : OfClass(items.frames, "TItemsFrame")) {
        ReportRequest out{};
        if (!f->item("QNumText")->enabled) {
            EXPECT_FALSE(AnswerReportDrillDown(*f, "QNumText", d.apart, out));
        }
    }
}

// ---- through the Reports tab

struct AnswerTab : AnswerDetail {
    // Declared before the widgets, since Qt needs its application object before a QWidget is
    // constructed and members are built in this order.
    test::QtApp app;
    // Shared with the controller through the host: true means a queued report still waits for the
    // timer handler.
    bool pending = false;
    bool scansShown = false;
    CurrentSelections current;
    AdjustmentInfo adjustments{};
    QWidget window;
    ScriptedDialogs dialogs;
    std::unique_ptr<ReportsController> reports;

    void SetUp() override
    {
        // Must come first, because the exam and instance taken from d below are generated there.
        AnswerDetail::SetUp();
        SetDefaultAdjustments(adjustments);
        SetAppDialogs(&dialogs);
        auto* tab = new QWidget(&window);
        tab->resize(1200, 700);
        current.CurrentExam = d.apart;
        current.CurrentInstance = d.apartInstance;
        ReportsHost host;
        // The host gets addresses of fixture members, so the controller has to be destroyed before
        // them.
        host.pending = &pending;
        host.current = &current;
        host.adjustments = &adjustments;
        host.tabPage = tab;
        host.userType = [] { return 3; };
        host.schoolIds = [] { return std::vector<int>{1, 2}; };
        host.classIds = [] { return std::vector<int>{1, 3, 4, 6}; };
        host.classSelectEntries = [] { return 5; };
        host.showScansTab = [this] { scansShown = true; };
        reports = std::make_unique<ReportsController>(host);
        RegisterReportExports(*reports);
    }
    void TearDown() override
    {
        // The controller goes first, while the dialogs and exam data it works with still exist;
        // the base class frees that data last.
        reports.reset();
        SetAppDialogs(nullptr);
        AnswerDetail::TearDown();
    }
    // Queues a request and calls the timer handler directly, so the page is built on return
    // without running an event loop.
    void open(int kind, int session, int school = 0, int cls = 0)
    {
        QueueReport(reports->spine, [&](ReportRequest& r) {
            r.Kind = static_cast<std::int8_t>(kind);
            r.Session = session;
            r.SchoolSel = school;
            r.ClassSel = cls;
            r.ExamID = d.apart->EID;
            r.InstanceID = d.apartInstance->InstanceID;
            r.MyExamID = 0;
            r.MyInstanceID = 0;
        });
        reports->ReportTimerTimer();
    }
    // Returns the first frame of that class on the current page, or null if there is none, so
    // callers check the result before using it.
    ReportFrame* first(const std::string& cls)
    {
        for (ReportFrame* f : reports->ItemAnalysisReport->frames())
            if (f->model().className == cls) return f;
        return nullptr;
    }
};

TEST_F(AnswerTab, QuestionDetailOfEveryQuestionWithoutAClassAsksForOneAndLeavesTheHistory)
{
    // Gives the history an earlier page that the refused request can fall back to.
    open(6, 0);
    ASSERT_FALSE(reports->ItemAnalysisReport->frames().empty());
    open(5, 0);
    ASSERT_EQ(dialogs.shown().size(), 2u); // once for each keyed booklet
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("NoForm/Message/31"));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("NoForm/MessageHdr/0"));
    EXPECT_TRUE(dialogs.shown()[0].information) << "guidance, not an error";
    // The tab never sends the user away; the refused request is gone and the
    // page before it comes back.
    EXPECT_FALSE(scansShown);
    ASSERT_NE(reports->spine.current(), nullptr);
    EXPECT_EQ(reports->spine.current()->Kind, 6);
    // Two requests were queued, and the refused one was taken out again, leaving one.
    EXPECT_EQ(Lists().ReportHistory.count, 1);
    EXPECT_FALSE(reports->NextBtn->isEnabled());
    // The earlier page is queued again, not yet drawn; the next timer call draws it and clears the
    // flag.
    EXPECT_TRUE(pending);
    reports->ReportTimerTimer();
    EXPECT_FALSE(pending);
    EXPECT_FALSE(reports->ItemAnalysisReport->frames().empty());
    // Visiting the tab again repeats no box.
    reports->ReportsTabShow();
    reports->ReportTimerTimer();
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(reports->spine.current()->Kind, 6);

    // Refused as the only entry: the history empties and nothing waits.
    ResetReports(reports->spine);
    // Adds two more boxes, which makes four; the single message 30 further down is therefore the
    // fifth, at index 4.
    open(5, 0);
    EXPECT_EQ(reports->spine.current(), nullptr);
    EXPECT_FALSE(pending);
    EXPECT_TRUE(reports->ItemAnalysisReport->frames().empty());

    d.apart->answerKeys.tail->Set = 3;
    open(5, 4);
    ASSERT_EQ(dialogs.shown().size(), 5u);
    EXPECT_EQ(dialogs.shown()[4].text, QStringLiteral("NoForm/Message/30"));
    EXPECT_EQ(dialogs.shown()[4].caption, QStringLiteral("NoForm/MessageHdr/1"));
    EXPECT_TRUE(dialogs.shown()[4].information) << "guidance, not an error";
    // The booklet that still has its key is drawn in spite of the message.
    EXPECT_FALSE(reports->ItemAnalysisReport->frames().empty());
}

TEST_F(AnswerTab, HeaderClicksAndTheOrderChoiceQueueTheirReports)
{
    open(16, 0, 1);
    ReportFrame* header = nullptr;
    for (ReportFrame* f : reports->ItemAnalysisReport->frames())
        if (f->model().className == "TSchoolTextFrame" && f->model().fields.SectionId == 2) header = f;
    ASSERT_NE(header, nullptr);
    int column = 1;
    while (!header->model().item(Cat("QA", column))->enabled) ++column;
    header->clickLink(Cat("QA", column));
    ASSERT_NE(reports->spine.current(), nullptr);
    EXPECT_EQ(reports->spine.current()->Kind, 5);
    // The same rule as in the drill-down table: 60 questions come before section 2, so column 1 is
    // question 61.
    EXPECT_EQ(reports->spine.current()->Session, 60 + column);
    EXPECT_TRUE(pending);
    // The clicked report is dropped from waiting by hand, because this test checks just the
    // request and never builds that page.
    pending = false;

    open(10, 0, 1, -1);
    // As the select page left it: the order choice's request lists the page's groups.
    reports->spine.listedIds = {{1, 1, 0}};
    ReportFrame* order = first("TQuestionDifficultyHeaderFrame");
    ASSERT_NE(order, nullptr);
    ASSERT_NE(order->widget(), nullptr);
    auto* combo = order->widget()->findChild<QComboBox*>(QStringLiteral("OrderDiff"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // By keyboard: one step down picks the next order.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(reports->spine.current()->Kind, 10);
    // The combo's index becomes the order option: one step down from 0 gives 1.
    EXPECT_EQ(reports->spine.current()->OrderOption, 1);
    reports->ReportTimerTimer();
    // The header is looked up again instead of using the pointer taken before the timer handler
    // ran.
    EXPECT_EQ(first("TQuestionDifficultyHeaderFrame")->model().item("OrderDiff")->itemIndex, 1);
}

// ---- a reader of the page

TEST_F(AnswerTab, AReaderTakesCountsTextsAndColoursFromTheBuiltPage)
{
    open(1, 0, 1);
    // The second request replaces the first one's page, so the loop below reads the class list.
    open(2, 0, 0, Lists().Students.head->CID);
    int itemFrames = 0, rows = 0;
    ItemStatsTable table;
    // The class list is on the page now; read its rows' cells as an exporter copies them.
    for (const FrameModel* f : reports->ItemAnalysisReport->models()) {
        if (f->className != "TClassItemsFrame2") continue;
        ++rows;
        const GridModel& g = *f->grid("ScoresGrid");
        const QImage image = FrameImage(*f);
        for (int c = 0; c < g.colCount(); ++c) {
            const FrameCell* cell = g.find(c, 0);
            // Columns are 18 pixels wide, and one pixel is added to each side: column 3 is sampled
            // 55 pixels right of the grid's left edge.
            if (cell == nullptr || !cell->hasBackground) continue;
            // The cell's corner shows its background.
            const QColor seen = image.pixelColor(g.x + c * 18 + 1, g.y + 1);
            EXPECT_EQ(seen, ToQColor(cell->background)) << f->objectName << " " << c;
        }
    }
    // Without this the loop could pass by finding no class rows at all.
    EXPECT_GT(rows, 0);
    // And the item analysis: vertical gauges filled from the bottom.
    open(1, 0, 1);
    for (const FrameModel* f : reports->ItemAnalysisReport->models()) {
        if (f->className != "TItemsFrame") continue;
        ++itemFrames;
        for (const GaugeModel& g : f->gauges) {
            // Very low or high values are skipped, because the two sampled points need a filled
            // bottom and an unfilled top: near 0 the lower point may be background, near 100 the
            // upper one may be filled.
            if (!g.visible || g.progress < 10 || g.progress > 80) continue;
            const QImage gauge = PaintGauge(g);
            EXPECT_EQ(gauge.pixelColor(8, g.h - 3), ToQColor(g.color)) << f->objectName;
            EXPECT_EQ(gauge.pixelColor(8, 3), ToQColor(g.background)) << f->objectName;
        }
    }
    // One frame for each of the 75 questions in both booklets.
    EXPECT_EQ(itemFrames, 150);
}

} // namespace
} // namespace zembrik
