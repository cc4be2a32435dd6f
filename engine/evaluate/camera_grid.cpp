#include "evaluate/eval_image_processing.h"

#include "analysis/bgr_greys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zembrik::engine {

namespace {

// The least whole grey not below `threshold`: a grey is under the threshold
// exactly when it is under this.
int greysBelow(double threshold)
{
    if (threshold > 255) return 256;
    return threshold > -1 ? static_cast<int>(std::ceil(threshold)) : -1;
}

struct Band {
    int x1, x2, y1, y2;
};

// Mean and population deviation of `n` greys counted in `histogram`.
void histogramStatistics(const long long (&histogram)[256], double n, double& mean, double& deviation)
{
    double sum = 0;
    for (int v = 0; v < 256; ++v) sum += static_cast<double>(histogram[v]) * v;
    mean = sum / n;
    double squares = 0;
    for (int v = 0; v < 256; ++v)
        if (histogram[v]) squares += static_cast<double>(histogram[v]) * (v - mean) * (v - mean);
    deviation = std::sqrt(squares / n);
}

// Whole sums of greys and of their squares.
struct GreySums {
    long long count = 0, sum = 0, squares = 0;

    void add(const unsigned char* greys, std::size_t n)
    {
        // Chunks whose squares fit 32 bits, a lane's share too.
        constexpr std::size_t kChunk = 1 << 14;
        for (std::size_t from = 0; from < n; from += kChunk) {
            const std::size_t to = std::min(n, from + kChunk);
            std::uint32_t s = 0, q = 0;
            std::size_t i = from;
#if defined(__SSE2__)
            // Sixteen greys a step: their sum in two halves, their squares in
            // pairs (a pair's sum fits 17 bits, so the signed products do).
            const __m128i zero = _mm_setzero_si128();
            __m128i sums = zero, squared = zero;
            for (; i + 16 <= to; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(greys + i));
                sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
                const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
                squared = _mm_add_epi32(squared, _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high)));
            }
            alignas(16) std::uint64_t halves[2];
            alignas(16) std::uint32_t lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), squared);
            s += static_cast<std::uint32_t>(halves[0] + halves[1]);
            q += lanes[0] + lanes[1] + lanes[2] + lanes[3];
#endif
            for (; i < to; ++i) {
                const std::uint32_t g = greys[i];
                s += g;
                q += g * g;
            }
            sum += s;
            squares += q;
        }
        count += static_cast<long long>(n);
    }
};

// Further than this from a whole grey (or the deviation from the least one
// asked for), the exact figures and histogramStatistics' doubles, which err
// by far less, tell every grey and band alike.
constexpr long double kRoundingReach = 1e-6L;

// The dark threshold mean - deviation * factorA * factorB of greys with these
// sums, and whether their deviation lies below `least`, as histogramStatistics
// gives them to the callers, which hold only whole greys against the
// threshold; false when the exact figures lie too close to a whole grey or to
// `least` for that to be sure, and the histogram must decide.
bool settledThreshold(const GreySums& s, double factorA, double factorB, double least, double& threshold, bool& tooEven)
{
    // Past 2^23 greys the whole products below could pass 64 bits.
    if (s.count <= 0 || s.count > (1LL << 23)) return false;
    const auto n = static_cast<long double>(s.count);
    // n squared times the variance, exact in whole numbers.
    const auto spread = static_cast<long double>(s.count * s.squares - s.sum * s.sum);
    const long double deviation = std::sqrt(spread) / n;
    const long double t = static_cast<long double>(s.sum) / n - deviation * factorA * factorB;
    if (std::fabs(deviation - least) < kRoundingReach || std::fabs(t - std::round(t)) < kRoundingReach) return false;
    threshold = static_cast<double>(t);
    tooEven = deviation < least;
    return true;
}

// The band inside the picture, widened by one pixel each side when asked.
Band clampBand(int cols, int rows, int x1, int x2, int y1, int y2, bool widen)
{
    const int w = widen ? 1 : 0;
    return {std::max(0, x1 - w), std::min(cols, x2 + w), std::max(0, y1 - w), std::min(rows, y2 + w)};
}

