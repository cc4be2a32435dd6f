#pragma once
// The last barcode result of the scanner engine, the reading of a barcode
// from an image file, and the ids a barcode text carries.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace ZXing {
class DecodeHints;
class Result;
} // namespace ZXing

namespace zembrik::engine {

struct barcode_info {
    std::string sourcePath;
    std::string text;
    std::vector<cv::Point2f> positions;
    bool upsideDown = false;
    int imageWidth = 0;
    int imageHeight = 0;

    bool isUpsideDown() const { return upsideDown; }

    // Reads the code of one image file into text, a position and the
    // upside-down flag; returns a copy of the text.
    std::string readFromFile(const std::string& path);
    // How far readFromPicture looks: `Near` reads a QR code at its expected
    // place first and, where one is seen there but not read, stops short of
    // the wider search (the whole page's quick look, the place read as any
    // kind of code, the whole page every way, its regions, the file at full
    // size) and sets `searchLeft`; `Rest` then does the whole search on the
    // same picture; `Whole` does it all at once.
    enum class Reach { Whole, Near, Rest };
    bool searchLeft = false;

    // The same from a picture of the file already in memory (grey or BGR),
    // `scale` times the file's size; a code not found on the whole picture
    // is looked for at its expected place, around the places that look like
    // a symbol, then in the file itself unless the picture is the file at
    // full size or shows nothing like a symbol.
    std::string readFromPicture(const std::string& path, const cv::Mat& picture, double scale,
                                Reach reach = Reach::Whole);
    std::string decodeFile(const std::string& path, std::string& outText, double& x, double& y, bool& outUpsideDown);
    // Loads and decodes each file; "-" reads standard input. The view is
    // turned by rotation degrees (90, 180 or 270) before decoding.
    std::vector<ZXing::Result> readBarcodes(const std::vector<std::string>& paths, const ZXing::DecodeHints& hints,
                                            int desiredChannels, int rotation);

    // Ids of the barcode text (19 to 21 characters); -1 when absent.
    int schoolId() const;
    int instanceId() const;
    int maskId() const;
    int templateId() const;
    int studentNumber() const;
    int session() const;
};

// The integer in text[first, first + count) read like strtol in base 10
// (leading blanks and a sign, stopping at the first non-digit); -1 when no
// number can be read or the value does not fit an int.
int codeField(const std::string& text, int first, int count);

} // namespace zembrik::engine
