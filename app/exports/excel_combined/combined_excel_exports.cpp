#include "exports/excel_combined/combined_excel_exports.h"

#include "exports/excel_combined/frame_writers.h"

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

} // namespace

CombinedExcelResult ExportYGSScoresToExcel(const std::vector<const FrameModel*>& frames, const CombinedExcelHost& host)
{
    ExporterSetup s{Title(32), 28, {}};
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
    ExporterSetup s{Title(8), 14, {}};
    s.writers = {Title("TStReportsHdrFrm", TitleVariant::CombinedCards),
                 Rows("TShowResultsSectionedCombinedFrm", WriteCombinedCard),
                 Rows("TShowResultsSectionedCombinedTYTAYTFrm", WriteCombinedCard)};
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportCombinedExamSummaryToExcel(const std::vector<const FrameModel*>& frames,
                                                     const CombinedExcelHost& host)
{
    ExporterSetup s{Title(34), 20, {}};
    s.writers = {Title("TCombinedYGSLYSReportsHdrFrm", TitleVariant::ExamSummary),
                 Rows("TCombinedExamSummaryHeaderFrame", WriteExamSummaryHeaderFrame),
                 Rows("TCombinedExamSummaryFrame", WriteExamSummaryFrame)};
    for (FrameClassWriter& w : CoordinatorSheets()) s.writers.push_back(std::move(w));
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportComparisonToExcel(const std::vector<const FrameModel*>& frames, const CombinedExcelHost& host)
{
    ExporterSetup s{Title(38), std::max(host.examSections, 1) + 11, {}};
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
    ExporterSetup s{Title(40), TopicDetailLastColumn(frames), {}};
    s.writers = {
        Title("TReportsHdrFrm", TitleVariant::TopicDetail),          Rows("TTextItemFrm", WriteTextItemFrame),
        Rows("TTopicItemDetailHeaderFrame", WriteTopicDetailHeader), Rows("TTopicItemDetailFrame", WriteTopicDetailRow),
        Rows("TTopicDetailHeaderFrame", WriteTopicDetailHeader),     Rows("TTopicDetailFrame", WriteTopicDetailRow)};
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportCombinedTYTAYTToExcel(const std::vector<const FrameModel*>& frames,
                                                const CombinedExcelHost& host)
{
    ExporterSetup s{Title(30), 12, {}};
    s.writers = {Title("TCombinedTYTAYTReportsHdrFrm", TitleVariant::TytAyt),
                 Rows("TCombinedTYTAYTFooterFrame", WriteTytAytFooterFrame),
                 Rows("TCombinedTYTAYTAvrgFrame", WriteTytAytAvrgFrame),
                 Rows("TCombinedTYTAYTHeaderFrame", WriteTytAytHeaderFrame),
                 Rows("TCombinedTYTAYTFrame", WriteTytAytFrame)};
    for (FrameClassWriter& w : CoordinatorSheets()) s.writers.push_back(std::move(w));
    return RunCombinedExport(frames, s, host);
}

} // namespace zembrik::combined_excel