// The greys of a band, computed once for its statistics and its dark pixels.
struct BandGreys {
    Band band;
    std::vector<unsigned char> greys;

    // Greys a search of the same band computed before.
    BandGreys(const Band& b, std::vector<unsigned char>&& kept) : band(b), greys(std::move(kept)) {}
    BandGreys(const unsigned char* pixels, int cols, const Band& b) : band(b)
    {
        if (b.x2 <= b.x1 || b.y2 <= b.y1) return;
        const size_t width = static_cast<size_t>(b.x2 - b.x1);
        greys.resize(width * (b.y2 - b.y1));
        for (int y = b.y1; y < b.y2; ++y)
            greysOfBgr(pixels + (static_cast<std::ptrdiff_t>(y) * cols + b.x1) * 3, width,
                       greys.data() + (y - b.y1) * width);
    }
    // The greys of band `b`; rows and columns that `earlier`'s band holds
    // too are copied from it rather than converted again.
    BandGreys(const unsigned char* pixels, int cols, const Band& b, const BandGreys& earlier) : band(b)
    {
        if (b.x2 <= b.x1 || b.y2 <= b.y1) return;
        const size_t width = static_cast<size_t>(b.x2 - b.x1);
        greys.resize(width * (b.y2 - b.y1));
        const Band& e = earlier.band;
        const int from = std::clamp(e.x1, b.x1, b.x2), to = std::clamp(e.x2, from, b.x2);
        auto convert = [&](int y, int x1, int x2) {
            if (x2 > x1)
                greysOfBgr(pixels + (static_cast<std::ptrdiff_t>(y) * cols + x1) * 3, static_cast<size_t>(x2 - x1),
                           greys.data() + (y - b.y1) * width + (x1 - b.x1));
        };
        for (int y = b.y1; y < b.y2; ++y) {
            if (y < e.y1 || y >= e.y2 || to <= from) {
                convert(y, b.x1, b.x2);
                continue;
            }
            convert(y, b.x1, from);
            std::copy_n(earlier.row(y) + (from - e.x1), to - from, greys.data() + (y - b.y1) * width + (from - b.x1));
            convert(y, to, b.x2);
        }
    }
    // The greys of row y, from the band's first column.
    const unsigned char* row(int y) const
    {
        return greys.data() + static_cast<size_t>(y - band.y1) * static_cast<size_t>(band.x2 - band.x1);
    }

    // Counts the greys of `part`, a part of the band.
    void count(const Band& part, GreyCounts& counts) const
    {
        if (part.x2 <= part.x1) return;
        for (int y = part.y1; y < part.y2; ++y)
            counts.add(row(y) + (part.x1 - band.x1), static_cast<size_t>(part.x2 - part.x1));
    }

    // The sums of the greys of `part`, a part of the band.
    GreySums sums(const Band& part) const
    {
        GreySums out;
        if (part.x2 <= part.x1) return out;
        for (int y = part.y1; y < part.y2; ++y)
            out.add(row(y) + (part.x1 - band.x1), static_cast<size_t>(part.x2 - part.x1));
        return out;
    }

    // Whether a grey of `part`, a part of the band, lies below `below`.
    bool anyBelow(const Band& part, int below) const
    {
        if (part.x2 <= part.x1 || below <= 0) return false;
        const auto lightest = static_cast<unsigned char>(std::min(below, 256) - 1);
        for (int y = part.y1; y < part.y2; ++y) {
            const unsigned char* from = row(y) + (part.x1 - band.x1);
            if (std::any_of(from, from + (part.x2 - part.x1), [&](unsigned char g) { return g <= lightest; }))
                return true;
        }
        return false;
    }

