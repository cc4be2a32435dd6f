#include "analysis/bgr_greys.h"

#include "analysis/exact_vectors.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZEMBRIK_GREYS_VECTORS 1
#endif

namespace zembrik::engine {

namespace {

#if defined(ZEMBRIK_GREYS_VECTORS)
// The doubles of greyOfBgr, one for one.
ZEMBRIK_EXACT_VECTORS_BEGIN

// Eight pixels (24 bytes) as their blue, green and red bytes, eight each,
// in the low halves of three vectors. Reads exactly those 24 bytes.
__attribute__((target("ssse3"))) inline void splitEight(const unsigned char* p, __m128i& b, __m128i& g, __m128i& r)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    // Bytes 0-15 come from `low`, 16-23 from `high`; -1 gives a zero.
    b = _mm_or_si128(
        _mm_shuffle_epi8(low, _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        _mm_shuffle_epi8(high, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, -1, -1, -1, -1, -1, -1, -1, -1)));
    g = _mm_or_si128(
        _mm_shuffle_epi8(low, _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        _mm_shuffle_epi8(high, _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, -1, -1, -1, -1, -1, -1, -1, -1)));
    r = _mm_or_si128(
        _mm_shuffle_epi8(low, _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        _mm_shuffle_epi8(high, _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1)));
}

__attribute__((target("avx512f,avx512vl,ssse3"))) std::size_t greysAvx512(const unsigned char* bgr, std::size_t count,
                                                                          unsigned char* out)
{
    const __m512d wr = _mm512_set1_pd(0.212671), wg = _mm512_set1_pd(0.71516), wb = _mm512_set1_pd(0.072169);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i b, g, r;
        splitEight(bgr + 3 * i, b, g, r);
        const __m512d rd = _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(r));
        const __m512d gd = _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(g));
        const __m512d bd = _mm512_cvtepi32_pd(_mm256_cvtepu8_epi32(b));
        const __m512d sum =
            _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(wr, rd), _mm512_mul_pd(wg, gd)), _mm512_mul_pd(wb, bd));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm256_cvtepi32_epi8(_mm512_cvttpd_epi32(sum)));
    }
    return i;
}

__attribute__((target("avx2,ssse3"))) std::size_t greysAvx2(const unsigned char* bgr, std::size_t count,
                                                            unsigned char* out)
{
    const __m256d wr = _mm256_set1_pd(0.212671), wg = _mm256_set1_pd(0.71516), wb = _mm256_set1_pd(0.072169);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i b, g, r;
        splitEight(bgr + 3 * i, b, g, r);
        const __m256i r32 = _mm256_cvtepu8_epi32(r), g32 = _mm256_cvtepu8_epi32(g), b32 = _mm256_cvtepu8_epi32(b);
        // Four pixels to a vector of doubles: the low and high halves.
        const __m256d low =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(wr, _mm256_cvtepi32_pd(_mm256_castsi256_si128(r32))),
                                        _mm256_mul_pd(wg, _mm256_cvtepi32_pd(_mm256_castsi256_si128(g32)))),
                          _mm256_mul_pd(wb, _mm256_cvtepi32_pd(_mm256_castsi256_si128(b32))));
        const __m256d high =
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(wr, _mm256_cvtepi32_pd(_mm256_extracti128_si256(r32, 1))),
                                        _mm256_mul_pd(wg, _mm256_cvtepi32_pd(_mm256_extracti128_si256(g32, 1)))),
                          _mm256_mul_pd(wb, _mm256_cvtepi32_pd(_mm256_extracti128_si256(b32, 1))));
        const __m128i words = _mm_packs_epi32(_mm256_cvttpd_epi32(low), _mm256_cvttpd_epi32(high));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
    }
    return i;
}

ZEMBRIK_EXACT_VECTORS_END

// greyOfBgr's grey is floor(E) for E = 0.212671 R + 0.71516 G + 0.072169 B
// taken exactly, since E lies at least 1e-6 off a whole number unless it is
// one, which it is only where the three channels are equal: there the sum
// in double falls just under it for these greys.
constexpr unsigned char kGreysBelowWhole[] = {19, 31, 38, 62, 76, 124, 125, 152, 248, 250};

