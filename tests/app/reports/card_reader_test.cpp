// The new report kinds through the Reports tab: the timer builds them, a
// reader walks the page through the frame models alone (title blocks in
// order, what each section shows), the detail page's order combo works
// from the keyboard, and the Print button prints each page.

#include "app/support/card_fixture.h"
#include "print_probe.h"

#include "app/platform/qt_app.h"

#include "exports/register.h"
#include "reports/report_printing_run.h"
#include "reports/reports_tab.h"

#include "model/current_selections.h"
#include "model/topic_maps.h"
#include "model/utf.h"
#include "report_model/frame_rules.h"

#include <QComboBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <set>
#include <sstream>

namespace zembrik {
namespace {

// Runs a real ReportsController over the card fixture's exams and inspects the frames it produces.
// A test fills a ReportRequest through QueueReport, calls ReportTimerTimer itself instead of
// waiting for a timer, and then reads the frame models from the page. The pending flag,
// selections, adjustments and user type live in the fixture and reach the controller through
// ReportsHost, so a test can change them between builds. The controller is released in TearDown
// before the base fixture takes its data down.
struct TabPages : CardData {
    // Declared ahead of the window because Qt needs its application object before the first widget
    // is constructed. Members are destroyed in reverse order, so the window also goes first.
    test::QtApp app;
    bool pending = false;
    CurrentSelections current;
    AdjustmentInfo adjustments{};
    QWidget window;
    std::unique_ptr<ReportsController> reports;
    QString status;
    int userType = 0;