    // Whether a grey of `part`, a part of the band, lies below `below` where
    // `raster` (of the whole image, `columns` a row) is set.
    bool anyMarked(const Band& part, int below, const unsigned char* raster, int columns) const
    {
        if (part.x2 <= part.x1 || below <= 0) return false;
        const auto lightest = static_cast<unsigned char>(std::min(below, 256) - 1);
        const auto width = static_cast<size_t>(part.x2 - part.x1);
        for (int y = part.y1; y < part.y2; ++y) {
            const unsigned char* g = row(y) + (part.x1 - band.x1);
            const unsigned char* r = raster + static_cast<std::ptrdiff_t>(y) * columns + part.x1;
            // Branch-free over the row, which the compiler does many at a time.
            unsigned char hit = 0;
            for (size_t i = 0; i < width; ++i) hit |= static_cast<unsigned char>((g[i] <= lightest) & (r[i] != 0));
            if (hit) return true;
        }
        return false;
    }

    // How often each grey occurs in `inner`, a part of the band; false when
    // it is empty.
    bool histogram(const Band& inner, long long (&counted)[256]) const
    {
        if (inner.x2 <= inner.x1 || inner.y2 <= inner.y1) return false;
        GreyCounts counts;
        count(inner, counts);
        counts.total(counted);
        return true;
    }
};

// Mean and population deviation of the greys counted over `inner`; false
// when it is empty.
bool bandStatistics(const long long (&histogram)[256], const Band& inner, double& mean, double& deviation)
{
    mean = deviation = 0;
    if (inner.x2 <= inner.x1 || inner.y2 <= inner.y1) return false;
    histogramStatistics(histogram, static_cast<double>(inner.x2 - inner.x1) * (inner.y2 - inner.y1), mean, deviation);
    return true;
}

// The parts of `r` outside `s`, as up to four bands: the rows above and
// below `s`, then left and right of it on its rows.
template <typename Each>
void eachPartOutside(const Band& r, const Band& s, Each each)
{
    if (r.x2 <= r.x1 || r.y2 <= r.y1) return;
    if (s.x2 <= r.x1 || r.x2 <= s.x1 || s.y2 <= r.y1 || r.y2 <= s.y1 || s.x2 <= s.x1 || s.y2 <= s.y1) {
        each(r);
        return;
    }
    const int y1 = std::max(r.y1, s.y1), y2 = std::min(r.y2, s.y2);
    if (r.y1 < y1) each(Band{r.x1, r.x2, r.y1, y1});
    if (y2 < r.y2) each(Band{r.x1, r.x2, y2, r.y2});
    if (r.x1 < s.x1) each(Band{r.x1, s.x1, y1, y2});
    if (s.x2 < r.x2) each(Band{s.x2, r.x2, y1, y2});
}

// A box: strict, its opposite edges differ by less than `limit` pixels;
// loose, its left and right edges by less than a sixth of their sum. Its
// corners are those the grouping found (`known`), or found along its pixels.
bool frameShape(pix_track* t, int rows, bool strict, double limit = 40, const TracksDB::ListCorners* known = nullptr)
{
    const pix_plot* tl = t->firstPixel;
    if (!tl) return false;
    const pix_plot* br = tl;
    const pix_plot* bl = tl;
    const pix_plot* tr = tl;
    // The sums and differences of the corners so far, kept rather than read
    // back from their pixels: the frame is the longest pixel list there is.
    // Its pixels lie all over the records of the search, one row's few at a
    // time, so the walk mostly waits on memory: the grouping's corners spare it.
    int least = tl->x + tl->y, most = least, leastD = rows + tl->x - tl->y, mostD = leastD;
    if (known) {
        tl = known->leastSum;
        br = known->mostSum;
        bl = known->leastDifference;
        tr = known->mostDifference;
    }
    for (const pix_plot* p = known ? nullptr : tl->next; p; p = p->next) {
        const int s = p->x + p->y;
        const int d = rows + p->x - p->y;
        if (s <= least) {
            tl = p;
            least = s;
        }
        if (s >= most) {
            br = p;
            most = s;
        }
        if (d <= leastD) {
            bl = p;
            leastD = d;
        }
        if (d >= mostD) {
            tr = p;
            mostD = d;
        }
    }
    t->topLeftX = tl->x;
    t->topLeftY = tl->y;
    t->topRightX = tr->x;
    t->topRightY = tr->y;
    t->bottomLeftX = bl->x;
    t->bottomLeftY = bl->y;
    t->bottomRightX = br->x;
    t->bottomRightY = br->y;
    const double top = std::hypot(tr->x - tl->x, tr->y - tl->y);
    const double left = std::hypot(tl->x - bl->x, tl->y - bl->y);
    const double bottom = std::hypot(bl->x - br->x, bl->y - br->y);
    const double right = std::hypot(tr->x - br->x, tr->y - br->y);
    const bool ok = strict ? std::fabs(top - bottom) < limit && std::fabs(left - right) < limit
                           : (left + right) / 6 > std::fabs(left - right);
    if (!ok) return false;
    TracksDB::setFrameExtent(t, {top, left, bottom, right});
    return true;
}