// E in fifteen fraction bits, by whole weights that add up to 1 << 15: its
// whole part is E's over every colour whose fraction lies 76 / 32768 or
// more off a whole number (the tests weigh every colour).
constexpr int kWeightRed = 6969, kWeightGreen = 23434, kWeightBlue = 2365;
constexpr int kWholeMargin = 96;

// kGreysBelowWhole as two tables for a byte lookup: by low nibble, the bits
// of the high nibbles it goes with; by high nibble, its own bit.
struct NibbleTables {
    alignas(16) unsigned char byLow[16] = {};
    alignas(16) unsigned char highBit[16] = {};
};

constexpr NibbleTables belowWholeTables()
{
    NibbleTables t;
    int bits = 0;
    for (const unsigned char g : kGreysBelowWhole) {
        const int high = g >> 4;
        if (!t.highBit[high]) t.highBit[high] = static_cast<unsigned char>(1 << bits++);
        t.byLow[g & 15] = static_cast<unsigned char>(t.byLow[g & 15] | t.highBit[high]);
    }
    return t;
}

constexpr NibbleTables kBelowWhole = belowWholeTables();

// Whether each byte of `greys` is one of kGreysBelowWhole, as 0xff.
__attribute__((target("avx2"))) inline __m128i belowWhole(__m128i greys)
{
    const __m128i nibble = _mm_set1_epi8(15);
    const __m128i low = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kBelowWhole.byLow)),
                                         _mm_and_si128(greys, nibble));
    const __m128i high = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kBelowWhole.highBit)),
                                          _mm_and_si128(_mm_srli_epi16(greys, 4), nibble));
    return _mm_xor_si128(_mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128()), _mm_set1_epi8(-1));
}

// Eight pixels from 24 bytes at `p`: their weighed sums in fifteen fraction
// bits, and their red channels.
__attribute__((target("avx2"))) inline void weighEight(const unsigned char* p, __m256i& sum, __m256i& red)
{
    // Pixels 0-3 in the low lane, 4-7 (from byte 12, 4 into the second load)
    // in the high one.
    const __m256i bytes =
        _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 8), reinterpret_cast<const __m128i*>(p));
    const __m256i blueGreen =
        _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1, 4, -1, 5,
                                                    -1, 7, -1, 8, -1, 10, -1, 11, -1, 13, -1, 14, -1));
    red = _mm256_shuffle_epi8(bytes, _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 6,
                                                      -1, -1, -1, 9, -1, -1, -1, 12, -1, -1, -1, 15, -1, -1, -1));
    sum = _mm256_add_epi32(_mm256_madd_epi16(blueGreen, _mm256_set1_epi32(kWeightBlue | (kWeightGreen << 16))),
                           _mm256_madd_epi16(red, _mm256_set1_epi32(kWeightRed)));
}

// Lanes whose grey the whole sum does not settle: its fraction near a whole
// number, the three channels not all equal.
__attribute__((target("avx2"))) inline __m256i unsettled(__m256i sum, __m256i red)
{
    const __m256i fraction = _mm256_and_si256(sum, _mm256_set1_epi32((1 << 15) - 1));
    const __m256i off = _mm256_abs_epi32(_mm256_sub_epi32(fraction, _mm256_set1_epi32(1 << 14)));
    const __m256i near = _mm256_cmpgt_epi32(off, _mm256_set1_epi32((1 << 14) - kWholeMargin));
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(sum, _mm256_slli_epi32(red, 15)), near);
}

