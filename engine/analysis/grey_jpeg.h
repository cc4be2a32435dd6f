#pragma once
// A grey page written as the colour JPEG its three-channel copy would give,
// without making the copy; a grey JPEG read as cv::imread reads it, in
// fewer steps.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace zembrik::engine {

// Encodes an 8-bit one-channel picture into the bytes cv::imencode(".jpg")
// gives for the picture with its grey repeated in three channels at the
// same quality (baseline, 4:2:0, quality 0-100). Equal channels convert to
// luma = grey and both chroma = 128 exactly, so the planes go to the coder
// as they are. False, with `bytes` empty, for any other picture or when the
// coder fails.
bool encodeGreyAsColourJpeg(const cv::Mat& grey, std::vector<unsigned char>& bytes, int quality = 95);

// The picture cv::imread(path, flags) gives, for `flags` IMREAD_GRAYSCALE or
// IMREAD_REDUCED_GRAYSCALE_2. A one-channel JPEG is decoded straight into
// the picture's rows from large reads of the file, a good part of a decode
// cheaper than OpenCV's line-by-line copy from small reads; any other file,
// one with an APP1 segment (whose EXIF turn OpenCV applies) or one the
// decoder warns about goes to cv::imread itself, so the pixels are always
// the same.
cv::Mat readGreyPicture(const std::string& path, int flags);

} // namespace zembrik::engine