// Whether the frame's four edges, corner to corner, run over dark pixels. A
// frame whose corner was cut off by a gap in its line has one corner on an
// edge instead; reading through such a frame misplaces every mark near it.
bool edgesLieOnDarkPixels(const unsigned char* pixels, int cols, int rows, const pix_track* f, double threshold,
                          int scale)
{
    constexpr int kSamples = 24;
    const int reach = 2 * scale;
    auto dark = [&](double fx, double fy) {
        const int cx = static_cast<int>(std::lround(fx)), cy = static_cast<int>(std::lround(fy));
        for (int y = std::max(0, cy - reach); y <= std::min(rows - 1, cy + reach); ++y)
            for (int x = std::max(0, cx - reach); x <= std::min(cols - 1, cx + reach); ++x)
                if (greyOfBgr(pixels + (static_cast<std::ptrdiff_t>(y) * cols + x) * 3) < threshold) return true;
        return false;
    };
    const double edges[4][4] = {
        {f->topLeftX, f->topLeftY, f->topRightX, f->topRightY},
        {f->bottomLeftX, f->bottomLeftY, f->bottomRightX, f->bottomRightY},
        {f->topLeftX, f->topLeftY, f->bottomLeftX, f->bottomLeftY},
        {f->topRightX, f->topRightY, f->bottomRightX, f->bottomRightY},
    };
    for (const auto& e : edges) {
        int missed = 0;
        for (int i = 1; i < kSamples; ++i) {
            const double s = static_cast<double>(i) / kSamples;
            if (!dark(e[0] + s * (e[2] - e[0]), e[1] + s * (e[3] - e[1]))) ++missed;
        }
        if (missed > 1) return false;
    }
    return true;
}

} // namespace

bool EvalImageProcessing::strictFrameShape(pix_track* t, int, int rows) { return t && frameShape(t, rows, true); }

bool EvalImageProcessing::looseFrameShape(pix_track* t, int, int rows) { return t && frameShape(t, rows, false); }

pix_track* EvalImageProcessing::selectFrameTrack(int cols, int rows, bool statsFresh)
{
    if (cols > 700) minTrackSize = 1;
    pix_track* best = nullptr;
    int bestCount = 0;
    for (pix_track* t = tracks.first; t;) {
        pix_track* next = t->next;
        if (!statsFresh) TracksDB::computeTrackStats(t);
        if (t->pixelCount > bestCount && t->width > 0.3 * cols && t->height > 0.2 * rows &&
            frameShape(t, rows, true, 40.0 * workScale, statsFresh ? tracks.groupedCorners(t) : nullptr)) {
            best = t;
            bestCount = t->pixelCount;
        }
        if (!(t->width > minTrackSize) || !(t->height > minTrackSize)) {
            if (t == best) best = nullptr, bestCount = 0;
            tracks.remove(t);
        }
        t = next;
    }
    if (!best) return nullptr;
    tracks.releaseRecord(frameTrack);
    frameTrack = tracks.createRecord();
    if (!frameTrack) return nullptr;
    pix_track* f = frameTrack;
    f->id = best->id;
    f->kind = best->kind;
    f->pixelCount = best->pixelCount;
    f->meanX = best->meanX;
    f->meanY = best->meanY;
    f->distTop = best->distTop;
    f->distLeft = best->distLeft;
    f->distBottom = best->distBottom;
    f->distRight = best->distRight;
    f->meanGrey = best->meanGrey;
    f->width = best->width;
    f->height = best->height;
    f->topLeftX = best->topLeftX;
    f->topLeftY = best->topLeftY;
    f->topRightX = best->topRightX;
    f->topRightY = best->topRightY;
    f->bottomLeftX = best->bottomLeftX;
    f->bottomLeftY = best->bottomLeftY;
    f->bottomRightX = best->bottomRightX;
    f->bottomRightY = best->bottomRightY;
    return frameTrack;
}

