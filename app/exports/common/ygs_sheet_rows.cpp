#include "exports/common/ygs_sheet_rows.h"

#include "exports/common/sheet_cells.h"

#include "model/leading_number.h"

#include <string>

namespace zembrik {

namespace {

// Score columns left to right: the six score types, then each test (with
// its subsections when all twenty are shown), the whole exam last.
std::vector<std::string> Stems(int count)
{
    std::vector<std::string> stems;
    for (int k = 1; k <= 6; ++k) stems.push_back("YGS_" + std::to_string(k));
    const int subsections[] = {0, 4, 2, 3};
    for (int s = 1; s <= 4; ++s) {
        stems.push_back("Sect_" + std::to_string(s));
        if (count == 20)
            for (int k = 1; k <= subsections[s - 1]; ++k)
                stems.push_back("Sect_" + std::to_string(s) + "_Sub_" + std::to_string(k));
    }
    stems.push_back("Sect_0");
    return stems;
}

constexpr int kScoreTypes = 6;

void Merged(Worksheet& s, int r1, int c1, int r2, int c2, std::u16string_view text, bool across, bool down)
{
    s.range(r1, c1, r2, c2).merge();
    Range cell = s.cell(r1, c1);
    if (across) cell.setHorizontalAlignment(kAlignCentre);
    if (down) cell.setVerticalAlignment(kAlignCentre);
    cell.setText(text);
}

void ColumnCaptions(Worksheet& s, int row, int col, const FrameModel& frame, const std::vector<std::string>& stems)
{
    for (const std::string& stem : stems) {
        Range cell = s.cell(row, col++);
        cell.setHorizontalAlignment(kAlignCentre);
        cell.setText(ShownText(frame, stem + "_Text"));
    }
}

// School, class, number and name in columns 1-8 from r1 down to r2.
void Identity(Worksheet& s, int r1, int r2, const FrameModel& frame)
{
    Merged(s, r1, 1, r2, 4, ShownText(frame, "SchoolNameText"), false, true);
    Merged(s, r1, 5, r2, 5, ShownText(frame, "ClassNameText"), true, true);
    Merged(s, r1, 6, r2, 6, ShownText(frame, "StNoText"), true, true);
    Merged(s, r1, 7, r2, 8, ShownText(frame, "StudentNameText"), false, true);
}

void Block(Worksheet& s, int r1, int r2, const YgsSheetColumns& c, bool bold)
{
    Range block = s.range(r1, c.firstCol, r2, c.lastCol);
    if (bold) block.setBold(true);
    block.setWrapText(true);
}

} // namespace

void WriteValueOverText(Worksheet& s, int r, int c, bool scoreType, std::uint32_t colour, std::u16string_view value,
                        std::u16string_view below, bool centreBelow)
{
    Range cell = s.cell(r, c);
    cell.setHorizontalAlignment(kAlignCentre).setFontColor(colour);
    if (scoreType) {
        const double v = LeadingReal(value);
        if (!(v > 0.0)) return;
        cell.setNumber(v);
    } else {
        if (value.empty()) return;
        if (value.front() >= u'0' && value.front() <= u'9')
            cell.setNumber(LeadingReal(value));
        else
            cell.setText(value);
    }
    Range lower = s.cell(r + 1, c);
    lower.setHorizontalAlignment(kAlignCentre).setFontSize(8);
    if (centreBelow) lower.setVerticalAlignment(kAlignCentre);
    lower.setText(below);
}

int WriteYgsAveragesHeading(Worksheet& s, int r, const FrameModel& frame, const YgsSheetColumns& c)
{
    const int lessonsEnd = 5 + c.count;
    Block(s, r, r + 2, c, true);
    Merged(s, r, 1, r, 4, ShownText(frame, "SelectScoreTypeLbl") + u" : " + ShownText(frame, "YGSScoreType"), false,
           true);
    Merged(s, r, 6, r, 11, ShownText(frame, "ScoreTypeHeaderText"), true, false);
    Merged(s, r, 12, r, lessonsEnd, ShownText(frame, "BasicLessonsText"), true, false);
    Merged(s, r + 1, 1, r + 2, 4, ShownText(frame, "StudentNameText"), false, true);
    Merged(s, r + 1, 5, r + 2, 5, ShownText(frame, "Participants"), true, true);
    Merged(s, r + 1, 6, r + 1, 11, ShownText(frame, "ScoreTypeExp"), true, false);
    Merged(s, r + 1, 12, r + 1, lessonsEnd, ShownText(frame, "BasicLessonsExp"), true, false);
    ColumnCaptions(s, r + 2, 6, frame, Stems(c.count));
    return r + 3;
}

int WriteYgsAveragesRow(Worksheet& s, int r, const FrameModel& frame, const YgsSheetColumns& c)
{
    Block(s, r, r + 1, c, true);
    Merged(s, r, 1, r + 1, 4, ShownText(frame, "ItemNameTxt"), false, true);
    s.range(r, 5, r + 1, 5).merge();
    s.cell(r, 5).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
    if (const std::int32_t parts = LeadingInteger(ShownText(frame, "Participants")); parts != 0)
        s.cell(r, 5).setInteger(parts);
    const std::vector<std::string> stems = Stems(c.count);
    for (std::size_t k = 0; k < stems.size(); ++k)
        WriteValueOverText(s, r, 6 + static_cast<int>(k), k < kScoreTypes, ItemSheetColour(frame, stems[k] + "_Text"),
                           ShownText(frame, stems[k] + "_Text"), ShownText(frame, stems[k] + "_Order"), false);
    return r + 2;
}

int WriteYgsStudentHeading(Worksheet& s, int row, const FrameModel& frame, const YgsSheetColumns& c)
{
    const int r = row + 1;
    Block(s, r, r + 2, c, true);
    Identity(s, r, r + 2, frame);
    Merged(s, r, 9, r, 14, ShownText(frame, "ScoreTypeHeaderText"), true, true);
    Merged(s, r, 15, r, c.lastCol, ShownText(frame, "BasicLessonsText"), true, true);
    Merged(s, r + 1, 9, r + 1, 14, ShownText(frame, "ScoreTypeExp"), true, true);
    Merged(s, r + 1, 15, r + 1, c.lastCol, ShownText(frame, "BasicLessonsExp"), true, true);
    ColumnCaptions(s, r + 2, 9, frame, Stems(c.count));
    MarkPrintTitles(s, {r, r + 2}, {1, 8});
    return r + 3;
}

int WriteYgsStudentRow(Worksheet& s, int r, const FrameModel& frame, const YgsSheetColumns& c)
{
    Block(s, r, r + 1, c, false);
    Identity(s, r, r + 1, frame);
    static const GridModel kNone;
    const GridModel* found = frame.grid("ScoresGrid");
    const GridModel& grid = found != nullptr ? *found : kNone;
    for (int k = 0; k < c.count; ++k)
        WriteValueOverText(s, r, 9 + k, k < kScoreTypes, SheetColour(grid.colorOf(k, 0)), grid.text(k, 0),
                           grid.text(k, 1), c.centreLowerInStudentRows);
    return r + 2;
}

} // namespace zembrik
