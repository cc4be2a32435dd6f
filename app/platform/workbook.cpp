/*
 * Keeps a workbook's sheets as sparse rows of cells, where a cell holds a value, an interned style
 * id and a cached text width. A Range carries a sheet and an area, and its setters pass the work
 * to that sheet, which changes single cells or records a default for a column or the whole sheet.
 * Changes mark column fits as stale, so that autofit measures again only what may differ. Row
 * heights for the file are worked out from the column widths, so the widths have to be settled
 * first. The workbook keeps sheet names unique without regard to case.
 */
#include "platform/workbook.h"

#include "model/utf.h"
#include "platform/export_worker.h"
#include "platform/png_encoder.h"
#include "platform/text_measurer.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace zembrik {

namespace {

constexpr std::size_t kMaxSheetNameUnits = 31;

// A block of cells a call may create one by one; beyond it the call fails
// rather than exhaust memory.
constexpr long long kMaxBlockCells = 4000000;

// The product is formed in 64 bits, as a large block would overflow an int. The limit itself
// passes: 100000 rows of 40 columns are 4000000 cells, and one more column throws.
void CheckBlockSize(const CellArea& a)
{
    const long long cells = static_cast<long long>(a.lastRow - a.firstRow + 1) * (a.lastCol - a.firstCol + 1);
    if (cells > kMaxBlockCells) throw WorkbookError("the block of " + std::to_string(cells) + " cells is too large");
}

void CheckCell(int row, int col)
{
    if (row < 1 || row > kMaxSheetRows || col < 1 || col > kMaxSheetColumns) {
        throw WorkbookError("cell (" + std::to_string(row) + ", " + std::to_string(col) + ") is outside the sheet");
    }
}

// The length counts UTF-16 units, so a character outside the basic plane takes two of the 31. An
// apostrophe is refused only at the two ends.
bool IsValidSheetName(std::u16string_view name)
{
    if (name.empty() || name.size() > kMaxSheetNameUnits) return false;
    if (name.front() == u'\'' || name.back() == u'\'') return false;
    return name.find_first_of(u"[]:*?/\\") == std::u16string_view::npos;
}

// Names are compared in this form, so "Rapor" and "RAPOR" count as the same sheet name.
QString Folded(std::u16string_view name)
{
    return QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded();
}

std::u16string ToU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

} // namespace

// ---- Range ----

Range& Range::setText(std::u16string_view text)
{
    // An empty text clears the cells instead of storing an empty string, so a cell without a style
    // of its own disappears and no longer widens the used area.
    if (text.empty()) return clearValue();
    sheet_->setValues(*this, Utf16ToUtf8(text));
    return *this;
}

// The temporary string lives until the call returns, which is as long as the view on it is needed.
Range& Range::setText(const QString& text) { return setText(std::u16string_view(ToU16(text))); }

Range& Range::setInteger(std::int32_t value)
{
    sheet_->setValues(*this, value);
    return *this;
}

Range& Range::setNumber(double value)
{
    // NaN or an infinity empties the cells, so that no earlier number stays behind and passes for
    // the new one.
    if (!std::isfinite(value)) return clearValue();
    sheet_->setValues(*this, value);
    return *this;
}

Range& Range::clearValue()
{
    sheet_->setValues(*this, std::monostate{});
    return *this;
}

Range& Range::setFontName(std::u16string_view name)
{
    constexpr std::size_t kMaxFontNameUnits = 31;
    if (name.size() > kMaxFontNameUnits) {
        // A surrogate pair in units 31 and 32 is dropped whole, which leaves 30 units.
        std::size_t cut = kMaxFontNameUnits;
        if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut; // keep the pair whole
        name = name.substr(0, cut);
    }
    std::string utf8 = Utf16ToUtf8(name);
    if (utf8.empty()) return *this;
    sheet_->restyle(*this, [&utf8](CellStyle& s) { s.fontName = utf8; });
    return *this;
}

Range& Range::setFontName(const QString& name) { return setFontName(std::u16string_view(ToU16(name))); }

Range& Range::setFontSize(double points)
{
    // NaN needs the isfinite test, since both comparisons are false for it and would let it
    // through.
    if (!std::isfinite(points) || points < 1 || points > 409) return *this;
    sheet_->restyle(*this, [points](CellStyle& s) { s.fontSize = points; });
    return *this;
}

