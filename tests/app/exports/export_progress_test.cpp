// Workbook exports and printing behind the progress dialog: they stay on the
// window's thread, Cancel between their steps leaves no file and opens
// nothing, and a run that is not cancelled writes and opens its file as before.

#include "app/support/card_fixture.h"

#include "app/platform/qt_app.h"

#include "app/support/pdf_probe.h"

#include "exports/common/export_env.h"
#include "exports/excel_request/request_workbooks.h"
#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/report_cards_excel.h"
#include "exports/excel_screen/school_bundle_excel.h"
#include "exports/pdf_request/report_card_pdf.h"
#include "exports/pdf_screen/pdf_exports.h"
#include "exports/register.h"
#include "platform/export_worker.h"
#include "report_model/build_steps.h"
#include "report_model/full_reports.h"
#include "reports/report_page.h"
#include "reports/report_printing_run.h"
#include "reports/reports_tab.h"

#include "model/current_selections.h"
#include "model/language_file.h"
#include "model/settings_files.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/pdf_writer.h"
#include "platform/qt_text.h"

#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <sys/resource.h>
#include <thread>

namespace zembrik {
namespace {

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

struct Progress : CardData {
    test::QtApp app;
    QTemporaryDir dir;
    std::filesystem::path log;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    std::vector<QString> statuses;
    bool pending = false;
    CurrentSelections current;
    AdjustmentInfo adjustments{};
    QWidget window;
    QWidget* tab = nullptr;
    std::unique_ptr<ReportsController> reports;

    void SetUp() override
    {
        CardData::SetUp();
        ASSERT_TRUE(dir.isValid());
        log = std::filesystem::path(dir.path().toStdString()) / "log";
        SetAppFileOpener(&opener);
        SetAppDialogs(&dialogs);
        SetDefaultAdjustments(adjustments);
        current.CurrentExam = twice;
        current.CurrentInstance = twice->instances.head;
        tab = new QWidget(&window);
        tab->resize(1000, 700);
        ReportsHost host;
        host.pending = &pending;
        host.current = &current;
        host.adjustments = &adjustments;
        host.logFolder = log;
        host.tabPage = tab;
        host.showStatus = [this](const QString& s) { statuses.push_back(s); };
        host.userType = [] { return 8; };
        host.schoolIds = [this] { return schoolIds(); };
        reports = std::make_unique<ReportsController>(host);
        RegisterReportExports(*reports);
    }
    void TearDown() override
    {
        reports.reset();
        SetAppFileOpener(nullptr);
        SetAppDialogs(nullptr);
        CardData::TearDown();
    }

    void show(int kind, bool excelFile = false, int student = 0, bool pdfFile = false)
    {
        QueueReport(reports->spine, [&](ReportRequest& r) {
            r.Kind = static_cast<std::int8_t>(kind);
            r.ExamID = twice->EID;
            r.InstanceID = twice->instances.head->InstanceID;
            r.MyExamID = 0;
            r.SchoolSel = Lists().Schools.head->ScID;
            r.StudentSel = student;
            r.ExcelFlag = excelFile ? 1 : 0;
            r.PdfFlag = pdfFile ? 1 : 0;
        });
        reports->ReportTimerTimer();
    }

    // As soon as the run lets events through, presses the progress dialog's
    // Cancel; tells whether a dialog was there to press.
    std::shared_ptr<bool> cancelAtFirstStep()
    {
        auto found = std::make_shared<bool>(false);
        QTimer::singleShot(0, tab, [this, found] {
            auto* d = tab->findChild<QProgressDialog*>();
            auto* button = d != nullptr ? d->findChild<QPushButton*>() : nullptr;
            if (button != nullptr) {
                *found = true;
                button->click();
            }
        });
        return found;
    }

