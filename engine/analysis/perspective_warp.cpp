#include "analysis/perspective_warp.h"

#include "analysis/exact_vectors.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZEMBRIK_WARP_AVX2 1
#endif

namespace zembrik::engine {

namespace {

// Sampling positions carry 5 fraction bits, as in OpenCV's remap tables.
constexpr int kFractionBits = 5;
constexpr int kSteps = 1 << kFractionBits;
constexpr int kBlock = 32;

int roundToInt(double v)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(v));
#else
    return static_cast<int>(std::nearbyint(v));
#endif
}

// Fixed-point source positions of one row of a block, computed with the
// same double operations in the same order as OpenCV, so every rounding
// (and so every pixel) agrees.
void blockRow(const double* m, int x, int y, int count, int* xs, int* ys)
{
    const double x0 = m[0] * x + m[1] * y + m[2];
    const double y0 = m[3] * x + m[4] * y + m[5];
    const double w0 = m[6] * x + m[7] * y + m[8];
    const double lo = static_cast<double>(INT_MIN), hi = static_cast<double>(INT_MAX);
    int i = 0;
#if defined(__SSE2__)
    const __m128d steps = _mm_set1_pd(kSteps), low = _mm_set1_pd(lo), high = _mm_set1_pd(hi);
    const __m128d m0 = _mm_set1_pd(m[0]), m3 = _mm_set1_pd(m[3]), m6 = _mm_set1_pd(m[6]);
    const __m128d x0v = _mm_set1_pd(x0), y0v = _mm_set1_pd(y0), w0v = _mm_set1_pd(w0), zero = _mm_setzero_pd();
    const __m128d two = _mm_set1_pd(2);
    __m128d at = _mm_set_pd(1, 0);
    for (; i + 2 <= count; i += 2) {
        __m128d w = _mm_add_pd(_mm_mul_pd(m6, at), w0v);
        w = _mm_andnot_pd(_mm_cmpeq_pd(w, zero), _mm_div_pd(steps, w));
        const __m128d fx = _mm_max_pd(low, _mm_min_pd(high, _mm_mul_pd(_mm_add_pd(x0v, _mm_mul_pd(m0, at)), w)));
        const __m128d fy = _mm_max_pd(low, _mm_min_pd(high, _mm_mul_pd(_mm_add_pd(y0v, _mm_mul_pd(m3, at)), w)));
        at = _mm_add_pd(at, two);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(xs + i), _mm_cvtpd_epi32(fx));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(ys + i), _mm_cvtpd_epi32(fy));
    }
#endif
    for (; i < count; ++i) {
        double w = w0 + m[6] * i;
        w = w != 0 ? kSteps / w : 0;
        xs[i] = roundToInt(std::max(lo, std::min(hi, (x0 + m[0] * i) * w)));
        ys[i] = roundToInt(std::max(lo, std::min(hi, (y0 + m[3] * i) * w)));
    }
}

// One output pixel (of channel `channel` of `channels`) from its fixed-point
// source position; neighbours off the picture count as white.
unsigned char samplePixel(const cv::Mat& src, int fx, int fy, int channels = 1, int channel = 0)
{
    const int sx = std::clamp(fx >> kFractionBits, SHRT_MIN, SHRT_MAX);
    const int sy = std::clamp(fy >> kFractionBits, SHRT_MIN, SHRT_MAX);
    const int ax = fx & (kSteps - 1), ay = fy & (kSteps - 1);
    const auto at = [&](int x, int y) -> int {
        return x >= 0 && x < src.cols && y >= 0 && y < src.rows ? src.ptr<unsigned char>(y)[x * channels + channel]
                                                                : 255;
    };
    const int v = at(sx, sy) * (kSteps - ax) * (kSteps - ay) + at(sx + 1, sy) * ax * (kSteps - ay) +
                  at(sx, sy + 1) * (kSteps - ax) * ay + at(sx + 1, sy + 1) * ax * ay;
    return static_cast<unsigned char>((v + kSteps * kSteps / 2) >> (2 * kFractionBits));
}

// samplePixel's pixel, for a picture under SHRT_MAX pixels a side:
// the margin of a turned page, where none of the four neighbours lies on
// it, is white without weighing.
unsigned char pixelNearPicture(const cv::Mat& src, int fx, int fy)
{
    const int sx = fx >> kFractionBits, sy = fy >> kFractionBits;
    if (sx < -1 || sx >= src.cols || sy < -1 || sy >= src.rows) return 255;
    return samplePixel(src, fx, fy);
}

// Pixels of one block row whose four neighbours all lie on the picture, four
// at a time; returns how many were done before the first that does not.
int sampleInside(const cv::Mat& src, const int* xs, const int* ys, int count, unsigned char* out)
{
    int i = 0;
#if defined(__SSE2__)
    const unsigned lastX = static_cast<unsigned>(src.cols - 1), lastY = static_cast<unsigned>(src.rows - 1);
    const std::size_t step = src.step;
    const unsigned char* base = src.data;
    const __m128i steps = _mm_set1_epi32(kSteps), mask = _mm_set1_epi32(kSteps - 1);
    const __m128i half = _mm_set1_epi32(kSteps * kSteps / 2);
    for (; i + 4 <= count; i += 4) {
        const unsigned char* p[4];
        bool inside = true;
        for (int k = 0; k < 4; ++k) {
            const int sx = xs[i + k] >> kFractionBits, sy = ys[i + k] >> kFractionBits;
            inside = inside && static_cast<unsigned>(sx) < lastX && static_cast<unsigned>(sy) < lastY;
            p[k] = inside ? base + static_cast<std::size_t>(sy) * step + sx : base;
        }
        if (!inside) break;
        const auto pair = [](const unsigned char* q) { return q[0] | (q[1] << 16); };
        const __m128i top = _mm_setr_epi32(pair(p[0]), pair(p[1]), pair(p[2]), pair(p[3]));
        const __m128i bottom =
            _mm_setr_epi32(pair(p[0] + step), pair(p[1] + step), pair(p[2] + step), pair(p[3] + step));
        const __m128i ax = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xs + i)), mask);
        const __m128i ay = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + i)), mask);
        // (32 - ax, ax) in each pixel's two 16-bit halves.
        const __m128i wx = _mm_or_si128(_mm_sub_epi32(steps, ax), _mm_slli_epi32(ax, 16));
        const __m128i upper = _mm_madd_epi16(top, wx), lower = _mm_madd_epi16(bottom, wx);
        const __m128i sum = _mm_add_epi32(_mm_madd_epi16(upper, _mm_sub_epi32(steps, ay)), _mm_madd_epi16(lower, ay));
        const __m128i value = _mm_srli_epi32(_mm_add_epi32(sum, half), 2 * kFractionBits);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(value, value), value);
        const int four = _mm_cvtsi128_si32(packed);
        std::memcpy(out + i, &four, sizeof four);
    }
