// The frame search's dark threshold on pictures of known greys: the whole
// greys under it are those under the band's mean less 1.2 deviations as the
// count of each grey gives them, wherever that figure falls.

#include "analysis/bgr_greys.h"
#include "evaluate/evaluate_zembrik_track.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using zembrik::engine::EvaluateZembrikTrack;
using zembrik::engine::greyOfBgr;

namespace {

// A colour whose grey is `grey`.
cv::Vec3b colourOfGrey(int grey)
{
    for (int v = 0; v < 256; ++v) {
        const cv::Vec3b c(static_cast<unsigned char>(v), static_cast<unsigned char>(v), static_cast<unsigned char>(v));
        if (greyOfBgr(c.val) == grey) return c;
    }
    ADD_FAILURE() << "no colour of grey " << grey;
    return {};
}

// The band's mean less 1.2 deviations, from the count of each grey.
double histogramThreshold(const cv::Mat& picture, const cv::Rect& band)
{
    long long counts[256] = {};
    for (int y = band.y; y < band.y + band.height; ++y)
        for (int x = band.x; x < band.x + band.width; ++x) ++counts[greyOfBgr(picture.ptr<unsigned char>(y, x))];
    const double n = band.area();
    double sum = 0;
    for (int v = 0; v < 256; ++v) sum += static_cast<double>(counts[v]) * v;
    const double mean = sum / n;
    double squares = 0;
    for (int v = 0; v < 256; ++v) squares += static_cast<double>(counts[v]) * (v - mean) * (v - mean);
    return mean - std::sqrt(squares / n) * 1.2;
}

struct Scene {
    std::string name;
    cv::Mat picture;
    std::vector<cv::Rect> bands;
};

TEST(FrameSearchThreshold, LeavesTheSameGreysUnderItAsTheGreysCount)
{
    zembrik::test::TempWorkDir dir;
    const EvaluateZembrikTrack engine;
    const std::vector<cv::Rect> wide = {cv::Rect(0, 0, 64, 48), cv::Rect(3, 2, 50, 41)};
    cv::Mat noise(48, 64, CV_8UC3);
    cv::randu(noise, 0, 256);
    // Greys 100 and 200 in equal parts: the threshold is grey 90 exactly.
    cv::Mat halves(48, 64, CV_8UC3, cv::Scalar(colourOfGrey(200)));
    halves(cv::Rect(0, 0, 32, 48)).setTo(cv::Scalar(colourOfGrey(100)));
    // Greys 0 and 34, 9 to 25: the threshold is grey 7 exactly, and the
    // exact figure's own rounding lands just above it, which would darken
    // every pixel of grey 7.
    cv::Mat ninths(20, 34, CV_8UC3, cv::Scalar(colourOfGrey(34)));
    ninths(cv::Rect(0, 0, 9, 20)).setTo(cv::Scalar(colourOfGrey(0)));
    // One grey: no deviation, the threshold is that grey.
    const cv::Mat even(48, 64, CV_8UC3, cv::Scalar(colourOfGrey(173)));
    // A card's dark frame line on paper with a shadow.
    cv::Mat card(48, 64, CV_8UC3, cv::Scalar(colourOfGrey(205)));
    cv::rectangle(card, cv::Rect(8, 6, 48, 36), cv::Scalar(colourOfGrey(40)), 2);
    card(cv::Rect(0, 30, 64, 18)) -= cv::Scalar(37, 37, 37);
    for (const Scene& s : {Scene{"noise", noise, wide}, Scene{"two halves", halves, wide},
                           Scene{"nine to twenty-five", ninths, {cv::Rect(0, 0, 34, 20), cv::Rect(0, 3, 34, 11)}},
                           Scene{"one grey", even, wide}, Scene{"card", card, wide}}) {
        for (const cv::Rect& band : s.bands) {
            const double got = engine.frameSearchThreshold(s.picture.data, s.picture.cols, s.picture.rows, band.x,
                                                           band.x + band.width, band.y, band.y + band.height);
            const double expected = histogramThreshold(s.picture, band);
            for (int grey = 0; grey < 256; ++grey)
                ASSERT_EQ(grey < got, grey < expected)
                    << s.name << ", band at " << band.x << ", " << band.y << ": grey " << grey << ", threshold " << got
                    << " for " << expected;
        }
    }
}

} // namespace
