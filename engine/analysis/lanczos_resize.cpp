#include "analysis/lanczos_resize.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZEMBRIK_LANCZOS_AVX2 1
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
    std::vector<int> wideWeights; // the same, as ints for 32-bit products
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
    axis.wideWeights.assign(axis.weights.begin(), axis.weights.end());
    return axis;
}

// An axis's tables by value: a vector store may alias any memory, and each
// would make the compiler read a shared table's pointers and limits again.
struct AxisView {
    const int* first;
    const short* weights;
    const int* wideWeights;
    int fastBegin;
    int fastEnd;
};

AxisView viewOf(const Axis& axis)
{
    return {axis.first.data(), axis.weights.data(), axis.wideWeights.data(), axis.fastBegin, axis.fastEnd};
}

// The tables depend on the sizes alone, and a reading resizes page after
// page of one size: each thread keeps the last ones it made.
const Axis& cachedAxis(int slot, int sourceSize, int outSize, double scale)
{
    struct Kept {
        int sourceSize = -1;
        int outSize = -1;
        double scale = 0;
        Axis axis;
    };
    thread_local Kept kept[2];
    Kept& k = kept[slot];
    if (k.sourceSize != sourceSize || k.outSize != outSize || k.scale != scale) {
        k.axis = axisTable(sourceSize, outSize, scale);
        k.sourceSize = sourceSize;
        k.outSize = outSize;
        k.scale = scale;
    }
    return k.axis;
}

constexpr int kShift = 2 * kWeightBits;

unsigned char rounded(int sum) { return cv::saturate_cast<unsigned char>((sum + (1 << (kShift - 1))) >> kShift); }

// One source row filtered across: 8 taps a pixel, the edge pixels repeated
// beyond the row.
void filterRow(const unsigned char* src, int width, AxisView axis, int outWidth, int* out)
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

// Rows first, then across: every sum is of the same integer products as
// across first, so no pixel changes, and the rows are filtered with whole
// vectors of neighbouring columns instead of eight scattered bytes a pixel.
#if defined(ZEMBRIK_LANCZOS_AVX2)
// A source row widened to 16 bits and padded with zeros to whole runs of 16
// columns, each run stored as columns 0-3, 8-11, 4-7, 12-15: interleaving two
// such rows gives the columns in order.
__attribute__((target("avx2"))) void widenRowAvx2(const unsigned char* src, int width, short* out)
{
    unsigned char tail[16] = {};
    for (int x = 0; x < width; x += 16) {
        const unsigned char* from = src + x;
        if (x + 16 > width) {
            std::copy(from, src + width, tail);
            from = tail;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permute4x64_epi64(
                                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))), 0xd8));
    }
}

// `column` gets the eight widened rows' weighted sum at every column.
__attribute__((target("avx2"))) void sumRowsAvx2(const short* const rows[kTaps], const short* b, int paddedWidth,
                                                 int* column)
{
    __m256i pairWeights[kTaps / 2];
    for (int k = 0; k < kTaps; k += 2)
        pairWeights[k / 2] = _mm256_set1_epi32(static_cast<int>(
            static_cast<unsigned short>(b[k]) | static_cast<unsigned>(static_cast<unsigned short>(b[k + 1])) << 16));
    for (int x = 0; x < paddedWidth; x += 16) {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        for (int k = 0; k < kTaps; k += 2) {
            const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
            const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + x));
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(upper, lower), pairWeights[k / 2]));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(upper, lower), pairWeights[k / 2]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + x), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + x + 8), high);
    }
}

// The eight products of output pixel `at`.
__attribute__((target("avx2"))) inline __m256i products(const int* column, AxisView axis, int at)
{
    return _mm256_mullo_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + axis.first[at])),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&axis.wideWeights[static_cast<std::size_t>(at) * kTaps])));
}

