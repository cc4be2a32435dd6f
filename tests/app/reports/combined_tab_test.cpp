// The combined reports and printing through the Reports tab: the choice
// page's boxes tick through their widgets, the closing row opens the
// combined list, a student opens the card, and the page prints to a PDF
// printer at 300 and 600 dots per inch; a cancelled dialog prints nothing;
// Ctrl+P prints and does nothing without a printer.

#include "app/support/combined_fixture.h"
#include "print_probe.h"

#include "app/platform/qt_app.h"

#include "exports/common/export_env.h"
#include "exports/register.h"
#include "reports/combined_kinds.h"
#include "reports/report_printing_run.h"
#include "reports/reports_tab.h"

#include "model/language_file.h"
#include "model/settings_files.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/print_dialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>

namespace zembrik {
namespace {

struct CombinedTab : CombinedFixture {
    test::QtApp app;
    bool pending = false;
    CurrentSelections current;
    AdjustmentInfo adjustments{};
    QWidget window;
    std::unique_ptr<ReportsController> reports;
    QStringList statuses;
    QTemporaryDir logDir;

    void SetUp() override
    {
        CombinedFixture::SetUp();
        SetDefaultAdjustments(adjustments);
        auto* tab = new QWidget(&window);
        current.CurrentExam = ygs;
        current.CurrentInstance = ygs->instances.head;
        ReportsHost host;
        host.pending = &pending;
        host.current = &current;
        host.adjustments = &adjustments;
        host.tabPage = tab;
        host.logFolder = logDir.path().toStdString();
        host.teacherSelect = new QComboBox(&window);
        host.showStatus = [this](const QString& s) { statuses << s; };
        host.userType = [] { return 3; };
        host.schoolIds = [this] { return schoolIds(); };
        host.tables = [this] { return &tables; };
        // The exam list's rows, in list order.
        host.examRowIds = [] {
            std::vector<int> ids;
            for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next) ids.push_back(e->EID);
            return ids;
        };
        reports = std::make_unique<ReportsController>(host);
        RegisterReportExports(*reports);
        reports->combined->now = [] { return 1'800'000'000u; };
    }
    void TearDown() override
    {
        reports.reset();
        CombinedFixture::TearDown();
    }
    void open(int kind, int subKind)
    {
        QueueReport(reports->spine, [&](ReportRequest& r) {
            r.Kind = static_cast<std::int8_t>(kind);
            r.SubKind = static_cast<std::int8_t>(subKind);
            r.ExamID = ygs->EID;
            r.InstanceID = ygs->instances.head->InstanceID;
            r.MyExamID = 0;
            r.MyInstanceID = 0;
            r.StudentSel = 0;
        });
        reports->ReportTimerTimer();
    }
    // Prints the page through the real button to `file`; its words.
    PrintedPdf print(const std::filesystem::path& file)
    {
        ReportPrinting& printing = *reports->printing;
        printing.ReportPrintDialog = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printing.runDialog = [file](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(file.string()));
            p.setResolution(300);
            return true;
        };
        EXPECT_TRUE(reports->PrintBtn->isEnabled());
        reports->PrintBtn->click();
        EXPECT_GT(printing.pagesPrinted, 0);
        return ReadPrintedPdf(file);
    }
    // The combined exam summary of every exam its select page lists ("Tümü").
    void openExamSummaryOfAll()
    {
        open(9, 21);
        for (ReportFrame* row : ofClass("TSelectItemFrame"))
            if (row->model().fields.ItemId == 0 && row->model().request.GroupSel == 0) {
                row->clickLink("ReportNameText");
                break;
            }
        ASSERT_TRUE(pending);
        ASSERT_EQ(reports->spine.current()->Kind, 21);
        reports->ReportTimerTimer();
    }
    std::vector<ReportFrame*> ofClass(const std::string& cls) const
    {
        std::vector<ReportFrame*> out;
        for (ReportFrame* f : reports->ItemAnalysisReport->frames())
            if (f->model().className == cls) out.push_back(f);
        return out;
    }
};

TEST_F(CombinedTab, TickingThroughWidgetsThenTheClosingRowOpensTheList)
{
    open(17, 18);
    const auto rows = ofClass("TCombinedYGSLYSSelectFrame");
    ASSERT_EQ(rows.size(), 7U);
    for (ReportFrame* row : rows)
        if (row->model().item("SelectedBox")->visible) row->setChecked("SelectedBox", true);
    for (int v = 2; v <= 7; ++v) EXPECT_EQ(reports->combined->state.LysExamChoice.get(v), examOfKind(v)->EID) << v;
    rows.back()->clickLink("ReportNameText");
    ASSERT_TRUE(pending);
    EXPECT_EQ(reports->spine.current()->Kind, 18);
    reports->ReportTimerTimer();
    const auto students = ofClass("TCombinedYGSLYSFrame");
    ASSERT_FALSE(students.empty());
    EXPECT_EQ(students.size(), reports->spine.listedIds.size());
    EXPECT_EQ(reports->PrintBtn->isEnabled(), reports->printing->available());
    // A student's name opens the card of that student alone.
    const int sid = students.front()->model().fields.StudentId;
    students.front()->clickLink("StudentNameText");
    reports->ReportTimerTimer();
    const auto cards = ofClass("TShowResultsSectionedCombinedFrm");
    ASSERT_EQ(cards.size(), 1U);
    EXPECT_EQ(cards.front()->model().fields.StudentId, sid);
}

// The choice page asks whether the selected sitting has sheets, not the first.
TEST_F(CombinedTab, TheChoicePageListsTheExamsForASecondSittingWithTheSheets)
{
    ExamInstance* second = NewExamInstance();
    second->InstanceID = ygs->instances.tail->InstanceID + 1;
    std::swap(second->scans, ygs->instances.head->scans);
    AppendExamInstance(ygs, second);
    current.CurrentInstance = second;
    open(17, 18);
    EXPECT_EQ(ofClass("TCombinedYGSLYSSelectFrame").size(), 7U);
}

TEST_F(CombinedTab, TheScoreTypeSelectorRebuildsForTheChosenType)
{
    chooseAll();
    reports->combined->state.LysExamChoice = state.LysExamChoice;
    open(18, 0);
    ReportFrame* footer = ofClass("TCombinedYGSLYSFooterFrame").front();
    footer->model().item("LYSScoreType")->itemIndex = 4;
    footer->onChange("LYSScoreType");
    ASSERT_TRUE(pending);
    EXPECT_EQ(reports->spine.current()->CombinedScoreType, 4);
    reports->ReportTimerTimer();
    EXPECT_EQ(ofClass("TCombinedYGSLYSFooterFrame").front()->model().item("LYSScoreType")->itemIndex, 4);
}

TEST_F(CombinedTab, PrintsToAPdfPrinterAndACancelledDialogPrintsNothing)
{
    chooseAll();
    reports->combined->state.LysExamChoice = state.LysExamChoice;
    open(20, 0); // no combined instance yet: nothing shown
    EXPECT_TRUE(reports->ItemAnalysisReport->frames().empty());
    open(17, 18);
    QTemporaryDir dir;
    ReportPrinting& printing = *reports->printing;
    printing.ReportPrintDialog = std::make_unique<QPrinter>(QPrinter::HighResolution);
    bool shown = false;
    printing.runDialog = [&](QPrinter&) {
        shown = true;
        return false;
    };
    printing.PrintBtnClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(printing.pagesPrinted, 0);
    for (int dpi : {300, 600}) {
        const QString file = dir.filePath(QStringLiteral("choice_%1.pdf").arg(dpi));
        printing.runDialog = [&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(file);
            p.setResolution(dpi);
            p.setCopyCount(3);
            return true;
        };
        printing.PrintBtnClick();
        // Three copies of a one-page choice list, each on its own page.
        EXPECT_EQ(printing.pagesPrinted, 3) << dpi;
        EXPECT_GT(QFile(file).size(), 1000) << dpi;
    }
    // A printer below 300 dots per inch prints nothing and says so.
    printing.runDialog = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("low.pdf")));
        p.setResolution(200);
        return true;
    };
    statuses.clear();
    printing.PrintBtnClick();
    EXPECT_EQ(printing.pagesPrinted, 0);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.back(), QString::fromStdU16String(Marker("NoForm", "Message", 36)));
}

