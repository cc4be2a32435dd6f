/*
 * Puts the exporters on the report kind table: what the Excel and PDF buttons run for a kind, and
 * what builds a request's PDF or workbook. The button side starts as data: each family returns
 * slots of kind, button, exam format and closure, ReportExportSlots joins them, and
 * FillExportSlots checks them and sets one function per kind and button. The request side writes
 * its builders straight into the table and runs them through RunWithStatus, on a worker or on the
 * window's thread. The closures hold the controller by reference and read its host and page when
 * they run, so the controller must outlive them.
 */
#include "exports/register.h"

#include "exports/common/export_env.h"
#include "exports/excel_combined/combined_excel_exports.h"
#include "exports/excel_institution/report_workbooks.h"
#include "exports/excel_request/request_workbooks.h"
#include "exports/excel_request/sms_list_workbook.h"
#include "exports/excel_screen/analysis_excel.h"
#include "exports/excel_screen/catalogue_excel.h"
#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/list_excel.h"
#include "exports/excel_screen/report_cards_excel.h"
#include "exports/excel_screen/school_bundle_excel.h"
#include "exports/pdf_combined/combined_pdf_exports.h"
#include "exports/pdf_request/bundle_drivers.h"
#include "exports/pdf_request/report_card_pdf.h"
#include "exports/pdf_request/school_item_pdfs.h"
#include "exports/pdf_request/school_score_pdfs.h"
#include "exports/pdf_request/ygs_score_pdf.h"
#include "exports/pdf_screen/pdf_exports.h"
#include "exports/pdf_screen/sms_list_table.h"
#include "platform/export_worker.h"
#include "report_render/frame_painter.h"
#include "report_render/tree_icons.h"
#include "reports/reports_tab.h"

#include "model/current_selections.h"
#include "model/exam_lookups.h"
#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/settings_records.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace zembrik {

// PdfSlots asks the PDF exporters about kinds 0 to kReportKinds - 1, so a kind count changed on
// one side only stops the build here.
static_assert(kExportKinds == kReportKinds);