// greyOfBgr's greys sixteen at a time from whole sums; a sixteen whose sums
// leave a grey unsettled goes to the doubles.
__attribute__((target("avx2"))) std::size_t greysWholeAvx2(const unsigned char* bgr, std::size_t count,
                                                           unsigned char* out)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const unsigned char* p = bgr + 3 * i;
        __m256i sum0, red0, sum1, red1;
        weighEight(p, sum0, red0);
        weighEight(p + 24, sum1, red1);
        if (!_mm256_testz_si256(_mm256_or_si256(unsettled(sum0, red0), unsettled(sum1, red1)), _mm256_set1_epi32(-1))) {
            greysAvx2(p, 16, out + i);
            continue;
        }
        // Lane order after the packs: 0-3, 8-11 | 4-7, 12-15; put back by
        // the permute.
        const __m256i words = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(_mm256_srli_epi32(sum0, 15), _mm256_srli_epi32(sum1, 15)), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i equal =
            _mm256_permute4x64_epi64(_mm256_packs_epi32(_mm256_cmpeq_epi32(sum0, _mm256_slli_epi32(red0, 15)),
                                                        _mm256_cmpeq_epi32(sum1, _mm256_slli_epi32(red1, 15))),
                                     _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i greys = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        const __m128i grey = _mm_packs_epi16(_mm256_castsi256_si128(equal), _mm256_extracti128_si256(equal, 1));
        // Less one (adding -1) where three equal channels sum just under a whole grey.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi8(greys, _mm_and_si128(grey, belowWhole(greys))));
    }
    return i;
}

// The sums of neighbouring pixels' channels of twelve bytes at `p` and
// twelve at p + 12, six words to a lane. (A helper, not a lambda: a lambda
// does not take on its function's target.)
__attribute__((target("avx2"))) inline __m256i pairSums(const unsigned char* p, __m256i pairs, __m256i ones)
{
    return _mm256_maddubs_epi16(
        _mm256_shuffle_epi8(
            _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12), reinterpret_cast<const __m128i*>(p)), pairs),
        ones);
}

// Four pixels of the half row at a time: each lane takes twelve bytes of
// both rows, the neighbours' channels side by side, and adds them up in
// pairs. Reads 28 bytes of each row and writes 16 bytes from its first.
__attribute__((target("avx2"))) std::size_t halveAvx2(const unsigned char* top, const unsigned char* bottom,
                                                      std::size_t pixels, unsigned char* out)
{
    const __m256i pairs = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1, 0, 3, 1, 4, 2, 5, 6, 9,
                                           7, 10, 8, 11, -1, -1, -1, -1);
    const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
    const __m128i firstSix = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::size_t x = 0;
    for (; x + 6 <= pixels; x += 4) {
        const __m256i sums = _mm256_srli_epi16(
            _mm256_add_epi16(
                _mm256_add_epi16(pairSums(top + 6 * x, pairs, ones), pairSums(bottom + 6 * x, pairs, ones)), two),
            2);
        const __m256i bytes = _mm256_packus_epi16(sums, sums);
        const __m128i both = _mm_or_si128(_mm_and_si128(_mm256_castsi256_si128(bytes), firstSix),
                                          _mm_slli_si128(_mm256_extracti128_si256(bytes, 1), 6));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), both);
    }
    return x;
}

// Sixteen pixels of the half row at a time, from 32 bytes of each row.
__attribute__((target("avx2"))) std::size_t halveGreyAvx2(const unsigned char* top, const unsigned char* bottom,
                                                          std::size_t pixels, unsigned char* out)
{
    const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
    std::size_t x = 0;
    for (; x + 16 <= pixels; x += 16) {
        const __m256i upper = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 2 * x));
        const __m256i lower = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 2 * x));
        const __m256i sums = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(upper, ones), _mm256_maddubs_epi16(lower, ones)),
                             two),
            2);
        // The pack works lane by lane: the halves of the row come back in
        // the low quarters.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(sums, sums), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(bytes));
    }
    return x;
}

// Thirty-two columns at a time, each kept in a register down the rows.
__attribute__((target("avx2"))) std::size_t columnExtremesAvx2(const unsigned char* first, std::size_t step, int rows,
                                                               std::size_t width, unsigned char* low,
                                                               unsigned char* high)
{
    std::size_t x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i darkest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + x));
        __m256i lightest = darkest;
        for (int y = 1; y < rows; ++y) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + y * step + x));
            darkest = _mm256_min_epu8(darkest, v);
            lightest = _mm256_max_epu8(lightest, v);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(low + x), darkest);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(high + x), lightest);
    }
    return x;
}