    ExcelExportEnv env()
    {
        ExcelExportEnv e;
        e.reportFolder = log;
        e.exam = twice;
        e.opener = &opener;
        e.dialogs = &dialogs;
        e.showStatus = [this](const QString& t) { statuses.push_back(t); };
        return e;
    }
};

std::vector<const FrameModel*> Models(const StackedPage& page)
{
    std::vector<const FrameModel*> out;
    for (const PageFrame& f : page.frames) out.push_back(&f.frame);
    return out;
}

TEST_F(Progress, CancelAtAnyStepOfTheWalkWritesAndOpensNothing)
{
    ReportInputs in = inputs(twice);
    ReportRequest request{};
    request.Kind = 12;
    request.SchoolSel = Lists().Schools.head->ScID;
    const StackedPage page = BuildSchoolFullReport(in, twice, twice->instances.head, false, request);
    const std::vector<const FrameModel*> frames = Models(page);

    // Uncancelled: the file, opened on the window's thread, and a step per frame.
    ExportProgress whole;
    ExcelExportOutcome done;
    RunExportOnWindow(tab, QStringLiteral("busy"), whole, [&] { done = ExportSchoolBundleToExcel(env(), frames); });
    ASSERT_TRUE(done.written) << done.error;
    EXPECT_EQ(FilesUnder(log).size(), 1u);
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_FALSE(opener.askedOffTheWindowThread);
    const int steps = whole.Steps();
    EXPECT_GE(steps, static_cast<int>(frames.size()));

    for (const int at : {1, steps / 2, steps}) {
        std::filesystem::remove_all(log);
        opener.opened.clear();
        statuses.clear();
        ExportProgress progress;
        progress.onStep = [at](ExportProgress& p) {
            if (p.Steps() == at) p.Cancel();
        };
        ExcelExportOutcome out;
        EXPECT_NO_THROW(RunExportOnWindow(tab, QStringLiteral("busy"), progress,
                                          [&] { out = ExportSchoolBundleToExcel(env(), frames); }));
        EXPECT_TRUE(progress.Cancelled()) << at;
        EXPECT_FALSE(out.written) << at;
        EXPECT_FALSE(out.failed) << at;
        EXPECT_TRUE(FilesUnder(log).empty()) << at;
        EXPECT_TRUE(opener.opened.empty()) << at;
        EXPECT_TRUE(dialogs.shown().empty()) << at;
        ASSERT_FALSE(statuses.empty());
        EXPECT_TRUE(statuses.back().isEmpty()) << at;
    }
}

TEST_F(Progress, TheExcelButtonRunsBehindTheDialogAndItsCancelStopsTheFile)
{
    for (const int kind : {12, 6}) {
        SCOPED_TRACE(kind);
        show(kind);
        ASSERT_FALSE(reports->ItemAnalysisReport->models().empty());
        std::filesystem::remove_all(log);
        opener.opened.clear();
        statuses.clear();
        const std::shared_ptr<bool> dialog = cancelAtFirstStep();
        reports->ExcelButtonClick();
        EXPECT_TRUE(*dialog);
        EXPECT_TRUE(FilesUnder(log).empty());
        EXPECT_TRUE(opener.opened.empty());
        EXPECT_TRUE(dialogs.shown().empty());
        ASSERT_FALSE(statuses.empty());
        EXPECT_TRUE(statuses.back().isEmpty());

        reports->ExcelButtonClick();
        EXPECT_EQ(FilesUnder(log).size(), 1u);
        ASSERT_EQ(opener.opened.size(), 1u);
        EXPECT_FALSE(opener.askedOffTheWindowThread);
        EXPECT_EQ(tab->findChild<QProgressDialog*>(), nullptr);
    }
}

// The finish box of a run whose dialog has shown opens with the dialog gone:
// under it, the window-modal dialog took the box's clicks.
TEST_F(Progress, TheFinishBoxOpensOnlyOnceTheDialogIsGone)
{
    struct WatchingDialogs : ScriptedDialogs {
        QWidget* tab = nullptr;
        int shownUnderTheDialog = 0;
        void showInformation(QWidget* parent, const QString& text, const QString& caption) override
        {
            for (const QProgressDialog* d : tab->findChildren<QProgressDialog*>())
                if (d->isVisible()) ++shownUnderTheDialog;
            ScriptedDialogs::showInformation(parent, text, caption);
        }
    } watching;
    watching.tab = tab;
    SetAppDialogs(&watching);
    opener.answer = false; // no program opens the file: the box says where it is
    show(12);
    ASSERT_FALSE(reports->ItemAnalysisReport->models().empty());
    std::filesystem::remove_all(log);
    // As if the run had taken long enough for the dialog to show.
    QTimer::singleShot(0, tab, [this] {
        if (auto* d = tab->findChild<QProgressDialog*>()) d->show();
    });
    reports->ExcelButtonClick();
    SetAppDialogs(&dialogs);
    ASSERT_EQ(watching.shown().size(), 1u);
    EXPECT_TRUE(watching.shown().front().information);
    EXPECT_EQ(watching.shownUnderTheDialog, 0);
    EXPECT_EQ(FilesUnder(log).size(), 1u);
}

TEST_F(Progress, ARequestWorkbookCancelledWritesNothing)
{
    const std::shared_ptr<bool> dialog = cancelAtFirstStep();
    show(11, true);
    EXPECT_TRUE(*dialog);
    EXPECT_TRUE(FilesUnder(log).empty());
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(dialogs.shown().empty());

    show(11, true);
    EXPECT_FALSE(FilesUnder(log).empty());
    EXPECT_FALSE(opener.opened.empty());
    EXPECT_FALSE(opener.askedOffTheWindowThread);
}

TEST_F(Progress, PrintingCancelledLeavesNoFile)
{
    show(11);
    const std::filesystem::path pdf = log / "printed.pdf";
    std::filesystem::create_directories(log);
    reports->printing->runDialog = [&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    const std::shared_ptr<bool> dialog = cancelAtFirstStep();
    reports->printing->PrintBtnClick();
    EXPECT_TRUE(*dialog);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(reports->printing->pagesPrinted, 0);
    ASSERT_FALSE(statuses.empty());
    EXPECT_TRUE(statuses.back().isEmpty());

    reports->printing->PrintBtnClick();
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(reports->printing->pagesPrinted, 0);
}

// The page's frames as their kinds and student rows (names carry running counters).
std::vector<std::string> FramesOf(const ReportPage& page)
{
    std::vector<std::string> out;
    for (const FrameModel* f : page.models())
        out.push_back(f->className + " " + std::to_string(f->fields.StudentId) + " " + std::to_string(f->y));
    return out;
}

// A disk that takes no more of the printed file: the print says it failed
// and why, and leaves neither the file nor a part of it; with room it prints.
TEST_F(Progress, APrintTheDiskCannotHoldSaysWhyAndLeavesNoFile)
{
    show(11);
    std::filesystem::create_directories(log);
    const std::filesystem::path pdf = log / "full.pdf";
    reports->printing->runDialog = [&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    // The file system's limit on a file's size cuts the file short as a
    // full disk does; a full device says the disk is full.
    struct SizeLimit {
        explicit SizeLimit(rlim_t most)
        {
            ::getrlimit(RLIMIT_FSIZE, &old);
            previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = old;
            limit.rlim_cur = most;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~SizeLimit()
        {
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, previous);
        }
        SizeLimit(const SizeLimit&) = delete;
        SizeLimit& operator=(const SizeLimit&) = delete;
        rlimit old{};
        void (*previous)(int) = nullptr;
    };
    struct Case {
        const char* name;
        bool fullDevice;
        int reason;
    };
    for (const Case c : {Case{"full device", true, 2}, Case{"cut short", false, 5}}) {
        SCOPED_TRACE(c.name);
        reports->printing->temporaryFor = nullptr;
        if (c.fullDevice)
            reports->printing->temporaryFor = [](const auto&) { return std::filesystem::path("/dev/full"); };
        statuses.clear();
        const std::size_t boxes = dialogs.shown().size();
        {
            std::optional<SizeLimit> limit;
            if (!c.fullDevice) limit.emplace(2000);
            reports->printing->PrintBtnClick();
        }
        EXPECT_TRUE(FilesUnder(log).empty());
        EXPECT_EQ(reports->printing->pagesPrinted, 0);
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), toQString(Marker("NoForm", "Message", 37)));
        ASSERT_EQ(dialogs.shown().size(), boxes + 1);
        const QString box = dialogs.shown().back().text;
        EXPECT_TRUE(box.contains(QString::fromStdString(pdf.string()))) << box.toStdString();
        EXPECT_TRUE(box.endsWith(toQString(Marker("NoForm", "ExportFailureReasons", c.reason)))) << box.toStdString();
    }
    reports->printing->temporaryFor = nullptr;
    reports->printing->PrintBtnClick();
    EXPECT_EQ(FilesUnder(log), std::vector<std::filesystem::path>{pdf});
    EXPECT_GT(reports->printing->pagesPrinted, 0);
    EXPECT_TRUE(statuses.back().endsWith(QString::fromStdString(pdf.string())));
}

// A request that only writes a file (a full report's PDF) puts nothing on
// the page: once written or cancelled the page before it is back, the
// forward arrow does not write the file again, and a blank page does not
// print.
TEST_F(Progress, AFileRequestGivesBackThePageBeforeAndABlankPagePrintsNothing)
{
    const auto bundle = [this] { show(12, false, 0, true); };
    int dialogsRun = 0;
    reports->printing->runDialog = [&](QPrinter& printer) {
        ++dialogsRun;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((log / "printed.pdf").string()));
        return true;
    };
    // With no page before, the page stays blank and Print is off.
    std::filesystem::create_directories(log);
    bundle();
    ASSERT_EQ(FilesUnder(log).size(), 1u);
    EXPECT_TRUE(reports->ItemAnalysisReport->frames().empty());
    EXPECT_FALSE(reports->PrintBtn->isEnabled());
    reports->printing->PrintBtnClick();
    EXPECT_EQ(dialogsRun, 0);
    EXPECT_EQ(FilesUnder(log).size(), 1u);

