#include "analysis/bgr_greys.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

using zembrik::engine::GreyInstructions;
using zembrik::engine::greyOfBgr;
using zembrik::engine::greysOfBgr;
using zembrik::engine::halveBgrRow;
using zembrik::engine::halveGreyRow;

namespace {

// Every colour, one red at a time, through every vector width, against the
// scalar weighing; pixels with three equal channels are among them, where
// the sum in double falls just under a whole grey for some.
TEST(BgrGreys, EveryColourGetsTheScalarGreyAtEveryWidth)
{
    std::vector<unsigned char> pixels(std::size_t{3} * 65536);
    std::vector<unsigned char> expected(65536), got(65536);
    for (const GreyInstructions set : {GreyInstructions::Scalar, GreyInstructions::Avx2, GreyInstructions::Avx512}) {
        int wrong = 0;
        for (int r = 0; r < 256; ++r) {
            for (int i = 0; i < 65536; ++i) {
                unsigned char* p = &pixels[3 * static_cast<std::size_t>(i)];
                p[0] = static_cast<unsigned char>(i & 255);
                p[1] = static_cast<unsigned char>(i >> 8);
                p[2] = static_cast<unsigned char>(r);
                expected[static_cast<std::size_t>(i)] = static_cast<unsigned char>(greyOfBgr(p));
            }
            greysOfBgr(pixels.data(), 65536, got.data(), set);
            for (int i = 0; i < 65536; ++i)
                wrong += got[static_cast<std::size_t>(i)] != expected[static_cast<std::size_t>(i)];
        }
        EXPECT_EQ(wrong, 0) << static_cast<int>(set);
    }
    const unsigned char grey19[3] = {19, 19, 19};
    EXPECT_EQ(greyOfBgr(grey19), 18);
}

// Counts around the vector length, from places that are not aligned: the
// greys equal the scalar ones and nothing past the last pixel is read or
// written (the picture ends where its last pixel does).
TEST(BgrGreys, OddCountsStopAtTheirLastPixel)
{
    cv::RNG rng(54);
    for (const std::size_t count : {0, 1, 7, 8, 9, 15, 16, 17, 23, 641}) {
        for (const GreyInstructions set :
             {GreyInstructions::Scalar, GreyInstructions::Avx2, GreyInstructions::Avx512}) {
            // The pixels end the buffer, one byte off alignment.
            std::vector<unsigned char> buffer(1 + 3 * count);
            for (unsigned char& b : buffer) b = static_cast<unsigned char>(rng.uniform(0, 256));
            const unsigned char* pixels = buffer.data() + 1;
            std::vector<unsigned char> out(count + 16, 0xA5);
            greysOfBgr(pixels, count, out.data(), set);
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(out[i], greyOfBgr(pixels + 3 * i)) << count << " " << i << " " << static_cast<int>(set);
            for (std::size_t i = count; i < out.size(); ++i) ASSERT_EQ(out[i], 0xA5) << count << " " << i;
        }
    }
}

TEST(BgrGreys, CountsEveryGreyOnceOverRowsOfAnyLength)
{
    cv::RNG rng(7);
    std::vector<unsigned char> greys(1003);
    for (std::size_t i = 0; i < greys.size(); ++i)
        greys[i] = i < 500 ? 250 : static_cast<unsigned char>(rng.uniform(0, 256)); // a run of paper, then noise
    long long expected[256] = {};
    for (const unsigned char g : greys) ++expected[g];
    zembrik::engine::GreyCounts counts;
    std::size_t at = 0;
    for (const std::size_t row : {0, 1, 3, 4, 5, 490, 500}) counts.add(greys.data() + at, row), at += row;
    ASSERT_EQ(at, greys.size());
    long long histogram[256];
    counts.total(histogram);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(histogram[v], expected[v]) << v;
}

} // namespace