Range& Range::setFontColor(std::uint32_t rgb)
{
    // The mask drops the top byte: 0xFF336699 and 0x336699 give the same style and so share one
    // table entry.
    sheet_->restyle(*this, [rgb](CellStyle& s) { s.fontColor = rgb & 0xFFFFFFu; });
    return *this;
}

Range& Range::setBold(bool on)
{
    sheet_->restyle(*this, [on](CellStyle& s) { s.bold = on; });
    return *this;
}

Range& Range::setItalic(bool on)
{
    sheet_->restyle(*this, [on](CellStyle& s) { s.italic = on; });
    return *this;
}

Range& Range::setFillColor(std::uint32_t rgb)
{
    sheet_->restyle(*this, [rgb](CellStyle& s) { s.fill = rgb & 0xFFFFFFu; });
    return *this;
}

Range& Range::setBorder(bool on)
{
    sheet_->restyle(*this, [on](CellStyle& s) { s.border = on; });
    return *this;
}

Range& Range::setHorizontalAlignment(int constant)
{
    if (auto a = horizontalAlignmentFrom(constant)) {
        sheet_->restyle(*this, [a](CellStyle& s) { s.horizontal = *a; });
    }
    return *this;
}

Range& Range::setVerticalAlignment(int constant)
{
    if (auto a = verticalAlignmentFrom(constant)) {
        sheet_->restyle(*this, [a](CellStyle& s) { s.vertical = *a; });
    }
    return *this;
}

Range& Range::setWrapText(bool on)
{
    sheet_->restyle(*this, [on](CellStyle& s) { s.wrap = on; });
    return *this;
}

Range& Range::setShrinkToFit(bool on)
{
    sheet_->restyle(*this, [on](CellStyle& s) { s.shrinkToFit = on; });
    return *this;
}

// Two decimals with the note " kg" give 0.00" kg", and zero or fewer decimals give a plain 0
// before the note. measure hands this format to ShownNumber, so a change of its form must be made
// there too.
Range& Range::setDecimals(int decimals, std::u16string_view after)
{
    std::string format(1, '0');
    if (decimals > 0) {
        format += '.';
        format.append(static_cast<std::size_t>(decimals), '0');
    }
    // A quote would end the quoted text early; none of the notes has one.
    std::string note = Utf16ToUtf8(after);
    std::erase(note, '"');
    if (!note.empty()) format += '"' + note + '"';
    sheet_->restyle(*this, [&format](CellStyle& s) { s.numberFormat = format; });
    return *this;
}

Range& Range::setRowHeight(double points)
{
    sheet_->setRowHeight(*this, points);
    return *this;
}

Range& Range::setColumnWidth(double characters)
{
    sheet_->setColumnWidth(*this, characters);
    return *this;
}

Range& Range::merge()
{
    if (kind_ != Kind::Cells) throw WorkbookError("only a block of cells can be merged");
    sheet_->merge(area_);
    return *this;
}

Range& Range::autofitColumns()
{
    sheet_->autofit(*this);
    return *this;
}

Range& Range::select()
{
    // The top left cell of the range becomes the anchor of the next picture that addPicture takes.
    sheet_->selectedRow_ = area_.firstRow;
    sheet_->selectedCol_ = area_.firstCol;
    return *this;
}

// ---- Worksheet ----

bool Worksheet::setName(std::u16string_view name)
{
    if (written_) return false; // the file has its name
    // The sheet itself is left out of the name check, so a change of case alone, "Rapor" to
    // "RAPOR", goes through.
    if (!IsValidSheetName(name) || book_->nameInUse(name, this)) return false;
    // This has to come before the assignment, because the workbook frees the old name, which is
    // still in name_ here.
    book_->renamed(name_, name);
    name_ = std::u16string(name);
    return true;
}

// " A/B " becomes "A_B", and a text of blanks alone becomes empty. Length and apostrophes are not
// looked at, so setName can still refuse the result.
std::u16string PlainSheetText(std::u16string_view name)
{
    // Blanks at either end are strays of texts made to follow another
    // (" Alt Bölümler" after a class name); alone they would name the sheet.
    const std::size_t first = name.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    std::u16string plain(name.substr(first, name.find_last_not_of(u' ') + 1 - first));
    for (char16_t& c : plain)
        if (std::u16string_view(u"[]:*?/\\").find(c) != std::u16string_view::npos) c = u'_';
    return plain;
}

bool Worksheet::setPlainName(std::u16string_view name) { return setName(PlainSheetText(name)); }

void Worksheet::checkOpen() const
{
    if (written_) throw WorkbookError("the sheet \"" + Utf16ToUtf8(name_) + "\" is written already");
}

