#pragma once
// A perspective warp of a grey page with bilinear sampling and white beyond
// the picture, giving cv::warpPerspective's pixels (INTER_LINEAR,
// BORDER_CONSTANT white, one OpenCV thread) at a lower cost.

#include <opencv2/core.hpp>

namespace zembrik::engine {

// `forward` maps picture points to output points (3 x 3, CV_64F). An 8-bit
// one-channel picture is warped here, a three-channel one plane by plane;
// any other goes to OpenCV.
cv::Mat warpPerspectiveOnWhite(const cv::Mat& picture, const cv::Mat& forward, cv::Size size);

} // namespace zembrik::engine
