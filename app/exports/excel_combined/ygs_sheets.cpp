/*
 * Hands each frame of the score list to the shared row writers with a column setup, and stores the
 * row they return as the new cursor, so the next frame starts where this one ended.
 */
#include "exports/excel_combined/frame_writers.h"

#include "exports/common/ygs_sheet_rows.h"

namespace zembrik::combined_excel {
namespace {

// All twenty columns on 28 sheet columns; the averages rows span the
// export's own width.
YgsSheetColumns Columns(int lastCol = 28)
{
    // Built afresh for each call, so the width one writer asks for does not reach the others.
    YgsSheetColumns c;
    c.count = 20;
    c.lastCol = lastCol;
    c.centreLowerInStudentRows = true;
    return c;
}

} // namespace

void WriteYgsFooterFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    ctx.row = WriteYgsAveragesHeading(*ctx.sheet, ctx.row, frame, Columns());
}

void WriteYgsAvrgFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    ctx.row = WriteYgsAveragesRow(*ctx.sheet, ctx.row, frame, Columns(ctx.lastCol));
}

void WriteYgsHeaderFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    ctx.row = WriteYgsStudentHeading(*ctx.sheet, ctx.row, frame, Columns());
}

void WriteYgsFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    ctx.row = WriteYgsStudentRow(*ctx.sheet, ctx.row, frame, Columns());
}

} // namespace zembrik::combined_excel