#else
    (void)src, (void)xs, (void)ys, (void)count, (void)out;
#endif
    return i;
}

#if defined(ZEMBRIK_WARP_AVX2)
int pairAt(const unsigned char* row, int offset)
{
    std::uint16_t v;
    std::memcpy(&v, row + offset, sizeof v);
    return v;
}

// The same positions four at a time where the processor has AVX2, filled
// up to a whole vector: the double operations of blockRow in its order,
// with m[0] * i, m[3] * i and m[6] * i taken from `along` (see
// blockRowAvx512, also for the clamp it leaves out).
__attribute__((target("avx2"))) void blockRowAvx2(const double* m, const double* const along[3], int x, int y,
                                                  int count, int* xs, int* ys)
{
    const __m256d x0 = _mm256_set1_pd(m[0] * x + m[1] * y + m[2]);
    const __m256d y0 = _mm256_set1_pd(m[3] * x + m[4] * y + m[5]);
    const __m256d w0 = _mm256_set1_pd(m[6] * x + m[7] * y + m[8]);
    const __m256d steps = _mm256_set1_pd(kSteps), zero = _mm256_setzero_pd();
    const double *alongX = along[0], *alongY = along[1], *alongW = along[2];
    for (int i = 0; i < count; i += 4) {
        const __m256d w = _mm256_add_pd(w0, _mm256_loadu_pd(alongW + i));
        const __m256d q = _mm256_andnot_pd(_mm256_cmp_pd(w, zero, _CMP_EQ_OQ), _mm256_div_pd(steps, w));
        const __m256d fx = _mm256_mul_pd(_mm256_add_pd(x0, _mm256_loadu_pd(alongX + i)), q);
        const __m256d fy = _mm256_mul_pd(_mm256_add_pd(y0, _mm256_loadu_pd(alongY + i)), q);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xs + i), _mm256_cvtpd_epi32(fx));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ys + i), _mm256_cvtpd_epi32(fy));
    }
}

// The eight fixed-point positions at `xs` and `ys`, into `fx` and `fy`; when
// every source place lies at or right of 0 and below its limit in both
// directions, their byte offsets into the picture (a pixel `Bytes` wide,
// rows `step` apart) into `offsets`, and true.
template <int Bytes>
__attribute__((target("avx2"))) inline bool eightPlaces(const int* xs, const int* ys, __m256i limitX, __m256i limitY,
                                                        __m256i step, __m256i& fx, __m256i& fy, int* offsets)
{
    fx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs));
    fy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys));
    const __m256i sx = _mm256_srai_epi32(fx, kFractionBits), sy = _mm256_srai_epi32(fy, kFractionBits);
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i inside =
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(sx, minusOne), _mm256_cmpgt_epi32(limitX, sx)),
                         _mm256_and_si256(_mm256_cmpgt_epi32(sy, minusOne), _mm256_cmpgt_epi32(limitY, sy)));
    if (_mm256_movemask_epi8(inside) != -1) return false;
    const __m256i column = Bytes == 3 ? _mm256_add_epi32(sx, _mm256_slli_epi32(sx, 1)) : sx;
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), _mm256_add_epi32(_mm256_mullo_epi32(sy, step), column));
    return true;
}

// Eight pixels at a time while all four neighbours of each lie on the
// picture; returns how many were done. Scalar reads beat the gather
// instruction here.
__attribute__((target("avx2"))) int sampleInsideAvx2(const cv::Mat& src, const int* xs, const int* ys, int count,
                                                     unsigned char* out)
{
    if (src.cols < 2 || src.rows < 2) return 0;
    const __m256i limitX = _mm256_set1_epi32(src.cols - 1), limitY = _mm256_set1_epi32(src.rows - 1);
    const __m256i mask = _mm256_set1_epi32(kSteps - 1);
    const __m256i steps = _mm256_set1_epi32(kSteps), half = _mm256_set1_epi32(kSteps * kSteps / 2);
    const __m256i step = _mm256_set1_epi32(static_cast<int>(src.step));
    const unsigned char* top = src.data;
    const unsigned char* bottom = src.data + src.step;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i fx, fy;
        alignas(32) int offsets[8];
        if (!eightPlaces<1>(xs + i, ys + i, limitX, limitY, step, fx, fy, offsets)) break;
        // Each pixel's left and right neighbours as one 16-bit read, widened
        // to two 16-bit halves below.
        __m128i upperBytes = _mm_setzero_si128(), lowerBytes = _mm_setzero_si128();
        upperBytes = _mm_insert_epi16(upperBytes, pairAt(top, offsets[0]), 0);
        upperBytes = _mm_insert_epi16(upperBytes, pairAt(top, offsets[1]), 1);
        upperBytes = _mm_insert_epi16(upperBytes, pairAt(top, offsets[2]), 2);
        upperBytes = _mm_insert_epi16(upperBytes, pairAt(top, offsets[3]), 3);
        upperBytes = _mm_insert_epi16(upperBytes, pairAt(top, offsets[4]), 4);
        upperBytes = _mm_insert_epi16(upperBytes, pairAt(top, offsets[5]), 5);
        upperBytes = _mm_insert_epi16(upperBytes, pairAt(top, offsets[6]), 6);
        upperBytes = _mm_insert_epi16(upperBytes, pairAt(top, offsets[7]), 7);
        lowerBytes = _mm_insert_epi16(lowerBytes, pairAt(bottom, offsets[0]), 0);
        lowerBytes = _mm_insert_epi16(lowerBytes, pairAt(bottom, offsets[1]), 1);
        lowerBytes = _mm_insert_epi16(lowerBytes, pairAt(bottom, offsets[2]), 2);
        lowerBytes = _mm_insert_epi16(lowerBytes, pairAt(bottom, offsets[3]), 3);
        lowerBytes = _mm_insert_epi16(lowerBytes, pairAt(bottom, offsets[4]), 4);
        lowerBytes = _mm_insert_epi16(lowerBytes, pairAt(bottom, offsets[5]), 5);
        lowerBytes = _mm_insert_epi16(lowerBytes, pairAt(bottom, offsets[6]), 6);
        lowerBytes = _mm_insert_epi16(lowerBytes, pairAt(bottom, offsets[7]), 7);
        const __m256i upperPixels = _mm256_cvtepu8_epi16(upperBytes);
        const __m256i lowerPixels = _mm256_cvtepu8_epi16(lowerBytes);
        const __m256i ax = _mm256_and_si256(fx, mask), ay = _mm256_and_si256(fy, mask);
        const __m256i wx = _mm256_or_si256(_mm256_sub_epi32(steps, ax), _mm256_slli_epi32(ax, 16));
        const __m256i upper = _mm256_madd_epi16(upperPixels, wx), lower = _mm256_madd_epi16(lowerPixels, wx);
        const __m256i sum =
            _mm256_add_epi32(_mm256_madd_epi16(upper, _mm256_sub_epi32(steps, ay)), _mm256_madd_epi16(lower, ay));
        const __m256i value = _mm256_srli_epi32(_mm256_add_epi32(sum, half), 2 * kFractionBits);
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(value), _mm256_extracti128_si256(value, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
    }
    return i;
}