    void SetUp() override
    {
        // The base comes first: the exam that the selections below point at belongs to it.
        CardData::SetUp();
        SetDefaultAdjustments(adjustments);
        // Set after the defaults have been filled in, so that these two values are the ones that
        // stay.
        adjustments.showSubsects = 0;
        adjustments.showSubjectAnalysis = 0;
        auto* tab = new QWidget(&window);
        tab->resize(1000, 700);
        current.CurrentExam = twice;
        current.CurrentInstance = twice->instances.head;
        current.CurrentSchool = nullptr;
        // The pointers and callbacks refer to fixture members and not to locals, since the
        // controller still uses them after SetUp has returned. The user type is read at the time
        // of the call, which lets a test change it later.
        ReportsHost host;
        host.pending = &pending;
        host.current = &current;
        host.adjustments = &adjustments;
        host.tabPage = tab;
        host.showStatus = [this](const QString& s) { status = s; };
        host.userType = [this] { return userType; };
        host.schoolIds = [this] { return schoolIds(); };
        host.classIds = [] {
            std::vector<int> ids;
            for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) ids.push_back(c->CID);
            return ids;
        };
        // One entry more than there are classes: four classes give five.
        host.classSelectEntries = [] { return Lists().Classes.count + 1; };
        host.tables = [this] { return &tables; };
        reports = std::make_unique<ReportsController>(host);
        RegisterReportExports(*reports);
    }
    void TearDown() override
    {
        reports.reset();
        CardData::TearDown();
    }
    // Queues a request and builds it at once. The cleared pending flag shows that the timer
    // handler took the request up. The function returns void because the ASSERT macros need that;
    // a failed one leaves this helper, not the calling test.
    void build(const std::function<void(ReportRequest&)>& fill)
    {
        ASSERT_TRUE(QueueReport(reports->spine, fill));
        reports->ReportTimerTimer();
        ASSERT_FALSE(pending);
    }
    // The models belong to the page, so the pointers have to be fetched again after another build.
    std::vector<const FrameModel*> models() const { return reports->ItemAnalysisReport->models(); }
};

// Rebuilds the report's structure from its flat frame list and checks it: a title of kind 11 with
// the score rows, kind 6 with one statistics frame, kind 10 with the question rows, and further on
// the cards under titles of kind 3. The students on the cards must be the same set as those in the
// score rows.
TEST_F(TabPages, ReaderWalksASchoolFullReportSectionBySection)
{
    const School* school = Lists().Schools.head;
    build([&](ReportRequest& r) {
        r.Kind = 12;
        r.ExamID = twice->EID;
        r.InstanceID = twice->instances.head->InstanceID;
        r.MyExamID = 0;
        r.MyInstanceID = 0;
        r.SchoolSel = school->ScID;
        r.ClassSel = -1;
        r.StudentSel = -1;
    });
    // Sections start at their title blocks; a reader groups the frames under them.
    struct Section {
        const FrameModel* title;
        std::vector<const FrameModel*> body;
    };
    // A title frame opens a new section and any other frame joins the latest one. Frames ahead of
    // the first title would have no section and are passed over.
    std::vector<Section> sections;
    for (const FrameModel* f : models()) {
        if (f->className == "TReportsHdrFrm" || f->className == "TStReportsHdrFrm")
            sections.push_back({f, {}});
        else if (!sections.empty())
            sections.back().body.push_back(f);
    }
    ASSERT_GE(sections.size(), 4u);
    EXPECT_EQ(sections[0].title->fields.Kind, 11);
    std::set<int> listed;
    for (const FrameModel* f : sections[0].body)
        if (f->className == "TScoresFrame") {
            EXPECT_EQ(f->fields.ItemExtra, school->ScID); // every row of the school
            listed.insert(f->fields.StudentId);
        }
    EXPECT_EQ(sections[1].title->fields.Kind, 6);
    ASSERT_EQ(sections[1].body.size(), 1u);
    EXPECT_EQ(sections[1].body[0]->className, "TExamStatsFrame");
    EXPECT_EQ(sections[2].title->fields.Kind, 10);
    int questions = 0;
    // The qualified name is needed because the local struct hides the model's own Section.
    for (const zembrik::Section* s = twice->sections.head; s != nullptr; s = s->next) questions += s->NumQS;
    int rows = 0;
    // The comparison adds 0 or 1 per frame, giving the number of difficulty rows. Two sections of
    // 40 and 30 questions would need 70 rows.
    for (const FrameModel* f : sections[2].body) rows += f->className == "TQuestionDifficultyFrame";
    EXPECT_EQ(rows, questions);
    std::set<int> carded;
    for (const Section& s : sections) {
        if (s.title->fields.Kind == 2) {
            for (const FrameModel* f : s.body)
                if (f->className == "TClassItemsFrame2") {
                    const Student* st = FindStudent(Lists(), f->fields.StudentId);
                    ASSERT_NE(st, nullptr);
                    EXPECT_EQ(st->ScID, school->ScID);
                }
        }
        // Only titles of kind 3 head a card. The first frame below such a title must show the
        // student whose id the title carries, and the exam that was requested.
        if (s.title->fields.Kind != 3) continue;
        ASSERT_FALSE(s.body.empty());
        EXPECT_EQ(s.body[0]->className, "TShowResultsSectionedFrm");
        EXPECT_EQ(s.body[0]->fields.StudentId, s.title->fields.TitleId);
        EXPECT_EQ(s.body[0]->fields.ShownExam, twice->EID);
        carded.insert(s.title->fields.TitleId);
    }
    EXPECT_EQ(carded, listed);
    // The request was rewritten and the report's students are the listed rows now.
    EXPECT_EQ(reports->spine.current()->StudentSel, 0);
    // The request went in with -1 for both class and student; after the build both read 0, and the
    // spine's listed ids name the students instead.
    EXPECT_EQ(reports->spine.current()->ClassSel, 0);
    std::set<int> ids;
    for (const ReportId& r : reports->spine.listedIds) ids.insert(r.id);
    EXPECT_EQ(ids, carded);
    // The page prints, as every page on screen does.
    EXPECT_EQ(reports->PrintBtn->isEnabled(), reports->printing->available());
}

// The request names a student and sets all the exam ids to zero, although the host's current
// selections still hold an exam. The page must come out complete all the same: the header and five
// more frames.
TEST_F(TabPages, ExamSummaryIsBuiltWithoutAnExam)
{
    const Student* st = sitter(twice);
    build([&](ReportRequest& r) {
        r.Kind = 7;
        r.StudentSel = st->SID;
        r.ExamID = 0;
        r.InstanceID = 0;
        r.MyExamID = 0;
        r.MyInstanceID = 0;
    });
    const auto frames = models();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[0]->className, "TStExamSummaryHdrFrm");
    EXPECT_EQ(frames[0]->item("StudentName")->caption, StudentDisplayName(*st));
}

