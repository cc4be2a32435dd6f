#pragma once
// A grey page written as the colour JPEG its three-channel copy would give,
// without making the copy.

#include <opencv2/core.hpp>

#include <vector>

namespace zembrik::engine {

// Encodes an 8-bit one-channel picture into the bytes cv::imencode(".jpg")
// gives for the picture with its grey repeated in three channels at the
// same quality (baseline, 4:2:0, quality 0-100). Equal channels convert to
// luma = grey and both chroma = 128 exactly, so the planes go to the coder
// as they are. False, with `bytes` empty, for any other picture or when the
// coder fails.
bool encodeGreyAsColourJpeg(const cv::Mat& grey, std::vector<unsigned char>& bytes, int quality = 95);

} // namespace zembrik::engine
