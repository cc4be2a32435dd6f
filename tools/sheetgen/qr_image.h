#pragma once
// QR code pictures for the sheets.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace zembrik::sheetgen {

// 8-bit grey picture of the QR code of `text`: black modules of `moduleSize` pixels on white, with
// a quiet zone of four modules. Throws std::invalid_argument when the text cannot be encoded.
cv::Mat qrImage(const std::string& text, int moduleSize);

// Texts of all QR codes found in an 8-bit grey or BGR picture.
std::vector<std::string> readQrTexts(const cv::Mat& image);

} // namespace zembrik::sheetgen
