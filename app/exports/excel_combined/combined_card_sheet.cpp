/*
 * Writes a combined report card as three tables one below the other on the current sheet, each
 * copied from one of the frame's grids. ctx.row is the shared cursor: it moves down with each grid
 * row and by the gaps between tables, so the order of the calls is the order on the sheet.
 */
#include "exports/excel_combined/frame_writers.h"

namespace zembrik::combined_excel {
namespace {

constexpr std::uint32_t kHeadingFill = 0xFFFFD2; // light yellow
constexpr std::uint32_t kOddBand = 0xFFFFFF;
constexpr std::uint32_t kEvenBand = 0xC0C0C0;

// One table of the card: titles in row 0 and column 0, the grid's column j
// in sheet column j + 2, banded rows across the whole title span.
void WriteCardTable(ExcelExportContext& ctx, const FrameModel& frame, const char* gridName, const char* titleItem,
                    bool positiveOnly)
{
    const GridModel* grid = frame.grid(gridName);
    // A missing grid takes no rows, but the gaps the caller adds around it stay.
    if (grid == nullptr) return;
    const int last = ctx.lastCol;
    for (int i = 0; i < grid->rowCount(); ++i) {
        const int r = ctx.row;
        ctx.block(r, 1, r, 2).merge();
        ctx.block(r, 3, r, last).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
        // Grid row 0 gets the heading fill; below it odd rows are white and even rows grey.
        Range band = ctx.block(r, 1, r, last);
        if (i == 0)
            band.setFillColor(kHeadingFill).setBold(true);
        else
            band.setFillColor(i % 2 == 1 ? kOddBand : kEvenBand);
        for (int j = 0; j < grid->colCount(); ++j) {
            if (i == 0 && j == 0) {
                ctx.text(r, 1, CaptionOf(frame, titleItem));
                continue;
            }
            const std::u16string_view t = grid->text(j, i);
            if (t.empty()) continue;
            if (j == 0) {
                ctx.cell(r, 1).setBold(true);
                ctx.text(r, 1, t);
                continue;
            }
            // Grid column 0 fills the merged sheet columns 1 and 2, so grid column 1 lands in 3.
            ctx.cell(r, j + 2).setFontColor(SheetColour(grid->colorOf(j, i)));
            if (i == 0) {
                ctx.text(r, j + 2, t);
                continue;
            }
            const double v = LeadingReal(t);
            // With `positiveOnly` a 0 or a negative value leaves its cell blank; the exam history
            // prints them.
            if (!positiveOnly || v > 0) ctx.number(r, j + 2, v);
        }
        ctx.row = r + 1;
    }
}

} // namespace

void WriteCombinedCard(ExcelExportContext& ctx, const FrameModel& frame)
{
    ctx.row += 1;
    WriteCardTable(ctx, frame, "ItemBreakDownGrid", "Label2", true);
    ctx.row += 2;
    WriteCardTable(ctx, frame, "SuccessOrderGrid", "Label3", true);
    ctx.row += 2;
    WriteCardTable(ctx, frame, "ExamHistoryGrid", "Label1", false);
    // Comes last so that it reaches the cells of all three tables.
    ctx.sheet->usedRange().setVerticalAlignment(kAlignCentre);
}

} // namespace zembrik::combined_excel
