/*
 * Turns queued report requests into workbooks, building the frames off-screen and passing them to
 * the same writers the screen exports use. The per-school makers go through ForEachRequestSchool,
 * which resolves the selector and supplies the students; the sitting-wide makers build one page
 * and write one file. Most files end in WriteRequestWorkbook, while the YGS lists go through the
 * combined export with a host of their own. Every maker returns an empty list when the exam has no
 * answer key.
 */
#include "exports/excel_request/request_workbooks.h"

#include "platform/export_worker.h"

#include "exports/excel_combined/combined_excel_exports.h"
#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/list_excel.h"
#include "exports/pdf_request/school_item_pdfs.h"
#include "exports/pdf_request/school_score_pdfs.h"

#include "model/current_selections.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "report_model/build_steps.h"
#include "report_model/score_list_pages.h"
#include "report_model/ygs_lists.h"

#include "platform/qt_text.h"

#include <QString>

#include <functional>

namespace zembrik {

namespace {

// The institution's page of every pupil takes as long as its file: its walk
// counts and takes Cancel as the screen's build does.
BuildSteps CountedPageSteps()
{
    // The returned object must be kept in a local for as long as the counted work runs; the
    // callers never use it otherwise.
    return BuildSteps([] { ExportSubStep(); }, [] { ExportStep(); }, [](int total) { ExportTotal(total); });
}

// The result points into `frames`, so that vector must outlive it and must not grow or be
// reassigned meanwhile.
std::vector<const FrameModel*> Walk(const std::vector<FrameModel>& frames)
{
    std::vector<const FrameModel*> out;
    out.reserve(frames.size());
    for (const FrameModel& f : frames) out.push_back(&f);
    return out;
}

// The score list's inputs as the screen and the request PDF take them.
ScoreListInputs RequestScoreInputs(const RequestPdfContext& context, Exam* exam, ExamInstance* instance)
{
    // Compares record addresses, not ids: the request counts as the current exam's own only when
    // both pointers lead to the same Exam object.
    const bool own = context.current != nullptr && context.current->CurrentMyExam == exam;
    return ScoreInputsOf(RequestReportInputs(context, instance), exam, instance, own);
}

// The screen's national-format list of the request, off-screen, through
// the screen's writer of that list.
ExportOutcome WriteYgsWorkbook(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                               const ReportRequest& request, const std::string& fileName)
{
    // Only the frame of each PageFrame is kept; it is moved out because the page is not needed
    // afterwards.
    std::vector<FrameModel> frames;
    for (PageFrame& f : BuildYgsPageForRequest(RequestScoreInputs(context, exam, instance), request, 0))
        frames.push_back(std::move(f.frame));
    combined_excel::CombinedExcelHost host;
    host.env = context.env;
    host.fileName = fileName;
    // The request's run shows the busy text already; what the export says
    // after it (a failure, where a file nothing opened is) stays.
    if (context.env.showStatus)
        host.env.showStatus = [show = context.env.showStatus,
                               busy = toQString(GetText("NoForm", "Message", 51))](const QString& text) {
            if (text != busy) show(text);
        };
    return combined_excel::ExportYGSScoresToExcel(Walk(frames), host);
}

} // namespace

std::string RequestWorkbookFileName(std::u16string_view title, const std::tm& when, std::optional<int> id,
                                    std::optional<int> set)
{
    // Takes the PDF name and swaps the ending, so both kinds of file follow one naming pattern:
    // "Scores_20240105_101500_12.pdf" becomes "Scores_20240105_101500_12.xlsx". The last four
    // characters are cut without a check, which relies on RequestPdfFileName ending in ".pdf".
    std::string name = RequestPdfFileName(title, when, id, set);
    name.resize(name.size() - std::string_view(".pdf").size());
    return name + ".xlsx";
}

void ForEachRequestSchool(const RequestPdfContext& context, int selector,
                          const std::function<void(int, const std::vector<int>&)>& write)
{
    // Selector 12 gives the single id 12, a negative one the ticked ids and 0 the listed ids, in
    // the order those lists have.
    const std::vector<int> ids = selector > 0   ? std::vector<int>{selector}
                                 : selector < 0 ? context.tickedIds
                                                : context.listedIds;
    // One index of the sitting serves every school.
    const PopulationInputs population = IndexedPopulation(context.population);
    // The total counts all candidate ids, and the step below comes before the skips, so schools
    // passed over still advance the progress up to the total.
    ExportTotal(static_cast<int>(ids.size()));
    for (int id : ids) {
        ExportStep();
        // An id without a school record is skipped even when it was picked alone; only the test
        // for missing students makes an exception for a picked school.
        if (SchoolIn(population.index.get(), *context.population.lists, id) == nullptr) continue;
        const std::vector<int> students = CollectReportStudentIds(population, id, 0);
        if (students.empty() && selector <= 0) continue;
        write(id, students);
    }
}

// The path is set before writing, so the outcome names its target whatever happens later.
// FinishExport runs after the write and receives the same outcome, including what WriteExcelFile
// recorded in it.
ExportOutcome WriteRequestWorkbook(const RequestPdfContext& context, const std::vector<const FrameModel*>& frames,
                                   const std::string& fileName, const ExcelExportBody& body)
{
    ExportOutcome out;
    // The name is UTF-8, and u8path converts it to the platform's path encoding, which keeps
    // non-ASCII titles intact.
    out.path = context.env.reportFolder / std::filesystem::u8path(fileName);
    WriteExcelFile(context.env, frames, body, out);
    FinishExport(context.env, out, kNoProgramOpensText);
    return out;
}

std::vector<ExportOutcome> MakeSchoolScoresWorkbooks(const RequestPdfContext& context, Exam* exam,
                                                     ExamInstance* instance, const ReportRequest& request)
{
    std::vector<ExportOutcome> files;
    if (exam->answerKeys.head == nullptr) return files;
    const std::u16string title = GetText("NoForm", "ReportItems", 12);
    ForEachRequestSchool(context, request.SchoolSel, [&](int id, const std::vector<int>& students) {
        // The frames live in this local while the workbook is written, because Walk passes only
        // pointers to them.
        const std::vector<FrameModel> frames = SchoolScoresFrames(context, exam, instance, id, students, request);
        files.push_back(WriteRequestWorkbook(
            context, Walk(frames), RequestWorkbookFileName(title, RequestNow(context), id), WriteSchoolScores));
    });
    return files;
}

std::vector<ExportOutcome> MakeCoordScoresWorkbook(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                   const ReportRequest& request)
{
    if (exam->answerKeys.head == nullptr) return {};
    std::vector<FrameModel> frames;
    {
        const BuildSteps steps = CountedPageSteps();
        for (PageFrame& f : BuildInstitutionScoresPage(RequestScoreInputs(context, exam, instance), request, 0))
            frames.push_back(std::move(f.frame));
    }
    const std::u16string title = GetText("NoForm", "ReportItems", 24);
    return {WriteRequestWorkbook(context, Walk(frames), RequestWorkbookFileName(title, RequestNow(context)),
                                 WriteCoordScores)};
}

std::vector<ExportOutcome> MakeYgsSchoolScoresWorkbooks(const RequestPdfContext& context, Exam* exam,
                                                        ExamInstance* instance, const ReportRequest& request)
{
    std::vector<ExportOutcome> files;
    if (exam->answerKeys.head == nullptr) return files;
    const std::u16string title = GetText("NoForm", "ReportItems", 12);
    ForEachRequestSchool(context, request.SchoolSel, [&](int id, const std::vector<int>&) {
        // The YGS page is built from a request rather than from a student list, so a copy narrowed
        // to this school is used. A request for three listed schools thus becomes three
        // single-school requests, and the caller's request stays unchanged.
        ReportRequest one = request;
        one.SchoolSel = id;
        files.push_back(
            WriteYgsWorkbook(context, exam, instance, one, RequestWorkbookFileName(title, RequestNow(context), id)));
    });
    return files;
}

std::vector<ExportOutcome> MakeYgsCoordScoresWorkbook(const RequestPdfContext& context, Exam* exam,
                                                      ExamInstance* instance, const ReportRequest& request)
{
    if (exam->answerKeys.head == nullptr) return {};
    const std::u16string title = GetText("NoForm", "ReportItems", 24);
    // Building and writing happen in one call here, so the steps stay alive through both.
    const BuildSteps steps = CountedPageSteps();
    return {WriteYgsWorkbook(context, exam, instance, request, RequestWorkbookFileName(title, RequestNow(context)))};
}

std::vector<ExportOutcome> MakeSchoolItemAnalysisWorkbooks(const RequestPdfContext& context, Exam* exam,
                                                           ExamInstance* instance, const ReportRequest& request)
{
    std::vector<ExportOutcome> files;
    if (exam->answerKeys.head == nullptr) return files;
    const std::u16string title = GetText("NoForm", "ReportItems", 26);
    // 0 means the exam is handled without separate sets. The loop below then runs once with set 0;
    // with three keys and SUC non-zero it runs for sets 1, 2 and 3.
    const int sets = exam->SUC != 0 ? exam->answerKeys.count : 0;
    // The schools' walk and their rows share one index.
    const RequestPdfContext indexed = IndexedContext(context);
    ForEachRequestSchool(indexed, request.SchoolSel, [&](int id, const std::vector<int>& students) {
        for (int set = sets == 0 ? 0 : 1; set <= sets; ++set) {
            const std::vector<FrameModel> frames = SchoolItemFrames(indexed, exam, instance, id, students, set);
            // A set without its key gives no file.
            if (frames.empty()) continue;
            // Set 0 adds nothing to the file name; a real set number does, which keeps the files
            // of one school apart when they carry the same time stamp.
            const std::optional<int> setPart = set > 0 ? std::optional<int>(set) : std::nullopt;
            files.push_back(WriteRequestWorkbook(context, Walk(frames),
                                                 RequestWorkbookFileName(title, RequestNow(context), id, setPart),
                                                 WriteSchoolItemAnalysis));
        }
    });
    return files;
}

} // namespace zembrik