    reports->HomeBtnClick();
    reports->ReportTimerTimer();
    const std::vector<std::string> catalogue = FramesOf(*reports->ItemAnalysisReport);
    ASSERT_FALSE(catalogue.empty());
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "written");
        std::filesystem::remove_all(log);
        std::filesystem::create_directories(log);
        std::shared_ptr<bool> dialog;
        if (cancel) dialog = cancelAtFirstStep();
        bundle();
        EXPECT_EQ(FilesUnder(log).size(), cancel ? 0u : 1u);
        if (dialog) {
            EXPECT_TRUE(*dialog);
        }
        reports->ReportTimerTimer();
        EXPECT_EQ(FramesOf(*reports->ItemAnalysisReport), catalogue);
        EXPECT_FALSE(reports->NextBtn->isEnabled());
        EXPECT_EQ(reports->spine.current()->Kind, 8);
    }
}

// A page whose build ran out of memory part way keeps what it made and says
// why; it does not print as if whole: Print is off, and a print asked for
// all the same (the keyboard's) is refused with the reason. The next page
// built whole prints again.
TEST_F(Progress, APageLeftUnfinishedSaysWhyAndDoesNotPrint)
{
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    std::function<int(BuildCall&)>& build = reports->kinds[7].build;
    const std::function<int(BuildCall&)> whole = build;
    // The memory runs out at the page's third frame, its first exam row.
    build = [whole](BuildCall& c) {
        int frames = 0;
        const BuildSteps limit(
            [&frames] {
                if (++frames == 3) throw std::bad_alloc();
            },
            [] {});
        return whole(c);
    };
    int dialogsRun = 0;
    reports->printing->runDialog = [&dialogsRun](QPrinter&) {
        ++dialogsRun;
        return false;
    };
    show(7, false, st->SID);
    EXPECT_EQ(reports->ItemAnalysisReport->frames().size(), 2u);
    EXPECT_TRUE(reports->ItemAnalysisReport->incomplete());
    const QString why = toQString(GetText(IncompletePageText(PageFailure::OutOfMemory)));
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), why);
    EXPECT_NE(why, toQString(GetText(IncompletePageText(PageFailure::Error))));
    EXPECT_FALSE(reports->PrintBtn->isEnabled());
    reports->ReportTimerTimer();
    EXPECT_FALSE(reports->PrintBtn->isEnabled());
    statuses.clear();
    reports->printing->PrintBtnClick();
    EXPECT_EQ(dialogsRun, 0);
    EXPECT_EQ(statuses, std::vector<QString>{why});

    build = whole;
    show(7, false, st->SID);
    EXPECT_GT(reports->ItemAnalysisReport->frames().size(), 2u);
    EXPECT_FALSE(reports->ItemAnalysisReport->incomplete());
    EXPECT_EQ(reports->PrintBtn->isEnabled(), reports->printing->prints(*reports->spine.current()));
    reports->printing->PrintBtnClick();
    EXPECT_EQ(dialogsRun, reports->printing->available() ? 1 : 0);
}

