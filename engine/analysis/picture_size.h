#pragma once
// A picture file's size as its header gives it, read before any decode, so
// that a header claiming a huge page costs nothing: the decoders size their
// buffers from the header alone.

#include "analysis/image_file.h"

#include <opencv2/core.hpp>

#include <string>

namespace zembrik::engine {

// The stored size of a JPEG, PNG, BMP, TIFF, WebP, PNM or Sun raster file,
// from its header alone; all 0 for any other file or a header that cannot be
// read. A JPEG's frame also gives its colour components.
JpegFrame pictureSize(const std::string& path);

// Whether a picture of that size can be a scanned page: no side longer than
// an A3 page at 600 dpi, no more pixels than it has.
bool fitsAScan(const JpegFrame& size);

// cv::imread(path, flags), for a file whose header gives a size that fits
// a scan; an empty picture for any other file, which is never decoded.
cv::Mat readScanPicture(const std::string& path, int flags);

} // namespace zembrik::engine
