#pragma once
// Widths of shown cell texts in pixels at 96 dpi, in the cell's font, for
// column autofit. Verdana resolves to DejaVu Sans, as on every machine
// without the Windows fonts. Results are cached, because some callers fit
// after every row.

#include "platform/workbook_style.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QString;

namespace zembrik {

class TextMeasurer {
public:
    TextMeasurer();
    ~TextMeasurer();

    // The widest line of `utf8` in the font of `style`, which the workbook
    // knows as `id`.
    double widthPx(StyleId id, const CellStyle& style, std::string_view utf8);

    // The family a font name is measured with.
    static QString resolvedFamily(const std::string& fontName);

private:
    struct Font;
    Font& font(StyleId id, const CellStyle& style);

    std::unordered_map<std::string, std::unique_ptr<Font>> fonts_; // by family, size, weight, slant
    std::vector<Font*> byStyle_;
};

// Column width in the spreadsheet's character unit for a text this wide.
double ColumnWidthForTextPx(double px);

// The text a number shows in a cell of general format.
std::string ShownNumber(double value);
// The same in a cell of `format` as Range::setDecimals makes it ("0.00",
// with a quoted text after the figures or not); general for any other.
std::string ShownNumber(double value, std::string_view format);

} // namespace zembrik