// A print of more than a thousand pages (copies count) says how many in the
// user's language and starts only on Yes; one of a thousand just prints.
TEST_F(Progress, ALongPrintSaysItsPagesAndStartsOnlyOnYes)
{
    show(11);
    std::filesystem::create_directories(log);
    const std::filesystem::path pdf = log / "long.pdf";
    int copies = 1;
    reports->printing->runDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setCopyCount(copies);
        return true;
    };
    reports->printing->PrintBtnClick();
    const int perCopy = reports->printing->pagesPrinted;
    ASSERT_GT(perCopy, 0);
    EXPECT_EQ(reports->printing->pagesCounted, perCopy);
    std::filesystem::remove(pdf);

    const int most = kLongPrintPages / perCopy;
    const struct {
        const char* language;
        char group;
        int copies;
        std::optional<bool> answer; // none: no question
    } cases[] = {{"tr", '.', most, std::nullopt}, {"tr", '.', most + 1, false}, {"en", ',', most + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.copies));
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db" /
                                     (std::string("Language_") + c.language + ".xml")));
        const std::size_t before = dialogs.shown().size();
        if (c.answer) dialogs.answer(*c.answer);
        copies = c.copies;
        // The dialog's count while the pages go out.
        QStringList labels;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, tab, [&] {
            if (auto* d = tab->findChild<QProgressDialog*>(); d != nullptr && d->isVisible()) labels << d->labelText();
        });
        watch.start(20);
        reports->printing->PrintBtnClick();
        watch.stop();
        const int pages = perCopy * c.copies;
        if (reports->printing->pagesPrinted > 0) {
            ASSERT_FALSE(labels.isEmpty());
            const QString& last = labels.back();
            bool counted = false;
            for (int done = 1; done <= pages && !counted; ++done)
                counted = last.endsWith(QLatin1Char('\n') + ProgressCountText(done, pages));
            EXPECT_TRUE(counted) << last.toStdString();
        }
        EXPECT_EQ(reports->printing->pagesCounted, pages);
        ASSERT_EQ(dialogs.shown().size() - before, c.answer ? 1u : 0u);
        const bool prints = !c.answer || *c.answer;
        EXPECT_EQ(std::filesystem::exists(pdf), prints);
        EXPECT_EQ(reports->printing->pagesPrinted, prints ? pages : 0);
        if (c.answer) {
            const ScriptedDialogs::Shown& asked = dialogs.shown().back();
            EXPECT_TRUE(asked.question);
            EXPECT_EQ(asked.caption, toQString(GetText("NoForm", "MessageHdr", 0)));
            // The count with its thousands marked as the language writes them.
            QString count = QString::number(pages);
            for (auto at = count.size() - 3; at > 0; at -= 3) count.insert(at, QChar(c.group));
            EXPECT_TRUE(asked.text.contains(count)) << asked.text.toStdString();
            EXPECT_EQ(asked.text,
                      toQString(GetText("NoForm", "PrintMessages", 1)).replace(QStringLiteral("%s"), count));
        }
        std::filesystem::remove(pdf);
    }
}

// A full report's file of more pages than the limit says how many, counted
// before anything is written, as a long print does, and is written only on
// Yes; one within the limit is written without a question.
TEST_F(Progress, ALongBundleSaysItsPagesFirstAndIsWrittenOnlyOnYes)
{
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_tr.xml"));
    std::filesystem::create_directories(log);
    const auto bundle = [this] { show(12, false, 0, true); };
    bundle();
    std::vector<std::filesystem::path> written = FilesUnder(log);
    ASSERT_EQ(written.size(), 1u);
    const int pages = test::PdfPages(written.front());
    ASSERT_GT(pages, 1);
    EXPECT_TRUE(dialogs.shown().empty());
    const struct {
        int limit;
        std::optional<bool> answer; // none: no question
    } cases[] = {{pages, std::nullopt}, {pages - 1, false}, {pages - 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + (c.answer ? *c.answer ? " yes" : " no" : ""));
        std::filesystem::remove_all(log);
        std::filesystem::create_directories(log);
        reports->longFilePages = c.limit;
        const std::size_t before = dialogs.shown().size();
        if (c.answer) dialogs.answer(*c.answer);
        reports->HomeBtnClick();
        reports->ReportTimerTimer();
        bundle();
        ASSERT_EQ(dialogs.shown().size() - before, c.answer ? 1u : 0u);
        written = FilesUnder(log);
        ASSERT_EQ(written.size(), !c.answer || *c.answer ? 1u : 0u);
        if (!written.empty()) {
            EXPECT_EQ(test::PdfPages(written.front()), pages);
        }
        if (!c.answer) continue;
        const ScriptedDialogs::Shown& asked = dialogs.shown().back();
        EXPECT_TRUE(asked.question);
        EXPECT_EQ(asked.caption, toQString(GetText("NoForm", "MessageHdr", 0)));
        EXPECT_EQ(
            asked.text,
            toQString(GetText("NoForm", "PrintMessages", 2)).replace(QStringLiteral("%s"), QString::number(pages)));
    }
}