// With no printer installed the dialog's printer writes a PDF file, so the
// Print button works everywhere; each print gets a file of its own in the
// log folder, named after the report.
TEST_F(CombinedTab, WithoutAnInstalledPrinterEachPrintWritesAPdfFileOfItsOwn)
{
    if (PrinterInstalled()) GTEST_SKIP() << "a printer is installed here";
    ReportPrinting& printing = *reports->printing;
    ASSERT_TRUE(printing.available());
    EXPECT_EQ(printing.ReportPrintDialog->outputFormat(), QPrinter::PdfFormat);
    open(17, 18);
    EXPECT_TRUE(reports->PrintBtn->isEnabled());
    QStringList offered;
    printing.runDialog = [&](QPrinter& p) {
        offered << p.outputFileName();
        return true;
    };
    reports->PrintBtn->click();
    reports->PrintBtn->click();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_NE(offered[0], offered[1]);
    // Named after the report printed (the choice page of the combined
    // report), whatever the page's first heading.
    const std::string named =
        ReportFilePath({}, GetText("NoForm", "ReportItems", 30), std::tm{}, ".pdf").filename().string();
    const std::string title = named.substr(0, named.rfind("_1900"));
    ASSERT_FALSE(title.empty());
    for (const QString& file : offered) {
        EXPECT_TRUE(QFileInfo(file).fileName().toStdString().starts_with(title + "_")) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(logDir.path()).absolutePath()) << file.toStdString();
        EXPECT_TRUE(file.endsWith(QStringLiteral(".pdf")));
        EXPECT_GT(QFile(file).size(), 1000) << file.toStdString();
    }
    EXPECT_EQ(printing.pagesPrinted, 1);
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_TRUE(statuses.back().endsWith(offered[1])) << statuses.back().toStdString();
}

