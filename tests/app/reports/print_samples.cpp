// Prints report cards, a class list, a school and an institution list, the
// school and institution full reports, the comparison of every school, a
// school's SMS list and the combined exam summary of a working folder's
// first exam as a school would: logged in offline through the login dialog,
// the exam chosen on the Exams tab, each report built on the Reports tab and
// printed with its Print button to PDF files (the print dialog answered with
// OK). Writes the files to OUT_FOLDER and a line per print with its pages:
// print_samples WORK_FOLDER OUT_FOLDER USER PASSWORD tr|en [CARDS [EXAM_NAME]]

#include "reports/report_printing_run.h"
#include "reports/reports_tab.h"

#include "lists/catalogue_lists.h"
#include "model/roster_records.h"
#include "platform/dialogs.h"
#include "platform/style.h"
#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace zembrik;

namespace {

void Settle()
{
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

// Builds the request on the Reports tab and prints it; the file goes to `out`.
void PrintReport(MainWin& main, const std::function<void(ReportRequest&)>& fill, const std::filesystem::path& out)
{
    ReportsController& reports = main.reports();
    if (!QueueReport(reports.spine, fill)) {
        std::fprintf(stderr, "%s: not queued\n", out.filename().c_str());
        return;
    }
    reports.ReportTimerTimer();
    Settle();
    ReportPrinting& printing = *reports.printing;
    QString written;
    printing.runDialog = [&written](QPrinter& printer) {
        written = printer.outputFileName();
        return true;
    };
    reports.PrintBtn->click();
    Settle();
    std::error_code ec;
    std::filesystem::copy_file(written.toStdString(), out, std::filesystem::copy_options::overwrite_existing, ec);
    std::printf("%s: %d pages, %zu frames%s\n", out.filename().c_str(), printing.pagesPrinted,
                reports.ItemAnalysisReport->frames().size(), ec ? " (not copied)" : "");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: print_samples WORK_FOLDER OUT_FOLDER USER PASSWORD tr|en [CARDS [EXAM_NAME]]\n");
        return 2;
    }
    QApplication app(argc, argv);
    applySilverStyle(app);
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    const std::filesystem::path work = std::filesystem::absolute(argv[1]), out = std::filesystem::absolute(argv[2]);
    const std::string lang = argv[5];
    const int cards = argc > 6 ? std::atoi(argv[6]) : 6;
    std::filesystem::create_directories(out);
    std::filesystem::current_path(work);

    SplashScreenForm splash(
        work, [](const std::string&) { return TransportReply{}; }, nullptr);
    MainWin main(work);
    splash.setMainWin(&main);
    if (!splash.FormShow()) {
        std::fprintf(stderr, "no language file\n");
        return 1;
    }
    auto* language = splash.findChild<QComboBox*>(QStringLiteral("LangSelect"));
    language->setCurrentIndex(lang == "en" ? 1 : 0);
    emit language->activated(language->currentIndex());
    splash.findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(QString::fromUtf8(argv[3]));
    splash.findChild<QLineEdit*>(QStringLiteral("PassWord"))->setText(QString::fromUtf8(argv[4]));
    splash.findChild<QPushButton*>(QStringLiteral("LoginBtn"))->click();
    Settle();
    if (main.loggedInUser == nullptr || !main.isVisible()) {
        std::fprintf(stderr, "not logged in\n");
        return 1;
    }

    CatalogueLists& lists = main.catalogueLists();
    // The first exam, or the one named.
    const Exam* exam = Lists().Exams.head;
    if (argc > 7)
        while (exam != nullptr && exam->Info.utf8() != argv[7]) exam = exam->next;
    if (exam == nullptr) {
        std::fprintf(stderr, "no exam\n");
        return 1;
    }
    for (std::size_t r = 0; r < lists.examRows().size(); ++r)
        if (lists.examRows()[r].id == exam->EID) lists.ExamListGridSelectCell(static_cast<int>(r) + 1);
    lists.InstanceListGridSelectCell(1);
    const ExamInstance* instance = main.state.current.CurrentInstance;
    if (instance == nullptr) {
        std::fprintf(stderr, "no sitting chosen\n");
        return 1;
    }
    main.tabs()->setCurrentWidget(main.tabs()->findChild<QWidget*>(QStringLiteral("ReportsTab")));
    main.reports().ReportTimerTimer();
    Settle();

    const Student* first = nullptr;
    std::vector<ReportId> pupils;
    for (const Scan* s = instance->scans.head; s != nullptr && static_cast<int>(pupils.size()) < cards; s = s->next) {
        const Student* st = FindStudent(Lists(), s->SID);
        if (st == nullptr || FindEval(instance, s->SID) == nullptr) continue;
        if (first == nullptr) first = st;
        pupils.push_back({st->SID});
    }
    if (first == nullptr) {
        std::fprintf(stderr, "no pupil with a result\n");
        return 1;
    }
    const auto target = [&](ReportRequest& r, int kind) {
        r.Kind = static_cast<std::int8_t>(kind);
        r.ExamID = exam->EID;
        r.InstanceID = instance->InstanceID;
        r.MyExamID = 0;
        r.MyInstanceID = 0;
        r.SchoolSel = 0;
        r.ClassSel = 0;
        r.StudentSel = 0;
    };
    main.reports().spine.listedIds = pupils;
    PrintReport(
        main, [&](ReportRequest& r) { target(r, 3); }, out / ("cards_" + lang + ".pdf"));
    PrintReport(
        main,
        [&](ReportRequest& r) {
            target(r, 4);
            r.ClassSel = first->CID;
        },
        out / ("class_list_" + lang + ".pdf"));
    PrintReport(
        main,
        [&](ReportRequest& r) {
            target(r, 11);
            r.SchoolSel = first->ScID;
        },
        out / ("school_list_" + lang + ".pdf"));
    PrintReport(
        main, [&](ReportRequest& r) { target(r, 14); }, out / ("institution_list_" + lang + ".pdf"));
    PrintReport(
        main,
        [&](ReportRequest& r) {
            target(r, 12);
            r.SchoolSel = first->ScID;
            r.ClassSel = -1;
            r.StudentSel = -1;
        },
        out / ("school_full_report_" + lang + ".pdf"));
    PrintReport(
        main, [&](ReportRequest& r) { target(r, 15); }, out / ("institution_full_report_" + lang + ".pdf"));
    PrintReport(
        main, [&](ReportRequest& r) { target(r, 22); }, out / ("comparison_" + lang + ".pdf"));
    PrintReport(
        main,
        [&](ReportRequest& r) {
            target(r, 25);
            r.SchoolSel = first->ScID;
        },
        out / ("sms_list_" + lang + ".pdf"));
    // The combined exam summary of every exam its select page lists.
    if (QueueReport(main.reports().spine, [&](ReportRequest& r) {
            target(r, 9);
            r.SubKind = 21;
        })) {
        main.reports().ReportTimerTimer();
        Settle();
        PrintReport(
            main, [&](ReportRequest& r) { target(r, 21); }, out / ("exam_summary_" + lang + ".pdf"));
    }
    main.hide();
    SetAppDialogs(nullptr);
    return 0;
}
