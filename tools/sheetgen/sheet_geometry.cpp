#include "sheetgen/sheet_geometry.h"

#include <string_view>

namespace zembrik::sheetgen {

namespace {

// Proportions of the generic grid between the corner squares.
constexpr double kColumnPitchFraction = 0.0238526116314608;
constexpr double kRowPitchFraction = 0.0149759181781124;
constexpr double kFirstRowFraction = 0.0418994326123594;

constexpr double cornerWidth() { return scanner::kGridCorners[1].x - scanner::kGridCorners[0].x; }
constexpr double cornerHeight() { return scanner::kGridCorners[2].y - scanner::kGridCorners[0].y; }

// 29-letter alphabet of the letter fields, in UTF-8.
constexpr std::array<std::string_view, 29> kAlphabet{
    "A", "B", "C", "\xC3\x87", "D", "E", "F", "G",        "\xC4\x9E", "H", "I",        "\xC4\xB0", "J", "K", "L",
    "M", "N", "O", "\xC3\x96", "P", "R", "S", "\xC5\x9E", "T",        "U", "\xC3\x9C", "V",        "Y", "Z"};

} // namespace

const std::array<std::string_view, 29>& letterAlphabet() { return kAlphabet; }

const Choice* Layout::findChoiceAtCell(int gridX, int gridY) const
{
    for (const Item& item : items)
        for (const Choice& c : item.choices)
            if (c.gridX == gridX && c.gridY == gridY) return &c;
    return nullptr;
}

const Item* Layout::findItem(int mode, int number) const
{
    for (const Item& item : items)
        if (item.mode == mode && item.number == number) return &item;
    return nullptr;
}

int Layout::choiceCount() const
{
    int n = 0;
    for (const Item& item : items) n += static_cast<int>(item.choices.size());
    return n;
}

int choiceValueCode(const std::string& label, int choiceType)
{
    const int c = label.empty() ? 0 : static_cast<signed char>(label[0]);
    switch (choiceType) {
    case kTypeQuestion:
        return (c >= '0' && c <= '9') ? c - 42 : c - 64;
    case kTypeNumber:
    case kTypeBinary:
        return c - 42;
    case kTypeSet:
        return c - 49;
    case kTypeLetter:
        for (std::size_t i = 0; i < kAlphabet.size(); ++i)
            if (label == kAlphabet[i]) return 31 + static_cast<int>(i);
        return 0;
    case kTypeSession:
        return c - 24;
    default:
        return 0;
    }
}

// ---- scanner grid ----

namespace scanner {

double columnPitch() { return kColumnPitchFraction * cornerWidth(); }
double rowPitch() { return kRowPitchFraction * cornerHeight(); }

PagePoint cellCentre(int column, int row)
{
    const PagePoint tl = kGridCorners[0];
    return {tl.x + (column - 1) * columnPitch(), tl.y + kFirstRowFraction * cornerHeight() + (row - 1) * rowPitch()};
}

ReaderFrame readerFrame()
{
    const double r = rowPitch();
    const PagePoint first = cellCentre(1, 1);
    return {first.x - r, first.y - r, cornerWidth() + 2.0 * r, (kRows + 1) * r};
}

PagePoint toFrameFraction(PagePoint p)
{
    const ReaderFrame f = readerFrame();
    return {(p.x - f.left) / f.width, (p.y - f.top) / f.height};
}

} // namespace scanner

PagePoint scannerInkPoint(PagePoint p)
{
    // The work image is the 150-dpi sheet scaled by 290/1240 both ways (410 rows); its pixel
    // indices are scaled back by 1240/290 and 1754/410 and compared with 2481 x 3509 points.
    constexpr double kWorkScale = 290.0 / 1240.0;
    constexpr double kPictureScale = 300.0 / 150.0;
    const double workX = p.x * 290.0 / 2481.0;
    const double workY = p.y * 410.0 / 3509.0;
    return {(workX + 0.5) / kWorkScale * kPictureScale, (workY + 0.5) / kWorkScale * kPictureScale};
}

// ---- camera card ----

namespace camera {

namespace {
constexpr double kFirstColumnX = kFrameLeft + 200.0;
constexpr double kColumnPitch = 150.0;
constexpr double kFirstRowY = kFrameTop + 120.0;
constexpr double kRowPitch = 78.0;
// Row marks one column pitch right of the last column, column marks below the last row: the
// reader's inner frame runs from the first bubble cell to that corner.
constexpr double kRowMarkX = kFirstColumnX + kColumns * kColumnPitch;
constexpr double kColumnMarkY = kFirstRowY + (kRows - 1) * kRowPitch + 90.0;
} // namespace

PagePoint cellCentre(int column, int row)
{
    return {kFirstColumnX + (column - 1) * kColumnPitch, kFirstRowY + (row - 1) * kRowPitch};
}

PagePoint rowMarkCentre(int row) { return {kRowMarkX, cellCentre(1, row).y}; }

PagePoint columnMarkCentre(int column) { return {cellCentre(column, 1).x, kColumnMarkY}; }

PagePoint toFrameFraction(PagePoint p) { return {(p.x - kFrameLeft) / kFrameWidth, (p.y - kFrameTop) / kFrameHeight}; }

} // namespace camera

} // namespace zembrik::sheetgen