namespace {

// A bundle of more than ReportsController::longFilePages pages asks first,
// as a long print does.
constexpr UiTextRef kLongBundleQuestion{"NoForm", "PrintMessages", 2, "s"};

// The SMS list's buttons on a page without a student.
constexpr UiTextRef kSMSListNoStudents{"NoForm", "SMSListTexts", 0};

// CurrentMyExam wins over CurrentExam when both are set. The result is null without selections or
// without either exam, and the dispatcher in FillExportSlots then runs nothing.
const Exam* CurrentExamOf(const ReportsHost& host)
{
    if (host.current == nullptr) return nullptr;
    return host.current->CurrentMyExam != nullptr ? host.current->CurrentMyExam : host.current->CurrentExam;
}

// The log folder, or the one beside the db folder in the working folder.
std::filesystem::path ReportFolderOf(const ReportsHost& host)
{
    // parent_path goes one level up: with no log folder set, a db folder of work/db gives
    // work/log.
    return host.logFolder.empty() ? host.dbFolder.parent_path() / "log" : host.logFolder;
}

// Built anew for each run, so a changed exam, user or setting counts from the next export. What
// the host leaves out falls back: user type 0 without its callback, default options without
// adjustments.
ExportEnv EnvOf(const ReportsHost& host)
{
    ExportEnv env;
    env.reportFolder = ReportFolderOf(host);
    env.exam = CurrentExamOf(host);
    env.userType = host.userType ? host.userType() : 0;
    if (host.adjustments != nullptr) env.options = ReadReportOptions(*host.adjustments);
    env.showStatus = host.showStatus;
    env.dialogParent = host.tabPage;
    return env;
}

// A failure's text, and the path of a file nothing opened, stay on the
// status bar after the export.
void Ended(ReportsController& controller, const ExportOutcome& out)
{
    // Sets the flag but does not clear it, so when one run ends several files, as the SMS list's
    // workbooks do, a single failed or unopened one is enough to keep the text.
    if (out.failed || !out.opened) controller.keepExportStatus = true;
}

QString BusyText() { return toQString(GetText("NoForm", "Message", 51)); }

// The workbook writers draw their pictures with the widget layer's style and
// end in their own boxes, so they run on the window's thread; the progress
// dialog paints and takes Cancel between their frames or sheets. Cancel ends
// the run before the file is saved: nothing is written or opened.
void ExcelOnWindow(const ReportsHost& host, const std::function<void()>& run)
{
    // A false result means the run did not reach its end; the busy text is then cleared here,
    // since nothing later in this path would replace it.
    if (!RunCancellableOnWindow(host.tabPage, BusyText(), run) && host.showStatus) host.showStatus({});
}

std::vector<ExportSlot> ExcelScreenSlots(ReportsController& controller)
{
    using Exporter = ExcelExportOutcome (*)(const ExcelExportEnv&, const std::vector<const FrameModel*>&);
    std::vector<ExportSlot> table;
    // The exporter pointer is captured by value because the closures outlive this call. The
    // environment and the page's frames are fetched inside the inner closure, so a press exports
    // the page as it is then.
    const auto add = [&](int kind, Exporter exporter, ExamFormat format = ExamFormat::Any) {
        table.push_back({kind, ExportButton::Excel, format, [&controller, exporter] {
                             ExcelOnWindow(controller.host(), [&controller, exporter] {
                                 Ended(controller,
                                       exporter(EnvOf(controller.host()), controller.ItemAnalysisReport->models()));
                             });
                         }});
    };
    add(1, ExportItemAnalysisToExcel);
    add(2, ExportClassItemAnalysisToExcel);
    add(3, ExportStudentReportToExcel);
    // Kinds 4, 11 and 14 serve Plain exams here and National ones in ExcelCombinedSlots. With Any
    // here, FillExportSlots would see two exporters for the same exams and throw.
    add(4, ExportClassScoresToExcel, ExamFormat::Plain);
    add(5, ExportQuestionDetailToExcel);
    add(6, ExportExamStatsToExcel);
    add(7, ExportStudentExamSummaryToExcel);
    add(8, ExportReportCatalogueToExcel);
    add(9, ExportSelectListToExcel);
    add(10, ExportQuestionDifficultyToExcel);
    add(11, ExportSchoolScoresToExcel, ExamFormat::Plain);
    add(12, ExportSchoolBundleToExcel);
    add(14, ExportCoordScoresToExcel, ExamFormat::Plain);
    add(16, ExportSchoolItemAnalysisToExcel);
    return table;
}

// Kept apart from ExcelScreenSlots because these exporters take the frames first and the
// environment wrapped in a host struct, so one function pointer type cannot serve both families.
std::vector<ExportSlot> ExcelCombinedSlots(ReportsController& controller)
{
    using namespace combined_excel;
    using Exporter = CombinedExcelResult (*)(const std::vector<const FrameModel*>&, const CombinedExcelHost&);
    std::vector<ExportSlot> table;
    const auto add = [&](int kind, Exporter exporter, ExamFormat format = ExamFormat::Any) {
        table.push_back({kind, ExportButton::Excel, format, [&controller, exporter] {
                             ExcelOnWindow(controller.host(), [&controller, exporter] {
                                 Ended(controller,
                                       exporter(controller.ItemAnalysisReport->models(), {EnvOf(controller.host())}));
                             });
                         }});
    };
    add(19, ExportYGSScoresToExcel);
    // The National halves of the three score list kinds use the same exporter as kind 19. Each
    // needs its Plain partner from ExcelScreenSlots, or a press on another kind of exam does
    // nothing.
    for (int k : {4, 11, 14}) add(k, ExportYGSScoresToExcel, ExamFormat::National);
    add(20, ExportCombinedStudentResultsToExcel);
    add(21, ExportCombinedExamSummaryToExcel);
    add(22, ExportComparisonToExcel);
    add(23, ExportTopicDetailToExcel);
    add(24, ExportTopicDetailToExcel);
    add(26, ExportCombinedTYTAYTToExcel);
    return table;
}

void ExportInstitutionWorkbook(ReportsController& controller, bool combined)
{
    ReportWorkbookInputs in;
    in.env = EnvOf(controller.host());
    in.frames = controller.ItemAnalysisReport->models();
    // The writer gets its pictures through these two functions. They draw with the widget layer,
    // which is why this runs inside ExcelOnWindow and not on a worker.
    in.paintFrame = [](const FrameModel& frame, int scale) { return FrameImage(frame, scale); };
    in.listImage = TreeIconImage;
    // StartExport precedes the writing and FinishExport takes the writer's result. Ended comes
    // last, so the status flag is decided after the finish step.
    StartExport(in.env);
    ReportWorkbookResult out = combined ? WriteCombinedYgsLysWorkbook(in) : WriteInstitutionWorkbook(in);
    FinishExport(in.env, out, kNoProgramOpensText);
    Ended(controller, out);
}

std::vector<ExportSlot> ExcelInstitutionSlots(ReportsController& controller)
{
    // Makes a button closure for either workbook: false gives kind 15 the institution workbook,
    // true gives kind 18 the combined one. The flag is captured by value, as it is gone once this
    // lambda returns.
    const auto run = [&controller](bool combined) {
        return [&controller, combined] {
            ExcelOnWindow(controller.host(),
                          [&controller, combined] { ExportInstitutionWorkbook(controller, combined); });
        };
    };
    return {{15, ExportButton::Excel, ExamFormat::Any, run(false)},
            {18, ExportButton::Excel, ExamFormat::Any, run(true)}};
}

// Shared by the PDF slots and the SMS list's PDF button. It is called straight from the button,
// without the ExcelOnWindow wrapper, and writes the frames now on the page.
void ExportPdf(ReportsController& controller, const PdfExporter& exporter)
{
    Ended(controller, ExportReportPdf(exporter, controller.ItemAnalysisReport->models(), {EnvOf(controller.host())}));
}

// The kinds whose exporter depends on the exam's format. The Excel families name the same three
// kinds by hand, so a change here has to be made there too.
bool ScoreListKind(int kind) { return kind == 4 || kind == 11 || kind == 14; }

// Asks both PDF families about each kind. For kind 11 the two answers become a Plain and a
// National slot. For a kind such as 5 both would be Any, so only one family may answer, or
// FillExportSlots throws.
std::vector<ExportSlot> PdfSlots(ReportsController& controller)
{
    std::vector<ExportSlot> table;
    for (int kind = 0; kind < kReportKinds; ++kind) {
        const ExamFormat plain = ScoreListKind(kind) ? ExamFormat::Plain : ExamFormat::Any;
        // The closure keeps the pointer itself, not a copy of the exporter, so what the lookup
        // returns must live as long as the kind table.
        if (const PdfExporter* e = ReportPdfExporter(kind))
            table.push_back({kind, ExportButton::Pdf, plain, [&controller, e] { ExportPdf(controller, *e); }});
        const ExamFormat national = ScoreListKind(kind) ? ExamFormat::National : ExamFormat::Any;
        if (const PdfExporter* e = CombinedPdfExporter(kind))
            table.push_back({kind, ExportButton::Pdf, national, [&controller, e] { ExportPdf(controller, *e); }});
    }
    return table;
}

// Strips the rows down to their ids, keeping order and duplicates.
std::vector<int> IdsOf(const std::vector<ReportId>& rows)
{
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const ReportId& r : rows) ids.push_back(r.id);
    return ids;
}

