/*
 * Spoils a picture the way a scanner or a camera would: turned, noisy, blurred, passed through
 * JPEG, or marked by light and folds. warpSheet and jpegRoundTrip return a new picture, while the
 * other effects rewrite their argument in place. The noise, light and fold steps work on a float
 * copy and convert back at the end, so values are rounded and clipped once per effect. Only
 * sheetWarpMatrix and addGaussianNoise draw from the generator, so with one seed the order of
 * those calls decides the picture.
 */
#include "sheetgen/degradations.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace zembrik::sheetgen {

// Solves the homography from four corner pairs, so src and dst must keep the same corner order. As
// y grows downwards, a positive angle turns clockwise: at 90 degrees the top left corner of a 640
// x 480 picture goes to (560, -80).
cv::Mat sheetWarpMatrix(cv::Size size, double rotateDegrees, double perspective, cv::RNG& rng)
{
    const double w = size.width, h = size.height;
    const cv::Point2f src[4] = {{0.f, 0.f}, {float(w), 0.f}, {0.f, float(h)}, {float(w), float(h)}};
    const double a = rotateDegrees * CV_PI / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    const double cx = w / 2.0, cy = h / 2.0;
    const double reach = perspective * std::min(w, h);
    cv::Point2f dst[4];
    for (int i = 0; i < 4; ++i) {
        const double dx = src[i].x - cx, dy = src[i].y - cy;
        double x = cx + ca * dx - sa * dy;
        double y = cy + sa * dx + ca * dy;
        // The shift is drawn per axis: perspective 0.02 on 640 x 480 allows 9.6 pixels each way.
        // Without a tilt nothing is drawn and the generator's state stays as it was.
        if (reach > 0) {
            x += rng.uniform(-reach, reach);
            y += rng.uniform(-reach, reach);
        }
        dst[i] = cv::Point2f(float(x), float(y));
    }
    return cv::getPerspectiveTransform(src, dst);
}

cv::Point2d mapPoint(const cv::Mat& homography, cv::Point2d p)
{
    // The matrix must hold doubles. Dividing by the third coordinate matters once corners have
    // shifted, because it then differs from point to point.
    const cv::Mat v = homography * (cv::Mat_<double>(3, 1) << p.x, p.y, 1.0);
    return {v.at<double>(0) / v.at<double>(2), v.at<double>(1) / v.at<double>(2)};
}

cv::Mat warpSheet(const cv::Mat& img, double rotateDegrees, double perspective, cv::RNG& rng,
                  const cv::Scalar& background, cv::Mat* applied)
{
    // Nothing is drawn from the generator here, and the clone lets the caller change the result
    // without touching the input.
    if (rotateDegrees == 0.0 && perspective <= 0.0) {
        if (applied != nullptr) *applied = cv::Mat::eye(3, 3, CV_64F);
        return img.clone();
    }
    const cv::Mat m = sheetWarpMatrix(img.size(), rotateDegrees, perspective, rng);
    if (applied != nullptr) *applied = m.clone();
    cv::Mat out;
    cv::warpPerspective(img, out, m, img.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, background);
    return out;
}

void addGaussianNoise(cv::Mat& img, double sigma, cv::RNG& rng)
{
    if (sigma <= 0) return;
    cv::Mat noise(img.size(), CV_32FC(img.channels()));
    rng.fill(noise, cv::RNG::NORMAL, 0.0, sigma);
    cv::Mat f;
    img.convertTo(f, CV_32F);
    f += noise;
    f.convertTo(img, img.type()); // saturates to 0..255
}

void gaussianBlur(cv::Mat& img, double sigma)
{
    if (sigma <= 0) return;
    // The empty size makes OpenCV derive the kernel size from sigma.
    cv::GaussianBlur(img, img, cv::Size(0, 0), sigma);
}

cv::Mat jpegRoundTrip(const cv::Mat& img, int quality)
{
    // The 0 that stands for no JPEG in Degradations is refused here, so callers must skip the call
    // in that case.
    if (quality < 1 || quality > 100) throw std::invalid_argument("JPEG quality must lie in 1..100");
    std::vector<uchar> buf;
    cv::imencode(".jpg", img, buf, {cv::IMWRITE_JPEG_QUALITY, quality});
    // The flag keeps a one-channel picture one-channel; any other comes back as three-channel BGR.
    return cv::imdecode(buf, img.channels() == 1 ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR);
}

