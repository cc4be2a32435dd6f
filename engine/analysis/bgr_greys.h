#pragma once
// The greys of blue-green-red pixels as the readers weigh them, and
// their histogram, many at a time; and their picture at half size. The
// darkest and lightest grey of each column of a band of rows.

#include <cstddef>
#include <cstdint>

namespace zembrik::engine {

// The grey of one pixel: the weighted sum in double, cut to a whole number.
inline int greyOfBgr(const unsigned char* px)
{
    return static_cast<int>(0.212671 * px[2] + 0.71516 * px[1] + 0.072169 * px[0]);
}

// Vector widths, narrowest first; each gives the same greys.
enum class GreyInstructions { Scalar, Avx2, Avx512 };

// greyOfBgr of `count` pixels, into `out`: from whole sums where they
// settle the grey (AVX2), otherwise the same doubles added in the same
// order, eight pixels at a time with no wider vectors than `widest`
// (nor wider than the processor has). AVX2 unless asked: 512-bit doubles
// lower the clock of the whole core for a while on many processors, and a
// camera frame read after them took longer than they save.
void greysOfBgr(const unsigned char* bgr, std::size_t count, unsigned char* out,
                GreyInstructions widest = GreyInstructions::Avx2);

// One row of a blue-green-red picture at half its width and height: pixel x
// of `out` is, channel by channel, the mean of pixels 2x and 2x + 1 of rows
// `top` and `bottom`, rounded half up. These are cv::resize's pixels
// (INTER_LINEAR) at exactly half the size. `widest` as for greysOfBgr.
void halveBgrRow(const unsigned char* top, const unsigned char* bottom, std::size_t pixels, unsigned char* out,
                 GreyInstructions widest = GreyInstructions::Avx512);

// The same for one row of a grey picture: pixel x of `out` is the mean of
// pixels 2x and 2x + 1 of `top` and `bottom`, rounded half up, as
// cv::resize (INTER_AREA) gives them at exactly half the size.
void halveGreyRow(const unsigned char* top, const unsigned char* bottom, std::size_t pixels, unsigned char* out,
                  GreyInstructions widest = GreyInstructions::Avx2);

// The darkest and the lightest of `rows` (at least one) rows of `width`
// greys, column by column, into `low` and `high`; the rows lie `step` bytes
// apart. `widest` as for greysOfBgr.
void columnExtremes(const unsigned char* first, std::size_t step, int rows, std::size_t width, unsigned char* low,
                    unsigned char* high, GreyInstructions widest = GreyInstructions::Avx2);

// How often each grey occurs among the greys added, counted into four
// tables by turns: a run of one grey (the paper) would otherwise wait on each
// count before the next.
class GreyCounts {
public:
    void add(const unsigned char* greys, std::size_t count);
    // The count of each grey.
    void total(long long (&histogram)[256]) const;

private:
    std::uint32_t tables_[4][256] = {};
};

} // namespace zembrik::engine
