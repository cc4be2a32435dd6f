#pragma once
// Degradations that make a clean sheet picture look scanned or photographed. Every random choice
// comes from the cv::RNG passed in, so a picture depends only on its seed.

#include <opencv2/core.hpp>

namespace zembrik::sheetgen {

struct Degradations {
    double noiseSigma = 0.0; // Gaussian noise, grey levels
    double blurSigma = 0.0;  // Gaussian blur, pixels of the output picture
    double rotateDegrees = 0.0;
    double perspective = 0.0; // largest corner shift, as a fraction of the picture's shorter side
    int jpegQuality = 0;      // 1..100: pass the picture through JPEG at that quality; 0: no
    bool any() const
    {
        return noiseSigma > 0 || blurSigma > 0 || rotateDegrees != 0 || perspective > 0 || jpegQuality > 0;
    }
};

// Turns the picture about its centre and moves its corners by up to `perspective` (each corner in
// its own random direction), filling uncovered parts with `background`. `applied` receives the
// 3x3 homography from input to output pixels when it is not null (identity when nothing moves).
cv::Mat warpSheet(const cv::Mat& img, double rotateDegrees, double perspective, cv::RNG& rng,
                  const cv::Scalar& background, cv::Mat* applied = nullptr);

// The homography of such a turn and tilt for a picture of `size`.
cv::Mat sheetWarpMatrix(cv::Size size, double rotateDegrees, double perspective, cv::RNG& rng);

// A point through a 3x3 homography.
cv::Point2d mapPoint(const cv::Mat& homography, cv::Point2d p);

void addGaussianNoise(cv::Mat& img, double sigma, cv::RNG& rng);
void gaussianBlur(cv::Mat& img, double sigma);
cv::Mat jpegRoundTrip(const cv::Mat& img, int quality);

// A lamp's or a window's glare: every pixel brightened by `levels` grey levels at `centre`,
// falling off as a Gaussian of `radius` pixels (saturating at white).
void addGlare(cv::Mat& img, cv::Point2d centre, double radius, double levels);

// A window's reflection: a band through `through` at `degrees` from the horizontal, brightened by
// `levels` along its line and falling off as a Gaussian of `sigma` pixels across it.
void addGlareBand(cv::Mat& img, cv::Point2d through, double degrees, double sigma, double levels);

// A warm lamp's light on a colour picture: brighter towards `centre` (a Gaussian of `radius`),
// red most and blue least, by up to `levels` on the red channel.
void addWarmLight(cv::Mat& img, cv::Point2d centre, double radius, double levels);

// A fold across the picture along the row `y`: darker by `depth` (0..1, a fraction of the pixel's
// grey) at the fold, falling off as a Gaussian of `sigma` pixels, with a thin crease line of
// `creaseDepth` along the fold itself.
void addFoldShadow(cv::Mat& img, double y, double sigma, double depth, double creaseDepth = 0.0);

// The same fold along a line through `through` at `degrees` from the horizontal.
void addFoldShadow(cv::Mat& img, cv::Point2d through, double degrees, double sigma, double depth,
                   double creaseDepth = 0.0);

// A crease pressed flat: no shadow, only a line about a pixel wide through `through` at `degrees`,
// darker by `darken` (0..1 of the pixel's grey), beside a line as wide brightened by `lighten` (0..1
// of the way to white) on its far side.
void addCrease(cv::Mat& img, cv::Point2d through, double degrees, double darken, double lighten);

} // namespace zembrik::sheetgen
