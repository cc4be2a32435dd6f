#include "evaluate/barcode_info.h"

#include "analysis/bgr_greys.h"
#include "analysis/engine_log.h"
#include "analysis/image_file.h"
#include "analysis/picture_size.h"
#include "common/sheet_qr_place.h"

#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stb_image.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zembrik::engine {

namespace {

constexpr size_t kCodeLength = 19;
constexpr size_t kLongestBarcode = 21;
constexpr int kFirstTemplateId = 50;

struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};
using StbPixels = std::unique_ptr<unsigned char, StbFree>;

// Every format but Micro QR: Debian 12's reader aborts the whole process on
// some grainy pages while it samples a Micro QR candidate, and no sheet or
// form carries one.
constexpr ZXing::BarcodeFormats kScannerFormats = ZXing::BarcodeFormat::LinearCodes | ZXing::BarcodeFormat::Aztec |
                                                  ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::MaxiCode |
                                                  ZXing::BarcodeFormat::PDF417 | ZXing::BarcodeFormat::QRCode;

ZXing::DecodeHints scannerHints()
{
    ZXing::DecodeHints hints;
    hints.setFormats(kScannerFormats);
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(false);
    hints.setMaxNumberOfSymbols(1);
    return hints;
}

// Two channels are grey plus alpha and four are RGB plus alpha: the
// strides follow the real channel count so no row is read skewed.
ZXing::ImageView viewOf(const unsigned char* pixels, int width, int height, int channels)
{
    const ZXing::ImageFormat format = channels <= 2   ? ZXing::ImageFormat::Lum
                                      : channels == 3 ? ZXing::ImageFormat::RGB
                                                      : ZXing::ImageFormat::RGBX;
    return ZXing::ImageView(pixels, width, height, format, width * channels, channels);
}

ZXing::Results decodeView(const ZXing::ImageView& view, const ZXing::DecodeHints& hints)
{
    try {
        return ZXing::ReadBarcodes(view, hints);
    } catch (const std::out_of_range&) {
        return {};
    }
}

// A scanned page is evenly lit, so a QR code on it is nearly always found
// against one threshold for the whole page (Otsu's, from the page's own
// histogram), for a fraction of the cost of the reader's local thresholds;
// only a page where that finds none is searched the full way.
ZXing::Results quickQrRead(const cv::Mat& grey)
{
    cv::Mat ink;
    cv::threshold(grey, ink, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setBinarizer(ZXing::Binarizer::BoolCast);
    hints.setTryHarder(true);
    hints.setTryDownscale(false);
    hints.setMaxNumberOfSymbols(1);
    return decodeView(ZXing::ImageView(ink.data, ink.cols, ink.rows, ZXing::ImageFormat::Lum), hints);
}

// Every symbol, linear or matrix, dark on light or light on dark, is a patch
// of narrow runs at full ink contrast: in a window of kWindow pixels across
// it, a row (bars upright) or a column (bars lying) crosses a module edge
// every few pixels, and ink and paper each cover a good share. Marks,
// bubbles, rules and most print of a form make wider runs or fainter ones,
// so a page without such a window is taken to hold no symbol and the full
// search (every format, both ways, at half and full size) is spared. The
// test is loose on purpose: dense print only costs the search. Windows
// overlap by half, so a small symbol lies mostly inside one of them.
constexpr int kCell = 12;
constexpr int kWindow = 2 * kCell;
constexpr int kMinContrast = 40;
// Edges per window row or column, in tenths: a run of 5 px or less on
// average. Modules up to about 2.5 px are seen on the picture itself, wider
// ones on its half-size copy.
constexpr int kEdgesPerLine10 = 45;

constexpr std::uint32_t kWindowBits = (1u << kWindow) - 1;

// Bit x set where pixel x of a window row is darker than the threshold.
std::uint32_t inkBits(const unsigned char* p, int threshold)
{
#if defined(__SSE2__)
    // Two overlapping loads of 16 cover the 24 pixels.
    const __m128i t = _mm_set1_epi8(static_cast<char>(threshold));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kWindow - 16));
    // p < t exactly where max(p, t) differs from p.
    const auto lighter = [&](__m128i v) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, t), v)));
    };
    const std::uint32_t notInk = lighter(a) | (lighter(b) << (kWindow - 16));
    return ~notInk & kWindowBits;
#else
    std::uint32_t bits = 0;
    for (int x = 0; x < kWindow; ++x) bits |= static_cast<std::uint32_t>(p[x] < threshold) << x;
    return bits;
#endif
}

