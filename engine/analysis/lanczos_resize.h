#pragma once
// The Lanczos resize of a grey page, giving cv::resize's pixels
// (INTER_LANCZOS4, scale factors given, one or more threads) at a lower cost.

#include <opencv2/core.hpp>

namespace zembrik::engine {

// As cv::resize(picture, out, cv::Size(), fx, fy, cv::INTER_LANCZOS4). An
// 8-bit picture is resized here, channel by channel; any other goes to
// OpenCV.
cv::Mat resizeLanczos(const cv::Mat& picture, double fx, double fy);

} // namespace zembrik::engine
