/*
 * Connects the Excel button of each report kind to its exporter. Registration only stores a
 * callable per kind in the controller; the window is read when that callable runs, which builds a
 * new environment from the host and hands it to the exporter with the frame models of the report
 * on screen.
 */
#include "exports/excel_screen/excel_exports.h"

#include "exports/excel_screen/analysis_excel.h"
#include "exports/excel_screen/catalogue_excel.h"
#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/list_excel.h"
#include "exports/excel_screen/report_cards_excel.h"

#include "model/exam_records.h"
#include "model/settings_records.h"

namespace zembrik {

ExcelExportEnv ExcelEnvFromHost(const ReportsHost& host)
{
    ExcelExportEnv env;
    // The report folder sits beside the db folder in the working folder.
    env.reportFolder = host.dbFolder.parent_path() / "log";
    // The exam in CurrentMyExam wins; CurrentExam is used only when the first is null.
    if (host.current != nullptr)
        env.exam = host.current->CurrentMyExam != nullptr ? host.current->CurrentMyExam : host.current->CurrentExam;
    env.userType = host.userType ? host.userType() : 0;
    if (host.adjustments != nullptr) env.options = ReadReportOptions(*host.adjustments);
    env.showStatus = host.showStatus;
    env.dialogParent = host.tabPage;
    return env;
}

void RegisterExcelExports(ReportsController& controller, const ReportsHost& host)
{
    using Exporter = ExcelExportOutcome (*)(const ExcelExportEnv&, const std::vector<const FrameModel*>&);
    // `needsPlainExam`: the score lists of a four-test national exam have an
    // exporter of their own, and with no exam chosen nothing is exported.
    const auto set = [&controller, host](int kind, Exporter exporter, bool needsPlainExam) {
        // The host is captured by copy but the controller by reference, so the callables must not
        // outlive the controller or be copied into another one.
        controller.kinds[static_cast<std::size_t>(kind)].exportExcel = [&controller, host, exporter, needsPlainExam] {
            const ExcelExportEnv env = ExcelEnvFromHost(host);
            // Returns before the exporter runs, so there is no file and keepExportStatus stays as
            // it was.
            if (needsPlainExam && (env.exam == nullptr || env.exam->Evaluation == 2)) return;
            const ExcelExportOutcome out = exporter(env, controller.ItemAnalysisReport->models());
            // The flag is only raised here; a later successful export does not lower it.
            if (out.failed) controller.keepExportStatus = true;
        };
    };
    set(1, ExportItemAnalysisToExcel, false);
    set(2, ExportClassItemAnalysisToExcel, false);
    set(3, ExportStudentReportToExcel, false);
    set(4, ExportClassScoresToExcel, true);
    set(5, ExportQuestionDetailToExcel, false);
    set(6, ExportExamStatsToExcel, false);
    set(7, ExportStudentExamSummaryToExcel, false);
    set(8, ExportReportCatalogueToExcel, false);
    set(9, ExportSelectListToExcel, false);
    set(10, ExportQuestionDifficultyToExcel, false);
    set(11, ExportSchoolScoresToExcel, true);
}

} // namespace zembrik