// Set bits of a window row; std::popcount becomes a library call where the
// build does not assume the instruction.
int bitCount(std::uint32_t v)
{
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// Ink pixels, edges along the rows and edges down the columns of the window
// at `first` split at `threshold`.
struct WindowEdges {
    int dark = 0, rowEdges = 0, columnEdges = 0;
};

// Whether a window's ink covers the share a symbol's does: a fifth to four
// fifths of it.
bool symbolInkShare(int dark)
{
    constexpr int area = kWindow * kWindow;
    return dark >= area / 5 && dark <= area * 4 / 5;
}

// The edges are counted only for a window whose ink share passes: most
// windows with contrast hold a rule or a letter, far too little ink.
template <typename Count>
[[gnu::always_inline]] inline WindowEdges countWindow(const unsigned char* first, std::size_t step, int threshold,
                                                      Count count)
{
    WindowEdges e;
    std::uint32_t ink[kWindow];
    for (int y = 0; y < kWindow; ++y) {
        ink[y] = inkBits(first + y * step, threshold);
        e.dark += count(ink[y]);
    }
    if (!symbolInkShare(e.dark)) return e;
    for (int y = 0; y < kWindow; ++y) {
        e.rowEdges += count((ink[y] ^ (ink[y] >> 1)) & (kWindowBits >> 1));
        if (y > 0) e.columnEdges += count(ink[y] ^ ink[y - 1]);
    }
    return e;
}

WindowEdges countWindowPlain(const unsigned char* first, std::size_t step, int threshold)
{
    return countWindow(first, step, threshold, bitCount);
}

// The counting is most of the window test: where the processor counts bits
// in one instruction, it is several times cheaper.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Inlined into the function built for the instruction, where it becomes it.
struct HardwareCount {
    [[gnu::always_inline]] int operator()(std::uint32_t v) const { return __builtin_popcount(v); }
};

__attribute__((target("popcnt"))) WindowEdges countWindowPopcnt(const unsigned char* first, std::size_t step,
                                                                int threshold)
{
    return countWindow(first, step, threshold, HardwareCount{});
}

#endif

using WindowCounter = WindowEdges (*)(const unsigned char* first, std::size_t step, int threshold);

WindowCounter windowCounter()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const WindowCounter counter = __builtin_cpu_supports("popcnt") ? countWindowPopcnt : countWindowPlain;
    return counter;
#else
    return countWindowPlain;
#endif
}

// A symbol is printed in ink: the mean of a dense window's ink lies far
// below the mean of its paper, even blurred or washed out. A form's grey
// print (the sheet's title) under a scanner's grain lies some 45 levels
// below its paper, and the grain makes its edges flicker past the window's
// threshold, so it passes for dense without being a symbol.
constexpr int kInkSeparation = 60;

// The mean of the window's paper less that of its ink, split at `threshold`.
int inkSeparation(const cv::Mat& grey, int x, int y, int threshold)
{
    int ink = 0, inkSum = 0, paperSum = 0;
    for (int row = y; row < y + kWindow; ++row) {
        const unsigned char* p = grey.ptr<unsigned char>(row) + x;
        for (int i = 0; i < kWindow; ++i) {
            const bool dark = p[i] < threshold;
            ink += dark;
            (dark ? inkSum : paperSum) += p[i];
        }
    }
    const int paper = kWindow * kWindow - ink;
    return ink == 0 || paper == 0 ? 0 : paperSum / paper - inkSum / ink;
}

// What the dense windows of a page show: none, only faint print, or ink.
enum class Density { None, Faint, Inked };

// `runs[x]` the `pick` of `row[x]` to `row[x + 3]`, for x up to width - 4,
// by way of `pairs` (as wide as the row).
template <typename Pick>
void runsOfFour(const unsigned char* __restrict row, std::size_t width, unsigned char* __restrict pairs,
                unsigned char* __restrict runs, Pick pick)
{
    if (width < 4) return;
    for (std::size_t x = 0; x + 1 < width; ++x) pairs[x] = pick(row[x], row[x + 1]);
    for (std::size_t x = 0; x + 3 < width; ++x) runs[x] = pick(pairs[x], pairs[x + 2]);
}

