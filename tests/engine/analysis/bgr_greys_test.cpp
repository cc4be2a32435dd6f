#include "analysis/bgr_greys.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstddef>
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

// The half-size picture against OpenCV's resize, at every vector width: a
// picture whose blocks hold every pair of row sums (a block's top and
// bottom row are weighed by their sums alone), and noise at widths around
// the vector length, with nothing written past a row's last pixel.
TEST(BgrGreys, HalfSizeGivesOpenCvsResize)
{
    cv::Mat sums(2 * 511, 2 * 511, CV_8UC3);
    for (int top = 0; top <= 510; ++top)
        for (int bottom = 0; bottom <= 510; ++bottom) {
            const int a = std::min(255, top), b = std::max(0, bottom - 255);
            const auto grey = [](int v) { return cv::Vec3b::all(static_cast<unsigned char>(v)); };
            sums.at<cv::Vec3b>(2 * top, 2 * bottom) = grey(a);
            sums.at<cv::Vec3b>(2 * top, 2 * bottom + 1) = grey(top - a);
            sums.at<cv::Vec3b>(2 * top + 1, 2 * bottom) = grey(b);
            sums.at<cv::Vec3b>(2 * top + 1, 2 * bottom + 1) = grey(bottom - b);
        }
    std::vector<cv::Mat> pictures = {sums};
    cv::RNG rng(81);
    for (const int cols : {2, 4, 10, 12, 14, 16, 22, 26, 640}) {
        cv::Mat noise(cols == 640 ? 480 : 6, cols, CV_8UC3);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        pictures.push_back(noise);
    }
    for (const cv::Mat& picture : pictures) {
        cv::Mat expected;
        cv::resize(picture, expected, cv::Size(picture.cols / 2, picture.rows / 2), 0, 0, cv::INTER_LINEAR);
        const auto width = static_cast<std::size_t>(expected.cols);
        for (const GreyInstructions set : {GreyInstructions::Scalar, GreyInstructions::Avx2}) {
            for (int y = 0; y < expected.rows; ++y) {
                std::vector<unsigned char> row(3 * width + 16, 0xA5);
                halveBgrRow(picture.ptr<unsigned char>(2 * y), picture.ptr<unsigned char>(2 * y + 1), width, row.data(),
                            set);
                for (std::size_t i = 0; i < 3 * width; ++i)
                    ASSERT_EQ(row[i], expected.ptr<unsigned char>(y)[i])
                        << picture.cols << " row " << y << " byte " << i << " " << static_cast<int>(set);
                for (std::size_t i = 3 * width; i < row.size(); ++i) ASSERT_EQ(row[i], 0xA5) << picture.cols;
            }
        }
    }
}

// The grey half-size row against OpenCV's area resize, as above: every pair
// of row sums, and noise at widths around the vector length.
TEST(BgrGreys, GreyHalfSizeGivesOpenCvsAreaResize)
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
    std::vector<cv::Mat> pictures = {sums};
    cv::RNG rng(82);
    for (const int cols : {2, 4, 30, 32, 34, 62, 64, 66, 1240}) {
        cv::Mat noise(cols == 1240 ? 100 : 6, cols, CV_8UC1);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
        pictures.push_back(noise);
    }
    for (const cv::Mat& picture : pictures) {
        cv::Mat expected;
        cv::resize(picture, expected, cv::Size(picture.cols / 2, picture.rows / 2), 0, 0, cv::INTER_AREA);
        const auto width = static_cast<std::size_t>(expected.cols);
        for (const GreyInstructions set : {GreyInstructions::Scalar, GreyInstructions::Avx2}) {
            for (int y = 0; y < expected.rows; ++y) {
                std::vector<unsigned char> row(width + 16, 0xA5);
                halveGreyRow(picture.ptr<unsigned char>(2 * y), picture.ptr<unsigned char>(2 * y + 1), width,
                             row.data(), set);
                for (std::size_t i = 0; i < width; ++i)
                    ASSERT_EQ(row[i], expected.ptr<unsigned char>(y)[i])
                        << picture.cols << " row " << y << " pixel " << i << " " << static_cast<int>(set);
                for (std::size_t i = width; i < row.size(); ++i) ASSERT_EQ(row[i], 0xA5) << picture.cols;
            }
        }
    }
}