// Drops the content but keeps name_, which checkOpen puts into its message. New ranges and
// pictures throw from here on.
void Worksheet::release()
{
    written_ = true;
    rows_ = {};
    columns_ = {};
    rowHeights_ = {};
    merges_.clear();
    wholeTexts_ = {};
    pictures_ = {};
    fits_ = {};
}

Range Worksheet::cell(int row, int col)
{
    checkOpen();
    CheckCell(row, col);
    return Range(*this, Range::Kind::Cells, {row, col, row, col});
}

// The corners may come in any order: (5, 7) and (2, 3) give rows 2 to 5 and columns 3 to 7.
Range Worksheet::range(int row1, int col1, int row2, int col2)
{
    checkOpen();
    CheckCell(row1, col1);
    CheckCell(row2, col2);
    return Range(*this, Range::Kind::Cells,
                 {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)});
}

// The kind, not the area, tells restyle to record a column default; treated as a block, the range
// would create a cell in each row of the sheet.
Range Worksheet::column(int col)
{
    checkOpen();
    CheckCell(1, col);
    return Range(*this, Range::Kind::Columns, {1, col, kMaxSheetRows, col});
}

Range Worksheet::allCells()
{
    checkOpen();
    return Range(*this, Range::Kind::Sheet, {1, 1, kMaxSheetRows, kMaxSheetColumns});
}

Range Worksheet::usedRange()
{
    checkOpen();
    return Range(*this, Range::Kind::Cells, usedArea());
}

CellArea Worksheet::usedArea() const
{
    if (rows_.empty()) return {};
    // Rows are kept in order, so their ends give the row bounds. The column bounds start reversed
    // and widen with each row. A row in rows_ must hold at least one cell, as begin() and rbegin()
    // are read unchecked; setValue keeps to this by erasing a row with its last cell. Cells that
    // have only a style count as well.
    CellArea a{rows_.begin()->first, kMaxSheetColumns, rows_.rbegin()->first, 1};
    for (const auto& [r, row] : rows_) {
        a.firstCol = std::min(a.firstCol, row.begin()->first);
        a.lastCol = std::max(a.lastCol, row.rbegin()->first);
    }
    return a;
}

CellValue Worksheet::value(int row, int col) const
{
    CheckCell(row, col);
    auto r = rows_.find(row);
    if (r == rows_.end()) return {};
    auto c = r->second.find(col);
    return c == r->second.end() ? CellValue{} : c->second.value;
}

// A cell that does not exist answers with the style it would get on being created.
CellStyle Worksheet::style(int row, int col) const
{
    CheckCell(row, col);
    auto r = rows_.find(row);
    if (r != rows_.end()) {
        auto c = r->second.find(col);
        if (c != r->second.end()) return book_->styles().style(c->second.style);
    }
    return book_->styles().style(styleForNewCell(col));
}

// The column's own width comes before the sheet's. With neither the result is empty, and the
// callers here put kDefaultColumnWidth in its place.
std::optional<double> Worksheet::columnWidth(int col) const
{
    auto it = columns_.find(col);
    if (it != columns_.end() && it->second.width) return it->second.width;
    return sheetColumnWidth_;
}

std::optional<double> Worksheet::rowHeight(int row) const
{
    auto it = rowHeights_.find(row);
    if (it != rowHeights_.end()) return it->second;
    return defaultRowHeight_;
}

// A column may have an entry for its width alone; it then has no style, and the sheet's applies.
StyleId Worksheet::styleForNewCell(int col) const
{
    auto it = columns_.find(col);
    if (it != columns_.end() && it->second.style) return *it->second.style;
    return sheetStyle_;
}