// The busy text while the files are made; a failure's text stays after.
// The files are made on a worker behind a progress dialog with Cancel: the
// worker only reads the records and writes the files, and what it has to
// tell (status texts, the finish steps that open the file or show a box)
// waits for the UI thread.
// The workbook writers stay on the window's thread (`onWorker` false), the
// dialog kept alive by their steps (as ExcelOnWindow).
void RunWithStatus(const ReportsHost& host, const std::function<void(RequestPdfContext&)>& run,
                   RequestPdfContext context, bool onWorker = true)
{
    // Guards failed, failure and onUi, which the status function below may touch from the worker
    // while this thread owns the dialog.
    std::mutex guard;
    QString failure;
    bool failed = false;
    bool onUi = false; // the worker has ended: texts show at once
    // Replaces the status function in this call's own copy of the context. Whatever text arrives
    // marks the run as failed, which keeps the final clearing from wiping it. While the worker
    // runs, texts are only stored and the last one wins; once onUi is set they also show at once.
    context.env.showStatus = [&](const QString& text) {
        const std::lock_guard<std::mutex> lock(guard);
        failed = true;
        failure = text;
        if (onUi && host.showStatus) host.showStatus(text);
    };
    std::vector<std::function<void()>> finishes;
    ExportProgress progress;
    const QString busy = BusyText();
    if (host.showStatus) host.showStatus(busy);
    // On the window's thread onUi is set before the run, so texts show at once, and
    // context.finishes is left as it was passed in. A cancelled run returns before the clearing,
    // so its text stays on the bar.
    if (!onWorker) {
        onUi = true;
        try {
            RunExportOnWindow(host.tabPage, busy, progress, [&] { run(context); });
        } catch (const ExportCancelled&) {
            if (host.showStatus) host.showStatus(toQString(GetText(kExportCancelledText)));
            return;
        }
        if (!failed && host.showStatus) host.showStatus({});
        return;
    }
    // Points at a local list, valid only until this function returns. It has to be set before the
    // worker starts, so that the finish steps are queued instead of run there.
    context.finishes = &finishes;
    try {
        RunExportWork(host.tabPage, busy, progress, [&] { run(context); });
    } catch (const ExportCancelled&) {
        // Cancel ends the run before its file is written: nothing to open.
        if (host.showStatus) host.showStatus(toQString(GetText(kExportCancelledText)));
        // Leaving here also drops finish steps queued before the Cancel.
        return;
    }
    {
        // Shows the stored text and lets later ones through. The lock ends with this block, before
        // the finish steps run: a step that reports a text locks the same mutex again, and a
        // std::mutex held by its own thread would hang.
        const std::lock_guard<std::mutex> lock(guard);
        onUi = true;
        if (failed && host.showStatus) host.showStatus(failure);
    }
    // Steps run in the order they were queued. They may still report a failure, so the test of
    // failed that clears the bar comes after them.
    for (const std::function<void()>& finish : finishes) finish();
    if (!failed && host.showStatus) host.showStatus({});
}

