/*
 * Writes texts, numbers, fonts, colours and pictures into worksheet cells, and reads numbers from
 * text that may go on with other characters. Cell content passes through LabelCell, which writes
 * it as it stands or runs it through LeadingInteger or LeadingReal first; MergedLabelBlock and
 * StyledGridCell both end there. Frame items are looked up by name, and a missing one yields an
 * empty text or colour 0. Nothing is kept between calls.
 */
#include "institution_excel/cell_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zembrik {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

} // namespace

// Skips blanks, takes one optional sign and reads digits up to the first other character: "
// -12abc" gives -12, and text without digits gives 0.
std::int32_t LeadingInteger(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - u'0');
        // Stopping here keeps a long run of digits from overflowing the 64-bit sum. The bound is
        // 2147483648, one above the largest 32-bit value, so that -2147483648 is still read
        // exactly; the clamp below handles the rest.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) break;
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Gathers the numeric start of the text as ASCII and converts it once at the end. The decimal mark
// is a dot whatever the locale: " 1.5e2x" gives 150, while "3,5" gives 3.
double LeadingReal(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') number += '-';
        ++i;
    }
    // Digits on both sides of the dot are counted together, so "5." and ".5" are numbers but "."
    // and "-" give 0.
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) number += static_cast<char>(text[i]);
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) number += static_cast<char>(text[i]);
    }
    if (digits == 0) return 0.0;
    // An exponent counts only with at least one digit after it.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        std::size_t j = i + 1;
        // Built apart from the number so that an unfinished exponent can be dropped: "2e+" reads
        // as 2.
        std::string exponent = "e";
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent += static_cast<char>(text[j++]);
        std::size_t expDigits = 0;
        for (; j < text.size() && IsDigit(text[j]); ++j, ++expDigits) exponent += static_cast<char>(text[j]);
        if (expDigits > 0) number += exponent;
    }
    double value = 0.0;
    const char* first = number.data();
    // The minus is skipped here and applied at the return, so that a result chosen for an
    // out-of-range number gets its sign too: "-1e999" becomes minus infinity.
    if (!number.empty() && number.front() == '-') ++first;
    const auto [end, ec] = std::from_chars(first, number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        value = number.find("e-") != std::string::npos ? 0.0 : std::numeric_limits<double>::infinity();
    else if (ec != std::errc())
        value = 0.0;
    return number.front() == '-' ? -value : value;
}

// Red takes the high byte and blue the low one: 255, 128, 0 gives 0xFF8000.
std::uint32_t SheetColour(FrameColor c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// A combo box gives its selected entry; with an index outside its items, such as -1, it falls back
// to the caption.
std::u16string ShownText(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    if (i == nullptr) return {};
    if (i->type == ControlType::ComboBox) {
        if (i->itemIndex >= 0 && i->itemIndex < static_cast<int>(i->items.size()))
            return i->items[static_cast<std::size_t>(i->itemIndex)];
    }
    return i->caption;
}

std::uint32_t ItemColour(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i != nullptr ? SheetColour(i->color) : 0;
}

// Settings left unset keep what the cell already has, and bold and wrap can only be switched on
// here.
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

// As Integer or Real, a text without a leading number writes 0, not an empty cell.
void LabelCell(Worksheet& sheet, int row, int col, std::u16string_view text, CellAs as)
{
    Range cell = sheet.cell(row, col);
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
    }
}

void MergedLabelBlock(Worksheet& sheet, int r1, int c1, int r2, int c2, std::u16string_view text, CellAs as,
                      const CellLook& look)
{
    sheet.range(r1, c1, r2, c2).merge();
    ApplyLook(sheet, r1, c1, look);
    LabelCell(sheet, r1, c1, text, as);
}

// Covers the whole sheet, so it belongs before any font or colour of single cells, which it would
// overwrite.
void SheetFontSetUp(Worksheet& sheet, double size, double height)
{
    sheet.allCells().setFontName(u"Verdana").setFontSize(size).setFontColor(0).setRowHeight(height);
}

void PageMargins(Worksheet& sheet, double left, double top, double right)
{
    sheet.margins().left = left;
    sheet.margins().top = top;
    sheet.margins().right = right;
}

// Takes both rows before both columns, unlike the corner pairs of MergedLabelBlock.
void BlockStyle(Worksheet& sheet, int r1, int r2, int firstCol, int lastCol, bool bold, bool wrap)
{
    Range block = sheet.range(r1, firstCol, r2, lastCol);
    if (bold) block.setBold(true);
    if (wrap) block.setWrapText(true);
}

// The colour is set before the empty test, so a skipped cell still gets it. The grid is addressed
// column first, the sheet row first.
void StyledGridCell(Worksheet& sheet, int row, int col, const GridModel& grid, int gridCol, int gridRow, CellAs as,
                    bool skipEmpty)
{
    sheet.cell(row, col).setFontColor(SheetColour(grid.colorOf(gridCol, gridRow)));
    const std::u16string_view text = grid.text(gridCol, gridRow);
    if (skipEmpty && text.empty()) return;
    LabelCell(sheet, row, col, text, as);
}

// addPicture gets no position, so the cell is selected first; a null image still moves the
// selection.
void PictureAt(Worksheet& sheet, int row, int col, const QImage& image)
{
    sheet.cell(row, col).select();
    if (!image.isNull()) sheet.addPicture(image, true);
}

} // namespace zembrik