// Changes a copy of each style met, interns it and swaps the ids, so cells of one look go on
// sharing a table entry. A block creates its missing cells, since they must carry the style even
// when empty. A column or the whole sheet changes its default and the cells already there, without
// creating new ones.
template <typename Change>
void Worksheet::restyle(const Range& range, Change change)
{
    StyleTable& styles = book_->styles();
    // A range mostly holds a few looks: a short list before the table spares
    // an allocation per call, and exports make hundreds of calls per sheet.
    std::array<std::pair<StyleId, StyleId>, 8> recent{};
    std::size_t recentCount = 0;
    std::unordered_map<StyleId, StyleId> memo;
    // The setters' changes write fixed values, so the same old id gives the same new one, and one
    // answer serves all cells of that look.
    auto restyled = [&](StyleId id) {
        for (std::size_t i = 0; i < recentCount; ++i)
            if (recent[i].first == id) return recent[i].second;
        if (auto it = memo.find(id); it != memo.end()) return it->second;
        CellStyle s = styles.style(id);
        change(s);
        const StyleId next = styles.intern(s);
        if (recentCount < recent.size())
            recent[recentCount++] = {id, next};
        else
            memo.emplace(id, next);
        return next;
    };
    auto restyleCell = [&](int r, int c, Cell& cell) {
        StyleId next = restyled(cell.style);
        // With the style unchanged the cached width still holds, and the column fit need not be
        // touched.
        if (next == cell.style) return;
        // The old width is taken before it is reset, because cellChanged compares it with the
        // column's widest.
        float old = cell.widthPx;
        cell.style = next;
        cell.widthPx = -1;
        cellChanged(r, c, old);
    };

    const CellArea& a = range.area();
    switch (range.kind()) {
    case Range::Kind::Cells:
        CheckBlockSize(a);
        for (int r = a.firstRow; r <= a.lastRow; ++r) {
            Row& row = rows_[r];
            for (int c = a.firstCol; c <= a.lastCol; ++c) {
                auto [it, inserted] = row.try_emplace(c);
                // A new cell starts from the column's or the sheet's style, so the change adds to
                // that look instead of replacing it.
                if (inserted) it->second.style = styleForNewCell(c);
                // The mark makes setValue keep the cell, with its look, when its value is cleared
                // later.
                it->second.ownStyle = true;
                restyleCell(r, c, it->second);
            }
        }
        break;
    case Range::Kind::Columns:
        for (int c = a.firstCol; c <= a.lastCol; ++c) {
            Column& column = columns_[c];
            // A column without a style starts from the sheet's and has its own from here on, which
            // is why a later change to the sheet goes through the column styles too.
            column.style = restyled(column.style.value_or(sheetStyle_));
            for (auto& [r, row] : rows_) {
                auto it = row.find(c);
                if (it != row.end()) restyleCell(r, c, it->second);
            }
            // One stale mark for the column replaces the single rows that cellChanged may have
            // queued just before.
            columnChanged(c);
        }
        break;
    case Range::Kind::Sheet:
        sheetStyle_ = restyled(sheetStyle_);
        for (auto& [c, column] : columns_) {
            // Without this, new cells in a styled column would miss the change, as the column's
            // style wins over the sheet's.
            if (column.style) column.style = restyled(*column.style);
        }
        for (auto& [r, row] : rows_) {
            for (auto& [c, cell] : row) restyleCell(r, c, cell);
        }
        for (auto& [c, fit] : fits_) fit.valid = false;
        break;
    }
}

void Worksheet::setValues(const Range& range, const CellValue& value)
{
    if (range.kind() != Range::Kind::Cells) throw WorkbookError("a value needs a block of cells");
    const CellArea& a = range.area();
    // Both checks come before the first cell is written, so a refused call leaves the sheet as it
    // was.
    CheckBlockSize(a);
    for (int r = a.firstRow; r <= a.lastRow; ++r) {
        for (int c = a.firstCol; c <= a.lastCol; ++c) setValue(r, c, value);
    }
}

void Worksheet::setValue(int row, int col, const CellValue& value)
{
    // Clearing creates no cells. A cell with its own style stays as an empty one; any other is
    // erased, and its row too when that was the last cell in it.
    if (std::holds_alternative<std::monostate>(value)) {
        auto r = rows_.find(row);
        if (r == rows_.end()) return;
        auto c = r->second.find(col);
        if (c == r->second.end()) return;
        // Read before the erase below, after which the iterator is no longer valid.
        float old = c->second.widthPx;
        if (c->second.ownStyle) {
            c->second.value = std::monostate{};
            c->second.widthPx = -1;
        } else {
            r->second.erase(c);
            if (r->second.empty()) rows_.erase(r);
        }
        cellChanged(row, col, old);
        return;
    }
    Row& r = rows_[row];
    auto [it, inserted] = r.try_emplace(col);
    if (inserted) it->second.style = styleForNewCell(col);
    float old = it->second.widthPx;
    it->second.value = value;
    it->second.widthPx = -1;
    cellChanged(row, col, old);
}

