/*
 * Writes the combined report's averages block and its student list, both with four score columns
 * in the order of kTypes. The averages put the scores in columns 6 to 9, after the name and the
 * participants; the student list puts them in 9 to 12, after the identity columns. Each frame
 * fills two rows, and its writer leaves ctx.row just below them.
 */
#include "exports/excel_combined/frame_writers.h"

#include "exports/common/ygs_sheet_rows.h"

#include <array>

namespace zembrik::combined_excel {
namespace {

// Prefixes of the item names, joined with a suffix into "SAY_Text" or "SAY_Order". Their order is
// the column order and has to match the columns of ScoresGrid, which WriteTytAytFrame reads by
// index.
constexpr std::array<const char*, 4> kTypes = {"SAY", "SOZ", "EA", "DIL"};

std::string Named(const char* type, const char* suffix) { return std::string(type) + suffix; }

// Merges first, then formats and fills the top-left cell, the one a merged block shows. The text
// is always centred in height; across adds the centring in width.
void MergedCentred(ExcelExportContext& ctx, int r1, int c1, int r2, int c2, std::u16string_view value, bool across)
{
    ctx.block(r1, c1, r2, c2).merge();
    ctx.cell(r1, c1).setVerticalAlignment(kAlignCentre);
    if (across) ctx.cell(r1, c1).setHorizontalAlignment(kAlignCentre);
    ctx.text(r1, c1, value);
}

} // namespace

void WriteTytAytFooterFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    const int r = ctx.row;
    ctx.block(r, 1, r + 1, ctx.lastCol).setBold(true).setWrapText(true);
    MergedCentred(ctx, r, 1, r + 1, 4, CaptionOf(frame, "StudentNameText"), false);
    MergedCentred(ctx, r, 5, r + 1, 5, CaptionOf(frame, "Participants"), true);
    // Spans the score columns in the upper row only; the type names go beneath it.
    ctx.block(r, 6, r, ctx.lastCol).merge();
    ctx.cell(r, 6).setHorizontalAlignment(kAlignCentre);
    ctx.text(r, 6,
             CaptionOf(frame, "ScoreTypeHeaderText") + u" [" + CaptionOf(frame, "SelectScoreTypeLbl") + u" : " +
                 ComboText(frame, "AYTScoreType") + u" ]");
    ctx.row += 1;
    for (std::size_t k = 0; k < kTypes.size(); ++k) {
        const int c = 6 + static_cast<int>(k);
        ctx.cell(r + 1, c).setHorizontalAlignment(kAlignCentre);
        ctx.text(r + 1, c, CaptionOf(frame, Named(kTypes[k], "_Text")));
    }
    ctx.row += 1;
}

void WriteTytAytAvrgFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    const int r = ctx.row;
    ctx.block(r, 1, r + 1, ctx.lastCol).setBold(true).setWrapText(true);
    MergedCentred(ctx, r, 1, r + 1, 4, CaptionOf(frame, "ItemNameTxt"), false);
    ctx.block(r, 5, r + 1, 5).merge();
    ctx.cell(r, 5).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
    ctx.integer(r, 5, LeadingInteger(CaptionOf(frame, "Participants")));
    for (std::size_t k = 0; k < kTypes.size(); ++k) {
        const std::string score = Named(kTypes[k], "_Text");
        WriteValueOverText(*ctx.sheet, r, 6 + static_cast<int>(k), true, ItemSheetColour(frame, score),
                           CaptionOf(frame, score), CaptionOf(frame, Named(kTypes[k], "_Order")));
    }
    ctx.row += 2;
}

void WriteTytAytHeaderFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    // Keeps a blank row between this heading and what stands above it.
    ctx.row += 1;
    const int r = ctx.row;
    ctx.block(r, 1, r + 1, ctx.lastCol).setBold(true).setWrapText(true);
    MergedCentred(ctx, r, 1, r + 1, 4, CaptionOf(frame, "SchoolNameText"), false);
    MergedCentred(ctx, r, 5, r + 1, 5, CaptionOf(frame, "ClassNameText"), true);
    MergedCentred(ctx, r, 6, r + 1, 6, CaptionOf(frame, "StNoText"), true);
    MergedCentred(ctx, r, 7, r + 1, 8, CaptionOf(frame, "StudentNameText"), false);
    MergedCentred(ctx, r, 9, r, 12, CaptionOf(frame, "ScoreTypeHeaderText"), true);
    // Repeats the two heading rows and the identity columns on printed pages, so scores can still
    // be matched to a student after a page break.
    MarkPrintTitles(*ctx.sheet, {r, r + 1}, {1, 8});
    ctx.row += 1;
    for (std::size_t k = 0; k < kTypes.size(); ++k) {
        const int c = 9 + static_cast<int>(k);
        ctx.cell(r + 1, c).setHorizontalAlignment(kAlignCentre);
        ctx.text(r + 1, c, CaptionOf(frame, Named(kTypes[k], "_Text")));
    }
    ctx.row += 1;
}

void WriteTytAytFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    const int r = ctx.row;
    ctx.block(r, 1, r + 1, ctx.lastCol).setWrapText(true);
    MergedCentred(ctx, r, 1, r + 1, 4, CaptionOf(frame, "SchoolNameText"), false);
    MergedCentred(ctx, r, 5, r + 1, 5, CaptionOf(frame, "ClassNameText"), true);
    MergedCentred(ctx, r, 6, r + 1, 6, CaptionOf(frame, "StNoText"), true);
    MergedCentred(ctx, r, 7, r + 1, 8, CaptionOf(frame, "StudentNameText"), false);
    static const GridModel kNoGrid;
    const GridModel* found = frame.grid("ScoresGrid");
    const GridModel& grid = found != nullptr ? *found : kNoGrid;
    // Grid column i is a score type, row 0 its score and row 1 the text under it. When the grid is
    // missing the four columns are still written, so a default grid has to answer for cells it
    // does not hold.
    for (int i = 0; i < 4; ++i)
        WriteValueOverText(*ctx.sheet, r, 9 + i, true, SheetColour(grid.colorOf(i, 0)), grid.text(i, 0),
                           grid.text(i, 1));
    ctx.row += 2;
}

} // namespace zembrik::combined_excel