// Follows one key press through the page: the combo moves from entry 0 to 1, a new request is
// queued with the same node and school but the other order, and the timer handler then rebuilds
// the rows.
TEST_F(TabPages, DetailOrderComboWorksFromTheKeyboard)
{
    // The topic map is built on demand and kept on the exam, so it is made here only if nothing
    // has done so yet.
    if (twice->topicMap == nullptr) twice->topicMap = BuildExamTopicMap(Lists(), twice);
    const Topic* node = twice->topicMap->firstRoot->firstChild;
    ASSERT_NE(node, nullptr);
    const School* school = Lists().Schools.head;
    build([&](ReportRequest& r) {
        r.Kind = 23;
        r.ExamID = twice->EID;
        r.InstanceID = twice->instances.head->InstanceID;
        r.MyExamID = 0;
        r.MyInstanceID = 0;
        r.SchoolSel = school->ScID;
        r.ClassSel = 0;
        r.NodeID = node->ID;
        r.OrderOption = 0;
    });
    ReportFrame* header = nullptr;
    for (ReportFrame* f : reports->ItemAnalysisReport->frames())
        if (f->model().className == "TTopicDetailHeaderFrame") header = f;
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header->widget(), nullptr);
    auto* combo = header->widget()->findChild<QComboBox*>(QStringLiteral("OrderDiff"));
    ASSERT_NE(combo, nullptr);
    // A widget in a hidden window cannot take the keyboard focus, so the window is shown before
    // the combo is used.
    window.show();
    EXPECT_EQ(combo->currentIndex(), 0);
    // Kept only to compare addresses: the key press must add a new request to the history and not
    // alter this one in place.
    const ReportRequest* before = reports->spine.current();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    // The key press only queues the request. The page still shows the old order until the timer
    // handler runs below.
    ASSERT_TRUE(pending);
    const ReportRequest* now = reports->spine.current();
    ASSERT_NE(now, before);
    EXPECT_EQ(now->Kind, 23);
    EXPECT_EQ(now->OrderOption, 1);
    EXPECT_EQ(now->NodeID, node->ID);
    EXPECT_EQ(now->SchoolSel, school->ScID);
    reports->ReportTimerTimer();
    // Comparing the two ends is enough to tell the direction of the order; equal values at both
    // ends pass as well.
    const FrameModel* first = nullptr;
    const FrameModel* last = nullptr;
    for (const FrameModel* f : models())
        if (f->className == "TTopicDetailFrame") {
            if (first == nullptr) first = f;
            last = f;
        }
    ASSERT_NE(first, nullptr);
    // Strongest first now.
    EXPECT_GE(first->gauges.front().progress, last->gauges.front().progress);
}

// The first word of what a frame shows: a name, a heading, a tree row or a cell.
std::string FirstShownWord(const FrameModel& f)
{
    std::u16string text;
    // The captions are tried in this order, and a hidden or empty one is passed over so that only
    // text a user can see is taken.
    for (const char* name : {"StudentNameText", "Header", "FrameText", "ItemNameText"})
        if (const FrameItem* i = f.item(name); i != nullptr && i->visible && !i->caption.empty()) {
            text = i->caption;
            break;
        }
    // Each fallback loop runs only while no text has been found: first the tree rows, then the
    // cells of the visible grids, row by row.
    for (std::size_t n = 0; text.empty() && n < f.tree.size(); ++n) text = f.tree[n].text;
    for (const GridModel& g : f.grids)
        for (int r = 0; text.empty() && g.visible && r < g.rowCount(); ++r)
            for (int c = 0; text.empty() && c < g.colCount(); ++c) text = g.text(c, r);
    // Extraction stops at white space, so "Total score" gives "Total". One word is enough, and is
    // all that can be matched, because the printed text is read back word by word. A frame without
    // text gives an empty string.
    std::istringstream words(Utf16ToUtf8(text));
    std::string first;
    words >> first;
    return first;
}