void Worksheet::setRowHeight(const Range& range, double points)
{
    if (!std::isfinite(points)) return;
    points = std::clamp(points, 0.0, kMaxRowHeight);
    if (range.kind() == Range::Kind::Cells) {
        for (int r = range.area().firstRow; r <= range.area().lastRow; ++r) rowHeights_[r] = points;
    } else {
        // A column range covers all rows, so like the whole sheet it sets the default. Heights of
        // single rows would win over that default and are dropped.
        defaultRowHeight_ = points;
        rowHeights_.clear();
    }
}

void Worksheet::setColumnWidth(const Range& range, double characters)
{
    if (!std::isfinite(characters)) return;
    characters = std::clamp(characters, 0.0, kMaxColumnWidth);
    if (range.kind() == Range::Kind::Sheet) {
        sheetColumnWidth_ = characters;
        // Only the width is reset, because the entry may also carry the column's style.
        for (auto& [c, column] : columns_) column.width.reset();
        return;
    }
    // A block of cells sets the width of the whole columns it lies in.
    for (int c = range.area().firstCol; c <= range.area().lastCol; ++c) columns_[c].width = characters;
}

// Overlapping merges are joined into one that encloses them. With B1:B3 and A3:A4 present, merging
// A1:B1 takes in the first and grows to A1:B3, which now meets the second and ends as A1:B4.
void Worksheet::merge(const CellArea& area)
{
    if (area.firstRow == area.lastRow && area.firstCol == area.lastCol) return;
    if (merges_.find(area)) return;
    CellArea merged = area;
    // Taking in one merge can make the area touch another, so repeat.
    for (std::vector<std::size_t> touched = merges_.touching(merged); !touched.empty();
         touched = merges_.touching(merged)) {
        for (std::size_t slot : touched) {
            const CellArea& m = merges_[slot];
            merged.firstRow = std::min(merged.firstRow, m.firstRow);
            merged.firstCol = std::min(merged.firstCol, m.firstCol);
            merged.lastRow = std::max(merged.lastRow, m.lastRow);
            merged.lastCol = std::max(merged.lastCol, m.lastCol);
            // The entries of `touched` still to come are slot numbers as well, so remove must
            // leave the other slots in place.
            merges_.remove(slot);
        }
    }
    merges_.add(merged);
    // Merged cells do not count in autofit, so cells newly under the merge may have held a
    // column's greatest width.
    for (int c = merged.firstCol; c <= merged.lastCol; ++c) columnChanged(c);
}

// Cuts a merge at its right side. Columns 2 to 6 of one row with lastCol 4 leave 2 to 4; with
// lastCol 2 a single cell would remain, so the merge is removed. `merge` is a copy, so its lastCol
// still gives the old end in the loop after the slot has changed.
void Worksheet::narrowMerge(CellArea merge, int lastCol)
{
    const std::optional<std::size_t> slot = merges_.find(merge);
    if (!slot || lastCol >= merge.lastCol) return;
    if (lastCol <= merge.firstCol && merge.firstRow == merge.lastRow)
        merges_.remove(*slot);
    else
        merges_.setLastCol(*slot, lastCol);
    for (int c = lastCol; c <= merge.lastCol; ++c) columnChanged(c);
}

// With a widest text of 80 pixels, a change to a cell of 50 can only raise the maximum, so its row
// is queued. A change to the cell of 80 may lower it, which only a new pass over the column can
// tell. A negative old width was not measured and cannot be the maximum.
void Worksheet::cellChanged(int row, int col, float oldWidthPx)
{
    auto it = fits_.find(col);
    if (it == fits_.end() || !it->second.valid) return;
    FitState& fit = it->second;
    if (oldWidthPx >= 0 && oldWidthPx >= fit.maxPx) {
        // The widest cell may have shrunk: measure the column again.
        fit.valid = false;
        fit.pendingRows.clear();
    } else {
        fit.pendingRows.push_back(row);
    }
}

void Worksheet::columnChanged(int col)
{
    auto it = fits_.find(col);
    if (it != fits_.end()) {
        it->second.valid = false;
        it->second.pendingRows.clear();
    }
}

float Worksheet::measure(Cell& cell)
{
    if (cell.widthPx >= 0) return cell.widthPx;
    // Holds the figures that `shown` points to, and so has to live until the text is measured.
    std::string number;
    std::string_view shown;
    if (const auto* text = std::get_if<std::string>(&cell.value)) {
        shown = *text;
    } else if (const auto* i = std::get_if<std::int32_t>(&cell.value)) {
        shown = number = std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&cell.value)) {
        // The cell's number format goes in, so the width is that of the figures and note shown,
        // not of the bare value.
        shown = number = ShownNumber(*d, book_->styles().style(cell.style).numberFormat);
    }
    cell.widthPx = static_cast<float>(book_->measurer().widthPx(cell.style, book_->styles().style(cell.style), shown));
    return cell.widthPx;
}