// The SMS list's buttons write the list on the page: its workbooks (one per
// school, as a request with the Excel flag) or its PDF. A page without a
// student says so instead of writing an empty file.
bool SMSListEmpty(const ReportsController& controller)
{
    if (SMSListHasRows(controller.ItemAnalysisReport->models())) return false;
    const ReportsHost& host = controller.host();
    // The text goes to the bar as well as the box. Both callers then set keepExportStatus, so it
    // is still on the bar when the box is closed.
    if (host.showStatus) host.showStatus(toQString(GetText(kSMSListNoStudents)));
    AppDialogs().showInformation(host.tabPage, toQString(GetText(kSMSListNoStudents)),
                                 toQString(GetText(kInformationBoxTitle)));
    return true;
}

std::vector<ExportSlot> SMSListSlots(ReportsController& controller)
{
    const auto excel = [&controller] {
        // The workbooks are made from the request behind the page, not from its frames, so a
        // current request is needed. Without one the test stops before SMSListEmpty and no box
        // appears.
        ReportRequest* request = controller.spine.current();
        if (request == nullptr || SMSListEmpty(controller)) {
            controller.keepExportStatus = true;
            return;
        }
        const ReportTarget target = ResolveReportTarget(Lists(), *request);
        if (!target.found()) return;
        std::vector<ExportOutcome> files;
        // The lambda fills files through a reference to a local, which is sound because
        // RunWithStatus returns only after the run has ended. The last argument, false, keeps the
        // workbook writers on the window's thread.
        RunWithStatus(
            controller.host(),
            [&](RequestPdfContext& c) { files = MakeSMSListWorkbooks(c, target.exam, target.instance, *request); },
            RequestPdfContextOf(controller, controller.host()), false);
        for (const ExportOutcome& out : files) Ended(controller, out);
    };
    // Needs no request, unlike the Excel button: it writes the frames already on the page.
    const auto pdf = [&controller] {
        if (SMSListEmpty(controller)) {
            controller.keepExportStatus = true;
            return;
        }
        ExportPdf(controller, SMSListPdfExporter());
    };
    return {{25, ExportButton::Excel, ExamFormat::Any, excel}, {25, ExportButton::Pdf, ExamFormat::Any, pdf}};
}

