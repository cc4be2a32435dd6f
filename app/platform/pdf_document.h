#pragma once
// The render document that every PDF writer of the program fills: one
// page-wide column of sections, tables of fixed column widths, cells with
// text runs, paragraphs and items placed at offsets. Only the layout and the
// writer next to this file know cairo and pango; this file is plain data.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zembrik::pdf {

// Lengths inside the document are points. The callers' conversions truncate.
int MmToPoints(double mm);            // 0.5 -> 1, 190 -> 538
int Pixels300ToPoints(double pixels); // 2480 -> 595
double MmToPointsExact(double mm);    // page geometry only

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Platform colour values hold red in the low byte; a negative value (as a
// signed 32-bit number) is a system colour or "none" and is never painted.
using PlatformColor = std::int64_t;
constexpr PlatformColor kNoColor = -1;
std::optional<Rgb> ToRgb(PlatformColor color);
PlatformColor FromRgb(Rgb rgb);

struct Font {
    std::string face = "Verdana";
    double size = 6;
    bool bold = false;
    bool italic = false;
    Rgb color{};
};

enum class Align { Left, Right, Center };

struct Padding {
    double left = 0, top = 0, right = 0, bottom = 0;
};

class RenderTable;
class RenderImage;
class Drawing;
class RenderCell;

using Item =
    std::variant<std::shared_ptr<RenderTable>, std::shared_ptr<const RenderImage>, std::shared_ptr<const Drawing>>;

struct TextRun {
    std::string text; // UTF-8
    Font font;
    std::string link;
};

// Runs that follow one another in a cell make one paragraph of text.
struct TextBlock {
    Align align = Align::Left;
    std::vector<TextRun> runs;
};

struct PlacedItem {
    double x = 0, y = 0;
    Item item;
};

// A cell's border side: inherit the table's rule, none, or a thickness.
constexpr double kBorderInherit = -2;
constexpr double kBorderNone = -1;

class RenderCell {
public:
    RenderCell() = default;
    RenderCell(const RenderCell&) = delete;
    RenderCell& operator=(const RenderCell&) = delete;

    // Empty text adds nothing. "\r" and "\n" end lines ("\r\n" is one end).
    void AddText(std::string_view text, const Font& font, Align align = Align::Left, std::string_view link = {});
    // A new cell below everything this cell holds so far.
    RenderCell& AddParagraph();
    // Offsets in points from the padded origin; negative allowed.
    void AddItem(double x, double y, Item item);

    std::optional<Padding> padding; // the table's when unset
    PlatformColor bgColor = kNoColor;
    double borderLeft = kBorderInherit, borderTop = kBorderInherit, borderRight = kBorderInherit,
           borderBottom = kBorderInherit;
    double indent = 0;
    std::string linkName;   // declares a destination at the cell
    std::string linkTarget; // the whole cell jumps to a destination

    using Block = std::variant<TextBlock, std::unique_ptr<RenderCell>>;
    const std::vector<Block>& blocks() const { return blocks_; }
    const std::vector<PlacedItem>& items() const { return items_; }
    bool empty() const { return blocks_.empty() && items_.empty(); }

private:
    std::vector<Block> blocks_;
    std::vector<PlacedItem> items_;
};

struct RenderRow {
    explicit RenderRow(std::size_t columns) : cells(columns) {}
    PlatformColor bgColor = kNoColor;
    std::vector<RenderCell> cells;
};

// What a cell lookup gives: the cell, or why not.
struct CellLookup {
    RenderCell* cell = nullptr;
    std::string error;
    explicit operator bool() const { return cell != nullptr; }
};

class RenderTable {
public:
    explicit RenderTable(std::vector<double> columnWidths);

    // Adds rows up to `row`; a column or row outside the table is an error.
    CellLookup Cell(int column, int row);
    // Adds rows up to `row`; nullptr for a negative row.
    RenderRow* Row(int row);

    double border = 0; // -1 no rules, else their thickness (0 the thinnest)
    Padding padding;
    bool hasHeader = false;

    const std::vector<double>& widths() const { return widths_; }
    const std::deque<RenderRow>& rows() const { return rows_; }
    double width() const;

private:
    void GrowTo(int row);
    std::vector<double> widths_;
    std::deque<RenderRow> rows_;
};

// A raster picture. JPEG data of the kinds a PDF can carry is kept as it is
// and written unchanged; everything else is kept as pixels.
class RenderImage {
public:
    // 0xAARRGGBB pixels, row by row. Nullptr when the sizes do not match.
    static std::shared_ptr<const RenderImage> FromPixels(int width, int height, std::vector<std::uint32_t> argb,
                                                         std::optional<int> widthPt = std::nullopt,
                                                         std::string* error = nullptr);
    static std::shared_ptr<const RenderImage> FromJpeg(std::string bytes, std::optional<int> widthPt = std::nullopt,
                                                       std::string* error = nullptr);

    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    double width() const { return widthPt_; }
    double height() const { return heightPt_; }
    bool passesJpeg() const { return !jpeg_.empty(); }
    int jpegComponents() const { return components_; }
    const std::string& jpeg() const { return jpeg_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

private:
    void SetDisplayWidth(std::optional<int> widthPt);
    int pixelWidth_ = 0, pixelHeight_ = 0, components_ = 0;
    double widthPt_ = 0, heightPt_ = 0;
    std::string jpeg_;
    std::vector<std::uint32_t> pixels_;
};

// A box of vector operations in its own pixel scale (answer sheets).
class Drawing {
public:
    // width and height in points; `pointsPerPixel` scales the operations.
    Drawing(double widthPt, double heightPt, double pointsPerPixel);

    struct Shape {
        enum Kind { Rectangle, Ellipse } kind = Rectangle;
        double x = 0, y = 0, w = 0, h = 0;
        std::optional<Rgb> fill;
        std::optional<Rgb> outline;
        double lineWidth = 1; // pixels
    };
    struct Pixel {
        double x = 0, y = 0;
        Rgb color;
    };
    struct Picture {
        double x = 0, y = 0, w = 0, h = 0;
        std::shared_ptr<const RenderImage> image;
    };
    struct Text {
        double x = 0, y = 0; // top-left corner
        std::string text;
        Font font;                                   // size in points
        std::optional<double> clipWidth, clipHeight; // pixels
        std::optional<Rgb> background;
        // Degrees counter-clockwise about (x, y); the clip and background
        // turn with the text. 90 reads upward.
        double turn = 0;
    };
    using Op = std::variant<Shape, Pixel, Picture, Text>;

    void Add(Op op) { ops_.push_back(std::move(op)); }
    double width() const { return width_; }
    double height() const { return height_; }
    double scale() const { return scale_; }
    const std::vector<Op>& ops() const { return ops_; }

private:
    double width_, height_, scale_;
    std::vector<Op> ops_;
};

struct PageSetup {
    int widthMm = 210, heightMm = 297;
    int marginLeftMm = 5, marginTopMm = 5, marginRightMm = 5, marginBottomMm = 5;
};

class PdfDocument;

// Takes a document's sections once they are finished, to write them out.
class SectionSink {
public:
    virtual ~SectionSink() = default;
    // The error that stops the document, or empty.
    virtual std::string Take(const PdfDocument& document, const RenderCell& section) = 0;
};

// One document per file. The page is fixed when the document is made.
class PdfDocument {
public:
    explicit PdfDocument(PageSetup page = {});
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    const PageSetup& page() const { return page_; }
    // Repeated on every page while on; ordinary first and last rows when off.
    bool hasHeader = true;
    bool hasFooter = true;

    RenderCell& Header() { return header_; }
    RenderCell& Footer() { return footer_; }
    // Section -1 is the header row; below -1 is an error.
    CellLookup Section(int index);

    // From now on, a section goes to `sink` (and is let go) as soon as a
    // later one is asked for; asking again for one already taken, or for
    // the header then, is an error. Without a sink every section is held.
    void StreamTo(SectionSink* sink) { sink_ = sink; }
    // Hands the sections still held to the sink; the sink's error, if any.
    std::string FlushSections();

    const RenderCell& header() const { return header_; }
    const RenderCell& footer() const { return footer_; }
    // The sections held: all of them unless the document streams.
    const std::deque<RenderCell>& sections() const { return sections_; }
    Padding margins() const;

private:
    PageSetup page_;
    RenderCell header_, footer_;
    std::deque<RenderCell> sections_;
    SectionSink* sink_ = nullptr;
    int firstHeld_ = 0; // the index of sections_.front()
    bool anyTaken_ = false;
    std::string sinkError_;
};

} // namespace zembrik::pdf
