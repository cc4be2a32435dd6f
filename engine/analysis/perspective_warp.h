#pragma once
// A perspective warp of a grey page with bilinear sampling and white beyond
// the picture, giving cv::warpPerspective's pixels (INTER_LINEAR,
// BORDER_CONSTANT white, one OpenCV thread) at a lower cost.

#include <opencv2/core.hpp>

namespace zembrik::engine {

// `forward` maps picture points to output points (3 x 3, CV_64F). An 8-bit
// one-channel picture is warped here, a three-channel one plane by plane;
// any other goes to OpenCV. Uses the widest vectors the processor has.
cv::Mat warpPerspectiveOnWhite(const cv::Mat& picture, const cv::Mat& forward, cv::Size size);

// Vector widths, narrowest first. Each gives the same pixels; the choice
// exists so that every one can be checked on a processor that has them all.
enum class WarpInstructions { Sse2, Avx2, Avx512 };

// The same warp using no wider vectors than `widest` (nor wider than the
// processor has).
cv::Mat warpPerspectiveOnWhite(const cv::Mat& picture, const cv::Mat& forward, cv::Size size, WarpInstructions widest);

// The same warp into `output`, whose size and type (that of `picture`) it
// keeps: a view into a larger picture is written in place.
void warpPerspectiveOnWhiteInto(const cv::Mat& picture, const cv::Mat& forward, cv::Mat& output,
                                WarpInstructions widest = WarpInstructions::Avx512);

// The widest vectors this processor lets the warp use.
WarpInstructions widestWarpInstructions();

} // namespace zembrik::engine