// Sixteen fixed-point places less the start of their eights' windows (in
// whole pixels), as sixteen words in order; saturated, so that a place off
// its window stays off it.
__attribute__((target("avx2"))) inline __m256i placeInWindows(const int* at, int first, int second)
{
    const __m256i a =
        _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), _mm256_set1_epi32(first * kSteps));
    const __m256i b = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8)),
                                       _mm256_set1_epi32(second * kSteps));
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), _MM_SHUFFLE(3, 1, 2, 0));
}

// One row of two windows, `offset` bytes past their corners, one to a lane.
__attribute__((target("avx2"))) inline __m256i windowRows(const unsigned char* first, const unsigned char* second,
                                                          std::size_t offset)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + offset))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + offset)), 1);
}

// Sixteen pixels at a time while each eight of them lie, with their
// neighbours, in a window of 16 columns by three rows of the picture (as
// they do under a scanner's skew): the window's rows are loaded whole and
// the neighbours picked from them by a byte shuffle, where reading them one
// by one kept the loads waiting. The weighing is sampleInsideAvx2's, in
// other lanes, so the pixels are the same. Returns how many were done.
__attribute__((target("avx2"))) int sampleWindowsAvx2(const cv::Mat& src, const int* xs, const int* ys, int count,
                                                      unsigned char* out)
{
    constexpr int kWindow = 16, kPrefetchRows = 4;
    if (src.cols < kWindow || src.rows < 3) return 0;
    const auto lastLeft = static_cast<unsigned>(src.cols - kWindow), lastTop = static_cast<unsigned>(src.rows - 3);
    const std::size_t step = src.step;
    const unsigned char* data = src.data;
    // A place in the window, in fixed point, whose neighbours lie in it too.
    const __m256i spanX = _mm256_set1_epi16((kWindow - 1) * kSteps - 1), spanY = _mm256_set1_epi16(2 * kSteps - 1);
    const __m256i mask = _mm256_set1_epi16(kSteps - 1), steps = _mm256_set1_epi16(kSteps);
    const __m256i rightByte = _mm256_set1_epi16(0x0100), half = _mm256_set1_epi32(kSteps * kSteps / 2);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        // Each eight's window starts at the lesser place of its two ends.
        const int left0 = std::min(xs[i], xs[i + 7]) >> kFractionBits;
        const int left1 = std::min(xs[i + 8], xs[i + 15]) >> kFractionBits;
        const int top0 = std::min(ys[i], ys[i + 7]) >> kFractionBits;
        const int top1 = std::min(ys[i + 8], ys[i + 15]) >> kFractionBits;
        if (static_cast<unsigned>(left0) > lastLeft || static_cast<unsigned>(left1) > lastLeft ||
            static_cast<unsigned>(top0) > lastTop || static_cast<unsigned>(top1) > lastTop)
            break;
        const __m256i placeX = placeInWindows(xs + i, left0, left1), placeY = placeInWindows(ys + i, top0, top1);
        const __m256i fits = _mm256_and_si256(_mm256_cmpeq_epi16(_mm256_max_epu16(placeX, spanX), spanX),
                                              _mm256_cmpeq_epi16(_mm256_max_epu16(placeY, spanY), spanY));
        if (_mm256_movemask_epi8(fits) != -1) break;
        const unsigned char* corner0 = data + static_cast<std::size_t>(top0) * step + left0;
        const unsigned char* corner1 = data + static_cast<std::size_t>(top1) * step + left1;
        // The rows a few output rows on will read first: the page is read
        // down as the output is written, and a window's last row would
        // otherwise wait on memory.
        _mm_prefetch(reinterpret_cast<const char*>(corner1 + kPrefetchRows * step), _MM_HINT_T0);
        // Each pixel's left and right neighbours as the two bytes of a word.
        const __m256i column = _mm256_srli_epi16(placeX, kFractionBits);
        const __m256i pair = _mm256_add_epi16(_mm256_or_si256(column, _mm256_slli_epi16(column, 8)), rightByte);
        const __m256i first = _mm256_shuffle_epi8(windowRows(corner0, corner1, 0 * step), pair);
        const __m256i second = _mm256_shuffle_epi8(windowRows(corner0, corner1, 1 * step), pair);
        const __m256i third = _mm256_shuffle_epi8(windowRows(corner0, corner1, 2 * step), pair);
        const __m256i lowerRow = _mm256_cmpgt_epi16(placeY, mask);
        const __m256i upperPixels = _mm256_blendv_epi8(first, second, lowerRow);
        const __m256i lowerPixels = _mm256_blendv_epi8(second, third, lowerRow);
        const __m256i ax = _mm256_and_si256(placeX, mask), ay = _mm256_and_si256(placeY, mask);
        const __m256i wx = _mm256_or_si256(_mm256_sub_epi16(steps, ax), _mm256_slli_epi16(ax, 8));
        const __m256i upper = _mm256_maddubs_epi16(upperPixels, wx), lower = _mm256_maddubs_epi16(lowerPixels, wx);
        const __m256i wy = _mm256_sub_epi16(steps, ay);
        const __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi16(upper, lower), _mm256_unpacklo_epi16(wy, ay));
        const __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi16(upper, lower), _mm256_unpackhi_epi16(wy, ay));
        const __m256i words = _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(low, half), 2 * kFractionBits),
                                                 _mm256_srli_epi32(_mm256_add_epi32(high, half), 2 * kFractionBits));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(bytes));
    }
    return i;
}

