#pragma once
// An in-memory workbook: sheets of cells with values and looks, merges,
// column widths, row heights, pictures and page margins. Nothing reaches a
// file until save(), which writes the whole workbook as .xlsx and may run
// again after further changes. A workbook of a sheet per pupil can instead
// be written as it is made (writeAsAdded): each sheet goes to the file when
// the next is added and lets its cells go.
//
// Rows and columns count from 1. A call outside (1, 1) to (1,048,576, 16,384),
// or one that would create more than four million cells at once, throws
// WorkbookError and changes nothing.

#include "common/atomic_file.h"
#include "platform/cell_area.h"
#include "platform/merge_index.h"
#include "platform/workbook_style.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

class QString;

namespace zembrik {

inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;
inline constexpr double kMaxColumnWidth = 255.0;
inline constexpr double kMaxRowHeight = 409.0;

class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts are UTF-8. An empty text is no value.
using CellValue = std::variant<std::monostate, std::string, std::int32_t, double>;

struct SheetPicture {
    int row = 1; // anchor: the top-left corner of this cell
    int col = 1;
    QByteArray png;
    int pixelWidth = 0;
    int pixelHeight = 0;
    double scale = 1.0; // of the shown size against the pixels at 96 dpi
};

struct PageMargins { // inches
    double left = 0.7;
    double top = 0.75;
    double right = 0.7;
    double bottom = 0.75;
};

// How a sheet prints: the cells that print, how many pages wide and tall
// they are fitted to (0: not fitted that way), and the paper's turn.
// The print titles: rows printed atop every page, columns at the left of
// every page across (first and last, inclusive).
struct LineSpan {
    int first = 1;
    int last = 1;
    friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

struct PageSetup {
    std::optional<CellArea> printArea;
    int fitPagesWide = 0;
    int fitPagesTall = 0;
    bool landscape = false;
    std::optional<LineSpan> titleRows;
    std::optional<LineSpan> titleColumns;
    // Rows that begin a printed page, ascending (below row 1).
    std::vector<int> rowBreaks;
};

class Workbook;
class Worksheet;

// Runs the packing of a saved file (the library writing and zipping the
// sheets, one long call that takes no steps) given as `pack`; empty: in place.
using PackingRunner = std::function<void(const std::function<void()>& pack)>;

// What a range call reaches: a block of cells, whole columns, or the sheet.
class Range {
public:
    enum class Kind { Cells, Columns, Sheet };

    Kind kind() const { return kind_; }
    const CellArea& area() const { return area_; }

    // Values go to every cell of a block of cells.
    Range& setText(std::u16string_view text);
    Range& setText(const QString& text);
    Range& setInteger(std::int32_t value);
    Range& setNumber(double value); // a non-finite number leaves the cells empty
    Range& clearValue();

    Range& setFontName(std::u16string_view name);
    Range& setFontName(const QString& name);
    Range& setFontSize(double points);
    Range& setFontColor(std::uint32_t rgb);
    Range& setBold(bool on);
    Range& setItalic(bool on);
    Range& setFillColor(std::uint32_t rgb);
    Range& setBorder(bool on);
    Range& setHorizontalAlignment(int constant);
    Range& setVerticalAlignment(int constant);
    Range& setWrapText(bool on);
    Range& setShrinkToFit(bool on);
    // A number shown with `decimals` places, as text of the same look would
    // be, but sortable and summable as a number; `after` is shown after the
    // figures as part of the look (a bracketed note), the value stays the
    // number.
    Range& setDecimals(int decimals, std::u16string_view after = {});
    Range& setRowHeight(double points);       // the whole sheet: its default height
    Range& setColumnWidth(double characters); // the whole sheet: every column
    // One area, never across; merges it touches are taken in.
    Range& merge();
    // Fits the widths of the range's columns (the whole sheet: the used
    // range's columns) to their widest shown text.
    Range& autofitColumns();
    // Makes the top-left cell the selected cell (where pictures go).
    Range& select();

private:
    friend class Worksheet;
    Range(Worksheet& sheet, Kind kind, CellArea area) : sheet_(&sheet), kind_(kind), area_(area) {}

