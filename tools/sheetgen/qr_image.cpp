/*
 * Turns text into grey pictures of QR and other codes through ZXing, and reads QR texts back out
 * of a picture. Both drawing functions go the same way: check the arguments, let ZXing lay out the
 * modules, then paint each dark module as a black square on white, shifted in by the quiet zone.
 * barcodeImage hands QR codes to qrImage, and encoder failures leave both as
 * std::invalid_argument.
 */
#include "sheetgen/qr_image.h"

#include <stdexcept>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>
#include <opencv2/imgproc.hpp>

namespace zembrik::sheetgen {

cv::Mat qrImage(const std::string& text, int moduleSize)
{
    if (text.empty()) throw std::invalid_argument("QR text is empty");
    if (moduleSize < 1) throw std::invalid_argument("QR module size must be positive");
    ZXing::BitMatrix modules;
    try {
        // Size 0 by 0 asks ZXing for its smallest matrix, one cell per module, so that the scaling
        // below is exact. The margin is 0 because the quiet zone is added here.
        modules = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(text, 0, 0);
    } catch (const std::exception& e) {
        throw std::invalid_argument(std::string("cannot encode QR text: ") + e.what());
    }
    constexpr int kQuiet = 4;
    const int n = modules.width();
    // A code of 21 modules at 4 pixels each gives (21 + 8) * 4 = 116 pixels a side.
    cv::Mat img((n + 2 * kQuiet) * moduleSize, (n + 2 * kQuiet) * moduleSize, CV_8UC1, cv::Scalar(255));
    for (int y = 0; y < modules.height(); ++y)
        for (int x = 0; x < n; ++x)
            if (modules.get(x, y))
                img(cv::Rect((x + kQuiet) * moduleSize, (y + kQuiet) * moduleSize, moduleSize, moduleSize))
                    .setTo(cv::Scalar(0));
    return img;
}

cv::Mat barcodeImage(Symbology symbology, const std::string& text, int moduleSize)
{
    if (symbology == Symbology::QrCode) return qrImage(text, moduleSize);
    if (text.empty()) throw std::invalid_argument("barcode text is empty");
    if (moduleSize < 1) throw std::invalid_argument("barcode module size must be positive");
    const ZXing::BarcodeFormat format = symbology == Symbology::Code128      ? ZXing::BarcodeFormat::Code128
                                        : symbology == Symbology::Ean13      ? ZXing::BarcodeFormat::EAN13
                                        : symbology == Symbology::DataMatrix ? ZXing::BarcodeFormat::DataMatrix
                                                                             : ZXing::BarcodeFormat::PDF417;
    ZXing::BitMatrix modules;
    try {
        modules = ZXing::MultiFormatWriter(format).setMargin(0).encode(text, 0, 0);
    } catch (const std::exception& e) {
        throw std::invalid_argument(std::string("cannot encode barcode text: ") + e.what());
    }
    // Bar codes carry data along one axis only, so row 0 of the matrix is repeated for 30 rows;
    // the other symbologies are drawn row by row.
    const bool bars = symbology == Symbology::Code128 || symbology == Symbology::Ean13;
    const int quiet = bars ? 10 : 4;
    const int rows = bars ? 30 : modules.height();
    cv::Mat img((rows + 2 * quiet) * moduleSize, (modules.width() + 2 * quiet) * moduleSize, CV_8UC1, cv::Scalar(255));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < modules.width(); ++x)
            if (modules.get(x, bars ? 0 : y))
                img(cv::Rect((x + quiet) * moduleSize, (y + quiet) * moduleSize, moduleSize, moduleSize))
                    .setTo(cv::Scalar(0));
    return img;
}

std::vector<std::string> readQrTexts(const cv::Mat& image)
{
    cv::Mat grey;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    else
        grey = image;
    // The view below gets no row stride, so ZXing takes the rows to be packed. A region cut from a
    // larger picture has gaps between its rows and must be copied first.
    if (!grey.isContinuous()) grey = grey.clone();
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(grey.data, grey.cols, grey.rows, ZXing::ImageFormat::Lum);
    std::vector<std::string> texts;
    // Codes that were found but failed to decode are dropped, so an empty list means no readable
    // code.
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid()) texts.push_back(r.text());
    return texts;
}

} // namespace zembrik::sheetgen