// The eight bytes at `p` in each quarter of a vector.
__attribute__((target("avx2"))) inline __m256i broadcastEight(const unsigned char* p)
{
    long long v;
    std::memcpy(&v, p, sizeof v);
    return _mm256_set1_epi64x(v);
}

// Four pixels' pairs of neighbours, eight bytes from each of four places,
// as each pixel's (left, right) bytes of blue, green and red side by side,
// two pixels to a 128-bit lane. The eights are broadcast and blended in:
// loads and blends, where inserting them would take the shuffle port that
// the weighing needs.
__attribute__((target("avx2"))) inline __m256i colourPairs(const unsigned char* data, const int* offsets, __m256i order)
{
    const __m256i low = _mm256_blend_epi32(broadcastEight(data + offsets[0]), broadcastEight(data + offsets[1]), 0x0c);
    const __m256i high = _mm256_blend_epi32(broadcastEight(data + offsets[2]), broadcastEight(data + offsets[3]), 0xc0);
    return _mm256_shuffle_epi8(_mm256_blend_epi32(low, high, 0xf0), order);
}

// Four pixels' blue, green and red from their neighbours' pairs, weighed
// across by `wx` (each pixel's 32 - ax and ax bytes, once per channel), then
// down by (32 - ay, ay) as the words of `first` (the lane's first four
// channels) and `second` (its last two): six words to a lane.
__attribute__((target("avx2"))) inline __m256i blendColour(__m256i top, __m256i bottom, __m256i wx, __m256i first,
                                                           __m256i second)
{
    const __m256i half = _mm256_set1_epi32(kSteps * kSteps / 2);
    const __m256i upper = _mm256_maddubs_epi16(top, wx), lower = _mm256_maddubs_epi16(bottom, wx);
    const __m256i a = _mm256_madd_epi16(_mm256_unpacklo_epi16(upper, lower), first);
    const __m256i b = _mm256_madd_epi16(_mm256_unpackhi_epi16(upper, lower), second);
    return _mm256_packs_epi32(_mm256_srli_epi32(_mm256_add_epi32(a, half), 2 * kFractionBits),
                              _mm256_srli_epi32(_mm256_add_epi32(b, half), 2 * kFractionBits));
}

// Blue-green-red pixels eight at a time while all four neighbours of each
// lie on the picture, the channels weighed together from one read of each
// neighbour pair: eight bytes from the pair's row and from the next, of
// which six are the pair. Returns how many were done.
__attribute__((target("avx2"))) int sampleColourInsideAvx2(const cv::Mat& src, const int* xs, const int* ys, int count,
                                                           unsigned char* out)
{
    // A pair's eight bytes stay on its row: the last column but one is read
    // one by one.
    if (src.cols < 3 || src.rows < 2) return 0;
    const __m256i limitX = _mm256_set1_epi32(src.cols - 2), limitY = _mm256_set1_epi32(src.rows - 1);
    const __m256i mask = _mm256_set1_epi32(kSteps - 1);
    const __m256i steps = _mm256_set1_epi32(kSteps), step = _mm256_set1_epi32(static_cast<int>(src.step));
    const __m256i pairs = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, 8, 11, 9, 12, 10, 13, -1, -1, -1, -1, 0, 3, 1, 4, 2, 5, 8,
                                           11, 9, 12, 10, 13, -1, -1, -1, -1);
    // A pixel's two weight bytes, once per channel.
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, -1, -1, -1, -1, 0, 1, 0, 1, 0, 1, 8, 9,
                                            8, 9, 8, 9, -1, -1, -1, -1);
    // Each lane's two pixels' six bytes, then the next quarter's.
    const __m256i compact = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5,
                                             8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
    const std::size_t rowStep = src.step;
    const unsigned char* data = src.data;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i fx, fy;
        alignas(32) int offsets[8];
        if (!eightPlaces<3>(xs + i, ys + i, limitX, limitY, step, fx, fy, offsets)) break;
        // Read back from memory: taken out of the vector one by one, they
        // would take the shuffle port too.
        asm("" : "+m"(offsets));
        // (32 - ax, ax) as two bytes, and (32 - ay, ay) as two words, of each pixel.
        const __m256i ax = _mm256_and_si256(fx, mask), ay = _mm256_and_si256(fy, mask);
        const __m256i xPair = _mm256_or_si256(_mm256_sub_epi32(steps, ax), _mm256_slli_epi32(ax, 8));
        const __m256i yPair = _mm256_or_si256(_mm256_sub_epi32(steps, ay), _mm256_slli_epi32(ay, 16));
        const __m256i wxLow = _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(xPair)), spread);
        const __m256i wxHigh = _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(_mm256_extracti128_si256(xPair, 1)), spread);
        // Pixels 0 to 3, two to a lane, then 4 to 7.
        const __m256i low =
            blendColour(colourPairs(data, offsets, pairs), colourPairs(data + rowStep, offsets, pairs), wxLow,
                        _mm256_permutevar8x32_epi32(yPair, _mm256_setr_epi32(0, 0, 0, 1, 2, 2, 2, 3)),
                        _mm256_permutevar8x32_epi32(yPair, _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3)));
        const __m256i high =
            blendColour(colourPairs(data, offsets + 4, pairs), colourPairs(data + rowStep, offsets + 4, pairs), wxHigh,
                        _mm256_permutevar8x32_epi32(yPair, _mm256_setr_epi32(4, 4, 4, 5, 6, 6, 6, 7)),
                        _mm256_permutevar8x32_epi32(yPair, _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7)));
        // Quarters (pixels 0-1, 4-5 | 2-3, 6-7) put in order, then packed.
        const __m256i bytes = _mm256_shuffle_epi8(
            _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0)), compact);
        unsigned char* at = out + std::ptrdiff_t{3} * i;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(bytes));
        const __m128i second = _mm256_extracti128_si256(bytes, 1);
        const std::uint64_t head = static_cast<std::uint64_t>(_mm_cvtsi128_si64(second));
        const auto tail = static_cast<std::uint32_t>(_mm_extract_epi32(second, 2));
        std::memcpy(at + 12, &head, sizeof head);
        std::memcpy(at + 20, &tail, sizeof tail);
    }
    return i;
}