namespace {

// Each pixel's grey changed by `change`, given the pixel's signed distance from the line through
// `through` at `degrees`.
template <typename Change>
void alongLine(cv::Mat& img, cv::Point2d through, double degrees, Change change)
{
    cv::Mat f;
    img.convertTo(f, CV_32F);
    const int channels = img.channels();
    const double a = degrees * CV_PI / 180, s = std::sin(a), c = std::cos(a);
    for (int y = 0; y < f.rows; ++y) {
        float* row = f.ptr<float>(y);
        for (int x = 0; x < f.cols; ++x) {
            // At 0 degrees this is y - through.y, positive below the line; at 90 degrees it is
            // positive to the left. The sign matters to addCrease, whose two lines lie on
            // different sides.
            const double d = -(x - through.x) * s + (y - through.y) * c;
            for (int ch = 0; ch < channels; ++ch) row[x * channels + ch] = change(row[x * channels + ch], d);
        }
    }
    f.convertTo(img, img.type());
}

} // namespace

void addGlare(cv::Mat& img, cv::Point2d centre, double radius, double levels)
{
    if (radius <= 0 || levels == 0) return;
    cv::Mat f;
    img.convertTo(f, CV_32F);
    const int channels = img.channels();
    for (int y = 0; y < f.rows; ++y) {
        float* row = f.ptr<float>(y);
        for (int x = 0; x < f.cols; ++x) {
            const double d2 = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
            // With levels 100 a pixel gains 100 at the centre, about 61 at one radius and about 14
            // at two.
            const float add = static_cast<float>(levels * std::exp(-d2 / (2 * radius * radius)));
            for (int c = 0; c < channels; ++c) row[x * channels + c] += add;
        }
    }
    f.convertTo(img, img.type());
}

void addGlareBand(cv::Mat& img, cv::Point2d through, double degrees, double sigma, double levels)
{
    if (sigma <= 0 || levels == 0) return;
    alongLine(img, through, degrees, [&](float grey, double d) {
        return grey + static_cast<float>(levels * std::exp(-d * d / (2 * sigma * sigma)));
    });
}

void addWarmLight(cv::Mat& img, cv::Point2d centre, double radius, double levels)
{
    // Grey pictures have no colour to tint and are left unchanged.
    if (radius <= 0 || levels == 0 || img.channels() != 3) return;
    cv::Mat f;
    img.convertTo(f, CV_32F);
    // BGR: the blue channel gains least.
    const double tint[3] = {0.35, 0.7, 1.0};
    for (int y = 0; y < f.rows; ++y) {
        float* row = f.ptr<float>(y);
        for (int x = 0; x < f.cols; ++x) {
            const double d2 = (x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y);
            const double add = levels * std::exp(-d2 / (2 * radius * radius));
            for (int ch = 0; ch < 3; ++ch) row[x * 3 + ch] += static_cast<float>(add * tint[ch]);
        }
    }
    f.convertTo(img, img.type());
}

void addFoldShadow(cv::Mat& img, double y, double sigma, double depth, double creaseDepth)
{
    addFoldShadow(img, {0, y}, 0, sigma, depth, creaseDepth);
}

void addFoldShadow(cv::Mat& img, cv::Point2d through, double degrees, double sigma, double depth, double creaseDepth)
{
    // This drops the crease line as well as the shadow; addCrease draws a line that needs no
    // sigma.
    if (sigma <= 0) return;
    alongLine(img, through, degrees, [&](float grey, double d) {
        double keep = 1 - depth * std::exp(-d * d / (2 * sigma * sigma));
        // The crease multiplies what the shadow left and fades out one pixel from the line. With
        // depth 0.3 and creaseDepth 0.5, grey 200 on the line becomes 200 * 0.7 * 0.5 = 70.
        if (std::fabs(d) < 1) keep *= 1 - creaseDepth * (1 - std::fabs(d));
        return static_cast<float>(grey * keep);
    });
}

void addCrease(cv::Mat& img, cv::Point2d through, double degrees, double darken, double lighten)
{
    alongLine(img, through, degrees, [&](float grey, double d) {
        // The dark line on one side of the fold's ridge, the lit one on the other.
        const double dark = std::max(0.0, 1 - std::fabs(d)), lit = std::max(0.0, 1 - std::fabs(d - 1));
        // Darkening peaks at d = 0 and lightening at d = 1, overlapping in between. With darken
        // 0.3 and lighten 0.4, grey 100 becomes 70 at d = 0 and 100 + 155 * 0.4 = 162 at d = 1.
        const double g = grey * (1 - darken * dark);
        return static_cast<float>(g + (255 - g) * lighten * lit);
    });
}

} // namespace zembrik::sheetgen
