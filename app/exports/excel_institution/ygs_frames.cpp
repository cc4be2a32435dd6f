#include "exports/excel_institution/ygs_frames.h"

#include "exports/excel_institution/cell_steps.h"

#include <string>

namespace zembrik {

namespace {

enum class ValueAs { PositiveReal, NumberOrText };

std::string Numbered(const char* prefix, int k, const char* suffix) { return prefix + std::to_string(k) + suffix; }

// The six score types, the four tests and the total, as the labels name them.
std::string TypeLabel(int k, const char* suffix) { return Numbered("YGS_", k, suffix); }
std::string TestLabel(int k, const char* suffix) { return Numbered("Sect_", k, suffix); }

// A value cell with the text shown under it; nothing of either is written
// when the value does not count.
void ValueCell(Worksheet& s, int row, int col, std::uint32_t colour, std::u16string_view value,
               std::u16string_view lower, ValueAs as)
{
    CellLook look = Centred(true, false);
    look.colour = colour;
    ApplyLook(s, row, col, look);
    if (as == ValueAs::PositiveReal) {
        const double v = LeadingReal(value);
        if (!(v > 0.0)) return;
        s.cell(row, col).setNumber(v);
    } else {
        if (value.empty()) return;
        if (value.front() >= u'0' && value.front() <= u'9')
            s.cell(row, col).setNumber(LeadingReal(value));
        else
            LabelCell(s, row, col, value, CellAs::Text);
    }
    CellLook small = Centred(true, false);
    small.size = 8;
    ApplyLook(s, row + 1, col, small);
    LabelCell(s, row + 1, col, lower, CellAs::Text);
}

void CentredCell(Worksheet& s, int row, int col, std::u16string_view text)
{
    ApplyLook(s, row, col, Centred(true, false));
    LabelCell(s, row, col, text, CellAs::Text);
}

// The captions of the six score types, the four tests and the total from `col` on.
void CaptionRow(Worksheet& s, int row, int col, const FrameModel& frame)
{
    for (int k = 1; k <= 6; ++k) CentredCell(s, row, col++, ShownText(frame, TypeLabel(k, "_Text")));
    for (int k = 1; k <= 4; ++k) CentredCell(s, row, col++, ShownText(frame, TestLabel(k, "_Text")));
    CentredCell(s, row, col, ShownText(frame, TestLabel(0, "_Text")));
}

} // namespace

void WriteYgsFooter(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    BlockStyle(s, r, r + 2, x.firstCol, x.lastCol, true, true);
    MergedLabelBlock(s, r, 1, r, 4, ShownText(frame, "SelectScoreTypeLbl") + u" : " + ShownText(frame, "YGSScoreType"),
                     CellAs::Text, Centred(false, true));
    MergedLabelBlock(s, r, 6, r, 11, ShownText(frame, "ScoreTypeHeaderText"), CellAs::Text, Centred(true, false));
    MergedLabelBlock(s, r, 12, r, 16, ShownText(frame, "BasicLessonsText"), CellAs::Text, Centred(true, false));
    MergedLabelBlock(s, r + 1, 1, r + 2, 4, ShownText(frame, "StudentNameText"), CellAs::Text, Centred(false, true));
    MergedLabelBlock(s, r + 1, 5, r + 2, 5, ShownText(frame, "Participants"), CellAs::Text, Centred(true, true));
    MergedLabelBlock(s, r + 1, 6, r + 1, 11, ShownText(frame, "ScoreTypeExp"), CellAs::Text, Centred(true, false));
    MergedLabelBlock(s, r + 1, 12, r + 1, 16, ShownText(frame, "BasicLessonsExp"), CellAs::Text, Centred(true, false));
    CaptionRow(s, r + 2, 6, frame);
    x.row = r + 3;
}

void WriteYgsAverages(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    BlockStyle(s, r, r + 1, x.firstCol, x.lastCol, true, true);
    MergedLabelBlock(s, r, 1, r + 1, 4, ShownText(frame, "ItemNameTxt"), CellAs::Text, Centred(false, true));
    s.range(r, 5, r + 1, 5).merge();
    ApplyLook(s, r, 5, Centred(true, true));
    if (const std::int32_t parts = LeadingInteger(ShownText(frame, "Participants")); parts != 0)
        s.cell(r, 5).setInteger(parts);
    int col = 6;
    for (int k = 1; k <= 6; ++k, ++col)
        ValueCell(s, r, col, ItemSheetColour(frame, TypeLabel(k, "_Text")), ShownText(frame, TypeLabel(k, "_Text")),
                  ShownText(frame, TypeLabel(k, "_Order")), ValueAs::PositiveReal);
    for (int k : {1, 2, 3, 4, 0})
        ValueCell(s, r, col++, ItemSheetColour(frame, TestLabel(k, "_Text")), ShownText(frame, TestLabel(k, "_Text")),
                  ShownText(frame, TestLabel(k, "_Order")), ValueAs::NumberOrText);
    x.row = r + 2;
}

void WriteYgsHeader(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row + 1;
    BlockStyle(s, r, r + 2, x.firstCol, x.lastCol, true, true);
    StudentLabelBlocks(s, r, r + 2, frame);
    MergedLabelBlock(s, r, 9, r, 14, ShownText(frame, "ScoreTypeHeaderText"), CellAs::Text, Centred(true, true));
    MergedLabelBlock(s, r, 15, r, x.lastCol, ShownText(frame, "BasicLessonsText"), CellAs::Text, Centred(true, true));
    MergedLabelBlock(s, r + 1, 9, r + 1, 14, ShownText(frame, "ScoreTypeExp"), CellAs::Text, Centred(true, true));
    MergedLabelBlock(s, r + 1, 15, r + 1, x.lastCol, ShownText(frame, "BasicLessonsExp"), CellAs::Text,
                     Centred(true, true));
    CaptionRow(s, r + 2, 9, frame);
    x.row = r + 3;
}

void WriteYgsRow(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    BlockStyle(s, r, r + 1, x.firstCol, x.lastCol, false, true);
    StudentLabelBlocks(s, r, r + 1, frame);
    static const GridModel kNone;
    const GridModel* found = frame.grid("ScoresGrid");
    const GridModel& grid = found != nullptr ? *found : kNone;
    for (int c = 0; c <= 10; ++c)
        ValueCell(s, r, c + 9, SheetColour(grid.colorOf(c, 0)), grid.text(c, 0), grid.text(c, 1),
                  c <= 5 ? ValueAs::PositiveReal : ValueAs::NumberOrText);
    x.row = r + 2;
}

} // namespace zembrik
