// The Print button of the Reports tab on the pages that lacked a print: the
// full reports, the four-test score list, the comparisons, the topic and
// subsection details and the SMS list. The real button is on, and a click
// prints what the page shows to a PDF file, through to its last frame.

#include "app/support/card_fixture.h"
#include "print_probe.h"

#include "app/platform/qt_app.h"

#include "exports/register.h"
#include "reports/report_printing_run.h"
#include "reports/reports_tab.h"

#include "model/current_selections.h"
#include "model/settings_files.h"
#include "model/topic_maps.h"
#include "model/utf.h"

#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <sstream>

namespace zembrik {
namespace {

// Drives the Print button over real report pages and reads the resulting PDFs back. The fixture
// hands the controller a host whose callbacks answer from the fixture and the global lists, and
// whose pointers refer to members here, so a change to current reaches the controller without
// rebuilding it. A page takes a fixed order of calls: queue a request, call ReportTimerTimer to
// build it, then click PrintBtn.
struct PrintButtons : CardData {
    // Declared ahead of window because members are destroyed in reverse order, and widgets need
    // the application object to outlive them.
    test::QtApp app;
    bool pending = false;
    CurrentSelections current;
    AdjustmentInfo adjustments{};
    QWidget window;
    std::unique_ptr<ReportsController> reports;
    QTemporaryDir dir;

    void SetUp() override
    {
        CardData::SetUp();
        ASSERT_TRUE(dir.isValid());
        SetDefaultAdjustments(adjustments);
        auto* tab = new QWidget(&window);
        tab->resize(1000, 700);
        current.CurrentExam = twice;
        current.CurrentInstance = twice->instances.head;
        ReportsHost host;
        host.pending = &pending;
        host.current = &current;
        host.adjustments = &adjustments;
        host.tabPage = tab;
        host.logFolder = dir.path().toStdString();
        host.userType = [] { return 8; };
        host.schoolIds = [this] { return schoolIds(); };
        host.classIds = [] {
            std::vector<int> ids;
            for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) ids.push_back(c->CID);
            return ids;
        };
        host.classSelectEntries = [] { return Lists().Classes.count + 1; };
        host.tables = [this] { return &tables; };
        reports = std::make_unique<ReportsController>(host);
        RegisterReportExports(*reports);
        // Given explicitly and before a page is built, so the button's state doesn't depend on a
        // printer being installed on the machine.
        reports->printing->ReportPrintDialog = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    void TearDown() override
    {
        // The controller goes first, while the exam data its callbacks read still exists.
        reports.reset();
        CardData::TearDown();
    }
};

// The first word of what a frame shows: a name, a heading, a tree row or a cell.
std::string FirstShownWord(const FrameModel& f)
{
    std::u16string text;
    // The order is a priority: the first visible item with a non-empty caption wins. The tree and
    // then the grids are tried only while text is still empty.
    for (const char* name : {"StudentNameText", "Header", "FrameText", "ItemNameText"})
        if (const FrameItem* i = f.item(name); i != nullptr && i->visible && !i->caption.empty()) {
            text = i->caption;
            break;
        }
    for (std::size_t n = 0; text.empty() && n < f.tree.size(); ++n) text = f.tree[n].text;
    // Cells are searched row by row, skipping hidden grids. Once a cell has text, the conditions
    // end both inner loops and the remaining grids pass without a read.
    for (const GridModel& g : f.grids)
        for (int r = 0; text.empty() && g.visible && r < g.rowCount(); ++r)
            for (int c = 0; text.empty() && c < g.colCount(); ++c) text = g.text(c, r);
    // Extraction splits at whitespace, as the PDF's words are compared singly: "Ali Veli" gives
    // "Ali". A frame showing no text gives an empty string, which the caller must skip.
    std::istringstream words(Utf16ToUtf8(text));
    std::string first;
    words >> first;
    return first;
}

TEST_F(PrintButtons, EveryPageWithoutAPrintNowPrintsWhatItShows)
{
    // Kinds 23 and 24 take their NodeID from these maps, so they're built here unless the exam
    // already has them.
    if (twice->topicMap == nullptr) twice->topicMap = BuildExamTopicMap(Lists(), twice);
    if (twice->sectionMap == nullptr) twice->sectionMap = BuildSubsectionMap(twice);
    const Topic* topic = nullptr;
    // Stops at the first root topic that has questions.
    for (const Topic* t = twice->topicMap->firstRoot; t != nullptr && topic == nullptr; t = t->next)
        if (t->QuestionCount > 0) topic = t;
    ASSERT_NE(topic, nullptr);
    const Topic* subsection = twice->sectionMap->firstRoot;
    ASSERT_NE(subsection, nullptr);
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    struct Case {
        int kind;
        Exam* exam;
        // May be empty, as for kinds 15 and 19, so it's tested before the call.
        std::function<void(ReportRequest&)> fill;
    };
    const Case cases[] = {
        {12, twice,
         [st](ReportRequest& r) {
             r.SchoolSel = st->ScID;
             r.ClassSel = -1;
             r.StudentSel = -1;
         }},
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
        // The selection has to follow the case: kind 19 runs on ygs, while SetUp selected twice.
        current.CurrentExam = c.exam;
        current.CurrentInstance = c.exam->instances.head;
        QueueReport(reports->spine, [&](ReportRequest& r) {
            r.Kind = static_cast<std::int8_t>(c.kind);
            r.ExamID = c.exam->EID;
            r.InstanceID = c.exam->instances.head->InstanceID;
            r.MyExamID = 0;
            if (c.fill) c.fill(r);
        });
        reports->ReportTimerTimer();
        ASSERT_FALSE(reports->ItemAnalysisReport->frames().empty());
        EXPECT_TRUE(reports->PrintBtn->isEnabled());

        const std::filesystem::path file =
            std::filesystem::path(dir.path().toStdString()) / ("kind" + std::to_string(c.kind) + ".pdf");
        // Stands in for the dialog, returning true as if accepted. It refers to this pass's file,
        // so each pass must install a new one before clicking.
        reports->printing->runDialog = [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(file.string()));
            // The resolution must not be lower: printing refuses a printer set to 200.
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
            // Frames whose class the print routine doesn't know are not expected on paper.
            if (routine->find(f->className) == nullptr) continue;
            const std::string word = FirstShownWord(*f);
            if (word.empty()) continue;
            // Keeps the first word and overwrites the second: A, B, C leaves A and C. A single
            // frame with text leaves one entry.
            if (ends.size() < 2)
                ends.push_back(word);
            else
                ends.back() = word;
        }
        ASSERT_FALSE(ends.empty());
        for (const std::string& word : ends)
            EXPECT_TRUE(std::any_of(pdf.words.begin(), pdf.words.end(), [&](const PdfWord& w) {
                // A substring is enough, since the PDF may join a word to its neighbour or to
                // punctuation.
                return w.text.find(word) != std::string::npos;
            })) << word;
    }
}

} // namespace
} // namespace zembrik