// OpenCV rounds each product and sum; AVX-512 brings fused ones.
ZEMBRIK_EXACT_VECTORS_BEGIN
#define ZEMBRIK_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi,bmi2")))

// Fixed-point source positions of one block row, eight at a time, filled
// up to whole vectors of sixteen. `along` holds m[0] * i, m[3] * i and
// m[6] * i for the block's columns, the products OpenCV forms per pixel;
// the rest are the double operations of the rows above, in their order,
// but for the clamp to the int range: a position past it converts to
// INT_MIN instead of INT_MAX, and either is far off the picture, so white.
ZEMBRIK_AVX512_TARGET void blockRowAvx512(const double* m, const double* const along[3], int x, int y, int count,
                                          int* xs, int* ys)
{
    const __m512d x0 = _mm512_set1_pd(m[0] * x + m[1] * y + m[2]);
    const __m512d y0 = _mm512_set1_pd(m[3] * x + m[4] * y + m[5]);
    const __m512d w0 = _mm512_set1_pd(m[6] * x + m[7] * y + m[8]);
    const __m512d steps = _mm512_set1_pd(kSteps), zero = _mm512_setzero_pd();
    const double *alongX = along[0], *alongY = along[1], *alongW = along[2];
    const int end = count + (-count & 15);
    for (int i = 0; i < end; i += 8) {
        const __m512d w = _mm512_add_pd(w0, _mm512_loadu_pd(alongW + i));
        const __m512d q = _mm512_maskz_div_pd(_mm512_cmp_pd_mask(w, zero, _CMP_NEQ_UQ), steps, w);
        const __m512d fx = _mm512_mul_pd(_mm512_add_pd(x0, _mm512_loadu_pd(alongX + i)), q);
        const __m512d fy = _mm512_mul_pd(_mm512_add_pd(y0, _mm512_loadu_pd(alongY + i)), q);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(xs + i), _mm512_cvtpd_epi32(fx));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ys + i), _mm512_cvtpd_epi32(fy));
    }
}

// Bilinear weights applied to each pixel's neighbours, given as two 16-bit
// halves (left, right) of its row and of the next; the result is in the low
// byte of each 32-bit lane.
ZEMBRIK_AVX512_TARGET __m512i blendAvx512(__m512i upperPixels, __m512i lowerPixels, __m512i fx, __m512i fy)
{
    const __m512i mask = _mm512_set1_epi32(kSteps - 1), steps = _mm512_set1_epi32(kSteps);
    const __m512i ax = _mm512_and_si512(fx, mask), ay = _mm512_and_si512(fy, mask);
    const __m512i wx = _mm512_or_si512(_mm512_sub_epi32(steps, ax), _mm512_slli_epi32(ax, 16));
    const __m512i upper = _mm512_madd_epi16(upperPixels, wx), lower = _mm512_madd_epi16(lowerPixels, wx);
    const __m512i sum =
        _mm512_add_epi32(_mm512_madd_epi16(upper, _mm512_sub_epi32(steps, ay)), _mm512_madd_epi16(lower, ay));
    return _mm512_srli_epi32(_mm512_add_epi32(sum, _mm512_set1_epi32(kSteps * kSteps / 2)), 2 * kFractionBits);
}

// The two low bytes of each lane, one to each 16-bit half. (Helpers, not
// lambdas: a lambda does not take on its function's target.)
ZEMBRIK_AVX512_TARGET inline __m512i spreadPair(__m512i word)
{
    const __m512i lowByte = _mm512_set1_epi32(0xff);
    return _mm512_or_si512(_mm512_and_si512(word, lowByte),
                           _mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(word, 8), lowByte), 16));
}

// 32 bytes of a row and of the next, in the two halves of one vector.
ZEMBRIK_AVX512_TARGET inline __m512i rowPair(const unsigned char* p, std::size_t stride)
{
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + stride)), 1);
}