void RegisterRequestPdfs(ReportsController& controller)
{
    using Builder = void (*)(RequestPdfContext&, const ReportTarget&, ReportRequest&);
    auto entry = [&controller](Builder build) {
        return [&controller, build](BuildCall& call) {
            // Taken on the calling thread before the worker starts. The context holds only a
            // pointer to this local, so it must stay in scope until RunWithStatus returns.
            const ScoringContext scoring = controller.scoringContext();
            RequestPdfContext context = RequestPdfContextOf(controller, controller.host());
            context.scoring = &scoring;
            RunWithStatus(
                controller.host(), [&](RequestPdfContext& c) { build(c, call.target, *call.request); }, context);
        };
    };
    // Picks the writer when the request runs, from the target's exam rather than the current one:
    // Evaluation 2 takes the YGS lists, other values the plain ones. The target's exam must not be
    // null.
    controller.kinds[11].buildPdf = entry([](RequestPdfContext& c, const ReportTarget& t, ReportRequest& r) {
        if (t.exam->Evaluation == 2)
            MakeYGSScoresPDFs(c, t.exam, t.instance, r);
        else
            MakeSchoolScoresPDFs(c, t.exam, t.instance, r);
    });
    controller.kinds[16].buildPdf = entry([](RequestPdfContext& c, const ReportTarget& t, ReportRequest& r) {
        MakeSchoolItemAnalysisPDFs(c, t.exam, t.instance, r);
    });
    controller.kinds[3].buildPdf = entry([](RequestPdfContext& c, const ReportTarget& t, ReportRequest& r) {
        MakeStudentReportsPDF(c, t.exam, t.instance, t.own, r);
    });
    // The bundles leave their card students listed, as the screen's full
    // reports do.
    auto bundle = [&controller](bool school) {
        // Works in two runs: the first lays the bundle out to count its pages, the second writes
        // it. The flag picks the school bundle (kind 12) or the coord bundle (kind 15) in both.
        return [&controller, school](BuildCall& call) {
            const ScoringContext scoring = controller.scoringContext();
            RequestPdfContext context = RequestPdfContextOf(controller, controller.host());
            context.scoring = &scoring;
            // A long bundle says its pages and starts only on Yes, as a long
            // print does: they are counted by laying it out unwritten.
            int pages = -1;
            // RunWithStatus takes the context by value, so the counting run changes only its own
            // copy and the writing run below starts from the same ids.
            RunWithStatus(
                controller.host(),
                [&](RequestPdfContext& c) {
                    const ReportTarget& t = call.target;
                    pages = school ? CountSchoolBundlePages(c, t.exam, t.instance, t.own, *call.request)
                                   : CountCoordBundlePages(c, t.exam, t.instance, t.own, *call.request);
                },
                context);
            // pages stays at -1 unless the count returned, so Cancel in the first run ends here. A
            // count of 0 goes on to the writing run.
            if (pages < 0) return; // cancelled
            // Only a count above the limit asks: with a limit of 50, a bundle of 50 pages starts
            // at once and one of 51 asks first.
            if (pages > controller.longFilePages &&
                !AppDialogs().askYesNo(controller.host().tabPage,
                                       toQString(FormatUiText(GetText(kLongBundleQuestion), {GroupedCount(pages)})),
                                       toQString(GetText(kQuestionCaptionText)))) {
                if (controller.host().showStatus) controller.host().showStatus({});
                return;
            }
            // The worker fills these locals and leaves the controller alone; the spine is changed
            // further down, back on the window's thread.
            std::vector<int> listed;
            bool built = false;
            RunWithStatus(
                controller.host(),
                [&](RequestPdfContext& c) {
                    const ReportTarget& t = call.target;
                    if (school)
                        MakeSchoolBundlePDF(c, t.exam, t.instance, t.own, *call.request);
                    else
                        MakeCoordBundlePDF(c, t.exam, t.instance, t.own, *call.request);
                    listed = c.listedIds;
                    built = true;
                },
                context);
            // built turns true only after the writer has returned, so a cancelled run leaves the
            // spine's listed students as they were.
            if (!built) return;
            // The new ids replace the old list instead of adding to it, so a repeated bundle does
            // not pile up students.
            controller.spine.listedIds.clear();
            for (int id : listed) controller.spine.listedIds.push_back({id});
        };
    };
    controller.kinds[12].buildPdf = bundle(true);
    controller.kinds[15].buildPdf = bundle(false);
}