// With `found`, every window that passes is added to it (as a rectangle of
// `grey`) instead of the test stopping at the first inked one; the answer is
// then None or Faint. `strongest`, when given, is raised to the largest
// contrast of a window looked at. With `firstDense`, the test stops at the
// first window that passes, inked or not, and answers Faint for it; its
// None and `strongest` are then those of the whole test.
Density denseWindow(const cv::Mat& grey, std::vector<cv::Rect>* found = nullptr, int* strongest = nullptr,
                    bool firstDense = false)
{
    const int cols = grey.cols / kCell, rows = grey.rows / kCell;
    if (cols < 2 || rows < 2) return Density::None;
    // Darkest and lightest value of each cell of two rows of cells, the one
    // a window row starts on and the one below: a page with a symbol near its
    // top is not scanned to its foot.
    std::vector<unsigned char> low(2 * static_cast<size_t>(cols)), high(low.size());
    const auto width = static_cast<std::size_t>(cols) * kCell;
    std::vector<unsigned char> rowLow(width), rowHigh(width), pairs(width), lowRuns(width), highRuns(width);
    const auto cellRow = [&](int cy, unsigned char* lowCells, unsigned char* highCells) {
        columnExtremes(grey.ptr<unsigned char>(cy * kCell), grey.step[0], kCell, width, rowLow.data(), rowHigh.data());
        // A cell's columns in runs of 4 (at every column), three side by
        // side: whole-row loops where a cell's twelve made a chain.
        static_assert(kCell == 12);
        runsOfFour(rowLow.data(), width, pairs.data(), lowRuns.data(),
                   [](unsigned char a, unsigned char b) { return std::min(a, b); });
        runsOfFour(rowHigh.data(), width, pairs.data(), highRuns.data(),
                   [](unsigned char a, unsigned char b) { return std::max(a, b); });
        for (int cx = 0; cx < cols; ++cx) {
            const std::size_t at = static_cast<std::size_t>(cx) * kCell;
            lowCells[cx] = std::min({lowRuns[at], lowRuns[at + 4], lowRuns[at + 8]});
            highCells[cx] = std::max({highRuns[at], highRuns[at + 4], highRuns[at + 8]});
        }
    };
    unsigned char* lowTop = low.data();
    unsigned char* lowBelow = low.data() + cols;
    unsigned char* highTop = high.data();
    unsigned char* highBelow = high.data() + cols;
    cellRow(0, lowBelow, highBelow);
    Density density = Density::None;
    const WindowCounter countEdges = windowCounter();
    for (int cy = 0; cy + 1 < rows; ++cy) {
        std::swap(lowTop, lowBelow);
        std::swap(highTop, highBelow);
        cellRow(cy + 1, lowBelow, highBelow);
        for (int cx = 0; cx + 1 < cols; ++cx) {
            const int darkest = std::min({lowTop[cx], lowTop[cx + 1], lowBelow[cx], lowBelow[cx + 1]});
            const int lightest = std::max({highTop[cx], highTop[cx + 1], highBelow[cx], highBelow[cx + 1]});
            if (strongest) *strongest = std::max(*strongest, lightest - darkest);
            if (lightest - darkest < kMinContrast) continue;
            const int threshold = (darkest + lightest) / 2;
            const auto [dark, rowEdges, columnEdges] = countEdges(
                grey.ptr<unsigned char>(cy * kCell) + static_cast<std::ptrdiff_t>(cx) * kCell, grey.step[0], threshold);
            if (!symbolInkShare(dark)) continue;
            if (std::max(rowEdges, columnEdges) * 10 < kEdgesPerLine10 * kWindow) continue;
            if (found) {
                found->emplace_back(cx * kCell, cy * kCell, kWindow, kWindow);
                continue;
            }
            if (firstDense) return Density::Faint;
            if (inkSeparation(grey, cx * kCell, cy * kCell, threshold) >= kInkSeparation) return Density::Inked;
            density = Density::Faint;
        }
    }
    return found ? (found->empty() ? Density::None : Density::Faint) : density;
}

// Where the program prints a form's QR code: a square of the page (in
// pixels of the 300-dpi form), at its place on an upright page and turned
// with the page when the sheet lies upside down. The margin takes the skew,
// shift and perspective of a scan.
constexpr double kFormWidth = kSheetWidthPx;
constexpr double kFormHeight = kSheetHeightPx;
constexpr double kQrLeft = kSheetQrPlace.left, kQrTop = kSheetQrPlace.top, kQrSide = kSheetQrPlace.side;
constexpr double kQrMargin = 120;

// The code's place with its margin on `grey`, upright or turned; empty
// where the picture is too small to hold it.
cv::Rect qrPlaceCrop(const cv::Mat& grey, bool turned)
{
    const double kx = grey.cols / kFormWidth, ky = grey.rows / kFormHeight;
    const double left = turned ? kFormWidth - kQrLeft - kQrSide : kQrLeft;
    const double top = turned ? kFormHeight - kQrTop - kQrSide : kQrTop;
    const cv::Rect crop =
        cv::Rect(cv::Point(static_cast<int>((left - kQrMargin) * kx), static_cast<int>((top - kQrMargin) * ky)),
                 cv::Point(static_cast<int>((left + kQrSide + kQrMargin) * kx),
                           static_cast<int>((top + kQrSide + kQrMargin) * ky))) &
        cv::Rect(0, 0, grey.cols, grey.rows);
    return crop.width < 2 || crop.height < 2 ? cv::Rect() : crop;
}

// Whether the picture, or its half-size copy, holds a dense window
// (`mayHold`), and whether the quick QR look is worth its cost. Modules up to
// about 2.5 px are seen on the picture itself, up to 5 px on the half-size
// copy and up to 10 px on a quarter-size one, which only the quick look
// heeds. The window test wants a contrast that a washed-out scan does not
// reach: where no window of the page has twice that (a symbol printed in the
// form's ink, a little blurred, would still pass), the test is blind and the
// quick look runs.
// The wider search (every format, both ways, regions, the file) is for a
// page with a dense window in ink (`inked`), or one too washed out for the
// test to see ink.
struct SymbolLook {
    bool mayHold = false;
    bool quickLook = true;
    bool inked = false;
};

// Each pixel the rounded mean of a 2 x 2 block; an odd last row or column
// is left out. OpenCV's area resize takes a slow general path as soon as a
// side is odd.
cv::Mat halveBlocks(const cv::Mat& grey)
{
    cv::Mat half(grey.rows / 2, grey.cols / 2, CV_8UC1);
    for (int y = 0; y < half.rows; ++y)
        halveGreyRow(grey.ptr<unsigned char>(2 * y), grey.ptr<unsigned char>(2 * y + 1),
                     static_cast<std::size_t>(half.cols), half.ptr<unsigned char>(y));
    return half;
}

