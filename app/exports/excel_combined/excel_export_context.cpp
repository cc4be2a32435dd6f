/*
 * Runs one combined export from a list of frames to a saved workbook, and supplies the sheet steps
 * that frame writers call. RunCombinedExport makes one context, passes it to the first writer
 * listed for a frame's class, and saves once after the walk. The writers share that context:
 * AddWorksheet sets the current sheet and resets the row cursor, and until it has run the cell
 * helpers have no sheet to work on.
 */
#include "exports/excel_combined/excel_export_context.h"

#include "platform/export_worker.h"

#include "model/file_names.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"

#include <cstdio>
#include <exception>
#include <system_error>

namespace zembrik::combined_excel {

// The workbook starts without sheets, and sheet stays null until AddWorksheet. The host is held by
// reference, so it has to outlive the context.
ExcelExportContext::ExcelExportContext(const CombinedExcelHost& h, std::filesystem::path p, int lastColumn)
    : host(h), book(std::make_shared<Workbook>(GetText(kDefaultSheetName))), path(std::move(p)), lastCol(lastColumn)
{}

Worksheet& ExcelExportContext::AddWorksheet(std::optional<std::u16string_view> name)
{
    // Only the row goes back; lastCol and sheetPrefix carry over to the new sheet.
    row = 1;
    Worksheet& added = book->addWorksheet();
    sheet = &added;
    if (name) added.setPlainName(*name);
    return added;
}

void ExcelExportContext::mergedText(int r1, int c1, int r2, int c2, std::u16string_view value)
{
    block(r1, c1, r2, c2).merge();
    text(r1, c1, value);
}

void ExcelExportContext::PlaceBitmapOnSheet(int r, int c, const QImage& image, bool centreCell,
                                            std::optional<double> widthPoints)
{
    if (centreCell) cell(r, c).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
    // No index means no picture was placed, so there is no width to set.
    const std::optional<std::size_t> index = PictureAt(*sheet, r, c, image);
    if (index && widthPoints) sheet->setPictureWidth(*index, *widthPoints);
}

void ExcelExportContext::FinishSheetLayout(Worksheet& target, int verticalAlignment, bool autofit)
{
    if (target.usedArea().lastRow < 1) return;
    target.usedRange().setVerticalAlignment(verticalAlignment);
    if (autofit) target.usedRange().autofitColumns();
}

CombinedExcelResult RunCombinedExport(const std::vector<const FrameModel*>& frames, const ExporterSetup& setup,
                                      const CombinedExcelHost& host)
{
    const ExportEnv& env = host.env;
    CombinedExcelResult result;
    result.path = host.fileName.empty() ? ReportFilePath(env.reportFolder, setup.title, ExportLocalTime(env), ".xlsx")
                                        : env.reportFolder / std::filesystem::u8path(host.fileName);
    StartExport(env);
    try {
        ExcelExportContext ctx(host, result.path, setup.lastColumn);
        // Shares the workbook, so it is still there for the caller after the context goes out of
        // scope.
        result.book = ctx.book;
        std::error_code ec;
        // With an error code given, a folder that cannot be made throws nothing here; the save
        // decides whether the run fails.
        std::filesystem::create_directories(env.reportFolder, ec);
        // The page's own file counts its frames; a request's file (named)
        // is one of the files whose schools the request counts.
        const bool countsFrames = host.fileName.empty();
        if (countsFrames) ExportTotal(FramesToWalk(frames));
        for (const FrameModel* frame : frames) {
            if (countsFrames)
                ExportStep();
            else
                ExportSubStep();
            for (const FrameClassWriter& w : setup.writers) {
                // The first entry for the class ends the search, even when the frame is passed
                // over for lack of a sheet; a frame of an unlisted class still counts as a step.
                if (frame->className != w.className) continue;
                // A row before any title frame has no worksheet to go to.
                if (w.needsSheet && ctx.sheet == nullptr) break;
                w.write(ctx, *frame);
                break;
            }
        }
        if (ctx.book->sheetCount() == 0) {
            // No frame of the page made a sheet: nothing to write.
            result.refusal = GetText(kNothingToWriteText);
        } else {
            SetUpPrinting(*ctx.book);
            const FileWriteResult saved = ctx.book->save(result.path, {}, PackWithDialogNote);
            if (!saved.ok) throw WorkbookError(saved.error);
            result.written = true;
        }
    } catch (const ExportCancelled&) {
        // Nothing was saved; the finish step sees the cancel.
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    // Reached after a save, a refusal, a cancel or a caught error alike, to pair with StartExport.
    FinishExport(env, result, kNoProgramOpensText);
    return result;
}

} // namespace zembrik::combined_excel
