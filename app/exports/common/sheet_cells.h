#pragma once
// The worksheet steps every Excel family takes the same way: colours and
// alignments as the workbook takes them, the texts of a frame's items, the
// sheet's font and margins, and a picture at a cell.

#include "platform/workbook.h"
#include "report_model/frame_model.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

// The spreadsheet's alignment codes the writers pass on.
inline constexpr int kAlignCentre = -4108;
inline constexpr int kAlignRight = -4152;
inline constexpr int kAlignLeft = -4131;
inline constexpr int kAlignTop = -4160;

// A frame colour as the workbook takes it (0xRRGGBB).
std::uint32_t SheetColour(FrameColor c);

// Whether a result tree's frame shows a row: one that shows none (an exam
// without topics) would print a page of its heading alone, so it gets no
// sheet.
bool TreeShowsARow(const FrameModel& frame);

// The caption of a frame's item; empty when the frame has none of that name.
std::u16string CaptionOf(const FrameModel& frame, std::string_view item);
// The chosen item of a combo box; empty without one.
std::u16string ComboText(const FrameModel& frame, std::string_view item);
// What an item shows: a combo box its chosen item, anything else (or a
// combo box with nothing chosen) its caption.
std::u16string ShownText(const FrameModel& frame, std::string_view item);
// The font colour of an item; black when the frame has no such item.
FrameColor ItemColour(const FrameModel& frame, std::string_view item);
std::uint32_t ItemSheetColour(const FrameModel& frame, std::string_view item);

// The whole sheet's font (Verdana of `size`, black) and default row height.
void SetUpSheetFont(Worksheet& sheet, double size, double rowHeight);

// Page margins in inches; an empty one keeps the workbook's default.
struct SheetMargins {
    std::optional<double> left, top, right, bottom;
};
void SetMargins(Worksheet& sheet, const SheetMargins& m);

// Selects (row, col) and places the picture there, its top-left pixel's
// colour see-through. A null image places none.
std::optional<std::size_t> PictureAt(Worksheet& sheet, int row, int col, const QImage& image);
// The same for a picture painted at `scale` pixels a frame pixel: it shows
// at the frame's size, its finer pixels kept for printing.
std::optional<std::size_t> PictureAt(Worksheet& sheet, int row, int col, const QImage& image, int scale);

// Marks a list's column heading rows and its key columns (school, class,
// number and name, as the list has them) as the sheet's print titles, for
// SetUpPrinting to keep where the sheet prints taller or wider than a page.
// A sheet's first list counts.
void MarkPrintTitles(Worksheet& sheet, LineSpan headingRows, LineSpan keyColumns);

// Sets a finished sheet up to print readably: columns widened so that no
// word of a wrapped text breaks inside; the used columns as the print
// area, fitted to one page wide (landscape when wider than a portrait
// page), or to as few pages across as keep the type at 70% or more; a title
// merged in row 1 from column 1 centred across the first page's columns;
// each picture no wider than the printed columns from its anchor on, nor
// than a page; the marked print titles on a sheet of more than one page
// (down for the rows, across for the columns) while they leave half a page
// (the rows two thirds) to the rest.
void SetUpPrinting(Worksheet& sheet);
// The same for every sheet of a workbook written whole.
void SetUpPrinting(Workbook& book);

// Whether a school or class text names one: more than blanks, "-" and "/".
bool NamesSomething(std::u16string_view text);

// A name for a sheet made of the frames' texts, their padding gone: a run
// of blanks is one blank, none at either end.
std::u16string TidySheetName(std::u16string_view name);

// Names a sheet after what it holds: the first of `names` that says
// something (more than blanks, "-" and "/", the marks of no school or
// class), its characters a sheet name may not hold made "_", cut to the 31
// a name may have, and kept apart from the other sheets' names by " (2)",
// " (3)", ... When none says anything the sheet keeps the workbook's name
// ("Sayfa3"). False then.
bool NameSheetAfter(Worksheet& sheet, std::initializer_list<std::u16string_view> names);

} // namespace zembrik