// The part of `area` that whole windows of a picture `limit` in size cover,
// its corner on their grid: the windows of a test of that part are windows
// of the test of the whole picture.
cv::Rect onWindowGrid(const cv::Rect& area, cv::Size limit)
{
    const int left = (std::max(area.x, 0) + kCell - 1) / kCell * kCell;
    const int top = (std::max(area.y, 0) + kCell - 1) / kCell * kCell;
    const int right = std::min(area.x + area.width, limit.width);
    const int bottom = std::min(area.y + area.height, limit.height);
    if (right - left < kWindow || bottom - top < kWindow) return {};
    return {left, top, right - left, bottom - top};
}

// The look at a page, taken only as far as the search needs it. Whether the
// page may hold a symbol at all is settled by its first dense window, looked
// for on the half-size copy first (a quarter of the pixels, and where a
// blurred code still shows); the rest of the look wants every window. A
// test run to its end is kept for the rest.
class SymbolLooker {
public:
    explicit SymbolLooker(const cv::Mat& grey) : grey_(grey) {}

    // The same, with the half-size windows of `places` (where the page's
    // code would stand) looked at first: a page that holds its code there is
    // settled without halving the whole page.
    bool mayHold(std::initializer_list<cv::Rect> places)
    {
        if ((full_ && *full_ != Density::None) || (halved_ && *halved_ != Density::None)) return true;
        if (!halved_)
            for (const cv::Rect& place : places)
                if (halfDenseAt(place)) return true;
        return mayHold();
    }

    bool mayHold()
    {
        if ((full_ && *full_ != Density::None) || (halved_ && *halved_ != Density::None)) return true;
        if (!halved_) {
            if (denseWindow(half(), nullptr, nullptr, true) != Density::None) return true;
            halved_ = Density::None;
        }
        if (!full_) {
            int strongest = 0;
            if (denseWindow(grey_, nullptr, &strongest, true) != Density::None) return true;
            full_ = Density::None;
            strongest_ = strongest;
        }
        return false;
    }

    SymbolLook look()
    {
        if (!full_) {
            int strongest = 0;
            full_ = denseWindow(grey_, nullptr, &strongest);
            strongest_ = strongest;
        }
        if (*full_ == Density::Inked) return {true, true, true};
        if (!halved_) halved_ = denseWindow(half());
        const bool blind = strongest_ < 2 * kMinContrast;
        const cv::Mat quarter = halveBlocks(half());
        if (*full_ == Density::None && *halved_ == Density::None)
            return {false, blind || denseWindow(quarter) != Density::None, false};
        // Faint print alone is taken for no symbol by the quick look too, save
        // where a QR code of wide modules shows in ink at a quarter of the size.
        const bool inked = *halved_ == Density::Inked || blind;
        return {true, inked || denseWindow(quarter) == Density::Inked, inked};
    }

private:
    const cv::Mat& half()
    {
        // Sides of even length take the blocks' means, which are the
        // resize's pixels there.
        if (half_.empty() && grey_.cols % 2 == 0 && grey_.rows % 2 == 0)
            half_ = halveBlocks(grey_);
        else if (half_.empty())
            cv::resize(grey_, half_, cv::Size(grey_.cols / 2, grey_.rows / 2), 0, 0, cv::INTER_AREA);
        return half_;
    }

    // Only part of the half-size copy is made where the whole copy is not
    // there yet: each of its pixels is the mean of a 2 x 2 block as in the
    // whole copy, which holds for sides of even length alone.
    bool halfDenseAt(const cv::Rect& place) const
    {
        const cv::Size halfSize(grey_.cols / 2, grey_.rows / 2);
        const cv::Rect area =
            onWindowGrid(cv::Rect(cv::Point((place.x + 1) / 2, (place.y + 1) / 2),
                                  cv::Point((place.x + place.width) / 2, (place.y + place.height) / 2)),
                         halfSize);
        if (area.empty()) return false;
        if (!half_.empty()) return denseWindow(half_(area), nullptr, nullptr, true) != Density::None;
        if (grey_.cols % 2 != 0 || grey_.rows % 2 != 0) return false;
        const cv::Mat part = halveBlocks(grey_(cv::Rect(area.tl() * 2, area.size() * 2)));
        return denseWindow(part, nullptr, nullptr, true) != Density::None;
    }

    const cv::Mat& grey_;
    cv::Mat half_;
    std::optional<Density> full_, halved_;
    int strongest_ = 0;
};

// The reader's search over a whole form page can miss a symbol it reads at
// once from a crop around it (a DataMatrix among the print, a light-on-dark
// PDF417): the places where the page looked like a symbol are grouped into
// regions, windows a few cells apart joining one. The regions with the most
// dense windows come first, and only a few are tried.
constexpr int kRegionGapCells = 2;
constexpr int kMaxRegions = 4;

