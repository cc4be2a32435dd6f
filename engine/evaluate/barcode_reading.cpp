#include "evaluate/barcode_info.h"

#include "analysis/engine_log.h"
#include "analysis/image_file.h"

#define ZX_USE_UTF8 1
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stb_image.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace zembrik::engine {

namespace {

constexpr size_t kCodeLength = 19;
constexpr size_t kLongestBarcode = 21;
constexpr int kFirstTemplateId = 50;

struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};
using StbPixels = std::unique_ptr<unsigned char, StbFree>;

ZXing::DecodeHints scannerHints()
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Any);
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(false);
    hints.setMaxNumberOfSymbols(1);
    return hints;
}

// Two channels are grey plus alpha and four are RGB plus alpha: the
// strides follow the real channel count so no row is read skewed.
ZXing::ImageView viewOf(const unsigned char* pixels, int width, int height, int channels)
{
    const ZXing::ImageFormat format = channels <= 2   ? ZXing::ImageFormat::Lum
                                      : channels == 3 ? ZXing::ImageFormat::RGB
                                                      : ZXing::ImageFormat::RGBX;
    return ZXing::ImageView(pixels, width, height, format, width * channels, channels);
}

ZXing::Results decodeView(const ZXing::ImageView& view, const ZXing::DecodeHints& hints)
{
    try {
        return ZXing::ReadBarcodes(view, hints);
    } catch (const std::out_of_range&) {
        return {};
    }
}

// A scanned page is evenly lit, so a QR code on it is nearly always found
// against one threshold for the whole page (Otsu's, from the page's own
// histogram), for a fraction of the cost of the reader's local thresholds;
// only a page where that finds none is searched the full way.
ZXing::Results quickQrRead(const cv::Mat& picture)
{
    cv::Mat grey, ink;
    if (picture.channels() == 3)
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    else
        grey = picture;
    cv::threshold(grey, ink, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setBinarizer(ZXing::Binarizer::BoolCast);
    hints.setTryHarder(true);
    hints.setTryDownscale(false);
    hints.setMaxNumberOfSymbols(1);
    return decodeView(ZXing::ImageView(ink.data, ink.cols, ink.rows, ZXing::ImageFormat::Lum), hints);
}

// The reader has no inverted try: a light-on-dark code is read from an
// inverted grey copy when the picture itself gives nothing.
ZXing::Results decodeInverted(const unsigned char* pixels, int width, int height, int channels, int rotation,
                              const ZXing::DecodeHints& hints)
{
    std::vector<unsigned char> grey(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < grey.size(); ++i) {
        const unsigned char* p = pixels + i * channels;
        const int value = channels <= 2 ? p[0] : (p[0] * 54 + p[1] * 183 + p[2] * 19) >> 8;
        grey[i] = static_cast<unsigned char>(255 - value);
    }
    ZXing::ImageView inverted(grey.data(), width, height, ZXing::ImageFormat::Lum);
    if (rotation == 90 || rotation == 180 || rotation == 270) inverted = inverted.rotated(rotation);
    return decodeView(inverted, hints);
}

// stb's JPEG decoder takes several times as long as libjpeg's on a 300-dpi
// page, so a grey or colour JPEG is decoded through OpenCV: to the file's
// own channels in stb's order, its EXIF orientation ignored as stb does.
cv::Mat loadJpeg(const std::string& path, int desiredChannels)
{
    const int components = jpegComponentCount(path);
    if (desiredChannels != 0 || (components != 1 && components != 3)) return {};
    const int flags = (components == 1 ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR) | cv::IMREAD_IGNORE_ORIENTATION;
    cv::Mat picture;
    try {
        picture = cv::imread(path, flags);
    } catch (const cv::Exception&) {
        return {};
    }
    if (!picture.empty() && components == 3) cv::cvtColor(picture, picture, cv::COLOR_BGR2RGB);
    return picture.isContinuous() ? picture : cv::Mat();
}

} // namespace

