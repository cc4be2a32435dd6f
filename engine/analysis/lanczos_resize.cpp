#include "analysis/lanczos_resize.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zembrik::engine {

namespace {

constexpr int kTaps = 8;
constexpr int kWeightBits = 11;
constexpr int kRowSlots = 16; // more than the rows one output row reads

// The eight weights of a fractional offset, with OpenCV's float and double
// steps in its order, so that every rounded weight agrees.
void lanczosWeights(float x, float* w)
{
    static constexpr double s45 = 0.70710678118654752440084436210485;
    static constexpr double cs[kTaps][2] = {{1, 0},  {-s45, -s45}, {0, 1},  {s45, -s45},
                                            {-1, 0}, {s45, s45},   {0, -1}, {-s45, s45}};
    float sum = 0;
    const double y0 = -(x + 3) * CV_PI * 0.25, s0 = std::sin(y0), c0 = std::cos(y0);
    for (int i = 0; i < kTaps; ++i) {
        const float t = x + 3 - i;
        if (std::fabs(t) >= 1e-6f) {
            const double y = -t * CV_PI * 0.25;
            w[i] = static_cast<float>((cs[i][0] * s0 + cs[i][1] * c0) / (y * y));
        } else {
            w[i] = 1e30f; // the offset falls on a pixel: it alone counts
        }
        sum += w[i];
    }
    sum = 1.f / sum;
    for (int i = 0; i < kTaps; ++i) w[i] *= sum;
}

// Where each output pixel of one axis starts reading and its fixed-point
// weights; `fastBegin`..`fastEnd` read no pixel beyond the edges.
struct Axis {
    std::vector<int> first;
    std::vector<short> weights;
    int fastBegin = 0;
    int fastEnd = 0;
};

Axis axisTable(int sourceSize, int outSize, double scale)
{
    Axis axis;
    axis.first.resize(static_cast<std::size_t>(outSize));
    axis.weights.resize(static_cast<std::size_t>(outSize) * kTaps);
    axis.fastBegin = outSize;
    for (int d = 0; d < outSize; ++d) {
        float f = static_cast<float>((d + 0.5) * scale - 0.5);
        const int s = cvFloor(f);
        f -= s;
        float w[kTaps];
        lanczosWeights(f, w);
        for (int k = 0; k < kTaps; ++k)
            axis.weights[static_cast<std::size_t>(d) * kTaps + k] = cv::saturate_cast<short>(w[k] * (1 << kWeightBits));
        axis.first[d] = s - 3;
        if (s - 3 >= 0 && s + 4 < sourceSize) {
            axis.fastBegin = std::min(axis.fastBegin, d);
            axis.fastEnd = d + 1;
        }
    }
    if (axis.fastBegin >= axis.fastEnd) axis.fastBegin = axis.fastEnd = 0;
    return axis;
}

// One source row filtered across: 8 taps a pixel, the edge pixels repeated
// beyond the row.
void filterRow(const unsigned char* src, int width, const Axis& axis, int outWidth, int* out)
{
    const auto clamped = [&](int d) {
        const short* w = &axis.weights[static_cast<std::size_t>(d) * kTaps];
        int v = 0;
        for (int j = 0; j < kTaps; ++j) v += src[std::clamp(axis.first[d] + j, 0, width - 1)] * w[j];
        out[d] = v;
    };
    int d = 0;
    for (; d < axis.fastBegin; ++d) clamped(d);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto taps = [&](int at) {
        const __m128i px =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + axis.first[at])), zero);
        const __m128i w =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(&axis.weights[static_cast<std::size_t>(at) * kTaps]));
        return _mm_madd_epi16(px, w);
    };
    for (; d + 4 <= axis.fastEnd; d += 4) {
        const __m128i a = taps(d), b = taps(d + 1), c = taps(d + 2), e = taps(d + 3);
        const __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
        const __m128i ce = _mm_add_epi32(_mm_unpacklo_epi32(c, e), _mm_unpackhi_epi32(c, e));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + d),
                         _mm_add_epi32(_mm_unpacklo_epi64(ab, ce), _mm_unpackhi_epi64(ab, ce)));
    }
#endif
    for (; d < axis.fastEnd; ++d) {
        const short* w = &axis.weights[static_cast<std::size_t>(d) * kTaps];
        const unsigned char* p = src + axis.first[d];
        int v = 0;
        for (int j = 0; j < kTaps; ++j) v += p[j] * w[j];
        out[d] = v;
    }
    for (; d < outWidth; ++d) clamped(d);
}

} // namespace

cv::Mat resizeLanczos(const cv::Mat& picture, double fx, double fy)
{
    cv::Mat output;
    if (picture.depth() == CV_8U && picture.channels() > 1 && picture.channels() <= 4 && picture.dims == 2 &&
        !picture.empty() && fx > 0 && fy > 0) {
        // OpenCV filters each channel on its own, with the same weights.
        std::vector<cv::Mat> planes;
        cv::split(picture, planes);
        for (cv::Mat& plane : planes) plane = resizeLanczos(plane, fx, fy);
        cv::merge(planes, output);
        return output;
    }
    const bool ours = picture.type() == CV_8UC1 && picture.dims == 2 && !picture.empty() && fx > 0 && fy > 0;
    const cv::Size size =
        ours ? cv::Size(cv::saturate_cast<int>(picture.cols * fx), cv::saturate_cast<int>(picture.rows * fy))
             : cv::Size();
    if (!ours || size.empty()) {
        cv::resize(picture, output, cv::Size(), fx, fy, cv::INTER_LANCZOS4);
        return output;
    }
    const Axis across = axisTable(picture.cols, size.width, 1. / fx);
    const Axis down = axisTable(picture.rows, size.height, 1. / fy);
    output.create(size, CV_8UC1);

    // Filtered rows, each kept in the slot of its row number.
    std::vector<int> filtered(static_cast<std::size_t>(kRowSlots) * size.width);
    int slotRow[kRowSlots];
    std::fill(std::begin(slotRow), std::end(slotRow), -1);
    std::vector<int> sums(static_cast<std::size_t>(size.width));
    const int* rows[kTaps];
    for (int y = 0; y < size.height; ++y) {
        for (int k = 0; k < kTaps; ++k) {
            const int r = std::clamp(down.first[y] + k, 0, picture.rows - 1);
            const int slot = r % kRowSlots;
            int* row = &filtered[static_cast<std::size_t>(slot) * size.width];
            if (slotRow[slot] != r) {
                filterRow(picture.ptr<unsigned char>(r), picture.cols, across, size.width, row);
                slotRow[slot] = r;
            }
            rows[k] = row;
        }
        // Integer sums: their order cannot change a pixel.
        const short* b = &down.weights[static_cast<std::size_t>(y) * kTaps];
        for (int x = 0; x < size.width; ++x) sums[x] = rows[0][x] * b[0];
        for (int k = 1; k < kTaps; ++k) {
            const int* row = rows[k];
            const int weight = b[k];
            for (int x = 0; x < size.width; ++x) sums[x] += row[x] * weight;
        }
        unsigned char* out = output.ptr<unsigned char>(y);
        constexpr int shift = 2 * kWeightBits;
        for (int x = 0; x < size.width; ++x)
            out[x] = cv::saturate_cast<unsigned char>((sums[x] + (1 << (shift - 1))) >> shift);
    }
    return output;
}

} // namespace zembrik::engine