// One output row from the column sums, eight pixels at a time.
__attribute__((target("avx2"))) void sumAcrossAvx2(const int* column, int width, AxisView axis, int outWidth,
                                                   unsigned char* out)
{
    const auto clamped = [&](int d) {
        const short* w = &axis.weights[static_cast<std::size_t>(d) * kTaps];
        int v = 0;
        for (int j = 0; j < kTaps; ++j) v += column[std::clamp(axis.first[d] + j, 0, width - 1)] * w[j];
        out[d] = rounded(v);
    };
    int d = 0;
    for (; d < axis.fastBegin; ++d) clamped(d);
    const __m256i half = _mm256_set1_epi32(1 << (kShift - 1));
    for (; d + 8 <= axis.fastEnd; d += 8) {
        const __m256i t0 = _mm256_hadd_epi32(products(column, axis, d), products(column, axis, d + 1));
        const __m256i t1 = _mm256_hadd_epi32(products(column, axis, d + 2), products(column, axis, d + 3));
        const __m256i t2 = _mm256_hadd_epi32(products(column, axis, d + 4), products(column, axis, d + 5));
        const __m256i t3 = _mm256_hadd_epi32(products(column, axis, d + 6), products(column, axis, d + 7));
        const __m256i u0 = _mm256_hadd_epi32(t0, t1), u1 = _mm256_hadd_epi32(t2, t3);
        const __m256i sums =
            _mm256_add_epi32(_mm256_permute2x128_si256(u0, u1, 0x20), _mm256_permute2x128_si256(u0, u1, 0x31));
        const __m256i shifted = _mm256_srai_epi32(_mm256_add_epi32(sums, half), kShift);
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(shifted), _mm256_extracti128_si256(shifted, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + d), _mm_packus_epi16(words, words));
    }
    for (; d < axis.fastEnd; ++d) {
        const short* w = &axis.weights[static_cast<std::size_t>(d) * kTaps];
        const int* p = column + axis.first[d];
        int v = 0;
        for (int j = 0; j < kTaps; ++j) v += p[j] * w[j];
        out[d] = rounded(v);
    }
    for (; d < outWidth; ++d) clamped(d);
}

void resizeAvx2(const cv::Mat& picture, const Axis& across, const Axis& down, cv::Mat& output)
{
    const int padded = (picture.cols + 15) / 16 * 16;
    // Widened rows, each kept in the slot of its row number.
    thread_local std::vector<short> widened;
    thread_local std::vector<int> column;
    widened.resize(static_cast<std::size_t>(kRowSlots) * padded);
    column.resize(static_cast<std::size_t>(padded));
    int slotRow[kRowSlots];
    std::fill(std::begin(slotRow), std::end(slotRow), -1);
    const short* rows[kTaps];
    for (int y = 0; y < output.rows; ++y) {
        for (int k = 0; k < kTaps; ++k) {
            const int r = std::clamp(down.first[y] + k, 0, picture.rows - 1);
            const int slot = r % kRowSlots;
            short* row = &widened[static_cast<std::size_t>(slot) * padded];
            if (slotRow[slot] != r) {
                widenRowAvx2(picture.ptr<unsigned char>(r), picture.cols, row);
                slotRow[slot] = r;
            }
            rows[k] = row;
        }
        sumRowsAvx2(rows, &down.weights[static_cast<std::size_t>(y) * kTaps], padded, column.data());
        sumAcrossAvx2(column.data(), picture.cols, viewOf(across), output.cols, output.ptr<unsigned char>(y));
    }
}

LanczosInstructions availableInstructions()
{
    static const LanczosInstructions widest =
        __builtin_cpu_supports("avx2") ? LanczosInstructions::Avx2 : LanczosInstructions::Sse2;
    return widest;
}
#else
LanczosInstructions availableInstructions() { return LanczosInstructions::Sse2; }
#endif

// Across first, filtering each source row that an output row reads once.
void resizeAcrossFirst(const cv::Mat& picture, const Axis& across, const Axis& down, cv::Mat& output)
{
    const cv::Size size = output.size();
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
                filterRow(picture.ptr<unsigned char>(r), picture.cols, viewOf(across), size.width, row);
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
        for (int x = 0; x < size.width; ++x) out[x] = rounded(sums[x]);
    }
}

} // namespace

LanczosInstructions widestLanczosInstructions() { return availableInstructions(); }

cv::Mat resizeLanczos(const cv::Mat& picture, double fx, double fy)
{
    return resizeLanczos(picture, fx, fy, LanczosInstructions::Avx2);
}

cv::Mat resizeLanczos(const cv::Mat& picture, double fx, double fy, LanczosInstructions widest)
{
    cv::Mat output;
    if (picture.depth() == CV_8U && picture.channels() > 1 && picture.channels() <= 4 && picture.dims == 2 &&
        !picture.empty() && fx > 0 && fy > 0) {
        // OpenCV filters each channel on its own, with the same weights.
        std::vector<cv::Mat> planes;
        cv::split(picture, planes);
        for (cv::Mat& plane : planes) plane = resizeLanczos(plane, fx, fy, widest);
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
    const Axis& across = cachedAxis(0, picture.cols, size.width, 1. / fx);
    const Axis& down = cachedAxis(1, picture.rows, size.height, 1. / fy);
    output.create(size, CV_8UC1);
#if defined(ZEMBRIK_LANCZOS_AVX2)
    if (std::min(widest, availableInstructions()) == LanczosInstructions::Avx2) {
        resizeAvx2(picture, across, down, output);
        return output;
    }
#endif
    resizeAcrossFirst(picture, across, down, output);
    return output;
}

} // namespace zembrik::engine