void RegisterRequestWorkbooks(ReportsController& controller)
{
    using Builder =
        std::vector<ExportOutcome> (*)(const RequestPdfContext&, Exam*, ExamInstance*, const ReportRequest&);
    // Wraps a workbook builder as a request builder. The target comes ready in the call, where the
    // SMS list's button has to resolve it itself, and false keeps the run on the window's thread.
    const auto entry = [&controller](Builder build) {
        return [&controller, build](BuildCall& call) {
            RunWithStatus(
                controller.host(),
                [&](RequestPdfContext& c) { build(c, call.target.exam, call.target.instance, *call.request); },
                RequestPdfContextOf(controller, controller.host()), false);
        };
    };
    // The four-test national format has score lists of their own: its
    // workbooks are those lists, written as the screen's Excel button does.
    const auto byFormat = [](std::function<void(BuildCall&)> plain, std::function<void(BuildCall&)> national) {
        // Both builders are moved into the closure and the choice falls at each call, so one table
        // entry serves both formats: Evaluation 2 runs national, 0 or 1 runs plain.
        return [plain = std::move(plain), national = std::move(national)](BuildCall& call) {
            (call.target.exam->Evaluation != 2 ? plain : national)(call);
        };
    };
    controller.kinds[11].buildExcel = byFormat(entry(MakeSchoolScoresWorkbooks), entry(MakeYgsSchoolScoresWorkbooks));
    controller.kinds[14].buildExcel = byFormat(entry(MakeCoordScoresWorkbook), entry(MakeYgsCoordScoresWorkbook));
    controller.kinds[16].buildExcel = entry(MakeSchoolItemAnalysisWorkbooks);
    // The SMS list shows on the page, as every list does; its Excel and PDF
    // buttons write it (a request with the Excel flag writes at once).
    controller.kinds[25].buildExcel = entry(MakeSMSListWorkbooks);
    controller.kinds[25].build = [&controller](BuildCall& call) {
        const RequestPdfContext context = RequestPdfContextOf(controller, controller.host());
        // Each added frame moves bottom to the row just below it: as QRect counts, a frame at 100
        // with height 20 has bottom() 119, giving 120. Without frames the call's start is returned
        // unchanged.
        int bottom = call.start;
        for (FrameModel& f : SMSListFrames(context, call.target.exam, call.target.instance, *call.request, call.start))
            bottom = call.page->addFrame(std::move(f))->pageGeometry().bottom() + 1;
        return bottom;
    };
}

} // namespace