pix_track* EvalImageProcessing::mergeTallTracksAndSelect(int cols, int rows)
{
    for (pix_track* q = tracks.first; q; q = q->next) {
        TracksDB::computeTrackStats(q);
        if (!(q->height > 0.5 * rows) || !looseFrameShape(q, cols, rows)) continue;
        for (pix_track* r = q->next; r;) {
            pix_track* next = r->next;
            TracksDB::computeTrackStats(r);
            if (r->height > 0.5 * rows && looseFrameShape(r, cols, rows)) {
                // The survivor is the older track, which q is along the list.
                q = tracks.mergeTracks(q, r);
            }
            r = next;
        }
    }
    return selectFrameTrack(cols, rows);
}

pix_track* EvalImageProcessing::selectMergedFrame(const unsigned char* pixels, int cols, int rows, double threshold)
{
    // The one merging pass leaves apart pieces that touch only through a
    // track it passed over before they grew; a frame line broken into such
    // pieces loses an edge and its corner. Joined, the frame is whole. Only
    // a piece as long as a frame edge makes that worth a try: a frame-less
    // band of specks is left as it is.
    bool edgeLong = false;
    for (const pix_track* t = tracks.first; t && !edgeLong; t = t->next)
        edgeLong = t->width > 0.3 * cols || t->height > 0.2 * rows;
    if (!edgeLong || tracks.mergeAllTouching4(cols, rows) == 0) return nullptr;
    pix_track* frame = selectFrameTrack(cols, rows);
    return frame && edgesLieOnDarkPixels(pixels, cols, rows, frame, threshold, workScale) ? frame : nullptr;
}

double EvalImageProcessing::frameSearchThreshold(const unsigned char* pixels, int cols, int rows, int x1, int x2,
                                                 int y1, int y2) const
{
    if (rows >= 700) return 110;
    const Band b = clampBand(cols, rows, x1, x2, y1, y2, false);
    if (b.x2 <= b.x1 || b.y2 <= b.y1) return -1;
    // The same greys as BandGreys', one row kept at a time.
    std::vector<unsigned char> greys(static_cast<size_t>(b.x2 - b.x1));
    GreySums sums;
    for (int y = b.y1; y < b.y2; ++y) {
        greysOfBgr(pixels + (static_cast<std::ptrdiff_t>(y) * cols + b.x1) * 3, greys.size(), greys.data());
        sums.add(greys.data(), greys.size());
    }
    double threshold = 0;
    bool tooEven = false;
    if (settledThreshold(sums, bandFactorA, 1.0, 0, threshold, tooEven)) return threshold;
    GreyCounts counts;
    for (int y = b.y1; y < b.y2; ++y) {
        greysOfBgr(pixels + (static_cast<std::ptrdiff_t>(y) * cols + b.x1) * 3, greys.size(), greys.data());
        counts.add(greys.data(), greys.size());
    }
    long long histogram[256];
    counts.total(histogram);
    double mean = 0, deviation = 0;
    histogramStatistics(histogram, static_cast<double>(b.x2 - b.x1) * (b.y2 - b.y1), mean, deviation);
    return mean - deviation * bandFactorA;
}