// Whatever its kind, a page is built behind the same dialog: a card page,
// a full report, an analysis, a list, a select page or a comparison shows
// it after half a second with the report's name, the window painting at
// each step. Cancel places nothing of the cancelled page: the request
// leaves the history and the page before it is built again, whole, with no
// failure said.
TEST_F(Progress, EveryKindsPageIsBuiltBehindTheDialogAndCancelGivesBackThePageBefore)
{
    const Student* st = sitter(twice);
    ASSERT_NE(st, nullptr);
    struct Case {
        int kind;
        std::function<void(ReportRequest&)> fill;
    };
    const auto cls = [st](ReportRequest& r) { r.ClassSel = st->CID; };
    const Case cases[] = {
        // One card is enough to step.
        {3, [st](ReportRequest& r) { r.StudentSel = st->SID; }},
        {12, [](ReportRequest& r) { r.StudentSel = 0; }},
        {1, {}},
        {2, cls},
        {4, cls},
        {5,
         [st](ReportRequest& r) {
             r.ClassSel = st->CID;
             r.Session = 1;
         }},
        {6, {}},
        {9, [](ReportRequest& r) { r.SubKind = 3; }},
        {10,
         [st](ReportRequest& r) {
             r.SchoolSel = st->ScID;
             r.ClassSel = 0;
         }},
        {14, {}},
        {16, [st](ReportRequest& r) { r.SchoolSel = st->ScID; }},
        {22,
         [](ReportRequest& r) {
             r.SchoolSel = 0;
             r.ClassSel = 0;
         }},
    };
    const auto open = [this](const Case& c) {
        QueueReport(reports->spine, [&](ReportRequest& r) {
            r.Kind = static_cast<std::int8_t>(c.kind);
            r.ExamID = twice->EID;
            r.InstanceID = twice->instances.head->InstanceID;
            r.MyExamID = 0;
            r.SchoolSel = Lists().Schools.head->ScID;
            if (c.fill) c.fill(r);
        });
        reports->ReportTimerTimer();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        show(11);
        ASSERT_FALSE(pending);
        const std::vector<std::string> before = FramesOf(*reports->ItemAnalysisReport);
        ASSERT_FALSE(before.empty());
        const ReportRequest* shown = reports->spine.current();
        const int entries = Lists().ReportHistory.count;
        statuses.clear();

        auto waits = std::make_shared<int>(0);
        auto label = std::make_shared<QString>();
        QTimer::singleShot(0, tab, [this, waits, label] {
            if (auto* d = tab->findChild<QProgressDialog*>()) {
                *waits = d->minimumDuration();
                *label = d->labelText();
            }
        });
        const std::shared_ptr<bool> dialog = cancelAtFirstStep();
        open(c);
        EXPECT_TRUE(*dialog);
        EXPECT_EQ(*waits, 500);
        const int title = reports->kinds[static_cast<std::size_t>(c.kind)].title;
        ASSERT_GE(title, 0);
        EXPECT_TRUE(label->contains(toQString(Marker("NoForm", "ReportItems", title)))) << label->toStdString();
        EXPECT_EQ(tab->findChild<QProgressDialog*>(), nullptr);
        EXPECT_EQ(reports->spine.current(), shown);
        EXPECT_EQ(Lists().ReportHistory.count, entries);
        EXPECT_TRUE(pending);
        reports->ReportTimerTimer();
        EXPECT_FALSE(pending);
        EXPECT_EQ(FramesOf(*reports->ItemAnalysisReport), before);
        for (const QString& text : statuses)
            for (const PageFailure why : {PageFailure::OutOfMemory, PageFailure::Error})
                EXPECT_NE(text, toQString(GetText(IncompletePageText(why))));

        // Not cancelled: the whole page of the kind, and the dialog gone.
        open(c);
        EXPECT_EQ(reports->spine.current()->Kind, c.kind);
        EXPECT_FALSE(reports->ItemAnalysisReport->frames().empty());
        EXPECT_NE(FramesOf(*reports->ItemAnalysisReport), before);
        // The school's full report holds the school's list and more.
        if (c.kind == 12) {
            EXPECT_GE(reports->ItemAnalysisReport->models().size(), before.size());
        }
        EXPECT_EQ(tab->findChild<QProgressDialog*>(), nullptr);
        EXPECT_EQ(Lists().ReportHistory.count, entries + 1);
    }
}

// A select page cancelled while it is built leaves the listed rows the
// page before reads: the cards of every listed pupil come back whole.
TEST_F(Progress, ACancelledSelectPageLeavesTheListThePageBeforeReads)
{
    // The select page of one school's pupils, its rows opening `subKind`.
    const auto queueSelectPage = [&](int subKind, int schoolId) {
        QueueReport(reports->spine, [&](ReportRequest& r) {
            r.Kind = 9;
            r.SubKind = static_cast<std::int8_t>(subKind);
            r.ExamID = twice->EID;
            r.InstanceID = twice->instances.head->InstanceID;
            r.MyExamID = 0;
            r.SchoolSel = schoolId;
            r.ClassSel = 0;
        });
    };
    queueSelectPage(3, Lists().Schools.head->ScID);
    reports->ReportTimerTimer();
    ASSERT_GT(reports->spine.listedIds.size(), 1U);
    show(3); // every listed pupil's card
    const std::vector<std::string> cards = FramesOf(*reports->ItemAnalysisReport);
    ASSERT_FALSE(cards.empty());
    const std::vector<ReportId> listed = reports->spine.listedIds;

    const std::shared_ptr<bool> dialog = cancelAtFirstStep();
    queueSelectPage(7, Lists().Schools.tail->ScID);
    reports->ReportTimerTimer();
    ASSERT_TRUE(*dialog);
    ASSERT_TRUE(pending);
    EXPECT_EQ(reports->spine.listedIds.size(), listed.size());
    reports->ReportTimerTimer();
    EXPECT_EQ(FramesOf(*reports->ItemAnalysisReport), cards);
}

