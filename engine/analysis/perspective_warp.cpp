#include "analysis/perspective_warp.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

} // namespace

cv::Mat warpPerspectiveOnWhite(const cv::Mat& picture, const cv::Mat& forward, cv::Size size)
{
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
    for (int y = 0; y < size.height; y += blockRows)
        for (int x = 0; x < size.width; x += blockCols) {
            const int cols = std::min(blockCols, size.width - x), rows = std::min(blockRows, size.height - y);
            for (int r = 0; r < rows; ++r) {
                int* bx = xs + r * cols;
                int* by = ys + r * cols;
                blockRow(m, x, y + r, cols, bx, by);
                unsigned char* out = output.ptr<unsigned char>(y + r) + x;
                for (int i = sampleInside(picture, bx, by, cols, out); i < cols; ++i)
                    out[i] = samplePixel(picture, bx[i], by[i]);
            }
        }
    return output;
}

} // namespace zembrik::engine
