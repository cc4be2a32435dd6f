/*
 * Encodes a picture in memory by its path's extension, then hands the finished bytes to
 * WriteWholeFile, so a failed encode never reaches the file. Both save functions pass their
 * encoder as a lambda to one shared routine, which turns a false return or an OpenCV exception
 * into a failed result and logs the outcome. The grey encoder can also be called alone for the
 * bytes. Separately, the EXIF check walks a JPEG's leading segments itself, without decoding the
 * picture.
 */
#include "analysis/image_file.h"

#include "analysis/grey_jpeg.h"
#include "common/ascii_case.h"
#include "common/atomic_file.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace zembrik::engine {

namespace {

bool isJpegName(const std::string& extension)
{
    const std::string lower = AsciiLowered(extension);
    return lower == ".jpg" || lower == ".jpeg" || lower == ".jpe";
}

// `encode` fills the bytes or says why not.
template <typename Encode>
FileResult encodeAndReplace(const std::string& path, const Encode& encode)
{
    FileResult result{true, path, 0, {}};
    std::vector<uchar> bytes;
    try {
        const std::string extension = std::filesystem::path(path).extension().string();
        if (!encode(extension, bytes)) result = FileResult::failure(path, 0, "the picture could not be encoded");
    } catch (const cv::Exception& e) {
        result = FileResult::failure(path, 0, std::string("the picture could not be encoded: ") + e.what());
    }
    if (result) {
        const FileWriteResult written =
            WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!written) result = FileResult::failure(path, 0, "the picture was not written: " + written.error);
    }
    logResult(result);
    return result;
}

bool encodeByExtension(const std::string& extension, const cv::Mat& picture, std::vector<uchar>& bytes)
{
    // The empty test comes first because cv::imencode throws on an empty picture.
    return !picture.empty() && cv::imencode(extension.empty() ? ".png" : extension, picture, bytes);
}

} // namespace

FileResult saveImageOver(const std::string& path, const cv::Mat& picture)
{
    return encodeAndReplace(path, [&](const std::string& extension, std::vector<uchar>& bytes) {
        return encodeByExtension(extension, picture, bytes);
    });
}

bool encodeGreyAsColour(const std::string& extension, const cv::Mat& grey, std::vector<uchar>& bytes)
{
    if (grey.type() != CV_8UC1) return encodeByExtension(extension, grey, bytes);
    // When the direct coder returns false, the three-channel copy below is encoded instead.
    if (isJpegName(extension) && encodeGreyAsColourJpeg(grey, bytes)) return true;
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    return encodeByExtension(extension, colour, bytes);
}

FileResult saveGreyAsColourOver(const std::string& path, const cv::Mat& grey)
{
    return encodeAndReplace(path, [&](const std::string& extension, std::vector<uchar>& bytes) {
        return encodeGreyAsColour(extension, grey, bytes);
    });
}

bool exifTurnsPicture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(65536);
    // A file that does not open or is shorter than this leaves a smaller count, and the walk is
    // bounded by that count.
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t n = head.size();
    if (n < 4 || head[0] != 0xFF || head[1] != 0xD8) return false;
    std::size_t at = 2;
    // Walk the segments up to the first APP1 that holds EXIF.
    while (at + 4 <= n && head[at] == 0xFF) {
        const unsigned marker = head[at + 1];
        // The big-endian length counts its own two bytes but not the marker: at = 2 with length 16
        // gives body 6 and end 20, a payload of 14 bytes.
        const std::size_t length = (static_cast<std::size_t>(head[at + 2]) << 8) | head[at + 3];
        // Start of scan ends the header segments. A length below 2 would put end before body and
        // wrap the unsigned subtraction below.
        if (marker == 0xDA || length < 2) return false;
        const std::size_t body = at + 4, end = at + 2 + length;
        if (end > n) return false;
        // The 14 bytes are the six-byte signature and the eight-byte TIFF header; an APP1 without
        // the signature is stepped over.
        if (marker == 0xE1 && end - body >= 14 && std::memcmp(&head[body], "Exif\0\0", 6) == 0) {
            const unsigned char* tiff = &head[body + 6];
            const std::size_t size = end - body - 6;
            const bool little = tiff[0] == 'I';
            // Offsets count from the TIFF header. A read past the segment gives 0, so a bad
            // directory offset yields no entries.
            const auto u16 = [&](std::size_t o) -> unsigned {
                if (o + 2 > size) return 0;
                return little ? tiff[o] | (tiff[o + 1] << 8) : (tiff[o] << 8) | tiff[o + 1];
            };
            const auto u32 = [&](std::size_t o) -> std::uint32_t {
                if (o + 4 > size) return 0;
                return little ? std::uint32_t(u16(o)) | (std::uint32_t(u16(o + 2)) << 16)
                              : (std::uint32_t(u16(o)) << 16) | std::uint32_t(u16(o + 2));
            };
            const std::size_t ifd = u32(4);
            const unsigned entries = u16(ifd);
            for (unsigned i = 0; i < entries; ++i) {
                // A two-byte count precedes the 12-byte entries: with ifd = 8, entry 1 starts at
                // 22.
                const std::size_t entry = ifd + 2 + 12 * static_cast<std::size_t>(i);
                if (entry + 12 > size) break;
                if (u16(entry) == 0x0112) {
                    // The value sits in the entry itself, after tag, type and count; 1 means
                    // upright.
                    const unsigned value = u16(entry + 8);
                    return value >= 2 && value <= 8;
                }
            }
            return false;
        }
        at = end;
    }
    return false;
}

} // namespace zembrik::engine
