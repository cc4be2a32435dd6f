#include "exports/common/sheet_cells.h"

#include "model/utf.h"
#include "report_model/result_trees.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <variant>

namespace zembrik {

std::uint32_t SheetColour(FrameColor c)
{
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

bool TreeShowsARow(const FrameModel& frame)
{
    const std::vector<bool> shown = VisibleTreeNodes(frame);
    return std::any_of(shown.begin(), shown.end(), [](bool b) { return b; });
}

std::u16string CaptionOf(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i != nullptr ? i->caption : std::u16string();
}

std::u16string ComboText(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    if (i == nullptr || i->itemIndex < 0 || i->itemIndex >= static_cast<int>(i->items.size())) return {};
    return i->items[static_cast<std::size_t>(i->itemIndex)];
}

std::u16string ShownText(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    if (i == nullptr) return {};
    if (i->type == ControlType::ComboBox && i->itemIndex >= 0 && i->itemIndex < static_cast<int>(i->items.size()))
        return i->items[static_cast<std::size_t>(i->itemIndex)];
    return i->caption;
}

FrameColor ItemColour(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i != nullptr ? i->color : colours::kBlack;
}

std::uint32_t ItemSheetColour(const FrameModel& frame, std::string_view item)
{
    return SheetColour(ItemColour(frame, item));
}

void SetUpSheetFont(Worksheet& sheet, double size, double rowHeight)
{
    sheet.allCells().setFontName(u"Verdana").setFontSize(size).setFontColor(0).setRowHeight(rowHeight);
}

void SetMargins(Worksheet& sheet, const SheetMargins& m)
{
    PageMargins& p = sheet.margins();
    if (m.left) p.left = *m.left;
    if (m.top) p.top = *m.top;
    if (m.right) p.right = *m.right;
    if (m.bottom) p.bottom = *m.bottom;
}

std::optional<std::size_t> PictureAt(Worksheet& sheet, int row, int col, const QImage& image)
{
    sheet.cell(row, col).select();
    if (image.isNull()) return std::nullopt;
    return sheet.addPicture(image, true);
}

std::optional<std::size_t> PictureAt(Worksheet& sheet, int row, int col, const QImage& image, int scale)
{
    const std::optional<std::size_t> index = PictureAt(sheet, row, col, image);
    // A frame pixel shows as a screen pixel at 96 ppi: 0.75 points.
    if (index && scale > 1) sheet.setPictureWidth(*index, image.width() * 0.75 / scale);
    return index;
}

namespace {

constexpr std::size_t kSheetNameUnits = 31;

// At most `units` UTF-16 units, a surrogate pair kept whole, without the
// blanks and apostrophes a name may not end (or start) with.
std::u16string Cut(std::u16string_view text, std::size_t units)
{
    std::u16string out(text.substr(0, units));
    if (out.size() < text.size() && !out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) out.pop_back();
    const std::size_t first = out.find_first_not_of(u" '");
    if (first == std::u16string::npos) return {};
    const std::size_t last = out.find_last_not_of(u" '");
    return out.substr(first, last - first + 1);
}

} // namespace

namespace {

// Where the pages must break so that no picture runs over a page's end
// (rows that begin a page): before the picture's row, or before the heading
// band right above it (a row merged from column 1), so the two stay
// together. `room` is a page's height in the sheet's points, less a little
// for what a spreadsheet keeps to itself; a picture taller than that is
// left where it falls.
template <typename HeightOf>
std::vector<int> PictureBreaks(const Worksheet& sheet, const HeightOf& heightOf, double room)
{
    constexpr double kPointsPerPixel = 0.75;
    room *= 0.95;
    std::vector<const SheetPicture*> pictures;
    for (const SheetPicture& p : sheet.pictures()) pictures.push_back(&p);
    std::sort(pictures.begin(), pictures.end(),
              [](const SheetPicture* a, const SheetPicture* b) { return a->row < b->row; });
    const std::optional<LineSpan>& titles = sheet.pageSetup().titleRows;
    double titleHeight = 0;
    if (titles)
        for (int r = titles->first; r <= titles->last; ++r) titleHeight += heightOf(r);
    std::vector<int> breaks;
    double filled = 0;
    int row = 1;
    const auto newPage = [&](int first) { filled = titles && first > titles->last ? titleHeight : 0; };
    for (const SheetPicture* p : pictures) {
        int start = p->row;
        const CellArea* above = start > 1 ? sheet.mergeAt(start - 1, 1) : nullptr;
        if (above != nullptr && above->firstRow == start - 1 && above->lastRow == start - 1 && above->firstCol == 1 &&
            above->lastCol > 1)
            --start;
        if (start < row) continue;
        for (; row < start; ++row) {
            if (filled + heightOf(row) > room) newPage(row);
            filled += heightOf(row);
        }
        double tall = p->pixelHeight * p->scale * kPointsPerPixel;
        for (int r = start; r < p->row; ++r) tall += heightOf(r);
        if (filled + tall > room && filled > titleHeight && tall + titleHeight <= room) {
            breaks.push_back(start);
            newPage(start);
        }
    }
    return breaks;
}

} // namespace

void MarkPrintTitles(Worksheet& sheet, LineSpan headingRows, LineSpan keyColumns)
{
    PageSetup& page = sheet.pageSetup();
    if (page.titleRows) return;
    page.titleRows = headingRows;
    page.titleColumns = keyColumns;
}

void SetUpPrinting(Worksheet& sheet)
{
    constexpr double kA4WidthInches = 8.27;
    constexpr double kA4HeightInches = 11.69;
    constexpr double kPointsPerPixel = 0.75;
    // A sheet printed one page wide at any cost shrinks a 28-column list to
    // unreadable type; below this scale it spreads over more pages across.
    constexpr double kLeastScale = 0.7;
    const CellArea used = sheet.usedArea();
    if (used.lastRow < used.firstRow) return;
    sheet.widenForWholeWords();
    const int lastCol = used.lastCol;
    double printedPoints = 0;
    for (int c = 1; c <= lastCol; ++c) printedPoints += sheet.columnWidthPoints(c);
    const PageMargins& m = sheet.margins();
    const bool landscape = printedPoints > (kA4WidthInches - m.left - m.right) * 72.0;
    const double pagePoints = ((landscape ? kA4HeightInches : kA4WidthInches) - m.left - m.right) * 72.0;
    int pagesWide = std::max(1, static_cast<int>(std::ceil(printedPoints * kLeastScale / pagePoints)));
    // The key columns print again at the left of each page across: only on
    // a sheet wider than a page, and only while they leave half of it to the
    // other columns; the pages then hold them as well.
    PageSetup& page = sheet.pageSetup();
    double keyPoints = 0;
    if (page.titleColumns && pagesWide > 1) {
        for (int c = page.titleColumns->first; c <= std::min(page.titleColumns->last, lastCol); ++c)
            keyPoints += sheet.columnWidthPoints(c);
        const double rest = pagePoints - keyPoints * kLeastScale;
        if (page.titleColumns->last > lastCol || 2 * keyPoints * kLeastScale > pagePoints) {
            page.titleColumns.reset();
            keyPoints = 0;
        } else {
            pagesWide = 1 + static_cast<int>(std::ceil(((printedPoints - keyPoints) * kLeastScale - rest) / rest));
        }
    } else {
        page.titleColumns.reset();
    }
    const double scale = std::min(1.0, pagesWide * pagePoints / (printedPoints + (pagesWide - 1) * keyPoints));
    // The columns of the first printed page: a title centred across more
    // would land between pages.
    int firstPageCol = lastCol;
    if (pagesWide > 1) {
        double across = 0;
        for (int c = 1; c <= lastCol; ++c) {
            across += sheet.columnWidthPoints(c) * scale;
            if (across > pagePoints) {
                firstPageCol = std::max(1, c - 1);
                break;
            }
        }
    }
    // A title alone in row 1 spans what prints, so it is centred on the page.
    for (const CellArea& title : sheet.merges()) {
        if (title.firstRow != 1 || title.lastRow != 1 || title.firstCol != 1 || title.lastCol == firstPageCol) continue;
        bool alone = true;
        for (int c = title.lastCol + 1; c <= lastCol && alone; ++c)
            alone = std::holds_alternative<std::monostate>(sheet.value(1, c));
        if (!alone) break;
        if (title.lastCol > firstPageCol)
            sheet.narrowMerge(title, firstPageCol);
        else
            sheet.range(1, 1, 1, firstPageCol).merge();
        break;
    }
    // Pictures stay inside the printed columns, and count for the rows.
    const std::map<int, double> heights =
        sheet.pictures().empty() ? std::map<int, double>{} : sheet.rowHeightsForFile();
    const double standard = sheet.defaultRowHeight().value_or(15.0);
    const auto heightOf = [&](int r) {
        const auto it = heights.find(r);
        return it != heights.end() ? it->second : standard;
    };
    int lastRow = used.lastRow;
    for (std::size_t i = 0; i < sheet.pictures().size(); ++i) {
        const SheetPicture& p = sheet.pictures()[i];
        double room = 0;
        for (int c = p.col; c <= lastCol; ++c) room += sheet.columnWidthPoints(c);
        room = std::min(room, pagePoints / scale);
        if (room > 0 && p.pixelWidth * p.scale * kPointsPerPixel > room) sheet.setPictureWidth(i, room);
        const SheetPicture& fitted = sheet.pictures()[i];
        double tall = fitted.pixelHeight * fitted.scale * kPointsPerPixel;
        int r = p.row;
        for (; tall > heightOf(r); ++r) tall -= heightOf(r);
        lastRow = std::max(lastRow, r);
    }
    const double pageHeight = ((landscape ? kA4WidthInches : kA4HeightInches) - m.top - m.bottom) * 72.0;
    // The heading rows print atop every page of a sheet taller than one.
    if (page.titleRows) {
        double tall = 0;
        for (int r = 1; r <= lastRow && tall * scale <= pageHeight; ++r)
            tall += heights.empty() ? sheet.rowHeight(r).value_or(standard) : heightOf(r);
        if (tall * scale <= pageHeight || page.titleRows->last > lastRow ||
            3 * (page.titleRows->last - page.titleRows->first + 1) * standard * scale > pageHeight)
            page.titleRows.reset();
    }
    page.printArea = CellArea{1, 1, lastRow, lastCol};
    page.fitPagesWide = pagesWide;
    page.fitPagesTall = 0;
    page.landscape = landscape;
    page.rowBreaks = PictureBreaks(sheet, heightOf, pageHeight / scale);
}

void SetUpPrinting(Workbook& book)
{
    for (std::size_t i = 0; i < book.sheetCount(); ++i) SetUpPrinting(book.sheet(i));
}

bool NamesSomething(std::u16string_view text) { return text.find_first_not_of(u" -/\t") != std::u16string_view::npos; }

std::u16string TidySheetName(std::u16string_view name)
{
    std::u16string out;
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t first = name.find_first_not_of(u" \t", at);
        if (first == std::u16string_view::npos) break;
        const std::size_t end = std::min(name.find_first_of(u" \t", first), name.size());
        if (!out.empty()) out += u' ';
        out += name.substr(first, end - first);
        at = end;
    }
    return out;
}

bool NameSheetAfter(Worksheet& sheet, std::initializer_list<std::u16string_view> names)
{
    for (std::u16string_view name : names) {
        if (!NamesSomething(name)) continue;
        const std::u16string plain = PlainSheetText(TidySheetName(name));
        const std::u16string whole = Cut(plain, kSheetNameUnits);
        if (whole.empty()) continue;
        if (sheet.setName(whole)) return true;
        for (int n = 2; n < 1000; ++n) {
            const std::u16string suffix = u" (" + Utf8ToUtf16(std::to_string(n)) + u")";
            if (sheet.setName(Cut(plain, kSheetNameUnits - suffix.size()) + suffix)) return true;
        }
    }
    return false;
}

} // namespace zembrik
