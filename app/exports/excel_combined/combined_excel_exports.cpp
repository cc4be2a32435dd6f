#include "exports/excel_combined/combined_excel_exports.h"

#include "exports/excel_combined/frame_writers.h"
#include "reports/reports_tab.h"

#include "model/exam_lookups.h"
#include "model/exam_records.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"

#include <ctime>

namespace zembrik::combined_excel {
namespace {

std::u16string Title(int n) { return GetText("NoForm", "ReportItems", n); }

FrameClassWriter Title(const char* cls, TitleVariant v)
{
    return {cls, [v](ExcelExportContext& ctx, const FrameModel& f) { WriteTitleBlock(ctx, f, v); }, false};
}

FrameClassWriter Rows(const char* cls, void (*write)(ExcelExportContext&, const FrameModel&))
{
    return {cls, write, true};
}

FrameClassWriter Sheet(const char* cls, void (*write)(ExcelExportContext&, const FrameModel&, bool), bool finish)
{
    // A comparison frame opens its own worksheet; only the finishing step
    // needs one before it, and it is skipped when there is none.
    return {cls, [write, finish](ExcelExportContext& ctx, const FrameModel& f) { write(ctx, f, finish); }, false};
}

std::vector<FrameClassWriter> CoordinatorSheets()
{
    return {Sheet("TShowCoordCompTopicResultsFrm", WriteComparisonFrameSheet, false),
            Sheet("TShowCoordCompSubsectResultsFrm", WriteComparisonFrameSheet, false)};
}

const Exam* CurrentExamOf(const CurrentSelections* s)
{
    if (s == nullptr) return nullptr;
    return s->CurrentMyExam != nullptr ? s->CurrentMyExam : s->CurrentExam;
}

} // namespace

CombinedExcelResult ExportYGSScoresToExcel(const std::vector<const FrameModel*>& frames, const CombinedExcelHost& host)
{
    ExporterSetup s{Title(32), 28, false, {}};
    s.writers = {Title("TReportsHdrFrm", TitleVariant::YgsScores),
                 Rows("TYGSFooterFrame", WriteYgsFooterFrame),
                 Rows("TYGSAvrgFrame", WriteYgsAvrgFrame),
                 Rows("TYGSHeaderFrame", WriteYgsHeaderFrame),
                 Rows("TYGSFrame", WriteYgsFrame),
                 Sheet("TShowSchoolCompTopicResultsFrm", WriteComparisonFrameSheet, true),
                 Sheet("TShowSchoolCompSubsectResultsFrm", WriteComparisonFrameSheet, true),
                 Sheet("TShowCoordCompTopicResultsFrm", WriteComparisonFrameSheet, true),
                 Sheet("TShowCoordCompSubsectResultsFrm", WriteComparisonFrameSheet, true),
                 Sheet("TShowCSTopicResultsFrm", WriteClassSchoolFrameSheet, true),
                 Sheet("TShowCSSubsectResultsFrm", WriteClassSchoolFrameSheet, true)};
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportCombinedStudentResultsToExcel(const std::vector<const FrameModel*>& frames,
                                                        const CombinedExcelHost& host)
{
    ExporterSetup s{Title(8), 14, true, {}};
    s.writers = {Title("TStReportsHdrFrm", TitleVariant::CombinedCards),
                 Rows("TShowResultsSectionedCombinedFrm", WriteCombinedCard),
                 Rows("TShowResultsSectionedCombinedTYTAYTFrm", WriteCombinedCard)};
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportCombinedExamSummaryToExcel(const std::vector<const FrameModel*>& frames,
                                                     const CombinedExcelHost& host)
{
    ExporterSetup s{Title(34), 20, true, {}};
    s.writers = {Title("TCombinedYGSLYSReportsHdrFrm", TitleVariant::ExamSummary),
                 Rows("TCombinedExamSummaryHeaderFrame", WriteExamSummaryHeaderFrame),
                 Rows("TCombinedExamSummaryFrame", WriteExamSummaryFrame)};
    for (FrameClassWriter& w : CoordinatorSheets()) s.writers.push_back(std::move(w));
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportComparisonToExcel(const std::vector<const FrameModel*>& frames, const CombinedExcelHost& host)
{
    ExporterSetup s{Title(38), std::max(host.examSections, 1) + 11, false, {}};
    if (host.examSections == 0) s.lastColumn = 11;
    s.writers = {Title("TReportsHdrFrm", TitleVariant::Comparison)};
    for (FrameClassWriter& w : CoordinatorSheets()) s.writers.push_back(std::move(w));
    s.writers.push_back(Sheet("TShowSchoolCompTopicResultsFrm", WriteComparisonFrameSheet, false));
    s.writers.push_back(Sheet("TShowSchoolCompSubsectResultsFrm", WriteComparisonFrameSheet, false));
    s.writers.push_back(Sheet("TShowCSTopicResultsFrm", WriteClassSchoolFrameSheet, false));
    s.writers.push_back(Sheet("TShowCSSubsectResultsFrm", WriteClassSchoolFrameSheet, false));
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportTopicDetailToExcel(const std::vector<const FrameModel*>& frames,
                                             const CombinedExcelHost& host)
{
    ExporterSetup s{Title(40), TopicDetailLastColumn(frames), false, {}};
    s.writers = {
        Title("TReportsHdrFrm", TitleVariant::TopicDetail),          Rows("TTextItemFrm", WriteTextItemFrame),
        Rows("TTopicItemDetailHeaderFrame", WriteTopicDetailHeader), Rows("TTopicItemDetailFrame", WriteTopicDetailRow),
        Rows("TTopicDetailHeaderFrame", WriteTopicDetailHeader),     Rows("TTopicDetailFrame", WriteTopicDetailRow)};
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportCombinedTYTAYTToExcel(const std::vector<const FrameModel*>& frames,
                                                const CombinedExcelHost& host)
{
    ExporterSetup s{Title(30), 12, true, {}};
    s.writers = {Title("TCombinedTYTAYTReportsHdrFrm", TitleVariant::TytAyt),
                 Rows("TCombinedTYTAYTFooterFrame", WriteTytAytFooterFrame),
                 Rows("TCombinedTYTAYTAvrgFrame", WriteTytAytAvrgFrame),
                 Rows("TCombinedTYTAYTHeaderFrame", WriteTytAytHeaderFrame),
                 Rows("TCombinedTYTAYTFrame", WriteTytAytFrame)};
    for (FrameClassWriter& w : CoordinatorSheets()) s.writers.push_back(std::move(w));
    return RunCombinedExport(frames, s, host);
}

CombinedExcelHost CombinedExcelHostOf(const ReportsHost& host)
{
    CombinedExcelHost h;
    h.outputFolder = host.dbFolder.parent_path() / "log";
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &h.localTime);
    if (host.showStatus) h.showStatus = [show = host.showStatus](const std::u16string& t) { show(toQString(t)); };
    const Exam* exam = CurrentExamOf(host.current);
    h.examSections = exam != nullptr ? exam->sections.count : -1;
    h.sectionName = [exam](int id) {
        const Section* s = exam != nullptr ? FindSectionById(exam, id) : nullptr;
        return s != nullptr ? s->Name.str() : std::u16string();
    };
    h.parent = host.tabPage;
    return h;
}

void RegisterCombinedExcelExports(ReportsController& controller, const ReportsHost& host)
{
    using Exporter = CombinedExcelResult (*)(const std::vector<const FrameModel*>&, const CombinedExcelHost&);
    auto run = [&controller, host](Exporter exporter) {
        return [&controller, host, exporter] {
            if (exporter(controller.ItemAnalysisReport->models(), CombinedExcelHostOf(host)).failed)
                controller.keepExportStatus = true;
        };
    };
    ReportKindTable& kinds = controller.kinds;
    auto kind = [&](int k) -> ReportKindEntry& { return kinds[static_cast<std::size_t>(k)]; };
    kind(19).exportExcel = run(ExportYGSScoresToExcel);
    kind(20).exportExcel = run(ExportCombinedStudentResultsToExcel);
    kind(21).exportExcel = run(ExportCombinedExamSummaryToExcel);
    kind(22).exportExcel = run(ExportComparisonToExcel);
    kind(23).exportExcel = run(ExportTopicDetailToExcel);
    kind(24).exportExcel = run(ExportTopicDetailToExcel);
    kind(26).exportExcel = run(ExportCombinedTYTAYTToExcel);
    // The score lists are shared with the other exports: this one takes the
    // four-test national exams and hands every other exam on.
    for (int k : {4, 11, 14}) {
        std::function<void()> previous = kind(k).exportExcel;
        kind(k).exportExcel = [current = host.current, previous, ygs = run(ExportYGSScoresToExcel)] {
            const Exam* exam = CurrentExamOf(current);
            if (exam == nullptr) return;
            if (exam->Evaluation == 2)
                ygs();
            else if (previous)
                previous();
        };
    }
}

} // namespace zembrik::combined_excel
