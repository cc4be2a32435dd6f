/*
 * Turns the frames of a score list into worksheet rows. The functions that write headings and rows
 * take the row to start on and return the next free one, so a caller can chain them. A heading
 * fills three sheet rows, a list row two, with the value above and its smaller text below.
 * Captions and values are placed by position alone, from column 6 for averages and column 9 for
 * students, so both must follow the same choice of columns. Values pass through
 * WriteValueOverText, which reads a shown figure back into a number.
 */
#include "exports/common/ygs_sheet_rows.h"

#include "exports/common/sheet_cells.h"

#include "report_model/ygs_lists.h"

#include "model/leading_number.h"
#include "model/number_text.h"
#include "model/utf.h"

#include <optional>
#include <string>

namespace zembrik {

namespace {

// The score columns a sheet shows: all twenty or eleven.
std::vector<int> Shown(const YgsSheetColumns& c) { return YgsShownColumns(c.count == 20); }

// Has to list the same columns in the same order as Shown: nothing else ties a caption to the
// figures under it.
std::vector<std::string> Stems(const YgsSheetColumns& c) { return YgsColumnStems(c.count == 20); }

// A figure as the frames show it ("%5.2f" and the like: " 0.81", "-1.25"):
// its value and its decimals. None for any other text ("-", "").
struct Figure {
    double value = 0;
    // Digits after the point: 2 for "0.81", 0 for "12".
    int decimals = 0;
};
// Accepts an optional minus, digits, and an optional point with digits, blanks at the ends aside.
// For " -1.25" the scan passes "-" and "1", then counts "25", so the value is -1.25 with 2
// decimals. "1,5" stops at the comma before the end and gives none.
std::optional<Figure> FigureOf(std::u16string_view shown)
{
    const std::size_t first = shown.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return std::nullopt;
    // A character other than a blank was found above, so the text has at least one and front()
    // below is valid.
    const std::u16string_view text = shown.substr(first, shown.find_last_not_of(u' ') + 1 - first);
    std::size_t i = text.front() == u'-' ? 1 : 0;
    const std::size_t digitsFrom = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    // A lone "-" ends here, and so does ".5", as a digit must come before the point.
    if (i == digitsFrom) return std::nullopt;
    int decimals = 0;
    if (i < text.size() && text[i] == u'.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
        decimals = static_cast<int>(i - fraction);
    }
    if (i != text.size()) return std::nullopt;
    double value = 0;
    if (!ParseDoubleStrict(Utf16ToUtf8(text), value)) return std::nullopt;
    return Figure{value, decimals};
}

// The merge comes first, then the top-left cell takes the text and alignment for the whole area. A
// false `across` or `down` leaves that alignment as it was.
void Merged(Worksheet& s, int r1, int c1, int r2, int c2, std::u16string_view text, bool across, bool down)
{
    s.range(r1, c1, r2, c2).merge();
    Range cell = s.cell(r1, c1);
    if (across) cell.setHorizontalAlignment(kAlignCentre);
    if (down) cell.setVerticalAlignment(kAlignCentre);
    cell.setText(text);
}

// The column moves on for each stem whether or not its item has a text, so an empty caption does
// not shift the later ones.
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

// Colour and centring are set before the early return, so a cell left empty is still formatted. A
// score type showing "0.00" or "-" writes nothing, while a lesson showing them gets the number 0
// with two decimals, or the text "-".
void WriteValueOverText(Worksheet& s, int r, int c, bool scoreType, std::uint32_t colour, std::u16string_view value,
                        std::u16string_view below, bool centreBelow)
{
    Range cell = s.cell(r, c);
    cell.setHorizontalAlignment(kAlignCentre).setFontColor(colour);
    const std::optional<Figure> figure = FigureOf(value);
    // A score type without a score keeps its cell empty for a dash, and
    // shows its words ("no score") as the list does.
    if (value.empty() || (scoreType && (figure ? !(figure->value > 0.0) : !NamesSomething(value)))) return;
    // A figure goes in as a number with the decimals it was shown with, so
    // that a spreadsheet sorts and sums it; anything else as it stands.
    if (figure) {
        cell.setNumber(figure->value).setDecimals(figure->decimals);
    } else {
        cell.setText(value);
    }
    Range lower = s.cell(r + 1, c);
    lower.setHorizontalAlignment(kAlignCentre).setFontSize(8);
    if (centreBelow) lower.setVerticalAlignment(kAlignCentre);
    lower.setText(below);
}

int WriteYgsAveragesHeading(Worksheet& s, int r, const FrameModel& frame, const YgsSheetColumns& c)
{
    // The captions start in column 6, so the last of them stands in 5 + count: 16 for eleven
    // columns, 25 for twenty. The first six are score types (6 to 11), the rest lessons from 12
    // on.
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
    ColumnCaptions(s, r + 2, 6, frame, Stems(c));
    return r + 3;
}

int WriteYgsAveragesRow(Worksheet& s, int r, const FrameModel& frame, const YgsSheetColumns& c)
{
    Block(s, r, r + 1, c, true);
    Merged(s, r, 1, r + 1, 4, ShownText(frame, "ItemNameTxt"), false, true);
    s.range(r, 5, r + 1, 5).merge();
    s.cell(r, 5).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
    // A count that reads as 0 leaves the merged cell blank instead of printing a zero.
    if (const std::int32_t parts = LeadingInteger(ShownText(frame, "Participants")); parts != 0)
        s.cell(r, 5).setInteger(parts);
    const std::vector<int> shown = Shown(c);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        // k is the place on the sheet, shown[k] the index in the full column table. Keeping them
        // apart closes the gaps where columns are left out.
        const YgsColumn& column = kYgsColumns[shown[k]];
        const std::string stem = column.stem;
        WriteValueOverText(s, r, 6 + static_cast<int>(k), column.section < 0, ItemSheetColour(frame, stem + "_Text"),
                           ShownText(frame, stem + "_Text"), ShownText(frame, stem + "_Order"), false);
    }
    return r + 2;
}

// The heading starts one row below `row`, so the next free row is row + 4: from 5 it fills 6 to 8
// and returns 9. Values start in column 9, so eleven columns end at 19 and twenty at 28; `lastCol`
// has to agree with `count` for the lessons' headings to cover them.
int WriteYgsStudentHeading(Worksheet& s, int row, const FrameModel& frame, const YgsSheetColumns& c)
{
    const int r = row + 1;
    Block(s, r, r + 2, c, true);
    Identity(s, r, r + 2, frame);
    Merged(s, r, 9, r, 14, ShownText(frame, "ScoreTypeHeaderText"), true, true);
    Merged(s, r, 15, r, c.lastCol, ShownText(frame, "BasicLessonsText"), true, true);
    Merged(s, r + 1, 9, r + 1, 14, ShownText(frame, "ScoreTypeExp"), true, true);
    Merged(s, r + 1, 15, r + 1, c.lastCol, ShownText(frame, "BasicLessonsExp"), true, true);
    ColumnCaptions(s, r + 2, 9, frame, Stems(c));
    MarkPrintTitles(s, {r, r + 2}, {1, 8});
    return r + 3;
}

int WriteYgsStudentRow(Worksheet& s, int r, const FrameModel& frame, const YgsSheetColumns& c)
{
    Block(s, r, r + 1, c, false);
    Identity(s, r, r + 1, frame);
    // Stands in for a missing grid, so the school, class, number and name are still written. It is
    // static because the reference below must outlive the choice.
    static const GridModel kNone;
    const GridModel* found = frame.grid("ScoresGrid");
    const GridModel& grid = found != nullptr ? *found : kNone;
    const std::vector<int> shown = Shown(c);
    for (std::size_t k = 0; k < shown.size(); ++k) {
        // The grid is read by the full table's column index, not by the place on the sheet: grid
        // row 0 holds the value, row 1 the text under it.
        const int col = shown[k];
        WriteValueOverText(s, r, 9 + static_cast<int>(k), kYgsColumns[col].section < 0,
                           SheetColour(grid.colorOf(col, 0)), grid.text(col, 0), grid.text(col, 1),
                           c.centreLowerInStudentRows);
    }
    return r + 2;
}

} // namespace zembrik