// Sixteen pixels that are not all inside the picture or not close together
// (the rows' ends, strong skews and shrinks): those inside from a window of
// three rows, or else read one by one, those off the picture white, and
// those on its edge sampled singly.
ZEMBRIK_AVX512_TARGET void sampleMixedAvx512(const cv::Mat& src, const int* xs, const int* ys, __mmask16 active,
                                             unsigned char* out)
{
    const __m512i fx = _mm512_loadu_si512(xs), fy = _mm512_loadu_si512(ys);
    const __m512i sx = _mm512_srai_epi32(fx, kFractionBits), sy = _mm512_srai_epi32(fy, kFractionBits);
    const __mmask16 inside = active & _mm512_cmplt_epu32_mask(sx, _mm512_set1_epi32(src.cols - 1)) &
                             _mm512_cmplt_epu32_mask(sy, _mm512_set1_epi32(src.rows - 1));
    const __m512i minusOne = _mm512_set1_epi32(-1);
    const __mmask16 outside =
        _mm512_cmplt_epi32_mask(sx, minusOne) | _mm512_cmpge_epi32_mask(sx, _mm512_set1_epi32(src.cols)) |
        _mm512_cmplt_epi32_mask(sy, minusOne) | _mm512_cmpge_epi32_mask(sy, _mm512_set1_epi32(src.rows));
    const __m512i white = _mm512_set1_epi32(255);
    __m512i value = white;
    if (inside) {
        const int left = _mm512_mask_reduce_min_epi32(inside, sx), right = _mm512_mask_reduce_max_epi32(inside, sx);
        const int top = _mm512_mask_reduce_min_epi32(inside, sy), bottom = _mm512_mask_reduce_max_epi32(inside, sy);
        __m512i upperPixels, lowerPixels;
        if (right - left < 63 && bottom - top < 2) {
            const unsigned char* corner = src.ptr<unsigned char>(top) + left;
            // Bytes past the picture's right edge are never read.
            const __mmask64 within = _bzhi_u64(~0ULL, static_cast<unsigned>(std::min(src.cols - left, 64)));
            const __m512i row0 = _mm512_maskz_loadu_epi8(within, corner);
            const __m512i row1 = _mm512_maskz_loadu_epi8(within, corner + src.step);
            const __m512i row2 = bottom > top ? _mm512_maskz_loadu_epi8(within, corner + 2 * src.step) : row1;
            // Byte index into two rows: column in the window, plus 64 on the
            // lower row; the right neighbour's in the upper half.
            const __m512i index = _mm512_add_epi32(_mm512_sub_epi32(sx, _mm512_set1_epi32(left)),
                                                   _mm512_slli_epi32(_mm512_sub_epi32(sy, _mm512_set1_epi32(top)), 6));
            const __m512i pairIndex =
                _mm512_or_si512(index, _mm512_slli_epi32(_mm512_add_epi32(index, _mm512_set1_epi32(1)), 16));
            const __mmask64 evenBytes = 0x5555555555555555ULL;
            upperPixels = _mm512_maskz_permutex2var_epi8(evenBytes, row0, pairIndex, row1);
            lowerPixels = _mm512_maskz_permutex2var_epi8(evenBytes, row1, pairIndex, row2);
        } else {
            // Four bytes read from each neighbour pair's row, the lower one
            // two bytes early so that no read passes the picture's end.
            const __m512i offset =
                _mm512_add_epi32(_mm512_mullo_epi32(sy, _mm512_set1_epi32(static_cast<int>(src.step))), sx);
            const __m512i upperWord = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, offset, src.data, 1);
            const __m512i lowerWord = _mm512_srli_epi32(
                _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside,
                                            _mm512_add_epi32(offset, _mm512_set1_epi32(static_cast<int>(src.step) - 2)),
                                            src.data, 1),
                16);
            upperPixels = spreadPair(upperWord);
            lowerPixels = spreadPair(lowerWord);
        }
        value = _mm512_mask_mov_epi32(white, inside, blendAvx512(upperPixels, lowerPixels, fx, fy));
    }
    _mm_mask_storeu_epi8(out, active, _mm512_cvtepi32_epi8(value));
    // Pixels with neighbours both on and off the picture.
    for (unsigned edge = active & ~(inside | outside); edge; edge &= edge - 1) {
        const int k = __builtin_ctz(edge);
        out[k] = samplePixel(src, xs[k], ys[k]);
    }
}

