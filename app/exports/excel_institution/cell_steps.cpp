/*
 * Turns display texts into typed and formatted cells. LabelCell chooses between number and text by
 * the CellAs asked for, and the block, statistic and grid helpers build on it. Looks and block
 * styles only switch things on: a field left unset keeps the formatting the cell already has, so
 * the two can be combined.
 */
#include "exports/excel_institution/cell_steps.h"

#include "model/number_text.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "report_model/frame_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zembrik {

void ApplyLook(Worksheet& sheet, int row, int col, const CellLook& look)
{
    if (!look.bold && !look.horizontal && !look.vertical && !look.wrap && !look.size && !look.colour) return;
    Range cell = sheet.cell(row, col);
    if (look.bold) cell.setBold(true);
    if (look.horizontal) cell.setHorizontalAlignment(*look.horizontal);
    if (look.vertical) cell.setVerticalAlignment(*look.vertical);
    if (look.wrap) cell.setWrapText(true);
    if (look.size) cell.setFontSize(*look.size);
    if (look.colour) cell.setFontColor(*look.colour);
}

// Splits a text such as "45.50 [12]": the note starts at 5, the figure is "45.50" with its point
// at 2, so decimals is 5 - 2 - 1 = 2 and the note is " [12]" with its space. Nothing is returned
// without a bracket closing the text and a finite number in front.
std::optional<NotedFigure> ParseNotedFigure(std::u16string_view text)
{
    const std::size_t open = text.find(u" [");
    if (open == std::u16string_view::npos || text.back() != u']') return std::nullopt;
    const std::u16string_view figure = text.substr(0, open);
    NotedFigure out;
    // Leading spaces are skipped; for a figure of spaces only, min turns npos into the size, so
    // substr gives an empty text and does not throw.
    const std::string utf8 = Utf16ToUtf8(figure.substr(std::min(figure.find_first_not_of(u' '), figure.size())));
    if (!ParseDoubleStrict(utf8, out.value) || !std::isfinite(out.value)) return std::nullopt;
    const std::size_t point = utf8.find('.');
    out.decimals = point == std::string::npos ? 0 : static_cast<int>(utf8.size() - point - 1);
    out.note = text.substr(open);
    return out;
}

void LabelCell(Worksheet& sheet, int row, int col, std::u16string_view text, CellAs as)
{
    Range cell = sheet.cell(row, col);
    // Tried first because the plain conversions below would drop the note (Real) or store the
    // whole as text (Figure); here the cell stays a number.
    if (as == CellAs::Real || as == CellAs::Figure)
        if (const std::optional<NotedFigure> noted = ParseNotedFigure(text)) {
            cell.setNumber(noted->value).setDecimals(noted->decimals, noted->note);
            return;
        }
    switch (as) {
    case CellAs::Text:
        cell.setText(text);
        break;
    case CellAs::Integer:
        cell.setInteger(LeadingInteger(text));
        break;
    case CellAs::Real:
        cell.setNumber(LeadingReal(text));
        break;
    // Text that is not wholly a finite number stays text, where Real stores a number in any case;
    // an empty text leaves the cell untouched.
    case CellAs::Figure: {
        double value = 0;
        if (ParseDoubleStrict(Utf16ToUtf8(text), value) && std::isfinite(value))
            cell.setNumber(value);
        else if (!text.empty())
            cell.setText(text);
        break;
    }
    }
}

void StatisticCell(Worksheet& sheet, int row, int col, std::u16string_view text)
{
    // Caught here because LabelCell would store a number for the dash.
    if (text == u"-")
        sheet.cell(row, col).setText(GetText(kNoScoreText));
    else
        LabelCell(sheet, row, col, text, CellAs::Real);
}

void MergedLabelBlock(Worksheet& sheet, int r1, int c1, int r2, int c2, std::u16string_view text, CellAs as,
                      const CellLook& look)
{
    sheet.range(r1, c1, r2, c2).merge();
    ApplyLook(sheet, r1, c1, look);
    LabelCell(sheet, r1, c1, text, as);
}

CellLook Centred(bool horizontal, bool vertical)
{
    CellLook l;
    if (horizontal) l.horizontal = kAlignCentre;
    if (vertical) l.vertical = kAlignCentre;
    return l;
}

void StudentLabelBlocks(Worksheet& s, int r1, int r2, const FrameModel& frame)
{
    MergedLabelBlock(s, r1, 1, r2, 4, ShownText(frame, "SchoolNameText"), CellAs::Text, Centred(false, true));
    MergedLabelBlock(s, r1, 5, r2, 5, ShownText(frame, "ClassNameText"), CellAs::Text, Centred(true, true));
    MergedLabelBlock(s, r1, 6, r2, 6, ShownText(frame, "StNoText"), CellAs::Text, Centred(true, true));
    MergedLabelBlock(s, r1, 7, r2, 8, ShownText(frame, "StudentNameText"), CellAs::Text, Centred(false, true));
}

void BlockStyle(Worksheet& sheet, int r1, int r2, int firstCol, int lastCol, bool bold, bool wrap)
{
    Range block = sheet.range(r1, firstCol, r2, lastCol);
    if (bold) block.setBold(true);
    if (wrap) block.setWrapText(true);
}

void StyledGridCell(Worksheet& sheet, int row, int col, const GridModel& grid, int gridCol, int gridRow, CellAs as,
                    bool skipEmpty)
{
    // Sheet calls take the row first, grid calls the column. The colour is set even when an empty
    // text is then skipped; without skipEmpty, Real and Integer store a number for it.
    sheet.cell(row, col).setFontColor(SheetColour(grid.colorOf(gridCol, gridRow)));
    const std::u16string_view text = grid.text(gridCol, gridRow);
    if (skipEmpty && text.empty()) return;
    LabelCell(sheet, row, col, text, as);
}

} // namespace zembrik