std::vector<cv::Rect> symbolRegions(const cv::Mat& grey)
{
    std::vector<cv::Rect> windows;
    denseWindow(grey, &windows);
    cv::Mat half;
    cv::resize(grey, half, cv::Size(grey.cols / 2, grey.rows / 2), 0, 0, cv::INTER_AREA);
    std::vector<cv::Rect> halfWindows;
    denseWindow(half, &halfWindows);
    for (const cv::Rect& w : halfWindows) windows.emplace_back(w.x * 2, w.y * 2, w.width * 2, w.height * 2);
    if (windows.empty()) return {};

    // One cell of the mask per kCell x kCell pixels of the picture.
    const cv::Size cells((grey.cols + kCell - 1) / kCell, (grey.rows + kCell - 1) / kCell);
    cv::Mat dense = cv::Mat::zeros(cells, CV_8UC1);
    for (const cv::Rect& w : windows)
        dense(cv::Rect(w.x / kCell, w.y / kCell, w.width / kCell, w.height / kCell) & cv::Rect(cv::Point(), cells)) =
            255;
    cv::Mat joined;
    cv::dilate(dense, joined,
               cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * kRegionGapCells + 1, 2 * kRegionGapCells + 1)));
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(joined, labels, stats, centroids, 8, CV_32S);
    struct Region {
        cv::Rect box;
        int denseCells;
    };
    std::vector<Region> regions;
    for (int label = 1; label < count; ++label)
        regions.push_back({cv::Rect(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                                    stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT)),
                           0});
    for (int y = 0; y < cells.height; ++y)
        for (int x = 0; x < cells.width; ++x)
            if (dense.at<unsigned char>(y, x)) ++regions[labels.at<int>(y, x) - 1].denseCells;
    std::stable_sort(regions.begin(), regions.end(),
                     [](const Region& a, const Region& b) { return a.denseCells > b.denseCells; });
    if (regions.size() > static_cast<size_t>(kMaxRegions)) regions.resize(kMaxRegions);
    std::vector<cv::Rect> boxes;
    boxes.reserve(regions.size());
    for (const Region& r : regions)
        boxes.emplace_back(r.box.x * kCell, r.box.y * kCell, r.box.width * kCell, r.box.height * kCell);
    return boxes;
}

// Each region is cropped twice: with a margin for the quiet zone, and
// widened on every side by its own longer side, as only part of a symbol
// may pass the window test (an oblong one may show a single dense window at
// one end) while a wider crop takes in more of the form's print. Where the
// page looks like a symbol its modules are only about two pixels wide, at
// the edge of what the reader's detectors take, so a crop the reader finds
// nothing in as it is is read again enlarged; crops are small, so all of
// this costs little beside the search of the whole page.
constexpr int kQuietZone = kCell;
constexpr int kRegionZoom = 2;

struct RegionRead {
    ZXing::Results found;
    cv::Rect crop;
    int zoom = 1;
};

// A symbol of any kind in a crop of the grey picture enlarged `zoom` times,
// plain or inverted.
ZXing::Results decodeCrop(const cv::Mat& grey, const cv::Rect& crop, int zoom, int interpolation)
{
    cv::Mat pixels;
    if (zoom == 1)
        pixels = grey(crop).clone();
    else
        cv::resize(grey(crop), pixels, cv::Size(), zoom, zoom, interpolation);
    const ZXing::ImageView view(pixels.data, pixels.cols, pixels.rows, ZXing::ImageFormat::Lum);
    ZXing::Results found = decodeView(view, scannerHints());
    if (found.empty()) {
        cv::bitwise_not(pixels, pixels);
        found = decodeView(view, scannerHints());
    }
    return found;
}

// The first symbol found around a region of the grey picture, plain or
// inverted; its corners are on `crop` enlarged `zoom` times.
RegionRead decodeRegions(const cv::Mat& grey)
{
    const cv::Rect page(0, 0, grey.cols, grey.rows);
    for (const cv::Rect& region : symbolRegions(grey)) {
        for (const int margin : {kQuietZone, std::max(region.width, region.height)}) {
            const cv::Rect crop = (region + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) & page;
            for (const int zoom : {1, kRegionZoom}) {
                ZXing::Results found = decodeCrop(grey, crop, zoom, cv::INTER_LINEAR);
                if (!found.empty()) return {std::move(found), crop, zoom};
            }
        }
    }
    return {};
}

constexpr int kPlaceZoom = 2;
// A code's square has a mean ink of over 50 grey levels below the paper
// even blurred, a noisy blank place under 30; the ring around a code at its
// place holds almost none, around a linear code a fifth of the square's.
constexpr double kPatchInk = 30;
constexpr double kPatchContrast = 16;

struct PlaceRead {
    ZXing::Results found;
    cv::Rect crop;
    int zoom = 1;
    // A patch of ink of the code's size and shape stands at the place.
    bool seen = false;
};

// The square of `side` pixels, a `ring` inside `sums` (an integral image of
// element type T) from its edges, that holds the most ink, and that ink.
template <typename T>
std::pair<cv::Point, double> inkiestSquare(const cv::Mat& sums, int side, int ring)
{
    const auto square = [&](int x, int y) {
        const T* above = sums.ptr<T>(y);
        const T* below = sums.ptr<T>(y + side);
        return static_cast<double>(below[x + side]) - static_cast<double>(above[x + side]) -
               static_cast<double>(below[x]) + static_cast<double>(above[x]);
    };
    double best = -1;
    cv::Point at;
    for (int y = ring; y + side + ring < sums.rows; ++y)
        for (int x = ring; x + side + ring < sums.cols; ++x)
            if (const double s = square(x, y); s > best) {
                best = s;
                at = {x, y};
            }
    return {at, best};
}