// One row's pixels from their positions, sixteen at a time. The common
// case, all sixteen close together well inside the picture, reads a window
// of four rows by 32 columns around the first one's place; the others are
// noted in `others` and done after the row by sampleMixedAvx512 (a call
// inside the loop would cost the loop its constants). `Steep`: the row
// climbs or falls a source row or more every sixteen pixels (a turned
// picture), when the window starts at the sixteen's least row instead.
template <bool Steep>
ZEMBRIK_AVX512_TARGET void sampleRowAvx512(const cv::Mat& src, const int* xs, const int* ys, int count,
                                           unsigned char* out, int* others)
{
    // The window's corner lies 8 columns left of and one row above the
    // first pixel's (steep: at the lesser row of the first and the last,
    // which along a row of the output is the least of all sixteen but where
    // the transform's denominator changes sign); every pixel must then fall
    // in its first 31 columns and first three rows (its neighbours in the
    // next column and row).
    constexpr int kPrefetchRows = 8;
    __m512i spanX = _mm512_set1_epi32(30), spanY = _mm512_set1_epi32(2);
    // Each lane's low byte copied to its four bytes, and to bytes 0 and 2.
    __m512i everyByte = _mm512_set4_epi32(0x0c0c0c0c, 0x08080808, 0x04040404, 0x00000000);
    __m512i evenBytes = _mm512_set4_epi32(0x800c800c, 0x80088008, 0x80048004, 0x80008000);
    // Window offsets of a pixel's four neighbours, from its own.
    __m512i corners = _mm512_set1_epi32(0x21200100);
    __m512i fraction = _mm512_set1_epi8(kSteps - 1), fractionWords = _mm512_set1_epi16(kSteps - 1);
    __m512i stepsBytes = _mm512_set1_epi8(kSteps), stepsWords = _mm512_set1_epi16(kSteps);
    __m512i half = _mm512_set1_epi32(kSteps * kSteps / 2);
    // Low byte of each 32-bit lane, in order, into the first 16 bytes.
    __m512i narrow =
        _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3c383430, 0x2c282420, 0x1c181410, 0x0c080400);
    const std::size_t stride = src.step;
    const unsigned char* data = src.data;
    const unsigned leftLimit = static_cast<unsigned>(src.cols - 32), topLimit = static_cast<unsigned>(src.rows - 4);
    const bool windows = src.cols >= 32 && src.rows >= 4;
    const int lastRow = src.rows - 1;
    // Held in registers through the loop: GCC would otherwise build some of
    // them again from immediates on every pass.
    for (__m512i* constant : {&spanX, &spanY, &everyByte, &evenBytes, &corners, &fraction, &fractionWords, &stepsBytes,
                              &stepsWords, &half, &narrow})
        asm("" : "+v"(*constant));
    __mmask64 evenMask = 0x5555555555555555ULL;
    __mmask32 evenWordMask = 0x55555555U;
    asm("" : "+k"(evenMask), "+k"(evenWordMask));
    int pending = 0, i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i fx = _mm512_loadu_si512(xs + i), fy = _mm512_loadu_si512(ys + i);
        const __m512i sx = _mm512_srai_epi32(fx, kFractionBits), sy = _mm512_srai_epi32(fy, kFractionBits);
        const int left = _mm_cvtsi128_si32(_mm512_castsi512_si128(sx)) - 8;
        const int top =
            Steep ? std::min(ys[i], ys[i + 15]) >> kFractionBits : _mm_cvtsi128_si32(_mm512_castsi512_si128(sy)) - 1;
        const __m512i column = _mm512_sub_epi32(sx, _mm512_set1_epi32(left));
        const __m512i row = _mm512_sub_epi32(sy, _mm512_set1_epi32(top));
        // A window on the picture holding every pixel's neighbours: then
        // they are all inside too.
        const __mmask16 fits = _mm512_mask_cmple_epu32_mask(_mm512_cmple_epu32_mask(column, spanX), row, spanY);
        if (!windows || static_cast<unsigned>(left) > leftLimit || static_cast<unsigned>(top) > topLimit ||
            !_kortestc_mask16_u8(fits, fits)) {
            others[pending++] = i;
            continue;
        }
        const unsigned char* corner = data + static_cast<std::size_t>(top) * stride + left;
        // The lines a few output rows on will read: a turned page is read
        // along a slant that the processor's own prefetching does not follow,
        // and the windows waited on memory most of the time.
        const unsigned char* ahead = corner + std::min(kPrefetchRows, lastRow - top) * stride;
        _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(ahead + 31), _MM_HINT_T0);
        const __m512i firstRows = rowPair(corner, stride), lastRows = rowPair(corner + 2 * stride, stride);
        // Bytes (top left, top right, bottom left, bottom right) of each
        // pixel, from its place in the 128-byte window.
        const __m512i place = _mm512_add_epi32(column, _mm512_slli_epi32(row, 5));
        const __m512i index = _mm512_add_epi8(_mm512_shuffle_epi8(place, everyByte), corners);
        const __m512i pixels = _mm512_permutex2var_epi8(firstRows, index, lastRows);
        // Weights (32 - ax, ax) on each byte pair, then (32 - ay, ay) on the
        // two sums.
        const __m512i ax = _mm512_and_si512(_mm512_shuffle_epi8(fx, everyByte), fraction);
        const __m512i wx = _mm512_mask_sub_epi8(ax, evenMask, stepsBytes, ax);
        const __m512i ay = _mm512_and_si512(_mm512_shuffle_epi8(fy, evenBytes), fractionWords);
        const __m512i wy = _mm512_mask_sub_epi16(ay, evenWordMask, stepsWords, ay);
        const __m512i sum = _mm512_madd_epi16(_mm512_maddubs_epi16(pixels, wx), wy);
        const __m512i value = _mm512_srli_epi32(_mm512_add_epi32(sum, half), 2 * kFractionBits);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm512_castsi512_si128(_mm512_permutexvar_epi8(narrow, value)));
    }
    for (int k = 0; k < pending; ++k) sampleMixedAvx512(src, xs + others[k], ys + others[k], 0xffff, out + others[k]);
    if (i < count)
        sampleMixedAvx512(src, xs + i, ys + i,
                          static_cast<__mmask16>(_bzhi_u32(0xffff, static_cast<unsigned>(count - i))), out + i);
}

#undef ZEMBRIK_AVX512_TARGET
ZEMBRIK_EXACT_VECTORS_END

WarpInstructions availableInstructions()
{
    static const WarpInstructions widest =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
                __builtin_cpu_supports("bmi2")
            ? WarpInstructions::Avx512
        : __builtin_cpu_supports("avx2") ? WarpInstructions::Avx2
                                         : WarpInstructions::Sse2;
    return widest;
}
#else
WarpInstructions availableInstructions() { return WarpInstructions::Sse2; }
#endif

} // namespace

namespace {

// The warp's source positions, row after row, and their sampling from one
// plane: a three-channel picture shares one set of positions among its
// planes, as OpenCV's warp does.
class Warp {
public:
    Warp(const cv::Mat& picture, const cv::Mat& forward, cv::Size size, WarpInstructions widest) : size_(size)
    {
        cv::Mat matrix;
        forward.convertTo(matrix, CV_64F);
        cv::invert(matrix, inverse_);
        m_ = inverse_.ptr<double>();
        // OpenCV's block width: the positions are computed from each block's
        // left edge, which decides the last bit of their rounding. (Its block
        // height does not matter: each row starts from its own y.)
        blockCols_ = std::min(kBlock * kBlock / std::min(kBlock / 2, size.height), size.width);
        // OpenCV keeps positions as shorts, clamped; only samplePixel clamps,
        // so a picture that large (or with offsets past an int) is sampled by
        // it alone.
        vectors_ = picture.cols < SHRT_MAX && picture.rows < SHRT_MAX &&
                   picture.step * static_cast<std::size_t>(picture.rows) < static_cast<std::size_t>(INT_MAX);
        use_ = vectors_ ? std::min(widest, availableInstructions()) : WarpInstructions::Sse2;
        // Room for whole vectors past the row's end.
        const std::size_t length = static_cast<std::size_t>(size.width) + 16;
        xs_.resize(length);
        ys_.resize(length);
        others_.resize(length / 16);
#if defined(ZEMBRIK_WARP_AVX2)
        // m[0] * i, m[3] * i and m[6] * i for every column of a block, padded
        // to whole vectors.
        products_.assign(static_cast<std::size_t>(3 * kLength), 0.0);
        for (int i = 0; i < blockCols_; ++i) {
            products_[i] = m_[0] * i;
            products_[kLength + i] = m_[3] * i;
            products_[2 * kLength + i] = m_[6] * i;
        }
#endif
    }