namespace {

// Lines a text takes when wrapped at blanks into `widthPx`; a word wider
// than the width breaks inside, as the spreadsheet programs break it.
int WrappedLines(TextMeasurer& m, StyleId id, const CellStyle& style, const QString& text, double widthPx)
{
    const auto px = [&](const QString& t) { return m.widthPx(id, style, t.toStdString()); };
    // The width can arrive as zero or less once the padding is taken off a narrow column, and it
    // is divided by below.
    const double room = std::max(widthPx, 1.0);
    // A word of 250 pixels in a room of 100 takes 3 lines, and an empty line still takes 1.
    const auto linesOf = [&](const QString& line) { return std::max(1, static_cast<int>(std::ceil(px(line) / room))); };
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The first word is taken however wide it is. With a room of 100, words of 40, 40 and
            // 50 and blanks of 5, the first two make 85 and fit, while the third would make 140
            // and starts a second line.
            if (line.isEmpty() || px(longer) <= room) {
                line = longer;
                continue;
            }
            lines += linesOf(line);
            line = word;
        }
        lines += linesOf(line);
    }
    return lines;
}

} // namespace

namespace {

constexpr double kDefaultColumnWidth = 8.43;
constexpr double kDigitPx = 7.0;
constexpr double kCellPaddingPx = 7.0; // as autofit leaves around a text

} // namespace

// A column without a set width gives (8.43 * 7 + 5) * 0.75, about 48 points.
double Worksheet::columnWidthPoints(int col) const
{
    // Characters of the digit width, plus the cell's padding, at 96 dpi.
    return (columnWidth(col).value_or(kDefaultColumnWidth) * kDigitPx + 5.0) * 0.75;
}