// The progress dialog lets the report timer tick while a print reads the
// page: a selection change that empties the history must not clear the
// page under it; the next tick after the print does.
TEST_F(CombinedTab, TheTimerLeavesThePageAloneWhileItIsPrinted)
{
    open(17, 18);
    const std::size_t shown = reports->ItemAnalysisReport->frames().size();
    ASSERT_GT(shown, 0u);
    QTemporaryDir dir;
    ReportPrinting& printing = *reports->printing;
    printing.ReportPrintDialog = std::make_unique<QPrinter>(QPrinter::HighResolution);
    std::size_t duringPrint = 0;
    printing.runDialog = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("held.pdf")));
        EXPECT_TRUE(reports->exporting());
        ResetReports(reports->spine);
        reports->ReportTimerTimer();
        duringPrint = reports->ItemAnalysisReport->frames().size();
        return true;
    };
    printing.PrintBtnClick();
    EXPECT_EQ(duringPrint, shown);
    EXPECT_EQ(printing.pagesPrinted, 1);
    EXPECT_FALSE(reports->exporting());
    reports->ReportTimerTimer();
    EXPECT_TRUE(reports->ItemAnalysisReport->frames().empty());
}

TEST_F(CombinedTab, CtrlPPrintsThePageAndWithoutAPrinterTheButtonIsOff)
{
    ReportPrinting& printing = *reports->printing;
    printing.ReportPrintDialog.reset();
    open(17, 18);
    ASSERT_FALSE(reports->ItemAnalysisReport->frames().empty());
    EXPECT_FALSE(reports->PrintBtn->isEnabled()) << "no printer";
    int dialogs = 0;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("keys.pdf"));
    printing.runDialog = [&](QPrinter& p) {
        ++dialogs;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
        p.setResolution(300);
        return true;
    };
    window.resize(1000, 700);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The keys reach the tab through the report page, which has the focus.
    QWidget* focus = reports->ItemAnalysisReport;
    focus->setFocusPolicy(Qt::StrongFocus);
    focus->setFocus();
    QTest::keySequence(focus, QKeySequence::Print);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(printing.pagesPrinted, 0);
    EXPECT_FALSE(QFile::exists(file));

    // A printer: the page is built again and the keys print it.
    printing.ReportPrintDialog = std::make_unique<QPrinter>(QPrinter::HighResolution);
    open(17, 18);
    ASSERT_TRUE(reports->PrintBtn->isEnabled());
    focus->setFocus();
    statuses.clear();
    QTest::keySequence(focus, QKeySequence::Print);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(printing.pagesPrinted, 1);
    EXPECT_GT(QFile(file).size(), 1000);
    // The status bar names each page, then the file printed to.
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_TRUE(statuses.back().endsWith(file));
    // Outside the Reports tab the keys are not the report's.
    QWidget other(&window);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    QTest::keySequence(&other, QKeySequence::Print);
    EXPECT_EQ(dialogs, 1);
}

