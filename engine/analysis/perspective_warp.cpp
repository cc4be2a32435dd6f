#include "analysis/perspective_warp.h"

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

// One output pixel from its fixed-point source position; neighbours off the
// picture count as white.
unsigned char samplePixel(const cv::Mat& src, int fx, int fy)
{
    const int sx = std::clamp(fx >> kFractionBits, SHRT_MIN, SHRT_MAX);
    const int sy = std::clamp(fy >> kFractionBits, SHRT_MIN, SHRT_MAX);
    const int ax = fx & (kSteps - 1), ay = fy & (kSteps - 1);
    const auto at = [&](int x, int y) -> int {
        return x >= 0 && x < src.cols && y >= 0 && y < src.rows ? src.ptr<unsigned char>(y)[x] : 255;
    };
    const int v = at(sx, sy) * (kSteps - ax) * (kSteps - ay) + at(sx + 1, sy) * ax * (kSteps - ay) +
                  at(sx, sy + 1) * (kSteps - ax) * ay + at(sx + 1, sy + 1) * ax * ay;
    return static_cast<unsigned char>((v + kSteps * kSteps / 2) >> (2 * kFractionBits));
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

// The same positions and pixels, eight at a time where the processor has
// AVX2. The double operations are those above, in the same order and with
// no fused multiply-add, so each rounding is the same.
__attribute__((target("avx2"))) void blockRowAvx2(const double* m, int x, int y, int count, int* xs, int* ys)
{
    const double x0 = m[0] * x + m[1] * y + m[2];
    const double y0 = m[3] * x + m[4] * y + m[5];
    const double w0 = m[6] * x + m[7] * y + m[8];
    const __m256d steps = _mm256_set1_pd(kSteps), low = _mm256_set1_pd(INT_MIN), high = _mm256_set1_pd(INT_MAX);
    const __m256d m0 = _mm256_set1_pd(m[0]), m3 = _mm256_set1_pd(m[3]), m6 = _mm256_set1_pd(m[6]);
    const __m256d x0v = _mm256_set1_pd(x0), y0v = _mm256_set1_pd(y0), w0v = _mm256_set1_pd(w0);
    const __m256d zero = _mm256_setzero_pd(), four = _mm256_set1_pd(4);
    __m256d at = _mm256_setr_pd(0, 1, 2, 3);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m256d w = _mm256_add_pd(_mm256_mul_pd(m6, at), w0v);
        w = _mm256_andnot_pd(_mm256_cmp_pd(w, zero, _CMP_EQ_OQ), _mm256_div_pd(steps, w));
        const __m256d fx =
            _mm256_max_pd(low, _mm256_min_pd(high, _mm256_mul_pd(_mm256_add_pd(x0v, _mm256_mul_pd(m0, at)), w)));
        const __m256d fy =
            _mm256_max_pd(low, _mm256_min_pd(high, _mm256_mul_pd(_mm256_add_pd(y0v, _mm256_mul_pd(m3, at)), w)));
        at = _mm256_add_pd(at, four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(xs + i), _mm256_cvtpd_epi32(fx));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ys + i), _mm256_cvtpd_epi32(fy));
    }
    if (i < count) blockRow(m, x + i, y, count - i, xs + i, ys + i);
}

// Eight pixels at a time while all four neighbours of each lie on the
// picture; returns how many were done. Scalar reads beat the gather
// instruction here.
__attribute__((target("avx2"))) int sampleInsideAvx2(const cv::Mat& src, const int* xs, const int* ys, int count,
                                                     unsigned char* out)
{
    if (src.cols < 2 || src.rows < 2) return 0;
    const __m256i limitX = _mm256_set1_epi32(src.cols - 1), limitY = _mm256_set1_epi32(src.rows - 1);
    const __m256i minusOne = _mm256_set1_epi32(-1), mask = _mm256_set1_epi32(kSteps - 1);
    const __m256i steps = _mm256_set1_epi32(kSteps), half = _mm256_set1_epi32(kSteps * kSteps / 2);
    const __m256i step = _mm256_set1_epi32(static_cast<int>(src.step));
    const unsigned char* top = src.data;
    const unsigned char* bottom = src.data + src.step;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i fx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + i));
        const __m256i fy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + i));
        const __m256i sx = _mm256_srai_epi32(fx, kFractionBits), sy = _mm256_srai_epi32(fy, kFractionBits);
        const __m256i inside =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(sx, minusOne), _mm256_cmpgt_epi32(limitX, sx)),
                             _mm256_and_si256(_mm256_cmpgt_epi32(sy, minusOne), _mm256_cmpgt_epi32(limitY, sy)));
        if (_mm256_movemask_epi8(inside) != -1) break;
        alignas(32) int offsets[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), _mm256_add_epi32(_mm256_mullo_epi32(sy, step), sx));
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

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

cv::Mat warpPerspectiveOnWhite(const cv::Mat& picture, const cv::Mat& forward, cv::Size size)
{
    if (picture.type() == CV_8UC3 && !picture.empty() && !size.empty()) {
        // OpenCV samples each channel on its own with the same weights, and
        // white is 255 in every channel.
        std::vector<cv::Mat> planes;
        cv::split(picture, planes);
        for (cv::Mat& plane : planes) plane = warpPerspectiveOnWhite(plane, forward, size);
        cv::Mat output;
        cv::merge(planes, output);
        return output;
    }
    if (picture.type() != CV_8UC1 || picture.empty() || size.empty()) {
        cv::Mat output;
        cv::warpPerspective(picture, output, forward, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(255, 255, 255, 0));
        return output;
    }
    cv::Mat matrix, inverse;
    forward.convertTo(matrix, CV_64F);
    cv::invert(matrix, inverse);
    const double* m = inverse.ptr<double>();
    cv::Mat output(size, CV_8UC1);
    // OpenCV's block shape: the positions are computed from each block's
    // corner, which decides the last bit of their rounding.
    int blockRows = std::min(kBlock / 2, size.height);
    const int blockCols = std::min(kBlock * kBlock / blockRows, size.width);
    blockRows = std::min(kBlock * kBlock / blockCols, size.height);
    int xs[kBlock * kBlock], ys[kBlock * kBlock];
#if defined(ZEMBRIK_WARP_AVX2)
    const bool avx2 = hasAvx2();
#endif
    for (int y = 0; y < size.height; y += blockRows)
        for (int x = 0; x < size.width; x += blockCols) {
            const int cols = std::min(blockCols, size.width - x), rows = std::min(blockRows, size.height - y);
            for (int r = 0; r < rows; ++r) {
                int* bx = xs + static_cast<std::ptrdiff_t>(r) * cols;
                int* by = ys + static_cast<std::ptrdiff_t>(r) * cols;
                unsigned char* out = output.ptr<unsigned char>(y + r) + x;
                int i = 0;
#if defined(ZEMBRIK_WARP_AVX2)
                if (avx2) {
                    blockRowAvx2(m, x, y + r, cols, bx, by);
                    i = sampleInsideAvx2(picture, bx, by, cols, out);
                } else {
                    blockRow(m, x, y + r, cols, bx, by);
                }
#else
                blockRow(m, x, y + r, cols, bx, by);
#endif
                i += sampleInside(picture, bx + i, by + i, cols - i, out + i);
                for (; i < cols; ++i) out[i] = samplePixel(picture, bx[i], by[i]);
            }
        }
    return output;
}

} // namespace zembrik::engine
