#include "exports/excel_combined/frame_writers.h"

#include <array>

namespace zembrik::combined_excel {
namespace {

// The 20 value columns left to right: six score types, then each test
// followed by its subsections, the whole exam last.
constexpr std::array<const char*, 20> kValueNames = {
    "YGS_1",        "YGS_2",        "YGS_3",        "YGS_4",        "YGS_5",        "YGS_6",  "Sect_1",
    "Sect_2",       "Sect_2_Sub_1", "Sect_2_Sub_2", "Sect_2_Sub_3", "Sect_2_Sub_4", "Sect_3", "Sect_3_Sub_1",
    "Sect_3_Sub_2", "Sect_4",       "Sect_4_Sub_1", "Sect_4_Sub_2", "Sect_4_Sub_3", "Sect_0"};
constexpr int kScoreColumns = 6;

std::string Named(const char* stem, const char* suffix) { return std::string(stem) + suffix; }

bool StartsWithDigit(std::u16string_view text) { return !text.empty() && text[0] >= u'0' && text[0] <= u'9'; }

// One value with the text under it: a score only when its value is
// positive; a net as a number when it starts with a digit, else as text.
// The student rows centre the lower texts vertically too.
void WriteValuePair(ExcelExportContext& ctx, int r, int c, bool score, std::u16string_view value, FrameColor colour,
                    std::u16string_view below, bool centreBelow)
{
    auto lower = [&] {
        Range cell = ctx.cell(r + 1, c);
        cell.setHorizontalAlignment(kAlignCentre).setFontSize(8);
        if (centreBelow) cell.setVerticalAlignment(kAlignCentre);
        ctx.text(r + 1, c, below);
    };
    ctx.cell(r, c).setFontColor(SheetColour(colour)).setHorizontalAlignment(kAlignCentre);
    if (score) {
        const double v = LeadingReal(value);
        if (v <= 0) return;
        ctx.number(r, c, v);
        lower();
        return;
    }
    if (value.empty()) return;
    if (StartsWithDigit(value))
        ctx.number(r, c, LeadingReal(value));
    else
        ctx.text(r, c, value);
    lower();
}

void WriteColumnCaptions(ExcelExportContext& ctx, const FrameModel& frame, int r, int firstColumn)
{
    for (std::size_t k = 0; k < kValueNames.size(); ++k) {
        const int c = firstColumn + static_cast<int>(k);
        ctx.cell(r, c).setHorizontalAlignment(kAlignCentre);
        ctx.text(r, c, CaptionOf(frame, Named(kValueNames[k], "_Text")));
    }
}

// School, class, number and name over `rows` rows from r.
void WriteIdentity(ExcelExportContext& ctx, const FrameModel& frame, int r, int rows)
{
    const int last = r + rows - 1;
    ctx.mergedText(r, 1, last, 4, CaptionOf(frame, "SchoolNameText"));
    ctx.cell(r, 1).setVerticalAlignment(kAlignCentre);
    ctx.mergedText(r, 5, last, 5, CaptionOf(frame, "ClassNameText"));
    ctx.cell(r, 5).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
    ctx.mergedText(r, 6, last, 6, CaptionOf(frame, "StNoText"));
    ctx.cell(r, 6).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
    ctx.mergedText(r, 7, last, 8, CaptionOf(frame, "StudentNameText"));
    ctx.cell(r, 7).setVerticalAlignment(kAlignCentre);
}

} // namespace

void WriteYgsFooterFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    const int r = ctx.row;
    ctx.block(r, 1, r + 2, 28).setBold(true).setWrapText(true);
    const std::u16string prompt = CaptionOf(frame, "SelectScoreTypeLbl") + u" : " + ComboText(frame, "YGSScoreType");
    ctx.mergedText(r, 1, r, 4, prompt);
    ctx.cell(r, 1).setVerticalAlignment(kAlignCentre);
    ctx.mergedText(r, 6, r, 11, CaptionOf(frame, "ScoreTypeHeaderText"));
    ctx.cell(r, 6).setHorizontalAlignment(kAlignCentre);
    ctx.mergedText(r, 12, r, 25, CaptionOf(frame, "BasicLessonsText"));
    ctx.cell(r, 12).setHorizontalAlignment(kAlignCentre);
    ctx.mergedText(r + 1, 1, r + 2, 4, CaptionOf(frame, "StudentNameText"));
    ctx.cell(r + 1, 1).setVerticalAlignment(kAlignCentre);
    ctx.mergedText(r + 1, 5, r + 2, 5, CaptionOf(frame, "Participants"));
    ctx.cell(r + 1, 5).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
    ctx.mergedText(r + 1, 6, r + 1, 11, CaptionOf(frame, "ScoreTypeExp"));
    ctx.cell(r + 1, 6).setHorizontalAlignment(kAlignCentre);
    ctx.mergedText(r + 1, 12, r + 1, 25, CaptionOf(frame, "BasicLessonsExp"));
    ctx.cell(r + 1, 12).setHorizontalAlignment(kAlignCentre);
    WriteColumnCaptions(ctx, frame, r + 2, 6);
    ctx.row += 3;
}

void WriteYgsAvrgFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    const int r = ctx.row;
    ctx.block(r, 1, r + 1, ctx.lastCol).setBold(true).setWrapText(true);
    ctx.mergedText(r, 1, r + 1, 4, CaptionOf(frame, "ItemNameTxt"));
    ctx.cell(r, 1).setVerticalAlignment(kAlignCentre);
    ctx.block(r, 5, r + 1, 5).merge();
    ctx.cell(r, 5).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
    if (const int participants = LeadingInteger(CaptionOf(frame, "Participants")); participants != 0)
        ctx.integer(r, 5, participants);
    for (std::size_t k = 0; k < kValueNames.size(); ++k) {
        const std::string value = Named(kValueNames[k], "_Text");
        WriteValuePair(ctx, r, 6 + static_cast<int>(k), static_cast<int>(k) < kScoreColumns, CaptionOf(frame, value),
                       ItemColour(frame, value), CaptionOf(frame, Named(kValueNames[k], "_Order")), false);
    }
    ctx.row += 2;
}

void WriteYgsHeaderFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    ctx.row += 1;
    const int r = ctx.row;
    ctx.block(r, 1, r + 2, 28).setBold(true).setWrapText(true);
    WriteIdentity(ctx, frame, r, 3);
    auto group = [&](int row, int c1, int c2, const char* item) {
        ctx.mergedText(row, c1, row, c2, CaptionOf(frame, item));
        ctx.cell(row, c1).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
    };
    group(r, 9, 14, "ScoreTypeHeaderText");
    group(r, 15, 28, "BasicLessonsText");
    group(r + 1, 9, 14, "ScoreTypeExp");
    group(r + 1, 15, 28, "BasicLessonsExp");
    WriteColumnCaptions(ctx, frame, r + 2, 9);
    ctx.row += 3;
}

void WriteYgsFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    const int r = ctx.row;
    ctx.block(r, 1, r + 1, 28).setWrapText(true);
    WriteIdentity(ctx, frame, r, 2);
    static const GridModel kNoGrid;
    const GridModel* found = frame.grid("ScoresGrid");
    const GridModel& grid = found != nullptr ? *found : kNoGrid;
    for (int k = 0; k < 20; ++k)
        WriteValuePair(ctx, r, k + 9, k < kScoreColumns, grid.text(k, 0), grid.colorOf(k, 0), grid.text(k, 1), true);
    ctx.row += 2;
}

} // namespace zembrik::combined_excel