// The combined exam summary's select page lists every exam the students
// sat, the national ones too, and its "all" row shows them side by side.
TEST_F(CombinedTab, TheExamSummaryListsTheNationalExamsAndShowsThemAll)
{
    open(9, 21);
    std::vector<int> listed;
    for (const ReportId& r : reports->spine.listedIds) listed.push_back(r.id);
    for (int v : {2, 3, 4, 5, 6, 7, 9, 10, 11}) {
        SCOPED_TRACE(v);
        const Exam* e = examOfKind(v);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(std::find(listed.begin(), listed.end(), e->EID), listed.end());
    }
    openExamSummaryOfAll();
    EXPECT_FALSE(ofClass("TCombinedExamSummaryFrame").empty());
    const auto headers = ofClass("TCombinedExamSummaryHeaderFrame");
    ASSERT_FALSE(headers.empty());
    const GridModel* titles = headers.front()->model().grid("ScoresGrid");
    ASSERT_NE(titles, nullptr);
    bool named = false;
    for (int c = 0; c < titles->colCount(); ++c) named = named || titles->text(c, 0) == ygs->ExamName.view();
    EXPECT_TRUE(named);
}

// A combined run that gives nobody a score says what a score needs instead
// of an empty list; the exams that feed a score type show their figures.
TEST_F(CombinedTab, ACombinedListWithoutScoresSaysWhatAScoreNeeds)
{
    struct Case {
        bool tytAyt;
        std::vector<int> chosen; // Evaluation values ticked on the choice page
        bool scores;
    };
    const Case cases[] = {
        {false, {2, 3}, false},    // YGS with LYS-1 alone feeds no score type
        {false, {2, 3, 4}, true},  // LYS-1 and LYS-2: MF
        {false, {2, 7}, true},     // LYS-5: DIL
        {true, {9}, false},        // TYT alone
        {true, {9, 10, 11}, true}, // TYT with both AYT exams
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tytAyt << " " << c.chosen.size() << " " << c.chosen.back());
        CombinedState& combined = reports->combined->state;
        combined.LysExamChoice = {};
        combined.AytExamChoice = {};
        for (int v : c.chosen) combined.choices(c.tytAyt).set(v, examOfKind(v)->EID);
        open(c.tytAyt ? 26 : 18, 0);
        const std::size_t rows = ofClass(c.tytAyt ? "TCombinedTYTAYTFrame" : "TCombinedYGSLYSFrame").size();
        const QString why = QString::fromStdU16String(Marker("NoForm", "CombinedReportTexts", c.tytAyt ? 1 : 0));
        // What the status bar shows now: the note of this page, or none
        // (the last page's note goes with it).
        const QString shown = statuses.isEmpty() ? QString() : statuses.last();
        // The page says it too, whole.
        const auto notes = ofClass("TTextItemFrm");
        if (c.scores) {
            EXPECT_GT(rows, 0U);
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
            EXPECT_TRUE(notes.empty());
        } else {
            EXPECT_EQ(rows, 0U);
            EXPECT_EQ(shown, why);
            ASSERT_EQ(notes.size(), 1U);
            EXPECT_EQ(QString::fromStdU16String(notes.front()->model().item("FrameText")->caption), why);
        }
    }
}

