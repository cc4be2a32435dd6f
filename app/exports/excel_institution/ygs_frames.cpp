/*
 * Adapts the institution export's running state to the shared YGS row writers. Each function hands
 * over the current sheet, row and column bounds and stores the returned row, so the next frame
 * continues there. The sheet must already be open, because x.sheet is dereferenced unchecked.
 */
#include "exports/excel_institution/ygs_frames.h"

#include "exports/common/ygs_sheet_rows.h"

namespace zembrik {

namespace {

// Built anew on every call, so the bounds follow the section sheet that is current at that moment.
YgsSheetColumns Columns(const SheetExport& x)
{
    YgsSheetColumns c;
    c.count = 11;
    c.firstCol = x.firstCol;
    c.lastCol = x.lastCol;
    return c;
}

} // namespace

void WriteYgsFooter(SheetExport& x, const FrameModel& frame)
{
    x.row = WriteYgsAveragesHeading(*x.sheet, x.row, frame, Columns(x));
}

void WriteYgsAverages(SheetExport& x, const FrameModel& frame)
{
    x.row = WriteYgsAveragesRow(*x.sheet, x.row, frame, Columns(x));
}

void WriteYgsHeader(SheetExport& x, const FrameModel& frame)
{
    x.row = WriteYgsStudentHeading(*x.sheet, x.row, frame, Columns(x));
}

void WriteYgsRow(SheetExport& x, const FrameModel& frame)
{
    x.row = WriteYgsStudentRow(*x.sheet, x.row, frame, Columns(x));
}

} // namespace zembrik
