/*
 * Puts list-page frames on one sheet that is opened only when the first frame of the wanted class
 * turns up. Both writers share OpenListSheet and the run's row counter, step once per frame,
 * skipped ones included, and leave saving to RunExcelExport, which refuses the export if no sheet
 * was added.
 */
#include "exports/excel_screen/catalogue_excel.h"

#include "report_model/frame_classes.h"

namespace zembrik {

namespace {

// The first row frame opens the one sheet; row 1 stays empty.
void OpenListSheet(ExcelRun& run)
{
    if (run.row != 1 || run.sheet != nullptr) return;
    Worksheet& s = run.addSheet();
    SetUpSheetFont(s, 10, 15);
    SetMargins(s, {0.6, 0.8, std::nullopt, std::nullopt});
    run.row = 2;
}

} // namespace

void WriteReportCatalogue(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    for (const FrameModel* f : frames) {
        run.frameStep();
        if (f->className != frame_class::kRootReportFrame) continue;
        if (run.sheet == nullptr) {
            OpenListSheet(run);
            run.sheet->column(1).setColumnWidth(3);
        }
        // A report takes two rows, so the first fills rows 2 and 3 and the next 4 and 5. The
        // explanation starts in column 2, which indents it by the narrow column 1.
        run.sheet->cell(run.row++, 1).setText(CaptionOf(*f, "ReportNameText")).setBold(true);
        run.sheet->cell(run.row++, 2).setText(CaptionOf(*f, "ReportExpText"));
    }
}

void WriteSelectList(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    for (const FrameModel* f : frames) {
        run.frameStep();
        if (f->className != frame_class::kSelectItemFrame) continue;
        OpenListSheet(run);
        if (const FrameItem* label = f->item("ReportNameText")) CopyLabelToCell(*run.sheet, *label, run.row, 1);
        ++run.row;
    }
}

ExcelExportOutcome ExportReportCatalogueToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 20, frames, WriteReportCatalogue);
}

ExcelExportOutcome ExportSelectListToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 22, frames, WriteSelectList);
}

} // namespace zembrik