// The summary of the ticked exams with none ticked says so.
TEST_F(CombinedTab, AnExamSummaryWithNoExamSaysSo)
{
    open(9, 21);
    ASSERT_FALSE(reports->spine.listedIds.empty());
    statuses.clear();
    QueueReport(reports->spine, [&](ReportRequest& r) {
        r.Kind = 21;
        r.ExamID = ygs->EID;
        r.InstanceID = ygs->instances.head->InstanceID;
        r.MyExamID = 0;
        r.GroupSel = -1;
    });
    reports->ReportTimerTimer();
    EXPECT_TRUE(reports->ItemAnalysisReport->frames().empty());
    // Nothing ticked is said as for every report of the ticked rows.
    EXPECT_TRUE(statuses.contains(QString::fromStdU16String(Marker("NoForm", "SelectPageNotes", 0))))
        << statuses.join(u'|').toStdString();
}

// The combined lists print through the button, from their first row to the
// last card. The list and its cards date the combined sitting as every
// sitting is dated, whatever language and form the machine's own dates take.
TEST_F(CombinedTab, TheCombinedListsPrintWhatTheyShow)
{
    struct Restore {
        QLocale machine;
        ~Restore() { QLocale::setDefault(machine); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto at = static_cast<std::uint32_t>(QDateTime(QDate(2027, 1, 15), QTime(8, 5, 9)).toSecsSinceEpoch());
    reports->combined->now = [at] { return at; };
    chooseAll();
    for (const bool tytAyt : {false, true}) {
        SCOPED_TRACE(tytAyt);
        reports->combined->state.choices(tytAyt) = state.choices(tytAyt);
        open(tytAyt ? 26 : 18, 0);
        const auto rows = ofClass(tytAyt ? "TCombinedTYTAYTFrame" : "TCombinedYGSLYSFrame");
        const auto cards = ofClass("TStReportsHdrFrm");
        const auto heads = ofClass(tytAyt ? "TCombinedTYTAYTReportsHdrFrm" : "TCombinedYGSLYSReportsHdrFrm");
        ASSERT_FALSE(rows.empty());
        ASSERT_FALSE(cards.empty());
        ASSERT_EQ(heads.size(), 1U);
        for (const ReportFrame* f : {heads.front(), cards.front(), cards.back()})
            EXPECT_EQ(f->model().item("ExamDate")->caption, u"15.01.2027 08:05:09") << f->model().className;
        const PrintedPdf pdf =
            print(std::filesystem::path(logDir.path().toStdString()) / (tytAyt ? "tyt.pdf" : "ygs.pdf"));
        const auto printed = [&pdf](const std::u16string& text) {
            std::istringstream words(Utf16ToUtf8(text));
            std::string first;
            words >> first;
            return !first.empty() &&
                   std::any_of(pdf.words.begin(), pdf.words.end(), [&](const PdfWord& w) { return w.text == first; });
        };
        EXPECT_TRUE(printed(rows.front()->model().item("StudentNameText")->caption));
        EXPECT_TRUE(printed(rows.back()->model().item("StudentNameText")->caption));
        const FrameItem* lastCard = cards.back()->model().item("StudentName");
        ASSERT_NE(lastCard, nullptr);
        EXPECT_TRUE(printed(lastCard->caption));
        EXPECT_TRUE(printed(u"15.01.2027"));
    }
}

// The printed combined exam summary: every figure and name at 7 pt or more
// (its ranks and right-wrong-blank counts are set smaller on screen), each
// pupil's number apart from the name, and no chart repeated in the bands
// that leave it out.
TEST_F(CombinedTab, ThePrintedExamSummaryIsReadable)
{
    // The shipped texts: the page as a school prints it.
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml"));
    openExamSummaryOfAll();
    const auto rows = ofClass("TCombinedExamSummaryFrame");
    ASSERT_FALSE(rows.empty());
    const std::filesystem::path file = std::filesystem::path(logDir.path().toStdString()) / "summary.pdf";
    const PrintedPdf pdf = print(file);
    ASSERT_FALSE(pdf.words.empty());
    // Each row's chart is drawn once, as lines and text at the printer's
    // resolution, not as a screen-sized picture: its legend's first title
    // reads once per row.
    EXPECT_EQ(PdfImageCount(file), 0);
    std::istringstream legend(Utf16ToUtf8(rows.front()->model().charts.front().series.front().title));
    std::string series;
    legend >> series;
    ASSERT_FALSE(series.empty());
    EXPECT_EQ(std::count_if(pdf.words.begin(), pdf.words.end(), [&](const PdfWord& w) { return w.text == series; }),
              static_cast<std::ptrdiff_t>(rows.size()));
    // Each pupil's class average row is named where it prints: the name stands
    // at the left of the row's figures.
    std::istringstream named(Utf16ToUtf8(GetText("TCombinedExamSummaryHeaderFrame", "ListColumn", 3)));
    std::string classAverage;
    named >> classAverage;
    ASSERT_EQ(classAverage, "Class");
    const auto figureBeside = [&](const PdfWord& caption) {
        return std::any_of(pdf.words.begin(), pdf.words.end(), [&](const PdfWord& w) {
            return w.page == caption.page && w.xMin > caption.xMax && std::abs(w.yMin - caption.yMin) < 2 &&
                   std::any_of(w.text.begin(), w.text.end(), [](char c) { return c >= '0' && c <= '9'; });
        });
    };
    // (once for each band of figures the row prints in)
    EXPECT_GE(std::count_if(pdf.words.begin(), pdf.words.end(),
                            [&](const PdfWord& w) { return w.text == classAverage && figureBeside(w); }),
              static_cast<std::ptrdiff_t>(rows.size()));
    // The values over the bars stand apart: a word of digits alone is a
    // pupil's number or one value, never neighbours run together ("595959").
    std::set<std::string> alone;
    for (const ReportFrame* row : rows) {
        alone.insert(Utf16ToUtf8(row->model().item("StNoText")->caption));
        for (const ChartSeries& s : row->model().charts.front().series)
            for (const ChartPoint& p : s.points) alone.insert(std::to_string(std::lround(p.value)));
    }
    for (const PdfWord& w : pdf.words)
        if (std::all_of(w.text.begin(), w.text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            EXPECT_TRUE(alone.count(w.text) > 0) << w.text << " on page " << w.page;
        }
    // pdftotext boxes a DejaVu Sans word by the font's ascent and descent,
    // 1.164 times its type.
    for (const PdfWord& w : pdf.words) EXPECT_GE(w.height / 1.164, 6.95) << w.text << " on page " << w.page;
    for (const ReportFrame* row : rows) {
        const std::string number = Utf16ToUtf8(row->model().item("StNoText")->caption);
        std::istringstream name(Utf16ToUtf8(row->model().item("StudentNameText")->caption));
        std::string first;
        name >> first;
        ASSERT_FALSE(number.empty());
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(std::none_of(pdf.words.begin(), pdf.words.end(), [&](const PdfWord& w) {
            return w.text.find(number + first) != std::string::npos;
        })) << number + first;
        EXPECT_TRUE(std::any_of(pdf.words.begin(), pdf.words.end(), [&](const PdfWord& w) { return w.text == first; }))
            << first;
    }
}

} // namespace
} // namespace zembrik
