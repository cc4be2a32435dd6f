#pragma once
// QR code pictures for the sheets, and codes of the other symbologies a sheet may carry instead.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace zembrik::sheetgen {

// 8-bit grey picture of the QR code of `text`: black modules of `moduleSize` pixels on white, with
// a quiet zone of four modules. Throws std::invalid_argument when the text cannot be encoded.
cv::Mat qrImage(const std::string& text, int moduleSize);

enum class Symbology { QrCode, Code128, Ean13, DataMatrix, Pdf417 };

// 8-bit grey picture of `text` in `symbology`: black modules of `moduleSize` pixels on white, with
// a quiet zone of ten modules round the bar codes (their bars 30 modules tall) and four round the
// others. EAN-13 takes 12 digits or 13 with their check digit. Throws std::invalid_argument when
// the text cannot be encoded.
cv::Mat barcodeImage(Symbology symbology, const std::string& text, int moduleSize);

// Texts of all QR codes found in an 8-bit grey or BGR picture.
std::vector<std::string> readQrTexts(const cv::Mat& image);

} // namespace zembrik::sheetgen
