#pragma once
// The small steps every frame writer of the institution and combined
// workbooks is told in: a label cell, a merged label block, the sheet's font,
// a styled grid cell and a picture at a cell, with the text conversions the
// frames' captions go through.

#include "model/leading_number.h"
#include "report_model/frame_model.h"

#include "platform/workbook.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

enum class CellAs { Text, Integer, Real };

// Spreadsheet alignment codes as the writers pass them.
inline constexpr int kAlignCentre = -4108;
inline constexpr int kAlignRight = -4152;
inline constexpr int kAlignLeft = -4131;
inline constexpr int kAlignTop = -4160;

// 0xRRGGBB as the workbook takes it.
std::uint32_t SheetColour(FrameColor c);

// What a frame item shows: a combo box its chosen item, anything else its
// caption; empty when the frame has no such item.
std::u16string ShownText(const FrameModel& frame, std::string_view item);
// The font colour of an item; black when the frame has no such item.
std::uint32_t ItemColour(const FrameModel& frame, std::string_view item);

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
// Merges (r1..r2, c1..c2), applies `look` on its top-left cell and writes it.
void MergedLabelBlock(Worksheet& sheet, int r1, int c1, int r2, int c2, std::u16string_view text, CellAs as,
                      const CellLook& look = {});
// A student row's school, class, number and name blocks in columns 1-8,
// from row r1 down to r2.
void StudentLabelBlocks(Worksheet& sheet, int r1, int r2, const FrameModel& frame);
// Every cell of the sheet: Verdana of `size` points in black, rows `height` high.
void SheetFontSetUp(Worksheet& sheet, double size, double height);
void PageMargins(Worksheet& sheet, double left, double top, double right);
// Bold and wrap over a block of rows from the first to the last column.
void BlockStyle(Worksheet& sheet, int r1, int r2, int firstCol, int lastCol, bool bold, bool wrap);
// The grid cell's font colour on (row, col), then its text converted; with
// `skipEmpty` an empty grid text writes no value.
void StyledGridCell(Worksheet& sheet, int row, int col, const GridModel& grid, int gridCol, int gridRow, CellAs as,
                    bool skipEmpty = false);
// Selects (row, col) and places `image` there, its top-left pixel's colour
// see-through.
void PictureAt(Worksheet& sheet, int row, int col, const QImage& image);

} // namespace zembrik