    // The positions of output row y.
    void positions(int y)
    {
        int* xs = xs_.data();
        int* ys = ys_.data();
        for (int x = 0; x < size_.width; x += blockCols_) {
            const int cols = std::min(blockCols_, size_.width - x);
#if defined(ZEMBRIK_WARP_AVX2)
            const double* along[3] = {products_.data(), products_.data() + kLength, products_.data() + 2 * kLength};
            // Each block's padding is overwritten by the next.
            if (use_ == WarpInstructions::Avx512) {
                blockRowAvx512(m_, along, x, y, cols, xs + x, ys + x);
                continue;
            }
            if (use_ == WarpInstructions::Avx2) {
                blockRowAvx2(m_, along, x, y, cols, xs + x, ys + x);
                continue;
            }
#endif
            blockRow(m_, x, y, cols, xs + x, ys + x);
        }
    }

    // Whether sampleColour reads blue-green-red pixels as they lie.
    bool interleaved() const
    {
#if defined(ZEMBRIK_WARP_AVX2)
        return use_ == WarpInstructions::Avx2;
#else
        return false;
#endif
    }

    // A blue-green-red picture's pixels at the positions of the row, into
    // `out`; only where interleaved().
    void sampleColour(const cv::Mat& picture, unsigned char* out)
    {
        const int* xs = xs_.data();
        const int* ys = ys_.data();
        const int width = size_.width;
        for (int i = 0; i < width;) {
#if defined(ZEMBRIK_WARP_AVX2)
            i += sampleColourInsideAvx2(picture, xs + i, ys + i, width - i, out + 3 * static_cast<std::ptrdiff_t>(i));
#endif
            for (const int stop = std::min(width, i + 8); i < stop; ++i)
                for (int c = 0; c < 3; ++c) out[3 * i + c] = samplePixel(picture, xs[i], ys[i], 3, c);
        }
    }

    // One plane's pixels at the positions of the row, into `out`.
    void sample(const cv::Mat& plane, unsigned char* out)
    {
        const int* xs = xs_.data();
        const int* ys = ys_.data();
        const int width = size_.width;
#if defined(ZEMBRIK_WARP_AVX2)
        if (use_ == WarpInstructions::Avx512) {
            // Source rows climbed over the row, against its sixteens.
            const long long climb = std::llabs(static_cast<long long>(ys[width - 1]) - ys[0]);
            if (climb * 16 >= static_cast<long long>(width) * kSteps)
                sampleRowAvx512<true>(plane, xs, ys, width, out, others_.data());
            else
                sampleRowAvx512<false>(plane, xs, ys, width, out, others_.data());
            return;
        }
#endif
        // Vectors while the pixels lie inside, a few one by one where they
        // do not, then vectors again.
        for (int i = 0; i < width;) {
            if (vectors_) {
#if defined(ZEMBRIK_WARP_AVX2)
                if (use_ == WarpInstructions::Avx2) {
                    // Windows while they hold the pixels; sixteen pixels
                    // otherwise, then windows again.
                    i += sampleWindowsAvx2(plane, xs + i, ys + i, width - i, out + i);
                    const int stop = std::min(width, i + 16);
                    i += sampleInsideAvx2(plane, xs + i, ys + i, stop - i, out + i);
                    for (; i < stop; ++i) out[i] = pixelNearPicture(plane, xs[i], ys[i]);
                    continue;
                }
#endif
                i += sampleInside(plane, xs + i, ys + i, width - i, out + i);
            }
            for (const int stop = std::min(width, i + 8); i < stop; ++i) out[i] = samplePixel(plane, xs[i], ys[i]);
        }
    }

private:
    static constexpr std::ptrdiff_t kLength = kBlock * kBlock + 16;
    cv::Size size_;
    cv::Mat inverse_;
    const double* m_ = nullptr;
    int blockCols_ = 0;
    bool vectors_ = false;
    WarpInstructions use_ = WarpInstructions::Sse2;
    std::vector<int> xs_, ys_, others_;
    std::vector<double> products_;
};

} // namespace

WarpInstructions widestWarpInstructions() { return availableInstructions(); }

cv::Mat warpPerspectiveOnWhite(const cv::Mat& picture, const cv::Mat& forward, cv::Size size)
{
    return warpPerspectiveOnWhite(picture, forward, size, WarpInstructions::Avx512);
}

cv::Mat warpPerspectiveOnWhite(const cv::Mat& picture, const cv::Mat& forward, cv::Size size, WarpInstructions widest)
{
    cv::Mat output;
    if (!size.empty()) output.create(size, picture.type());
    warpPerspectiveOnWhiteInto(picture, forward, output, widest);
    return output;
}

void warpPerspectiveOnWhiteInto(const cv::Mat& picture, const cv::Mat& forward, cv::Mat& output,
                                WarpInstructions widest)
{
    const cv::Size size = output.size();
    const bool ours = (picture.type() == CV_8UC1 || picture.type() == CV_8UC3) && output.type() == picture.type();
    if (!ours || picture.empty() || size.empty()) {
        cv::warpPerspective(picture, output, forward, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(255, 255, 255, 0));
        return;
    }
    Warp warp(picture, forward, size, widest);
    if (picture.channels() == 1) {
        // Row after row, so that the picture is read as it lies in memory: a
        // block's height at a time kept the loads waiting on the cache.
        for (int y = 0; y < size.height; ++y) {
            warp.positions(y);
            warp.sample(picture, output.ptr<unsigned char>(y));
        }
        return;
    }
    // OpenCV samples each channel with the same weights, and white is 255 in
    // every channel.
    if (warp.interleaved()) {
        for (int y = 0; y < size.height; ++y) {
            warp.positions(y);
            warp.sampleColour(picture, output.ptr<unsigned char>(y));
        }
        return;
    }
    cv::Mat planes[3], warped[3];
    cv::split(picture, planes);
    for (cv::Mat& w : warped) w.create(size, CV_8UC1);
    for (int y = 0; y < size.height; ++y) {
        warp.positions(y);
        for (int c = 0; c < 3; ++c) warp.sample(planes[c], warped[c].ptr<unsigned char>(y));
    }
    cv::merge(warped, 3, output);
}

} // namespace zembrik::engine