int codeField(const std::string& text, int first, int count)
{
    if (first < 0 || count <= 0 || static_cast<size_t>(first) + count > text.size()) return -1;
    const std::string field = text.substr(first, count);
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(field.c_str(), &end, 10);
    if (end == field.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return -1;
    return static_cast<int>(value);
}

std::vector<ZXing::Result> barcode_info::readBarcodes(const std::vector<std::string>& paths,
                                                      const ZXing::DecodeHints& hints, int desiredChannels,
                                                      int rotation)
{
    std::vector<ZXing::Result> results;
    for (const std::string& path : paths) {
        int width = 0, height = 0, fileChannels = 0;
        cv::Mat jpeg = path == "-" ? cv::Mat() : loadJpeg(path, desiredChannels);
        StbPixels pixels;
        if (jpeg.empty()) {
            pixels.reset(path == "-" ? stbi_load_from_file(stdin, &width, &height, &fileChannels, desiredChannels)
                                     : stbi_load(path.c_str(), &width, &height, &fileChannels, desiredChannels));
        } else {
            width = jpeg.cols;
            height = jpeg.rows;
            fileChannels = jpeg.channels();
        }
        imageWidth = width;
        imageHeight = height;
        const unsigned char* data = jpeg.empty() ? pixels.get() : jpeg.data;
        if (!data) {
            const char* reason = stbi_failure_reason();
            logLine("Failed to read image: " + path + " (" + (reason ? reason : "") + ")");
            return results;
        }
        const int channels = desiredChannels ? desiredChannels : fileChannels;
        ZXing::ImageView view = viewOf(data, width, height, channels);
        if (rotation == 90 || rotation == 180 || rotation == 270) view = view.rotated(rotation);
        ZXing::Results found = decodeView(view, hints);
        if (found.empty()) found = decodeInverted(data, width, height, channels, rotation, hints);
        for (auto& r : found) results.push_back(std::move(r));
    }
    return results;
}

std::string barcode_info::decodeFile(const std::string& path, std::string& outText, double& x, double& y,
                                     bool& outUpsideDown)
{
    x = y = 0;
    outUpsideDown = false;
    outText.clear();
    const std::vector<ZXing::Result> results = readBarcodes({path}, scannerHints(), 0, 0);
    if (!results.empty()) {
        const ZXing::Result& first = results.front();
        const ZXing::Position& corners = first.position();
        x = corners[0].x;
        y = corners[0].y;
        outText = first.text();
        if (!outText.empty() && static_cast<unsigned char>(outText[0]) >= 1 &&
            static_cast<unsigned char>(outText[0]) <= 127) {
            outUpsideDown = corners[0].y - corners[3].y > 10 || corners[0].y - corners[2].y > 0;
            x = (corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4.0;
            y = (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4.0;
        }
    }
    return outText;
}

std::string barcode_info::readFromPicture(const std::string& path, const cv::Mat& picture, double scale)
{
    if (picture.empty() || picture.depth() != CV_8U || !picture.isContinuous() || scale <= 0 ||
        (picture.channels() != 1 && picture.channels() != 3))
        return readFromFile(path);
    sourcePath = path;
    text.clear();
    upsideDown = false;
    const int channels = picture.channels();
    // OpenCV keeps blue first; the reader's RGB view then weighs the
    // channels a little differently, which a black-on-white code does not
    // feel.
    const ZXing::ImageView view = viewOf(picture.data, picture.cols, picture.rows, channels);
    ZXing::Results found = quickQrRead(picture);
    if (found.empty()) found = decodeView(view, scannerHints());
    if (found.empty()) found = decodeInverted(picture.data, picture.cols, picture.rows, channels, 0, scannerHints());
    if (found.empty()) {
        if (scale < 1) return readFromFile(path);
        imageWidth = picture.cols;
        imageHeight = picture.rows;
        positions.emplace_back(0.0f, 0.0f);
        return text;
    }
    imageWidth = static_cast<int>(std::lround(picture.cols / scale));
    imageHeight = static_cast<int>(std::lround(picture.rows / scale));
    const ZXing::Result& first = found.front();
    const ZXing::Position& c = first.position();
    double x = c[0].x, y = c[0].y;
    text = first.text();
    if (!text.empty() && static_cast<unsigned char>(text[0]) >= 1 && static_cast<unsigned char>(text[0]) <= 127) {
        upsideDown = (c[0].y - c[3].y) / scale > 10 || c[0].y - c[2].y > 0;
        x = (c[0].x + c[1].x + c[2].x + c[3].x) / 4.0;
        y = (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0;
    }
    positions.emplace_back(static_cast<float>(x / scale), static_cast<float>(y / scale));
    return text;
}

std::string barcode_info::readFromFile(const std::string& path)
{
    sourcePath = path;
    double x = 0, y = 0;
    decodeFile(path, text, x, y, upsideDown);
    positions.emplace_back(static_cast<float>(x), static_cast<float>(y));
    return text;
}

namespace {

int barcodeField(const std::string& text, int first, int count)
{
    if (text.size() < kCodeLength || text.size() > kLongestBarcode) return -1;
    return codeField(text, first, count);
}

} // namespace

int barcode_info::schoolId() const { return barcodeField(text, 0, 6); }
int barcode_info::instanceId() const { return barcodeField(text, 6, 6); }
int barcode_info::maskId() const
{
    const int id = barcodeField(text, 12, 2);
    return id < kFirstTemplateId ? id : -1;
}
int barcode_info::templateId() const
{
    const int id = barcodeField(text, 12, 2);
    return id >= kFirstTemplateId ? id : -1;
}
int barcode_info::studentNumber() const { return barcodeField(text, 14, 4); }
int barcode_info::session() const { return barcodeField(text, 18, 1); }

} // namespace zembrik::engine