GreyInstructions availableInstructions()
{
    static const GreyInstructions widest = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
                                               ? GreyInstructions::Avx512
                                           : __builtin_cpu_supports("avx2") ? GreyInstructions::Avx2
                                                                            : GreyInstructions::Scalar;
    return widest;
}
#endif

} // namespace

void greysOfBgr(const unsigned char* bgr, std::size_t count, unsigned char* out, GreyInstructions widest)
{
    std::size_t i = 0;
#if defined(ZEMBRIK_GREYS_VECTORS)
    switch (std::min(widest, availableInstructions())) {
    case GreyInstructions::Avx512:
        i = greysAvx512(bgr, count, out);
        break;
    case GreyInstructions::Avx2:
        i = greysWholeAvx2(bgr, count, out);
        i += greysAvx2(bgr + 3 * i, count - i, out + i);
        break;
    case GreyInstructions::Scalar:
        break;
    }
#else
    (void)widest;
#endif
    for (; i < count; ++i) out[i] = static_cast<unsigned char>(greyOfBgr(bgr + 3 * i));
}

void halveBgrRow(const unsigned char* top, const unsigned char* bottom, std::size_t pixels, unsigned char* out,
                 GreyInstructions widest)
{
    std::size_t x = 0;
#if defined(ZEMBRIK_GREYS_VECTORS)
    if (std::min(widest, availableInstructions()) != GreyInstructions::Scalar) x = halveAvx2(top, bottom, pixels, out);
#else
    (void)widest;
#endif
    for (; x < pixels; ++x)
        for (std::size_t c = 0; c < 3; ++c) {
            const std::size_t at = 6 * x + c;
            out[3 * x + c] = static_cast<unsigned char>((top[at] + top[at + 3] + bottom[at] + bottom[at + 3] + 2) >> 2);
        }
}

void halveGreyRow(const unsigned char* top, const unsigned char* bottom, std::size_t pixels, unsigned char* out,
                  GreyInstructions widest)
{
    std::size_t x = 0;
#if defined(ZEMBRIK_GREYS_VECTORS)
    if (std::min(widest, availableInstructions()) != GreyInstructions::Scalar)
        x = halveGreyAvx2(top, bottom, pixels, out);
#else
    (void)widest;
#endif
    for (; x < pixels; ++x)
        out[x] = static_cast<unsigned char>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + 2) >> 2);
}

void columnExtremes(const unsigned char* first, std::size_t step, int rows, std::size_t width, unsigned char* low,
                    unsigned char* high, GreyInstructions widest)
{
    std::size_t x = 0;
#if defined(ZEMBRIK_GREYS_VECTORS)
    if (std::min(widest, availableInstructions()) != GreyInstructions::Scalar)
        x = columnExtremesAvx2(first, step, rows, width, low, high);
#else
    (void)widest;
#endif
    if (x == width) return;
    std::copy(first + x, first + width, low + x);
    std::copy(first + x, first + width, high + x);
    for (int y = 1; y < rows; ++y) {
        const unsigned char* row = first + y * step;
        for (std::size_t i = x; i < width; ++i) {
            low[i] = std::min(low[i], row[i]);
            high[i] = std::max(high[i], row[i]);
        }
    }
}

void GreyCounts::add(const unsigned char* greys, std::size_t count)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        ++tables_[0][greys[i]];
        ++tables_[1][greys[i + 1]];
        ++tables_[2][greys[i + 2]];
        ++tables_[3][greys[i + 3]];
    }
    for (; i < count; ++i) ++tables_[0][greys[i]];
}

void GreyCounts::total(long long (&histogram)[256]) const
{
    for (int v = 0; v < 256; ++v)
        histogram[v] = static_cast<long long>(tables_[0][v]) + tables_[1][v] + tables_[2][v] + tables_[3][v];
}

} // namespace zembrik::engine