pix_track* EvalImageProcessing::findFrameInBand(const unsigned char* pixels, int cols, int rows, int x1, int x2, int y1,
                                                int y2, bool refine)
{
    searchedGreys.clear();
    if (!pixels || cols <= 0 || rows <= 0) return nullptr;
    double threshold = 110;
    const Band b = clampBand(cols, rows, x1, x2, y1, y2, refine);
    BandGreys greys(pixels, cols, b);
    const Band inner = clampBand(cols, rows, x1, x2, y1, y2, false);
    if (rows < 700) {
        if (inner.x2 <= inner.x1 || inner.y2 <= inner.y1) return nullptr;
        bool tooEven = false;
        if (!settledThreshold(greys.sums(inner), bandFactorA, refine ? bandFactorB : 1.0, minBandDeviation, threshold,
                              tooEven)) {
            long long histogram[256];
            double m = 0, s = 0;
            if (!greys.histogram(inner, histogram) || !bandStatistics(histogram, inner, m, s)) return nullptr;
            tooEven = s < minBandDeviation;
            threshold = m - s * bandFactorA * (refine ? bandFactorB : 1.0);
        }
        if (tooEven) return nullptr;
    }
    const int most = maxBandPixels * workScale * workScale;
    if (!tracks.groupAndMergeBand4({greys.greys.data(), b.x1, b.x2, b.y1, b.y2, greysBelow(threshold)}, plots,
                                   std::max(most, 0)))
        return nullptr;
    pix_track* frame = selectFrameTrack(cols, rows, tracks.statsFresh());
    if (!(frame && edgesLieOnDarkPixels(pixels, cols, rows, frame, threshold, workScale)))
        frame = selectMergedFrame(pixels, cols, rows, threshold);
    if (frame && refine && rows < 700) {
        searchedGreys = std::move(greys.greys);
        searchedGreysBand = {b.x1, b.x2, b.y1, b.y2};
        searchedGreysThreshold = threshold;
        searchedGreysPixels = pixels;
    }
    return frame;
}

namespace {

// Whether the key is one whose printed marks are counted without matching.
bool countsWithoutMatching(int keyNumber)
{
    return keyNumber == 'D' || keyNumber == ':' || keyNumber == '<' || keyNumber == '@' || keyNumber == 'F';
}

} // namespace