    Worksheet* sheet_;
    Kind kind_;
    CellArea area_;
};

// A text with the characters a spreadsheet refuses in a sheet's name
// ([ ] : * ? / \) made "_", and no blanks at either end.
std::u16string PlainSheetText(std::u16string_view name);

class Worksheet {
public:
    const std::u16string& name() const { return name_; }
    // False, and the name stays, for a name of more than 31 UTF-16 units or
    // none, one with [ ] : * ? / \, an apostrophe at either end, or the name
    // of another sheet of the workbook in any case.
    bool setName(std::u16string_view name);
    // setName after each character a sheet name may not hold ([ ] : * ? / \)
    // became "_": names made of class and student names keep them apart.
    bool setPlainName(std::u16string_view name);

    Range cell(int row, int col);
    Range range(int row1, int col1, int row2, int col2); // corners in either order
    Range column(int col);
    Range allCells();
    // The smallest block holding every cell with a value or its own format.
    Range usedRange();
    CellArea usedArea() const;

    CellValue value(int row, int col) const;
    CellStyle style(int row, int col) const;
    std::optional<double> columnWidth(int col) const;
    std::optional<double> rowHeight(int row) const;
    std::optional<double> defaultRowHeight() const { return defaultRowHeight_; }
    const std::vector<CellArea>& merges() const { return merges_.areas(); }
    // The merged area over the cell, or null.
    const CellArea* mergeAt(int row, int col) const { return merges_.at(row, col); }
    // Narrows a row-wide merge to its first `lastCol` columns (a merge of one
    // cell is dropped). By value: the merge may be an entry of merges(),
    // which this changes.
    void narrowMerge(CellArea merge, int lastCol);

    int selectedRow() const { return selectedRow_; }
    int selectedCol() const { return selectedCol_; }

    PageMargins& margins() { return margins_; }
    const PageMargins& margins() const { return margins_; }
    PageSetup& pageSetup() { return pageSetup_; }
    const PageSetup& pageSetup() const { return pageSetup_; }
    // A column's width in points as it shows (the sheet's or the default
    // width when it has none of its own).
    double columnWidthPoints(int col) const;
    // Widens each column that holds a wrapped text alone (not merged with
    // others) to the text's widest word, so that no word breaks inside; and
    // the last column of each block kept whole to what its text needs.
    void widenForWholeWords();
    // A merged block whose text must print whole (a date, a name): autofit
    // passes merged cells over, so widenForWholeWords gives it its room.
    void keepTextWhole(const CellArea& block)
    {
        checkOpen();
        wholeTexts_.push_back(block);
    }

    // At the selected cell, shown at its pixel size at 96 dpi. With
    // `transparentCorner`, every pixel of the top-left pixel's colour becomes
    // see-through (the image itself is left as it is). Returns the picture's
    // index.
    std::size_t addPicture(const QImage& image, bool transparentCorner);
    // The height follows the width.
    void setPictureWidth(std::size_t index, double points);
    const std::vector<SheetPicture>& pictures() const { return pictures_; }
    // Whether the sheet went to the file already (Workbook::writeAsAdded):
    // it keeps its name, and a further change of it throws WorkbookError.
    bool written() const { return written_; }

    // For the writer: rows in order, each with its cells in column order.
    struct Cell {
        CellValue value;
        StyleId style = kDefaultStyle;
        bool ownStyle = false;
        float widthPx = -1; // measured shown width; below 0 when not yet measured
    };
    using Row = std::map<int, Cell>;
    const std::map<int, Row>& rows() const { return rows_; }
    struct Column {
        std::optional<double> width;
        std::optional<StyleId> style;
    };
    const std::map<int, Column>& columns() const { return columns_; }
    const std::map<int, double>& rowHeights() const { return rowHeights_; }
    // rowHeights() with each row raised to what its wrapped texts need in
    // their column (or merged block) widths, so no text runs over the next
    // row; a text in a block of several rows grows the block's last row.
    std::map<int, double> rowHeightsForFile() const;
    StyleId sheetStyle() const { return sheetStyle_; }
    std::optional<double> sheetColumnWidth() const { return sheetColumnWidth_; }

    Workbook& workbook() { return *book_; }
    const Workbook& workbook() const { return *book_; }

private:
    friend class Workbook;
    friend class Range;
    Worksheet(Workbook& book, std::u16string name) : book_(&book), name_(std::move(name)) {}