// Works in two passes: the first groups the slots and makes all the checks, the second writes to
// the table. A throw therefore leaves the kinds untouched. Kinds without a slot keep the functions
// they have.
void FillExportSlots(ReportKindTable& kinds, const std::vector<ExportSlot>& table,
                     const std::function<const Exam*()>& currentExam)
{
    // The exporters of one kind and button, by the exams they serve.
    std::map<std::pair<int, ExportButton>, std::map<ExamFormat, std::function<void()>>> byKind;
    for (const ExportSlot& s : table) {
        if (s.kind < 0 || s.kind >= kReportKinds) throw std::logic_error("export slot outside the kinds");
        auto& formats = byKind[{s.kind, s.button}];
        // Any clashes with whatever is already there, while Plain or National clashes with itself
        // or with Any. Plain and National together pass, in either order.
        const bool clash = s.format == ExamFormat::Any ? !formats.empty()
                                                       : formats.count(s.format) != 0 || formats.count(ExamFormat::Any);
        if (clash) throw std::logic_error("two exporters for kind " + std::to_string(s.kind));
        formats[s.format] = s.run;
    }
    for (auto& [key, formats] : byKind) {
        ReportKindEntry& entry = kinds[static_cast<std::size_t>(key.first)];
        std::function<void()>& slot = key.second == ExportButton::Excel ? entry.exportExcel : entry.exportPdf;
        if (const auto any = formats.find(ExamFormat::Any); any != formats.end()) {
            slot = any->second;
            continue;
        }
        // operator[] adds an empty function for a format nobody gave, so a kind with only a Plain
        // exporter does nothing on a National exam instead of failing. The exam is looked up at
        // each press, not when the table is filled.
        slot = [currentExam, plain = formats[ExamFormat::Plain], national = formats[ExamFormat::National]] {
            const Exam* exam = currentExam ? currentExam() : nullptr;
            if (exam == nullptr) return;
            const std::function<void()>& run = exam->Evaluation == 2 ? national : plain;
            if (run) run();
        };
    }
}

// Takes the window's state at the moment of the call. The id lists are copies, so later ticks on
// the screen do not reach a running export, while the lists and exams are pointers to the live
// records. A callback the host lacks leaves its field at the default.
RequestPdfContext RequestPdfContextOf(const ReportsController& controller, const ReportsHost& host)
{
    RequestPdfContext c;
    c.env = EnvOf(host);
    c.current = host.current;
    c.tickedIds = IdsOf(controller.spine.tickedIds);
    c.listedIds = IdsOf(controller.spine.listedIds);
    if (host.schoolIds) c.schoolSelectIds = host.schoolIds();
    if (host.classIds) c.classSelectIds = host.classIds();
    c.classSelectEntries = host.classSelectEntries ? host.classSelectEntries() : 0;
    c.population.lists = &Lists();
    if (host.current != nullptr) {
        // The two exams are handed on separately, not merged into one as CurrentExamOf does.
        c.population.exam = host.current->CurrentExam;
        c.population.myExam = host.current->CurrentMyExam;
        c.population.currentSchool = host.current->CurrentSchool;
        // The exports list the sitting the screen shows, not the exam's first.
        c.population.instance = host.current->CurrentInstance;
    }
    if (host.studentListIds) c.population.studentListIds = host.studentListIds();
    // Reuses the ids read above, so the school selection and the population cannot differ within
    // one context.
    c.population.schoolIds = c.schoolSelectIds;
    c.population.developerMode = host.developerMode && host.developerMode();
    return c;
}

std::vector<ExportSlot> ReportExportSlots(ReportsController& controller)
{
    std::vector<ExportSlot> table = ExcelScreenSlots(controller);
    // The elements of a braced list are const, so each family is taken by value: only from that
    // copy can the slots be moved.
    for (std::vector<ExportSlot> family : {ExcelCombinedSlots(controller), ExcelInstitutionSlots(controller),
                                           PdfSlots(controller), SMSListSlots(controller)})
        for (ExportSlot& s : family) table.push_back(std::move(s));
    return table;
}

void RegisterReportExports(ReportsController& controller)
{
    // Sets exportExcel and exportPdf, while the two calls after it set buildPdf, buildExcel and
    // build, so none overwrites another's work. A clash among the slots throws here, before a
    // request builder is set.
    FillExportSlots(controller.kinds, ReportExportSlots(controller),
                    [&controller] { return CurrentExamOf(controller.host()); });
    RegisterRequestPdfs(controller);
    RegisterRequestWorkbooks(controller);
}

} // namespace zembrik