// Only widens. The first pass gives a column room for the longest word of its wrapped cells, so
// that no word breaks inside. The second gives the blocks in wholeTexts_ room for their text on
// one line, and comes after because it counts the widths the first has set. The widths are set
// through column(), which throws once the sheet is released.
void Worksheet::widenForWholeWords()
{
    TextMeasurer& measurer = *book_->measurer_;
    std::map<int, double> widestPx;
    for (const auto& [r, row] : rows_) {
        ExportSubStep();
        for (const auto& [c, cell] : row) {
            const auto* text = std::get_if<std::string>(&cell.value);
            const CellStyle& style = book_->styles().style(cell.style);
            if (text == nullptr || !style.wrap) continue;
            // A merge over several columns offers more room than this one column, so its words
            // must not widen it. A merge down a single column still counts.
            if (const CellArea* m = merges_.at(r, c); m != nullptr && m->firstCol != m->lastCol) continue;
            for (const QString& word :
                 QString::fromStdString(*text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                const double px = measurer.widthPx(cell.style, style, word.toStdString());
                double& widest = widestPx[c];
                widest = std::max(widest, px);
            }
        }
    }
    for (const auto& [c, px] : widestPx) {
        const double needed = ColumnWidthForTextPx(px);
        if (needed > columnWidth(c).value_or(kDefaultColumnWidth)) column(c).setColumnWidth(needed);
    }
    for (const CellArea& block : wholeTexts_) {
        const auto row = rows_.find(block.firstRow);
        if (row == rows_.end()) continue;
        const auto cell = row->second.find(block.firstCol);
        if (cell == row->second.end()) continue;
        const auto* text = std::get_if<std::string>(&cell->second.value);
        if (text == nullptr) continue;
        const CellStyle& style = book_->styles().style(cell->second.style);
        const double needed = measurer.widthPx(cell->second.style, style, *text) + kCellPaddingPx;
        // Columns show 5 pixels beside their digit widths.
        double has = 0;
        for (int c = block.firstCol; c <= block.lastCol; ++c)
            has += columnWidth(c).value_or(kDefaultColumnWidth) * kDigitPx + 5.0;
        // The last column takes the whole shortfall. Two default columns have 128.02 pixels; a
        // text that needs 163.02 lacks 35, which is 5 characters, so the last goes from 8.43 to
        // 13.43.
        if (needed > has)
            column(block.lastCol)
                .setColumnWidth(columnWidth(block.lastCol).value_or(kDefaultColumnWidth) + (needed - has) / kDigitPx);
    }
}

// Raises rows so that wrapped texts show in full, working on a copy and leaving the sheet's own
// heights alone. Three lines at 10 points need 3 * 10 * 1.25 + 2.5 = 40 points. Over two merged
// rows of 15 points 10 are lacking, and the last row becomes 25.
std::map<int, double> Worksheet::rowHeightsForFile() const
{
    constexpr double kLineSpacing = 1.25; // of the font size, in points
    constexpr double kRowPaddingPt = 2.5;
    std::map<int, double> heights = rowHeights_;
    const double standard = defaultRowHeight_.value_or(15.0);
    // Reads the heights as raised so far, so a later cell of the row adds only what is still
    // lacking.
    const auto heightOf = [&](int r) {
        auto it = heights.find(r);
        return it != heights.end() ? it->second : standard;
    };
    const auto columnPx = [&](int c) { return columnWidth(c).value_or(kDefaultColumnWidth) * kDigitPx; };
    TextMeasurer& measurer = *book_->measurer_;
    for (const auto& [r, row] : rows_) {
        ExportSubStep();
        for (const auto& [c, cell] : row) {
            const auto* text = std::get_if<std::string>(&cell.value);
            const CellStyle& style = book_->styles().style(cell.style);
            if (text == nullptr || !style.wrap) continue;
            const CellArea* merged = merges_.at(r, c);
            // A cell under a merge shows nothing but the merge's first one.
            if (merged != nullptr && (merged->firstRow != r || merged->firstCol != c)) continue;
            const CellArea block = merged != nullptr ? *merged : CellArea{r, c, r, c};
            // Starting below zero takes the padding off once for the block, not once for each
            // column. One default column leaves 59.01 - 7 = 52.01 pixels.
            double widthPx = -kCellPaddingPx;
            for (int k = block.firstCol; k <= block.lastCol; ++k) widthPx += columnPx(k);
            const int lines = WrappedLines(measurer, cell.style, style, QString::fromStdString(*text), widthPx);
            const double needed = lines * style.fontSize * kLineSpacing + kRowPaddingPt;
            double has = 0;
            for (int k = block.firstRow; k <= block.lastRow; ++k) has += heightOf(k);
            if (needed > has) heights[block.lastRow] = std::min(kMaxRowHeight, heightOf(block.lastRow) + needed - has);
        }
    }
    return heights;
}

// Sets column widths from the widest text. Columns with a stale fit are measured together in one
// pass over the rows; the others look only at the rows queued since the last fit, which keeps a
// call after each added row cheap.
void Worksheet::autofit(const Range& range)
{
    CellArea a = range.area();
    if (range.kind() == Range::Kind::Sheet) {
        if (rows_.empty()) return;
        // Without this a whole-sheet range would set up a fit for each column the sheet can have.
        a = usedArea();
    }
    const int first = a.firstCol;
    const int last = a.lastCol;
    std::vector<FitState*> fits(static_cast<std::size_t>(last - first + 1));
    std::vector<char> fresh(fits.size(), 0); // to measure afresh, all in one pass over the rows
    bool anyFresh = false;
    for (int c = first; c <= last; ++c) {
        FitState& fit = fits_[c];
        // The pointers are used after later insertions into fits_, so its container must keep
        // elements in place.
        fits[static_cast<std::size_t>(c - first)] = &fit;
        if (!fit.valid) {
            fit.maxPx = 0;
            fit.pendingRows.clear();
            fresh[static_cast<std::size_t>(c - first)] = 1;
            anyFresh = true;
        }
    }
    auto consider = [&](int r, int c, Cell& cell) {
        // A merged text has more room than one column, so it does not count.
        if (merges_.at(r, c) != nullptr) return;
        FitState& fit = *fits[static_cast<std::size_t>(c - first)];
        fit.maxPx = std::max(fit.maxPx, measure(cell));
    };

    if (anyFresh) {
        for (auto& [r, row] : rows_) {
            ExportSubStep();
            for (auto it = row.lower_bound(first); it != row.end() && it->first <= last; ++it) {
                if (fresh[static_cast<std::size_t>(it->first - first)]) consider(r, it->first, it->second);
            }
        }
    }
    for (int c = first; c <= last; ++c) {
        FitState& fit = *fits[static_cast<std::size_t>(c - first)];
        if (!fresh[static_cast<std::size_t>(c - first)]) {
            // A row can be queued twice, or its cell be gone by now. The repeat costs only a look
            // at the cached width, and a missing cell is passed over.
            for (int r : fit.pendingRows) {
                auto row = rows_.find(r);
                if (row == rows_.end()) continue;
                auto it = row->second.find(c);
                if (it != row->second.end()) consider(r, c, it->second);
            }
        }
        fit.pendingRows.clear();
        fit.valid = true;
        // A column without any measured text keeps the width it has.
        if (fit.maxPx > 0) columns_[c].width = ColumnWidthForTextPx(fit.maxPx);
    }
}

// Anchors the picture at the cell chosen by select and returns the index that setPictureWidth
// expects. The picture is added only after it has been encoded, so a failure leaves the list as it
// was.
std::size_t Worksheet::addPicture(const QImage& image, bool transparentCorner)
{
    checkOpen();
    if (image.isNull()) throw WorkbookError("the picture is empty");
    SheetPicture added;
    added.row = selectedRow_;
    added.col = selectedCol_;
    added.pixelWidth = image.width();
    added.pixelHeight = image.height();
    added.png = EncodePng(image, transparentCorner);
    if (added.png.isEmpty()) throw WorkbookError("the picture cannot be encoded");
    pictures_.push_back(std::move(added));
    return pictures_.size() - 1;
}

void Worksheet::setPictureWidth(std::size_t index, double points)
{
    SheetPicture& p = pictures_.at(index);
    if (!std::isfinite(points) || points <= 0) return;
    // Points become pixels at 96 dpi: 75 points are 100 pixels, so a picture 200 pixels wide gets
    // the scale 0.5. The division relies on addPicture refusing null images.
    p.scale = points * 96.0 / 72.0 / p.pixelWidth;
}

// ---- Workbook ----

Workbook::Workbook(std::u16string_view defaultSheetName) : measurer_(std::make_unique<TextMeasurer>())
{
    // It comes from a language file: a plain name, short enough for its number.
    defaultName_ = PlainSheetText(defaultSheetName.substr(0, 20));
    while (!defaultName_.empty() && defaultName_.front() == u'\'') defaultName_.erase(0, 1);
    // Blanks or apostrophes alone leave nothing, and sheets would be named by bare numbers. The 20
    // units kept above leave 11 of the 31 for the number.
    if (defaultName_.empty()) defaultName_ = u"Sheet";
}
Workbook::~Workbook() = default;

Worksheet& Workbook::addWorksheet()
{
    if (stream_) writeWaitingSheets();
    std::u16string name;
    // The search goes on from the last number given, so it does not try all names again. If the
    // next is 2 and a sheet was renamed to "sheet2", the new one gets 3.
    for (;; ++nextDefault_) {
        name = defaultName_ + Utf8ToUtf16(std::to_string(nextDefault_));
        if (foldedNames_.count(ToU16(Folded(name))) == 0) break;
    }
    ++nextDefault_;
    foldedNames_.insert(ToU16(Folded(name)));
    // The sheets are held by pointer, so references handed out earlier stay good when the vector
    // grows.
    sheets_.push_back(std::unique_ptr<Worksheet>(new Worksheet(*this, std::move(name))));
    return *sheets_.back();
}

bool Workbook::nameInUse(std::u16string_view name, const Worksheet* except) const
{
    const std::u16string folded = ToU16(Folded(name));
    if (foldedNames_.count(folded) == 0) return false;
    // A taken name is still free for the sheet that bears it itself, whatever the case.
    return except == nullptr || ToU16(Folded(except->name())) != folded;
}

void Workbook::renamed(std::u16string_view from, std::u16string_view to)
{
    const std::u16string freed = ToU16(Folded(from));
    // Erasing comes first: when only the case changes both folded names are equal, and the other
    // order would lose the name.
    foldedNames_.erase(freed);
    foldedNames_.insert(ToU16(Folded(to)));
    // A freed default name is the first free one again.
    const std::u16string kDefault = ToU16(Folded(defaultName_));
    // With the default "Sheet" and 5 as the next number, freeing "Sheet2" sets the next back to 2.
    // A name no longer than the default has no digits, and the test also keeps front() below from
    // reading an empty view.
    if (freed.size() <= kDefault.size() || freed.compare(0, kDefault.size(), kDefault) != 0) return;
    const std::u16string_view digits = std::u16string_view(freed).substr(kDefault.size());
    // addWorksheet makes no numbers with a leading zero, so such a name frees none. Nine digits
    // fit in an int, while ten could overflow it.
    if (digits.front() == u'0' || digits.size() > 9) return;
    int n = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9') return;
        n = n * 10 + (c - u'0');
    }
    nextDefault_ = std::min(nextDefault_, n);
}

} // namespace zembrik