// A page of every listed pupil's card counts the pupils under the report's
// name, from the first card on.
TEST_F(Progress, ACardPageCountsItsPupilsInTheDialog)
{
    QueueReport(reports->spine, [&](ReportRequest& r) {
        r.Kind = 9;
        r.SubKind = 3;
        r.ExamID = twice->EID;
        r.InstanceID = twice->instances.head->InstanceID;
        r.MyExamID = 0;
        r.SchoolSel = Lists().Schools.head->ScID;
        r.ClassSel = 0;
    });
    reports->ReportTimerTimer();
    const int pupils = static_cast<int>(reports->spine.listedIds.size());
    ASSERT_GT(pupils, 1);
    auto label = std::make_shared<QString>();
    QTimer::singleShot(0, tab, [this, label] {
        if (auto* d = tab->findChild<QProgressDialog*>()) *label = d->labelText();
    });
    show(3);
    ASSERT_FALSE(reports->ItemAnalysisReport->frames().empty());
    const QString count = ProgressCountText(0, pupils);
    ASSERT_FALSE(count.isEmpty());
    EXPECT_TRUE(label->endsWith(QLatin1Char('\n') + count)) << label->toStdString();
}

// Runs `write` behind a dialog of its own on the window's thread; a Cancel
// that ends it is no failure. The progress as the run left it.
void RunCounted(QWidget* window, ExportProgress& progress, const std::function<void()>& write)
{
    try {
        RunExportOnWindow(window, QStringLiteral("busy"), progress, write);
    } catch (const ExportCancelled&) {
        EXPECT_TRUE(progress.Cancelled());
    }
}