// The Print button on the pages that lacked a print: the full reports,
// the institution list, the four-test score list, the comparisons, the topic and subsection
// details and the SMS list. The real button is on, and a click prints what
// the page shows to a PDF file, through to its last frame.
TEST_F(TabPages, EveryPageWithoutAPrintNowPrintsWhatItShows)
{
    userType = 8; // the institution's pages
    // The printer object is supplied here, and the replaced dialog callback below points it at a
    // file, so the click needs neither a real printer nor a user.
    reports->printing->ReportPrintDialog = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (twice->topicMap == nullptr) twice->topicMap = BuildExamTopicMap(Lists(), twice);
    if (twice->sectionMap == nullptr) twice->sectionMap = BuildSubsectionMap(twice);
    const Topic* topic = nullptr;
    // Takes the first root topic that has questions; the second half of the loop condition ends
    // the search as soon as one is found.
    for (const Topic* t = twice->topicMap->firstRoot; t != nullptr && topic == nullptr; t = t->next)
        if (t->QuestionCount > 0) topic = t;
    ASSERT_NE(topic, nullptr);
    const Topic* subsection = twice->sectionMap->firstRoot;
    ASSERT_NE(subsection, nullptr);
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    // One page to print. An empty fill means that the common request fields set in the loop are
    // enough for that kind.
    struct Case {
        int kind;
        Exam* exam;
        std::function<void(ReportRequest&)> fill;
    };
    const Case cases[] = {
        {12, twice,
         [st](ReportRequest& r) {
             r.SchoolSel = st->ScID;
             r.ClassSel = -1;
             r.StudentSel = -1;
         }},
        {14, twice, {}},
        {15, twice, {}},
        {19, ygs, {}},
        {22, twice,
         [](ReportRequest& r) {
             r.SchoolSel = 0;
             r.ClassSel = 0;
         }},
        {23, twice,
         [&](ReportRequest& r) {
             r.NodeID = topic->ID;
             r.SchoolSel = st->ScID;
             r.ClassSel = 0;
         }},
        {24, twice,
         [&](ReportRequest& r) {
             r.NodeID = subsection->ID;
             r.SchoolSel = st->ScID;
             r.ClassSel = 0;
         }},
        {25, twice, [st](ReportRequest& r) { r.SchoolSel = st->ScID; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The host's selections move along with the request, so that both name the same exam while
        // the page is built and printed.
        current.CurrentExam = c.exam;
        current.CurrentInstance = c.exam->instances.head;
        QueueReport(reports->spine, [&](ReportRequest& r) {
            r.Kind = static_cast<std::int8_t>(c.kind);
            r.ExamID = c.exam->EID;
            r.InstanceID = c.exam->instances.head->InstanceID;
            r.MyExamID = 0;
            // Runs after the common fields so that a case can override them. The test is needed
            // because calling an empty std::function throws.
            if (c.fill) c.fill(r);
        });
        reports->ReportTimerTimer();
        ASSERT_FALSE(reports->ItemAnalysisReport->frames().empty());
        EXPECT_TRUE(reports->PrintBtn->isEnabled());

        // The kind makes the file name, as in kind12.pdf, so each kind may stand only once in the
        // table above.
        const std::filesystem::path file =
            std::filesystem::path(dir.path().toStdString()) / ("kind" + std::to_string(c.kind) + ".pdf");
        // Stands in for the print dialog and returns true as an accepted one would. It is set anew
        // for each case because it refers to that case's file path.
        reports->printing->runDialog = [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(file.string()));
            p.setResolution(300);
            return true;
        };
        reports->PrintBtn->click();
        EXPECT_GT(reports->printing->pagesPrinted, 0);
        const PrintedPdf pdf = ReadPrintedPdf(file);
        ASSERT_GT(pdf.pages, 0);
        // The first and the last frame that show something reach the paper.
        const PrintRoutine* routine = PrintRoutineOf(c.kind, c.exam->Evaluation);
        ASSERT_NE(routine, nullptr);
        std::vector<std::string> ends;
        for (const FrameModel* f : reports->ItemAnalysisReport->models()) {
            // A frame class that the print routine does not know has no place on paper, so its
            // text is not looked for.
            if (routine->find(f->className) == nullptr) continue;
            const std::string word = FirstShownWord(*f);
            if (word.empty()) continue;
            // Keeps the first word found and overwrites the second slot from then on: A, B, C, D
            // leaves A and D. A page with a single showing frame leaves one entry.
            if (ends.size() < 2)
                ends.push_back(word);
            else
                ends.back() = word;
        }
        ASSERT_FALSE(ends.empty());
        for (const std::string& word : ends)
            EXPECT_TRUE(std::any_of(pdf.words.begin(), pdf.words.end(), [&](const PdfWord& w) {
                // A substring match, so the word is also found when punctuation is attached to it
                // in the PDF text.
                return w.text.find(word) != std::string::npos;
            })) << word;
    }
}

} // namespace
} // namespace zembrik