namespace {

// Pictures with `channels` channels for the half-size rows: one whose blocks
// hold every pair of row sums (a block's top and bottom row are weighed by
// their sums alone), and noise at each of `widths`, the widest `wideRows`
// rows high.
std::vector<cv::Mat> halvingPictures(int channels, std::initializer_list<int> widths, int wideRows, std::uint64_t seed)
{
    cv::Mat sums(2 * 511, 2 * 511, CV_8UC1);
    for (int top = 0; top <= 510; ++top)
        for (int bottom = 0; bottom <= 510; ++bottom) {
            const int a = std::min(255, top), b = std::max(0, bottom - 255);
            sums.at<unsigned char>(2 * top, 2 * bottom) = static_cast<unsigned char>(a);
            sums.at<unsigned char>(2 * top, 2 * bottom + 1) = static_cast<unsigned char>(top - a);
            sums.at<unsigned char>(2 * top + 1, 2 * bottom) = static_cast<unsigned char>(b);
            sums.at<unsigned char>(2 * top + 1, 2 * bottom + 1) = static_cast<unsigned char>(bottom - b);
        }
    if (channels == 3) cv::cvtColor(sums, sums, cv::COLOR_GRAY2BGR);
    std::vector<cv::Mat> pictures = {sums};
    cv::RNG rng(seed);
    const int widest = std::max(widths);
    for (const int cols : widths) {
        cv::Mat noise(cols == widest ? wideRows : 6, cols, CV_MAKETYPE(CV_8U, channels));
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        pictures.push_back(noise);
    }
    return pictures;
}

using HalveRow = void (*)(const unsigned char*, const unsigned char*, std::size_t, unsigned char*, GreyInstructions);

// Each picture's rows halved by `halve` at every vector width against
// OpenCV's resize by `interpolation`, with nothing written past a row's last
// pixel.
void expectResizesRows(const std::vector<cv::Mat>& pictures, int interpolation, HalveRow halve)
{
    for (const cv::Mat& picture : pictures) {
        cv::Mat expected;
        cv::resize(picture, expected, cv::Size(picture.cols / 2, picture.rows / 2), 0, 0, interpolation);
        const auto bytes = static_cast<std::size_t>(expected.cols) * picture.channels();
        for (const GreyInstructions set : {GreyInstructions::Scalar, GreyInstructions::Avx2}) {
            for (int y = 0; y < expected.rows; ++y) {
                std::vector<unsigned char> row(bytes + 16, 0xA5);
                halve(picture.ptr<unsigned char>(2 * y), picture.ptr<unsigned char>(2 * y + 1),
                      static_cast<std::size_t>(expected.cols), row.data(), set);
                for (std::size_t i = 0; i < bytes; ++i)
                    ASSERT_EQ(row[i], expected.ptr<unsigned char>(y)[i])
                        << picture.cols << " row " << y << " byte " << i << " " << static_cast<int>(set);
                for (std::size_t i = bytes; i < row.size(); ++i) ASSERT_EQ(row[i], 0xA5) << picture.cols;
            }
        }
    }
}

} // namespace

// The half-size picture against OpenCV's resize, at every vector width, on
// widths around the vector length.
TEST(BgrGreys, HalfSizeGivesOpenCvsResize)
{
    expectResizesRows(halvingPictures(3, {2, 4, 10, 12, 14, 16, 22, 26, 640}, 480, 81), cv::INTER_LINEAR, halveBgrRow);
}

// The grey half-size row against OpenCV's area resize, as above.
TEST(BgrGreys, GreyHalfSizeGivesOpenCvsAreaResize)
{
    expectResizesRows(halvingPictures(1, {2, 4, 30, 32, 34, 62, 64, 66, 1240}, 100, 82), cv::INTER_AREA, halveGreyRow);
}

// The darkest and lightest grey of each column of a band against OpenCV's
// reduction down the rows, at every vector width: bands as wide as a vector,
// one more or less, and a page's width, from a place off alignment inside a
// wider picture, with nothing written past the last column.
TEST(BgrGreys, ColumnExtremesGiveTheReductionDownTheRows)
{
    cv::RNG rng(83);
    cv::Mat noise(13, 1300, CV_8UC1);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    for (const int width : {1, 15, 31, 32, 33, 63, 64, 65, 1236}) {
        for (const int rows : {1, 2, 12}) {
            const cv::Mat band = noise(cv::Rect(3, 1, width, rows));
            cv::Mat darkest, lightest;
            cv::reduce(band, darkest, 0, cv::REDUCE_MIN);
            cv::reduce(band, lightest, 0, cv::REDUCE_MAX);
            for (const GreyInstructions set : {GreyInstructions::Scalar, GreyInstructions::Avx2}) {
                std::vector<unsigned char> low(static_cast<std::size_t>(width) + 32, 0xA5), high(low);
                zembrik::engine::columnExtremes(band.ptr<unsigned char>(0), band.step[0], rows,
                                                static_cast<std::size_t>(width), low.data(), high.data(), set);
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(low[x], darkest.at<unsigned char>(0, x)) << width << " " << rows << " " << x;
                    ASSERT_EQ(high[x], lightest.at<unsigned char>(0, x)) << width << " " << rows << " " << x;
                }
                for (std::size_t i = static_cast<std::size_t>(width); i < low.size(); ++i) {
                    ASSERT_EQ(low[i], 0xA5) << width;
                    ASSERT_EQ(high[i], 0xA5) << width;
                }
            }
        }
    }
}