// Whether a square of ink of a QR code's side (`side` pixels) stands in the
// crop with paper around it: about half of a code's modules are dark, and
// blur leaves that share as it is, while a linear or stacked code at the
// place runs on past the square, a small code fills little of it, and a
// blank place holds no ink. Ink is measured below the crop's paper.
bool qrPatchSeen(const cv::Mat& crop, int side)
{
    const int ring = std::max(1, side / 4);
    if (crop.cols < side + 2 * ring || crop.rows < side + 2 * ring) return false;
    // Four counts taken in turn: a run of paper's one value would otherwise
    // wait on its own count pixel after pixel.
    int counts[4][256] = {};
    for (int y = 0; y < crop.rows; ++y) {
        const unsigned char* p = crop.ptr<unsigned char>(y);
        int x = 0;
        for (; x + 4 <= crop.cols; x += 4) {
            ++counts[0][p[x]];
            ++counts[1][p[x + 1]];
            ++counts[2][p[x + 2]];
            ++counts[3][p[x + 3]];
        }
        for (; x < crop.cols; ++x) ++counts[0][p[x]];
    }
    const long long total = static_cast<long long>(crop.rows) * crop.cols;
    int paper = 255;
    const auto histogram = [&](int value) {
        return counts[0][value] + counts[1][value] + counts[2][value] + counts[3][value];
    };
    for (long long above = 0; paper > 0 && (above += histogram(paper)) < total / 10;) --paper;
    cv::Mat ink;
    cv::subtract(cv::Scalar::all(paper), crop, ink);
    // The sums are whole numbers: 32 bits hold them exactly for any crop of
    // a page, at less cost than doubles.
    const bool narrow = total * 255 <= INT_MAX;
    cv::Mat sums;
    cv::integral(ink, sums, narrow ? CV_32S : CV_64F);
    const auto [at, best] = narrow ? inkiestSquare<int>(sums, side, ring) : inkiestSquare<double>(sums, side, ring);
    const auto sum = [&](int x, int y, int w, int h) {
        const auto value = [&](int row, int col) {
            return narrow ? static_cast<double>(sums.at<int>(row, col)) : sums.at<double>(row, col);
        };
        return value(y + h, x + w) - value(y, x + w) - value(y + h, x) + value(y, x);
    };
    const double square = best / (static_cast<double>(side) * side);
    const double around = (sum(at.x - ring, at.y - ring, side + 2 * ring, side + 2 * ring) - best) /
                          (static_cast<double>(side + 2 * ring) * (side + 2 * ring) - static_cast<double>(side) * side);
    return square >= kPatchInk && around * kPatchContrast <= square;
}

// A QR code that the whole page does not give is tried at its expected place
// enlarged: a blurred code's modules are too soft for the reader at the
// page's scale. A half-size picture is enlarged back to the file's own scale
// with cubic interpolation, the nearest to reading the file itself; a
// picture at the file's scale is enlarged as the region search does. Only a
// place where a code's patch of ink stands is tried; `seen` tells that one
// did, read or not. `qrOnly` reads a patch as a QR code alone, enlarged and
// as it is, never as a code of another kind.
PlaceRead decodeQrPlace(const cv::Mat& grey, bool halfSize, bool qrOnly = false)
{
    const double kx = grey.cols / kFormWidth;
    const int interpolation = halfSize ? cv::INTER_CUBIC : cv::INTER_LINEAR;
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryDownscale(false);
    hints.setMaxNumberOfSymbols(1);
    std::vector<cv::Rect> seen;
    for (const bool turned : {false, true}) {
        const cv::Rect crop = qrPlaceCrop(grey, turned);
        if (crop.empty()) continue;
        // A place without a code's patch of ink is left to the wider search.
        if (!qrPatchSeen(grey(crop), static_cast<int>(std::lround(kQrSide * kx)))) continue;
        seen.push_back(crop);
        cv::Mat pixels;
        cv::resize(grey(crop), pixels, cv::Size(), kPlaceZoom, kPlaceZoom, interpolation);
        ZXing::Results found =
            decodeView(ZXing::ImageView(pixels.data, pixels.cols, pixels.rows, ZXing::ImageFormat::Lum), hints);
        if (!found.empty()) return {std::move(found), crop, kPlaceZoom, true};
        // Some codes the enlargement softens past reading still read at the
        // picture's own scale, as the whole page's look would read them.
        if (qrOnly) {
            found = decodeView(ZXing::ImageView(grey.ptr<unsigned char>(crop.y) + crop.x, crop.width, crop.height,
                                                ZXing::ImageFormat::Lum, static_cast<int>(grey.step[0])),
                               hints);
            if (!found.empty()) return {std::move(found), crop, 1, true};
        }
    }
    // A patch at the place that is no QR code to the reader may be a code of
    // another kind, or one light on dark.
    for (const cv::Rect& crop : qrOnly ? std::vector<cv::Rect>{} : seen) {
        ZXing::Results found = decodeCrop(grey, crop, 1, interpolation);
        if (!found.empty()) return {std::move(found), crop, 1, true};
    }
    PlaceRead read;
    read.seen = !seen.empty();
    return read;
}