// The Excel and PDF files of a whole page count its frames from the first
// to the last, and Cancel at any of them leaves nothing in the folder, not
// even the unfinished file under another name. The PDF, written as the walk
// goes, reads as the one written from the whole document.
TEST_F(Progress, AWholePagesFilesCountItsFramesAndCancelLeavesNoFile)
{
    using Excel = ExcelExportOutcome (*)(const ExcelExportEnv&, const std::vector<const FrameModel*>&);
    const struct {
        int kind;
        Excel excel;
    } pages[] = {{12, ExportSchoolBundleToExcel}, {11, ExportSchoolScoresToExcel}, {3, ExportStudentReportToExcel}};
    for (const auto& page : pages) {
        show(page.kind);
        const std::vector<const FrameModel*> frames = reports->ItemAnalysisReport->models();
        const int total = FramesToWalk(frames);
        ASSERT_GT(total, 10) << page.kind;
        const std::filesystem::path pdf = log / "page.pdf";
        const struct {
            const char* name;
            std::function<void()> write;
        } files[] = {
            {"excel", [&] { page.excel(env(), frames); }},
            {"pdf", [&] { WriteReportPdf(*ReportPdfExporter(page.kind), frames, {env()}, pdf); }},
        };
        for (const auto& file : files) {
            SCOPED_TRACE(std::to_string(page.kind) + " " + file.name);
            std::filesystem::remove_all(log);
            std::filesystem::create_directories(log);
            ExportProgress whole;
            RunCounted(tab, whole, file.write);
            EXPECT_EQ(whole.Total(), total);
            EXPECT_EQ(whole.Done(), total);
            EXPECT_EQ(FilesUnder(log).size(), 1u);

            for (const int at : {1, total}) {
                std::filesystem::remove_all(log);
                std::filesystem::create_directories(log);
                opener.opened.clear();
                ExportProgress progress;
                progress.onStep = [at](ExportProgress& p) {
                    if (p.Done() == at) p.Cancel();
                };
                RunCounted(tab, progress, file.write);
                EXPECT_TRUE(progress.Cancelled()) << at;
                EXPECT_EQ(progress.Done(), at);
                EXPECT_TRUE(FilesUnder(log).empty()) << at;
                EXPECT_TRUE(opener.opened.empty()) << at;
            }
        }
        std::filesystem::remove_all(log);
        std::filesystem::create_directories(log);
        ExportProgress streamed;
        RunCounted(tab, streamed, files[1].write);
        const BuiltPdf built = BuildReportPdf(*ReportPdfExporter(page.kind), frames, {env()});
        ASSERT_TRUE(pdf::WritePdf(*built.document, log / "held.pdf"));
        EXPECT_EQ(test::PdfPages(pdf), test::PdfPages(log / "held.pdf"));
        EXPECT_EQ(test::PdfText(pdf), test::PdfText(log / "held.pdf"));
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// Every listed pupil's card straight to a PDF counts the pupils, leaves no
// file when cancelled, and writes the cards the held document would.
TEST_F(Progress, TheCardRequestCountsItsPupilsAndCancelLeavesNoFile)
{
    std::vector<int> pupils;
    for (const Scan* s = twice->instances.head->scans.head; s != nullptr; s = s->next)
        if (FindEval(twice->instances.head, s->SID) != nullptr && FindStudent(Lists(), s->SID) != nullptr)
            pupils.push_back(s->SID);
    ASSERT_GT(pupils.size(), 3u);
    RequestPdfContext context = RequestPdfContextOf(*reports, reports->host());
    context.tickedIds = pupils;
    ReportRequest request{};
    request.Kind = 3;
    request.StudentSel = -1;
    const int total = static_cast<int>(pupils.size());
    RequestPdfOutcome written;
    const auto write = [&] { written = MakeStudentReportsPDF(context, twice, twice->instances.head, false, request); };

    std::filesystem::remove_all(log);
    std::filesystem::create_directories(log);
    ExportProgress whole;
    RunCounted(tab, whole, write);
    ASSERT_TRUE(written.written) << written.error;
    EXPECT_EQ(whole.Total(), total);
    EXPECT_EQ(whole.Done(), total);
    EXPECT_EQ(FilesUnder(log).size(), 1u);
    const std::vector<FrameModel> frames = StudentReportFrames(context, twice, twice->instances.head, false, request);
    std::vector<const FrameModel*> walk;
    walk.reserve(frames.size());
    for (const FrameModel& f : frames) walk.push_back(&f);
    const BuiltPdf built = BuildReportPdf(*ReportPdfExporter(3), walk, {context.env});
    ASSERT_TRUE(pdf::WritePdf(*built.document, log / "held_cards.pdf"));
    EXPECT_EQ(test::PdfPages(written.path), test::PdfPages(log / "held_cards.pdf"));
    EXPECT_EQ(test::PdfText(written.path), test::PdfText(log / "held_cards.pdf"));

    for (const int at : {1, total}) {
        std::filesystem::remove_all(log);
        std::filesystem::create_directories(log);
        opener.opened.clear();
        written = {};
        ExportProgress progress;
        progress.onStep = [at](ExportProgress& p) {
            if (p.Done() == at) p.Cancel();
        };
        RunCounted(tab, progress, write);
        EXPECT_TRUE(progress.Cancelled()) << at;
        EXPECT_FALSE(written.written) << at;
        EXPECT_TRUE(FilesUnder(log).empty()) << at;
        EXPECT_TRUE(opener.opened.empty()) << at;
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// The institution score list's workbook takes Cancel while its page of
// every pupil is built, counting the schools, and a Cancel says that no
// file came instead of leaving the status line blank.
TEST_F(Progress, TheInstitutionWorkbookTakesCancelWhileItsPageIsBuiltAndSaysSo)
{
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_tr.xml"));
    RequestPdfContext context = RequestPdfContextOf(*reports, reports->host());
    ReportRequest request{};
    request.Kind = 14;
    const auto write = [&] { (void)MakeCoordScoresWorkbook(context, twice, twice->instances.head, request); };
    std::filesystem::remove_all(log);
    std::filesystem::create_directories(log);
    ExportProgress whole;
    RunCounted(tab, whole, write);
    ASSERT_EQ(FilesUnder(log).size(), 1u);

    // Cancel at the first step the page's walk over its schools counts.
    std::filesystem::remove_all(log);
    std::filesystem::create_directories(log);
    opener.opened.clear();
    ExportProgress progress;
    progress.onStep = [](ExportProgress& p) {
        if (p.Total() > 0) p.Cancel();
    };
    RunCounted(tab, progress, write);
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_TRUE(FilesUnder(log).empty());

    // The link's run, cancelled from its dialog, says so on the status line.
    std::filesystem::remove_all(log);
    statuses.clear();
    const std::shared_ptr<bool> pressed = cancelAtFirstStep();
    show(14, true);
    EXPECT_TRUE(*pressed);
    EXPECT_TRUE(FilesUnder(log).empty());
    EXPECT_TRUE(opener.opened.empty());
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), QString::fromUtf8("İptal edildi: dosya kaydedilmedi."));
    EXPECT_TRUE(dialogs.shown().empty());
}

// The dialog lets the report timer tick while an export reads the page: a
// selection change that empties the history must not clear the page under
// the run (under AddressSanitizer a use after free); the next tick after
// the run does.
TEST_F(Progress, TheTimerLeavesThePageAloneWhileItIsExported)
{
    for (const int kind : {12, 6}) {
        SCOPED_TRACE(kind);
        show(kind);
        const std::vector<std::string> before = FramesOf(*reports->ItemAnalysisReport);
        ASSERT_FALSE(before.empty());
        std::filesystem::remove_all(log);
        auto during = std::make_shared<std::vector<std::string>>();
        QTimer::singleShot(0, tab, [this, during] {
            EXPECT_TRUE(reports->exporting());
            ResetReports(reports->spine);
            reports->ReportTimerTimer();
            *during = FramesOf(*reports->ItemAnalysisReport);
        });
        reports->ExcelButtonClick();
        EXPECT_EQ(*during, before);
        EXPECT_EQ(FilesUnder(log).size(), 1u);
        EXPECT_FALSE(reports->exporting());
        reports->ReportTimerTimer();
        EXPECT_TRUE(reports->ItemAnalysisReport->frames().empty());
    }
}

// A section's guard that catches std::exception to go on with the next
// section must not swallow Cancel: the run still ends without its file.
TEST(ExportCancel, ASectionGuardDoesNotSwallowCancel)
{
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "report.txt";
    ExportProgress progress;
    progress.onStep = [](ExportProgress& p) {
        if (p.Steps() == 2) p.Cancel();
    };
    int sections = 0;
    EXPECT_THROW(RunExportWork(nullptr, QString(), progress,
                               [&] {
                                   for (int s = 0; s < 5; ++s) {
                                       try {
                                           ExportStep();
                                           ++sections;
                                       } catch (const std::exception&) {
                                           // that section ends; the next follows
                                       }
                                   }
                                   std::ofstream(file) << "written";
                               }),
                 ExportCancelled);
    EXPECT_EQ(sections, 1);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// ---- the count

void LoadShippedTexts(const std::string& code)
{
    ASSERT_TRUE(
        LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db" / ("Language_" + code + ".xml")));
}

TEST(ProgressCount, EachLanguageGroupsTheDigitsItsOwnWay)
{
    struct Case {
        const char* code;
        int done, total;
        const char* shown;
    };
    for (const Case& c : {
             Case{"en", 3200, 10000, "3,200 of 10,000"},
             Case{"en", 0, 999, "0 of 999"},
             Case{"en", 1000, 1000, "1,000 of 1,000"},
             Case{"en", 1234567, 12345678, "1,234,567 of 12,345,678"},
             Case{"tr", 3200, 10000, "3.200 / 10.000"},
             Case{"tr", 0, 999, "0 / 999"},
             Case{"tr", 100000, 100000, "100.000 / 100.000"},
             Case{"tr", 1234567, 12345678, "1.234.567 / 12.345.678"},
         }) {
        LoadShippedTexts(c.code);
        EXPECT_EQ(ProgressCountText(c.done, c.total).toStdString(), c.shown) << c.code;
    }
    ClearTextTables();
}

// On the window's thread: the dialog counts the run's steps from the moment
// a total is set, not the steps within one (a card's frames), and drops the
// count with the total.
TEST(ProgressCount, TheDialogCountsWholeStepsUnderItsLabel)
{
    test::QtApp app;
    LoadShippedTexts("en");
    QWidget window;
    ExportProgress progress;
    QString during, after;
    int bar = -1, barTotal = -1;
    const auto pumpNow = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        ExportSubStep();
    };
    RunExportOnWindow(
        &window, QStringLiteral("Preparing the list"), progress,
        [&] {
            ExportStep(); // before any total: no count
            ExportTotal(10000);
            for (int pupil = 0; pupil < 3200; ++pupil) {
                ExportStep();
                ExportSubStep();
                ExportSubStep();
            }
            pumpNow();
            auto* dialog = window.findChild<QProgressDialog*>();
            ASSERT_NE(dialog, nullptr);
            during = dialog->labelText();
            if (auto* b = dialog->findChild<QProgressBar*>()) {
                bar = b->value();
                barTotal = b->maximum();
            }
            ExportTotal(0);
            pumpNow();
            after = dialog->labelText();
        },
        0);
    EXPECT_EQ(during.toStdString(), "Preparing the list\n3,200 of 10,000");
    EXPECT_EQ(bar, 3200);
    EXPECT_EQ(barTotal, 10000);
    EXPECT_EQ(after.toStdString(), "Preparing the list");
    EXPECT_EQ(progress.Steps(), 1 + 3 * 3200 + 2);
    ClearTextTables();
}

// On a worker: the window's thread shows the count the worker has reached,
// and the dialog waits half a second before it shows.
TEST(ProgressCount, AWorkersCountReachesTheDialog)
{
    test::QtApp app;
    LoadShippedTexts("tr");
    QWidget window;
    ExportProgress progress;
    std::atomic<bool> seen{false};
    int waits = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &window, [&] {
        if (auto* dialog = window.findChild<QProgressDialog*>()) {
            waits = dialog->minimumDuration();
            if (dialog->labelText().endsWith(QStringLiteral("\n2.999 / 4.000"))) seen = true;
        }
    });
    look.start(5);
    RunExportWork(&window, QStringLiteral("busy"), progress, [&] {
        ExportTotal(4000);
        for (int i = 0; i < 2999; ++i) ExportStep();
        for (int wait = 0; wait < 1000 && !seen; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(waits, 500);
    EXPECT_EQ(progress.Done(), 2999);
    ClearTextTables();
}

// A wait that takes no steps (a workbook being packed) runs while the
// dialog keeps painting, the wait's note under the count and the bar busy,
// on the window's thread and from a worker; Cancel pressed meanwhile ends the
// run once the wait is over.
TEST(ProgressCount, APackingWaitShowsItsNoteAndTakesCancelAfterIt)
{
    test::QtApp app;
    for (const char* code : {"en", "tr"}) {
        for (const bool onWorker : {false, true}) {
            SCOPED_TRACE(std::string(code) + (onWorker ? " worker" : " window"));
            LoadShippedTexts(code);
            QWidget window;
            ExportProgress progress;
            QString shown;
            int barMaximum = -1;
            std::atomic<bool> pressed{false};
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, &window, [&] {
                auto* dialog = window.findChild<QProgressDialog*>();
                if (dialog == nullptr || pressed || dialog->labelText().count(QLatin1Char('\n')) != 2) return;
                shown = dialog->labelText();
                if (auto* bar = dialog->findChild<QProgressBar*>()) barMaximum = bar->maximum();
                pressed = true;
                if (auto* button = dialog->findChild<QPushButton*>()) button->click();
            });
            look.start(2);
            bool waited = false;
            const auto work = [&] {
                ExportTotal(5);
                for (int i = 0; i < 5; ++i) ExportStep();
                PackWithDialogNote([&] {
                    for (int t = 0; t < 2000 && !pressed; ++t)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    waited = true;
                });
                ADD_FAILURE() << "the run went on after Cancel";
            };
            if (onWorker)
                EXPECT_THROW(RunExportWork(&window, QStringLiteral("busy"), progress, work), ExportCancelled);
            else
                EXPECT_THROW(RunExportOnWindow(&window, QStringLiteral("busy"), progress, work, 0), ExportCancelled);
            EXPECT_TRUE(pressed);
            EXPECT_TRUE(waited);
            const QStringList lines = shown.split(QLatin1Char('\n'));
            ASSERT_EQ(lines.size(), 3);
            EXPECT_EQ(lines[0], QStringLiteral("busy"));
            EXPECT_EQ(lines[1], ProgressCountText(5, 5));
            EXPECT_FALSE(lines[2].trimmed().isEmpty());
            EXPECT_EQ(barMaximum, 0); // busy
            EXPECT_TRUE(progress.Note().isEmpty());
        }
    }
    ClearTextTables();
}

} // namespace
} // namespace zembrik
