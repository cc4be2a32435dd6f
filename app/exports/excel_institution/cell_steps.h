#pragma once
// The small steps every frame writer of the institution and combined
// workbooks is told in: a label cell, a merged label block, the sheet's font,
// a styled grid cell and a picture at a cell, with the text conversions the
// frames' captions go through.

#include "exports/common/sheet_cells.h"
#include "model/leading_number.h"
#include "report_model/frame_model.h"

#include "platform/workbook.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

// Text: the text as it is. Integer, Real: the number it starts with (0
// without one). Figure: a real when the whole text reads as one, else the
// words themselves (a score list's "no score"); an empty text writes nothing.
// Real and Figure write a net with the open-ended items' points after it
// ("49.00 [0.25]") as the net, the points shown after it by its format.
enum class CellAs { Text, Integer, Real, Figure };

// A figure and the bracketed note after it, as the lists show a net with
// its open-ended items' points: the number, its places and the note with
// its blank ("49.00 [0.25]": 49, 2, " [0.25]"); nothing for other texts.
struct NotedFigure {
    double value = 0;
    int decimals = 0;
    std::u16string note;
};
std::optional<NotedFigure> ParseNotedFigure(std::u16string_view text);

// Settings put on a block's (or a cell's) top-left cell.
struct CellLook {
    bool bold = false;
    std::optional<int> horizontal, vertical;
    bool wrap = false;
    std::optional<double> size;
    std::optional<std::uint32_t> colour;
};

void ApplyLook(Worksheet& sheet, int row, int col, const CellLook& look);
// Centred across, down, or both.
CellLook Centred(bool horizontal, bool vertical);
// The value of (row, col) from `text`, converted.
void LabelCell(Worksheet& sheet, int row, int col, std::u16string_view text, CellAs as);
// An exam statistic's value: a number, or for the frames' "-" of a sitting
// where nobody has a score, the lists' text for no score.
void StatisticCell(Worksheet& sheet, int row, int col, std::u16string_view text);
// Merges (r1..r2, c1..c2), applies `look` on its top-left cell and writes it.
void MergedLabelBlock(Worksheet& sheet, int r1, int c1, int r2, int c2, std::u16string_view text, CellAs as,
                      const CellLook& look = {});
// A student row's school, class, number and name blocks in columns 1-8,
// from row r1 down to r2.
void StudentLabelBlocks(Worksheet& sheet, int r1, int r2, const FrameModel& frame);
// Bold and wrap over a block of rows from the first to the last column.
void BlockStyle(Worksheet& sheet, int r1, int r2, int firstCol, int lastCol, bool bold, bool wrap);
// The grid cell's font colour on (row, col), then its text converted; with
// `skipEmpty` an empty grid text writes no value.
void StyledGridCell(Worksheet& sheet, int row, int col, const GridModel& grid, int gridCol, int gridRow, CellAs as,
                    bool skipEmpty = false);

} // namespace zembrik