// The reader has no inverted try: a light-on-dark code is read from an
// inverted grey copy when the picture itself gives nothing. A grey picture
// the caller no longer needs (`spare`) takes the copy itself, which spares
// a page-sized allocation; the copy is never cleared first, as every pixel
// is written.
ZXing::Results decodeInverted(const unsigned char* pixels, int width, int height, int channels, int rotation,
                              const ZXing::DecodeHints& hints, unsigned char* spare = nullptr)
{
    const size_t count = static_cast<size_t>(width) * height;
    std::unique_ptr<unsigned char[]> own;
    unsigned char* grey = channels == 1 ? spare : nullptr;
    if (!grey) {
        own.reset(new unsigned char[count]);
        grey = own.get();
    }
    if (channels == 1) {
        cv::bitwise_not(cv::Mat(height, width, CV_8UC1, const_cast<unsigned char*>(pixels)),
                        cv::Mat(height, width, CV_8UC1, grey));
    } else {
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* p = pixels + i * channels;
            const int value = channels == 2 ? p[0] : (p[0] * 54 + p[1] * 183 + p[2] * 19) >> 8;
            grey[i] = static_cast<unsigned char>(255 - value);
        }
    }
    ZXing::ImageView inverted(grey, width, height, ZXing::ImageFormat::Lum);
    if (rotation == 90 || rotation == 180 || rotation == 270) inverted = inverted.rotated(rotation);
    return decodeView(inverted, hints);
}

// stb's JPEG decoder takes several times as long as libjpeg's on a 300-dpi
// page, so a grey or colour JPEG is decoded through OpenCV: to the file's
// own channels in stb's order, its EXIF orientation ignored as stb does.
cv::Mat loadJpeg(const std::string& path, int desiredChannels)
{
    const int components = jpegComponentCount(path);
    if (desiredChannels != 0 || (components != 1 && components != 3)) return {};
    const int flags = (components == 1 ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR) | cv::IMREAD_IGNORE_ORIENTATION;
    cv::Mat picture;
    try {
        picture = readScanPicture(path, flags);
    } catch (const cv::Exception&) {
        return {};
    }
    if (!picture.empty() && components == 3) cv::cvtColor(picture, picture, cv::COLOR_BGR2RGB);
    return picture.isContinuous() ? picture : cv::Mat();
}

} // namespace

