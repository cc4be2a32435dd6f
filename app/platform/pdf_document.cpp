/*
 * Builds the plain data that a PDF is laid out from: cells that grow by text, nested paragraphs
 * and placed items, tables that add rows on demand, and sections that are held or streamed. With a
 * sink set, asking for a section beyond those held first hands them over, so sections must be
 * filled in ascending order. The sink's first error is kept and refuses later section requests.
 */
#include "platform/pdf_document.h"

#include <cmath>
#include <numeric>

namespace zembrik::pdf {

namespace {
constexpr double kMmPerPoint = 0.35277777777777775; // 25.4 / 72

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || IsLineEnd(c); }
} // namespace

int MmToPoints(double mm) { return static_cast<int>(std::trunc(mm / kMmPerPoint)); }
// 0.24 is 72 / 300, the points in one pixel at 300 per inch; 2480 pixels make 595.2 points, cut to
// 595.
int Pixels300ToPoints(double pixels) { return static_cast<int>(std::trunc(0.24 * pixels)); }
double MmToPointsExact(double mm) { return mm * 72.0 / 25.4; }

std::optional<Rgb> ToRgb(PlatformColor color)
{
    // Only the low 32 bits are read, as a signed number, so 0xFF000005 turns negative and gives no
    // colour. 0x800000 gives red 0, green 0, blue 128.
    const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(color & 0xFFFFFFFF));
    if (value < 0 || color < 0) return std::nullopt;
    return Rgb{static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
               static_cast<std::uint8_t>((value >> 16) & 0xFF)};
}

PlatformColor FromRgb(Rgb rgb) { return rgb.r | (rgb.g << 8) | (rgb.b << 16); }

void RenderCell::AddText(std::string_view text, const Font& font, Align align, std::string_view link)
{
    if (text.empty()) return;
    // Text that follows a nested paragraph opens a new block. The alignment counts only for the
    // run that opens a block; later runs take over the block's own.
    if (blocks_.empty() || !std::holds_alternative<TextBlock>(blocks_.back())) {
        TextBlock block;
        block.align = align;
        blocks_.emplace_back(std::move(block));
    }
    auto& block = std::get<TextBlock>(blocks_.back());
    std::string piece(text);
    // A further run continues the paragraph as further words.
    if (!block.runs.empty()) {
        const std::string& before = block.runs.back().text;
        // "Name" followed by "Ann" reads "Name Ann"; a blank or line end on either side of the
        // joint leaves the piece unchanged.
        if (!before.empty() && !IsBlank(before.back()) && !IsBlank(piece.front())) piece.insert(piece.begin(), ' ');
    }
    block.runs.push_back(TextRun{std::move(piece), font, std::string(link)});
}

RenderCell& RenderCell::AddParagraph()
{
    // The nested cell is held by pointer, so the reference returned stays valid when blocks_ grows
    // and moves its elements.
    auto& slot = blocks_.emplace_back(std::make_unique<RenderCell>());
    return *std::get<std::unique_ptr<RenderCell>>(slot);
}

void RenderCell::AddItem(double x, double y, Item item) { items_.push_back(PlacedItem{x, y, std::move(item)}); }

RenderTable::RenderTable(std::vector<double> columnWidths) : widths_(std::move(columnWidths)) {}

double RenderTable::width() const { return std::accumulate(widths_.begin(), widths_.end(), 0.0); }

// Growing a deque at its end keeps references to its elements valid, so rows and cells handed out
// earlier can still be filled.
void RenderTable::GrowTo(int row)
{
    while (static_cast<int>(rows_.size()) <= row) rows_.emplace_back(widths_.size());
}

CellLookup RenderTable::Cell(int column, int row)
{
    if (column < 0 || row < 0 || column >= static_cast<int>(widths_.size())) {
        return {nullptr, "Cell indexes (" + std::to_string(column) + "," + std::to_string(row) + ") out of bounds"};
    }
    GrowTo(row);
    return {&rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)], {}};
}

RenderRow* RenderTable::Row(int row)
{
    if (row < 0) return nullptr;
    GrowTo(row);
    return &rows_[static_cast<std::size_t>(row)];
}

Drawing::Drawing(double widthPt, double heightPt, double pointsPerPixel)
    : width_(widthPt), height_(heightPt), scale_(pointsPerPixel)
{}

PdfDocument::PdfDocument(PageSetup page) : page_(page) {}

CellLookup PdfDocument::Section(int index)
{
    if (index < -1) return {nullptr, "Section " + std::to_string(index) + " does not exist"};
    if (!sinkError_.empty()) return {nullptr, sinkError_};
    // The header goes out with the first section written.
    const bool taken = index == -1 ? anyTaken_ : index < firstHeld_;
    if (taken) return {nullptr, "Section " + std::to_string(index) + " is already written"};
    if (index == -1) return {&header_, {}};
    // With sections 0 to 2 held, end is 3. Asking for 5 while streaming hands those three over and
    // moves firstHeld_ to 5, so 3 and 4 are never made and count as written. Without a sink, 3 and
    // 4 are added empty.
    const int end = firstHeld_ + static_cast<int>(sections_.size());
    if (sink_ != nullptr && index >= end) {
        // Every section before the one asked for is finished.
        if (const std::string error = FlushSections(); !error.empty()) return {nullptr, error};
        firstHeld_ = index;
    }
    while (firstHeld_ + static_cast<int>(sections_.size()) <= index) sections_.emplace_back();
    return {&sections_[static_cast<std::size_t>(index - firstHeld_)], {}};
}

std::string PdfDocument::FlushSections()
{
    if (sink_ == nullptr || !sinkError_.empty()) return sinkError_;
    while (!sections_.empty()) {
        anyTaken_ = true;
        sinkError_ = sink_->Take(*this, sections_.front());
        // The section is let go even when the sink reports an error, and firstHeld_ moves with it,
        // so that it keeps naming the front of the deque.
        sections_.pop_front();
        ++firstHeld_;
        if (!sinkError_.empty()) break;
    }
    return sinkError_;
}

Padding PdfDocument::margins() const
{
    return {MmToPointsExact(page_.marginLeftMm), MmToPointsExact(page_.marginTopMm),
            MmToPointsExact(page_.marginRightMm), MmToPointsExact(page_.marginBottomMm)};
}

} // namespace zembrik::pdf