    template <typename Change>
    void restyle(const Range& range, Change change);
    void setValues(const Range& range, const CellValue& value);
    void setValue(int row, int col, const CellValue& value);
    void setRowHeight(const Range& range, double points);
    void setColumnWidth(const Range& range, double characters);
    void merge(const CellArea& area);
    void autofit(const Range& range);
    float measure(Cell& cell);
    void cellChanged(int row, int col, float oldWidthPx);
    void columnChanged(int col);
    StyleId styleForNewCell(int col) const;
    void checkOpen() const;
    // Written: the cells and looks go, the name stays.
    void release();

    Workbook* book_;
    std::u16string name_;
    std::map<int, Row> rows_;
    std::map<int, Column> columns_;
    std::map<int, double> rowHeights_;
    std::optional<double> defaultRowHeight_;
    std::optional<double> sheetColumnWidth_;
    StyleId sheetStyle_ = kDefaultStyle;
    MergeIndex merges_;
    std::vector<CellArea> wholeTexts_;
    std::vector<SheetPicture> pictures_;
    PageMargins margins_;
    PageSetup pageSetup_;
    int selectedRow_ = 1;
    int selectedCol_ = 1;
    bool written_ = false;

    // Autofit bookkeeping per column, kept from the first fit on so that a
    // fit after every new row measures only that row.
    struct FitState {
        bool valid = false;
        float maxPx = 0;
        std::vector<int> pendingRows;
    };
    std::unordered_map<int, FitState> fits_;
};

class TextMeasurer;

class Workbook {
public:
    // New sheets are named "<defaultSheetName><n>", as the spreadsheet of
    // the user's language names them ("Sayfa1", "Sheet1").
    explicit Workbook(std::u16string_view defaultSheetName = u"Sheet");
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Added at the end, named with the first free default name.
    Worksheet& addWorksheet();
    std::size_t sheetCount() const { return sheets_.size(); }
    Worksheet& sheet(std::size_t index) { return *sheets_.at(index); }
    const Worksheet& sheet(std::size_t index) const { return *sheets_.at(index); }

    // Writes the whole workbook as .xlsx; the old file stays whole on
    // failure, and the error names the path. `eachRow` runs before each row
    // is written (an export's step, so its dialog paints); when it or
    // `packing` throws, nothing is written and the exception goes on.
    FileWriteResult save(const std::filesystem::path& path, const std::function<void()>& eachRow = {},
                         const PackingRunner& packing = {}) const;

    // From here on, adding a sheet writes the sheets before it to a private
    // temporary beside `path` (after `finishing` had its last look at each)
    // and lets their cells go, so a workbook of thousands of sheets holds
    // one; `eachRow` and `packing` run as save's. A write that fails throws
    // WorkbookError naming the path. finishWriting() writes the rest and puts
    // the file in place; a workbook destroyed before leaves nothing under `path`.
    void writeAsAdded(const std::filesystem::path& path, std::function<void(Worksheet&)> finishing,
                      std::function<void()> eachRow = {}, PackingRunner packing = {});
    bool writesAsAdded() const { return stream_ != nullptr; }
    FileWriteResult finishWriting();

    StyleTable& styles() { return styles_; }
    const StyleTable& styles() const { return styles_; }
    TextMeasurer& measurer() { return *measurer_; }

    // Whether another sheet than `except` already has this name.
    bool nameInUse(std::u16string_view name, const Worksheet* except) const;
    const std::u16string& defaultSheetName() const { return defaultName_; }

private:
    friend class Worksheet;
    void renamed(std::u16string_view from, std::u16string_view to);
    // Writes the sheets not yet written (writeAsAdded).
    void writeWaitingSheets();

    struct Stream;
    struct StreamEnd { // defined where a Stream is known
        void operator()(Stream* stream) const;
    };

    StyleTable styles_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    // The sheets' case-folded names, and no free "Sheet<n>" below this n:
    // an export adds a sheet per student, so naming must not scan them all.
    std::unordered_set<std::u16string> foldedNames_;
    int nextDefault_ = 1;
    std::u16string defaultName_;
    std::unique_ptr<TextMeasurer> measurer_;
    std::unique_ptr<Stream, StreamEnd> stream_;
};

} // namespace zembrik