int codeField(const std::string& text, int first, int count)
{
    if (first < 0 || count <= 0 || static_cast<size_t>(first) + count > text.size()) return -1;
    const std::string field = text.substr(first, count);
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(field.c_str(), &end, 10);
    if (end == field.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return -1;
    return static_cast<int>(value);
}

std::vector<ZXing::Result> barcode_info::readBarcodes(const std::vector<std::string>& paths,
                                                      const ZXing::DecodeHints& hints, int desiredChannels,
                                                      int rotation)
{
    std::vector<ZXing::Result> results;
    for (const std::string& path : paths) {
        int width = 0, height = 0, fileChannels = 0;
        cv::Mat jpeg = path == "-" ? cv::Mat() : loadJpeg(path, desiredChannels);
        StbPixels pixels;
        if (jpeg.empty()) {
            // A file is decoded only when its header gives a size a scan can be.
            if (path == "-")
                pixels.reset(stbi_load_from_file(stdin, &width, &height, &fileChannels, desiredChannels));
            else if (fitsAScan(pictureSize(path)))
                pixels.reset(stbi_load(path.c_str(), &width, &height, &fileChannels, desiredChannels));
        } else {
            width = jpeg.cols;
            height = jpeg.rows;
            fileChannels = jpeg.channels();
        }
        imageWidth = width;
        imageHeight = height;
        unsigned char* data = jpeg.empty() ? pixels.get() : jpeg.data;
        if (!data) {
            const char* reason = stbi_failure_reason();
            logLine("Failed to read image: " + path + " (" + (reason ? reason : "") + ")");
            return results;
        }
        const int channels = desiredChannels ? desiredChannels : fileChannels;
        ZXing::ImageView view = viewOf(data, width, height, channels);
        if (rotation == 90 || rotation == 180 || rotation == 270) view = view.rotated(rotation);
        ZXing::Results found = decodeView(view, hints);
        if (found.empty()) found = decodeInverted(data, width, height, channels, rotation, hints, data);
        for (auto& r : found) results.push_back(std::move(r));
    }
    return results;
}

std::string barcode_info::decodeFile(const std::string& path, std::string& outText, double& x, double& y,
                                     bool& outUpsideDown)
{
    x = y = 0;
    outUpsideDown = false;
    outText.clear();
    const std::vector<ZXing::Result> results = readBarcodes({path}, scannerHints(), 0, 0);
    if (!results.empty()) {
        const ZXing::Result& first = results.front();
        const ZXing::Position& corners = first.position();
        x = corners[0].x;
        y = corners[0].y;
        outText = first.text();
        if (!outText.empty() && static_cast<unsigned char>(outText[0]) >= 1 &&
            static_cast<unsigned char>(outText[0]) <= 127) {
            outUpsideDown = corners[0].y - corners[3].y > 10 || corners[0].y - corners[2].y > 0;
            x = (corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4.0;
            y = (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4.0;
        }
    }
    return outText;
}

std::string barcode_info::readFromPicture(const std::string& path, const cv::Mat& picture, double scale, Reach reach)
{
    searchLeft = false;
    if (picture.empty() || picture.depth() != CV_8U || !picture.isContinuous() || scale <= 0 ||
        (picture.channels() != 1 && picture.channels() != 3))
        return readFromFile(path);
    sourcePath = path;
    text.clear();
    upsideDown = false;
    const int channels = picture.channels();
    // OpenCV keeps blue first; the reader's RGB view then weighs the
    // channels a little differently, which a black-on-white code does not
    // feel.
    const ZXing::ImageView view = viewOf(picture.data, picture.cols, picture.rows, channels);
    cv::Mat grey;
    if (channels == 3)
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    else
        grey = picture;
    // Corners on the picture are offset + corner / zoom.
    cv::Point2d offset(0, 0);
    double zoom = 1;
    ZXing::Results found;
    // The near search left this picture's place unfilled.
    if (reach == Reach::Rest && !positions.empty()) positions.pop_back();
    // A page where nothing looks like a symbol, even at a quarter of its
    // size (a QR code of wide modules), is spared the quick QR look too; the
    // full search stays for pages that look so at full or half size.
    SymbolLooker looker(grey);
    SymbolLook look;
    bool placeTried = false;
    if (reach == Reach::Near && looker.mayHold({qrPlaceCrop(grey, false), qrPlaceCrop(grey, true)})) {
        // The near search reads a QR code at its place alone, for a fraction
        // of the whole page's look. A code seen there but not read leaves
        // every other look to the caller: the page holds no other code as a
        // rule, and a code blurred past reading costs many decodes.
        PlaceRead place = decodeQrPlace(grey, scale < 1, true);
        found = std::move(place.found);
        offset = cv::Point2d(place.crop.x, place.crop.y);
        zoom = place.zoom;
        searchLeft = found.empty() && place.seen;
        placeTried = true;
    }
    // A code read at its place, or seen there and left, needs no more of the
    // look.
    if (found.empty() && !searchLeft) {
        look = looker.look();
        found = look.quickLook ? quickQrRead(grey) : ZXing::Results{};
        offset = cv::Point2d(0, 0);
        zoom = 1;
    }
    const bool searched = found.empty() && look.mayHold && !searchLeft;
    // Without a code's patch at the place there is nothing more to read there.
    if (searched && !placeTried) {
        PlaceRead place = decodeQrPlace(grey, scale < 1);
        found = std::move(place.found);
        offset = cv::Point2d(place.crop.x, place.crop.y);
        zoom = place.zoom;
    }
    const bool further = searched && found.empty() && look.inked;
    if (further) {
        offset = cv::Point2d(0, 0);
        zoom = 1;
        found = decodeView(view, scannerHints());
    }
    if (further && found.empty())
        found = decodeInverted(picture.data, picture.cols, picture.rows, channels, 0, scannerHints());
    if (further && found.empty()) {
        RegionRead near = decodeRegions(grey);
        found = std::move(near.found);
        offset = cv::Point2d(near.crop.x, near.crop.y);
        zoom = near.zoom;
    }
    if (found.empty()) {
        if (further && scale < 1) return readFromFile(path);
        imageWidth = static_cast<int>(std::lround(picture.cols / scale));
        imageHeight = static_cast<int>(std::lround(picture.rows / scale));
        positions.emplace_back(0.0f, 0.0f);
        return text;
    }
    imageWidth = static_cast<int>(std::lround(picture.cols / scale));
    imageHeight = static_cast<int>(std::lround(picture.rows / scale));
    const ZXing::Result& first = found.front();
    cv::Point2d c[4];
    for (int i = 0; i < 4; ++i) c[i] = offset + cv::Point2d(first.position()[i].x, first.position()[i].y) / zoom;
    double x = c[0].x, y = c[0].y;
    text = first.text();
    if (!text.empty() && static_cast<unsigned char>(text[0]) >= 1 && static_cast<unsigned char>(text[0]) <= 127) {
        upsideDown = (c[0].y - c[3].y) / scale > 10 || c[0].y - c[2].y > 0;
        x = (c[0].x + c[1].x + c[2].x + c[3].x) / 4.0;
        y = (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0;
    }
    positions.emplace_back(static_cast<float>(x / scale), static_cast<float>(y / scale));
    return text;
}

std::string barcode_info::readFromFile(const std::string& path)
{
    sourcePath = path;
    double x = 0, y = 0;
    decodeFile(path, text, x, y, upsideDown);
    positions.emplace_back(static_cast<float>(x), static_cast<float>(y));
    return text;
}

namespace {

int barcodeField(const std::string& text, int first, int count)
{
    if (text.size() < kCodeLength || text.size() > kLongestBarcode) return -1;
    return codeField(text, first, count);
}

} // namespace

int barcode_info::schoolId() const { return barcodeField(text, 0, 6); }
int barcode_info::instanceId() const { return barcodeField(text, 6, 6); }
int barcode_info::maskId() const
{
    const int id = barcodeField(text, 12, 2);
    return id < kFirstTemplateId ? id : -1;
}
int barcode_info::templateId() const
{
    const int id = barcodeField(text, 12, 2);
    return id >= kFirstTemplateId ? id : -1;
}
int barcode_info::studentNumber() const { return barcodeField(text, 14, 4); }
int barcode_info::session() const { return barcodeField(text, 18, 1); }

} // namespace zembrik::engine
