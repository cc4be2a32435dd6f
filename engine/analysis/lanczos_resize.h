#pragma once
// The Lanczos resize of a grey page, giving cv::resize's pixels
// (INTER_LANCZOS4, scale factors given, one or more threads) at a lower cost.

#include <opencv2/core.hpp>

namespace zembrik::engine {

// As cv::resize(picture, out, cv::Size(), fx, fy, cv::INTER_LANCZOS4). An
// 8-bit picture is resized here, channel by channel; any other goes to
// OpenCV.
// Uses the widest vectors the processor has.
cv::Mat resizeLanczos(const cv::Mat& picture, double fx, double fy);

// Vector widths, narrowest first. Each gives the same pixels; the choice
// exists so that every one can be checked on a processor that has them all.
enum class LanczosInstructions { Sse2, Avx2 };

// The same resize using no wider vectors than `widest` (nor wider than the
// processor has).
cv::Mat resizeLanczos(const cv::Mat& picture, double fx, double fy, LanczosInstructions widest);

// The widest vectors this processor lets the resize use.
LanczosInstructions widestLanczosInstructions();

} // namespace zembrik::engine