pix_track* EvalImageProcessing::locateCameraGrid(const unsigned char* pixels, int cols, int rows, int x1, int x2,
                                                 int y1, int y2, bool refine, int& outFormType, bool bandSearched)
{
    if (!pixels || cols <= 0 || rows <= 0) return nullptr;
    double threshold = 150;
    const Band b = clampBand(cols, rows, x1, x2, y1, y2, refine);
    // Below 700 rows both searches take the same threshold from the band.
    const bool searched = bandSearched && refine && rows < 700 && frameTrack && !searchedGreys.empty();
    // The frame search of this band read its greys already.
    const bool kept = searched && searchedGreysBand == std::array<int, 4>{b.x1, b.x2, b.y1, b.y2};
    // Otherwise it read most of them, and counted them.
    const bool overlaps = !kept && refine && rows < 700 && !searchedGreys.empty() && searchedGreysPixels == pixels;
    const auto [sx1, sx2, sy1, sy2] = searchedGreysBand;
    const BandGreys earlier = overlaps ? BandGreys({sx1, sx2, sy1, sy2}, std::move(searchedGreys)) : BandGreys({}, {});
    const BandGreys greys = kept       ? BandGreys(b, std::move(searchedGreys))
                            : overlaps ? BandGreys(pixels, cols, b, earlier)
                                       : BandGreys(pixels, cols, b);
    searchedGreys.clear();
    // Whether the search of the band just before finds what a search of this one would: the
    // same dark pixels, so the same tracks in the same order.
    bool sameSearch = kept;
    if (kept) {
        threshold = searchedGreysThreshold;
    } else if (rows < 700) {
        const Band inner = clampBand(cols, rows, x1, x2, y1, y2, false);
        if (inner.x2 <= inner.x1 || inner.y2 <= inner.y1) return nullptr;
        bool tooEven = false;
        if (!settledThreshold(greys.sums(inner), bandFactorA, refine ? bandFactorB : 1.0, 0, threshold, tooEven)) {
            long long histogram[256];
            double m = 0, s = 0;
            if (!greys.histogram(inner, histogram) || !bandStatistics(histogram, inner, m, s)) return nullptr;
            threshold = m - s * bandFactorA * (refine ? bandFactorB : 1.0);
        }
        if (searched && overlaps) {
            const int below = greysBelow(threshold);
            const Band e = earlier.band;
            bool dark = below != greysBelow(searchedGreysThreshold);
            eachPartOutside(b, e, [&](const Band& part) { dark = dark || greys.anyBelow(part, below); });
            eachPartOutside(e, b, [&](const Band& part) { dark = dark || earlier.anyBelow(part, below); });
            sameSearch = !dark;
        }
    }
    auto search = [&](const std::vector<unsigned char>* cut) {
        tracks.groupAndMergeBand4(
            {greys.greys.data(), b.x1, b.x2, b.y1, b.y2, greysBelow(threshold), cut ? cut->data() : nullptr, cols},
            plots);
        pix_track* frame = selectFrameTrack(cols, rows, tracks.statsFresh());
        if (frame && edgesLieOnDarkPixels(pixels, cols, rows, frame, threshold, workScale)) return frame;
        return selectMergedFrame(pixels, cols, rows, threshold);
    };
    if (!sameSearch) {
        plots.clear();
        tracks.reset();
        if (!search(nullptr)) return nullptr;
    }
    tracks.dropTracksOutsideFrame(cols, rows, frameTrack);

    // Which layout the marks follow. A layout that fails takes the marks it
    // found off the list; the next one is matched without them.
    bool marksTakenOff = false;
    auto passes = [&](answer_key* key) {
        if (!key) return false;
        const ScopedCellIndex cells(cellIndex, key);
        resetMarkArrays(key);
        if (key->keyNumber > 6) findTimingItems(key);
        markMeanGrey = 0;
        int counted = 0, rowMarks = 0, columnMarks = 0;
        if (!countsWithoutMatching(key->keyNumber))
            for (pix_track* t = tracks.first; t; t = t->next) {
                const int r = key->keyNumber < 7 ? matchTrackToChoice(t, key) : matchTrackToTimingMark(t, key);
                if (r == 2 || r == 4 || r == 12 || r == 13 || r == 16) {
                    ++counted;
                    markMeanGrey += t->meanGrey;
                    if (r == 12) ++rowMarks;
                    if (r == 13) ++columnMarks;
                }
            }
        if (counted > 0) markMeanGrey /= counted;
        if (key->keyNumber < 7)
            return key->markCount - markCountTolerance <= counted && counted <= key->markCount + markCountTolerance;
        double out[16];
        if (!isClosestAspectKey(columnMarks, rowMarks, key)) return false;
        std::vector<pix_track*> taken;
        if (findTimingMarks(key, out, taken)) return true;
        for (pix_track* t : taken) tracks.remove(t);
        marksTakenOff = marksTakenOff || !taken.empty();
        return false;
    };
    answer_key* matched = nullptr;
    if (formType == FORM_TYPE_NONE) {
        for (int i = 0; i < candidateFormTypeCount && !matched; ++i) {
            answer_key* key = getAnswerKeys().findKey(candidateFormTypes[i]);
            if (!passes(key)) continue;
            if (key->keyNumber < 7) return frameTrack;
            matched = key;
        }
    } else {
        answer_key* key = getAnswerKeys().findKey(formType);
        if (passes(key)) {
            if (key->keyNumber < 7) return frameTrack;
            matched = key;
        }
    }
    if (!matched) {
        outFormType = -1;
        return nullptr;
    }
    setFormType(matched->keyNumber);
    outFormType = matched->keyNumber;

    // Grid lines between the timing marks; layouts outside 2..100 marks a
    // side never reach here (their marks cannot all be collected).
    const int c = matched->columnCount;
    const int r = matched->rowCount;
    if (c < 2 || r < 2 || c > kTableSize || r > kTableSize) {
        outFormType = -1;
        return nullptr;
    }
    const double* L = match.columnMarkSeenX;
    const double* R = match.rowMarkSeenY;
    const double top = R[0] - (R[1] - R[0]) / 2;
    const double bottom = R[r - 1] + (R[r - 1] - R[r - 2]) / 2;
    const double left = L[0] - (L[1] - L[0]) / 2;
    const double right = L[c - 1] + (L[c - 1] - L[c - 2]) / 2;
    const double firstSpacing = L[1] - L[0];
    auto addLine = [&](double a1, double b1, double a2, double b2, int type) {
        int px1 = 0, py1 = 0, px2 = 0, py2 = 0;
        if (!TracksDB::frameRelativeToPixel(frameTrack, a1, b1, px1, py1, rows) ||
            !TracksDB::frameRelativeToPixel(frameTrack, a2, b2, px2, py2, rows))
            return;
        th_region* region = regions.findRegionOnLine(px1, py1, type);
        if (!region) {
            region = regions.createRecord();
            if (!region) return;
            regions.add(region);
        }
        region->x1 = px1;
        region->y1 = py1;
        region->x2 = px2;
        region->y2 = py2;
        region->threshold = 50.0;
        region->type = type;
    };
    auto vertical = [&](double x) { addLine(x, top, x, bottom, 2); };
    vertical(left);
    for (int i = 0; i < c; ++i) {
        if (i == c - 1) {
            vertical(right);
        } else if (i > 0 && L[i + 1] - L[i] > 1.3 * firstSpacing) {
            vertical(L[i] + (L[i] - L[i - 1]) / 2);
            vertical(L[i + 1] - (L[i] - L[i - 1]) / 2);
        } else {
            vertical((L[i] + L[i + 1]) / 2);
        }
    }
    auto horizontal = [&](double y) { addLine(left, y, right, y, 1); };
    horizontal(top);
    for (int j = 0; j < r; ++j) horizontal(j == r - 1 ? bottom : (R[j] + R[j + 1]) / 2);

    // Second search with the lines cut out, from a raster of the lines. A
    // pixel on a line lies in its box, so each line is drawn on its own; the
    // search reads the raster only inside the band.
    // The raster stays from frame to frame, clear between searches: the
    // lines are drawn again in 0 when this search ends.
    std::vector<unsigned char>& cut = cameraLineCut;
    if (cut.size() < static_cast<size_t>(cols) * rows) cut.assign(static_cast<size_t>(cols) * rows, 0);
    std::vector<th_region> drawn;
    for (const th_region* g = regions.first; g; g = g->next)
        if (g->type == 1 || g->type == 2) drawn.push_back(*g);
    const struct Undraw {
        const std::vector<th_region>& lines;
        std::vector<unsigned char>& raster;
        int columns, rows;
        ~Undraw()
        {
            for (const th_region& g : lines) RegionsDB::markLine(&g, raster.data(), columns, rows, 0);
        }
    } undraw{drawn, cut, cols, rows};
    for (const th_region& g : drawn) RegionsDB::markLine(&g, cut.data(), cols, rows);
    // Lines that cross no dark pixel of the band leave the second search the
    // first one's dark pixels, so its tracks: those are kept, without the
    // layout's choices. The tracks outside the frame, dropped above, the
    // reading drops after this search too.
    if (!marksTakenOff && !greys.anyMarked(b, greysBelow(threshold), cut.data(), cols)) {
        for (pix_track* t = tracks.first; t; t = t->next) {
            deleteChain(t->choice);
            t->choice = nullptr;
        }
        return frameTrack;
    }
    plots.clear();
    tracks.reset();
    return search(&cut);
}

} // namespace zembrik::engine
