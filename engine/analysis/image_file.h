#pragma once
// Pictures written back over a scanned file: whole or not at all.

#include "analysis/engine_log.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace zembrik::engine {

// Encodes the picture by the file's extension (PNG without one) and
// replaces the file through a temporary file and a rename. A failure leaves
// the file as it was and is logged.
FileResult saveImageOver(const std::string& path, const cv::Mat& picture);

// As saveImageOver for a grey picture's colour copy (its grey in three
// channels), giving the same file; a JPEG is coded from the grey plane
// without making the copy. Any other picture is saved as it is.
FileResult saveGreyAsColourOver(const std::string& path, const cv::Mat& grey);
// The bytes of that file for a file name's extension (PNG without one).
bool encodeGreyAsColour(const std::string& extension, const cv::Mat& grey, std::vector<unsigned char>& bytes);

// The file is a JPEG whose EXIF orientation asks for a turn or a mirror:
// OpenCV shows it turned, other readers as stored.
bool exifTurnsPicture(const std::string& path);

// A JPEG file's frame header: its colour components and stored size, all 0
// when the file is no JPEG, the header cannot be found or gives no height
// (read in picture_size.cpp, with the other formats' headers).
struct JpegFrame {
    int components = 0;
    int width = 0;
    int height = 0;
};
JpegFrame jpegFrame(const std::string& path);

// The number of colour components of a JPEG file's frame, 0 when the file
// is no JPEG or its frame header cannot be found.
int jpegComponentCount(const std::string& path);

} // namespace zembrik::engine
