/*
 * Reads a picture's stored size from the first bytes of its file, so that oversized pages are
 * turned away before OpenCV decodes them. The first 512 bytes choose the format by signature; most
 * formats are then answered from that buffer, while JPEG and TIFF go back to the file to follow
 * segments or a directory. Each parser passes its result through one clamping step, and an
 * all-zero frame stands for failure throughout. The size check refuses zeros, so an unreadable
 * header also blocks the decode.
 */
#include "analysis/picture_size.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace zembrik::engine {

namespace {

// A page of 297 x 420 mm at 600 dpi is 7016 x 9921 pixels; a little over
// that covers scanners that take a margin past the page.
constexpr std::int64_t kMaxScanSide = 10200;
// Tighter than the side limit alone: 10200 x 10200 passes on its sides but has 104,040,000 pixels
// against the 73,440,000 allowed. Either orientation of a page fits.
constexpr std::int64_t kMaxScanPixels = std::int64_t{7200} * 10200;

class Reader {
public:
    explicit Reader(const std::string& path) : in_(path, std::ios::binary) {}
    bool at(std::uint64_t offset)
    {
        // A read that hit the end of a short file leaves the stream failed, and seeking would then
        // fail too. pictureSize does this on files under 512 bytes before jpegSize seeks back.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(in_);
    }
    // `count` bytes from the current place into `out`; false past the end.
    bool read(unsigned char* out, std::size_t count)
    {
        in_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in_.gcount()) == count;
    }
    int byte()
    {
        unsigned char b = 0;
        return read(&b, 1) ? b : -1;
    }
    // Seeking past the end can succeed; the read that follows is what reports it.
    bool skip(std::uint64_t count)
    {
        in_.seekg(static_cast<std::streamoff>(count), std::ios::cur);
        return static_cast<bool>(in_);
    }

private:
    std::ifstream in_;
};

std::uint64_t bigEndian(const unsigned char* b, int count)
{
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | b[i];
    return v;
}

std::uint64_t littleEndian(const unsigned char* b, int count)
{
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = v << 8 | b[i];
    return v;
}

// Clamping to 2^30 keeps the casts to int in range: a claimed width of 4,000,000,000 becomes
// 1,073,741,824, not a negative number. A zero side clears the whole frame, components included.
JpegFrame sized(std::uint64_t width, std::uint64_t height, int components = 0)
{
    // Kept as they are up to a bound no scan comes near, so that a huge
    // claim stays huge.
    constexpr std::uint64_t kBound = std::uint64_t{1} << 30;
    if (width == 0 || height == 0) return {};
    return {components, static_cast<int>(std::min(width, kBound)), static_cast<int>(std::min(height, kBound))};
}

// The frame header of a JPEG, walked segment by segment from the start;
// the first scan ends the walk.
JpegFrame jpegSize(Reader& in)
{
    if (!in.at(2)) return {};
    // The cap bounds the walk on a file made of endless tiny segments or bare markers.
    for (int segments = 0; segments < 4096; ++segments) {
        int marker = in.byte();
        if (marker != 0xFF) return {};
        while (marker == 0xFF) marker = in.byte();
        if (marker < 0) return {};
        // Markers without a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return {};
        unsigned char length[2];
        if (!in.read(length, 2)) return {};
        const std::uint64_t size = bigEndian(length, 2);
        if (size < 2) return {};
        // C4, C8 and CC lie in the frame range but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (!frame) {
            // The length counts its own two bytes, already read: a size of 16 leaves 14 to skip.
            if (!in.skip(size - 2)) return {};
            continue;
        }
        unsigned char f[6];
        if (size < 8 || !in.read(f, 6)) return {};
        // Height is stored before width, after one precision byte: 08 0D B4 09 B0 03 gives 2480 x
        // 3508 with 3 components.
        return sized(bigEndian(f + 3, 2), bigEndian(f + 1, 2), f[5]);
    }
    return {};
}

JpegFrame tiffSize(Reader& in, const unsigned char* head)
{
    const bool little = head[0] == 'I';
    const auto number = [little](const unsigned char* b, int count) {
        return little ? littleEndian(b, count) : bigEndian(b, count);
    };
    const bool big = number(head + 2, 2) == 43;
    unsigned char b[16];
    std::uint64_t ifd;
    if (big) {
        if (!in.at(8) || !in.read(b, 8)) return {};
        ifd = number(b, 8);
    } else {
        ifd = number(head + 4, 4);
    }
    // An entry is tag (2), type (2), count (4 or 8) and value (4 or 8), hence 12 or 20 bytes with
    // the value last.
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, valueBytes = big ? 8 : 4;
    if (!in.at(ifd) || !in.read(b, static_cast<std::size_t>(countBytes))) return {};
    const std::uint64_t entries = number(b, countBytes);
    std::uint64_t width = 0, height = 0;
    for (std::uint64_t i = 0; i < entries && i < 4096; ++i) {
        // Sized for the larger entry, so an 8-byte value read from a 12-byte entry (offsets 8 to
        // 15) stays inside the array.
        std::array<unsigned char, 20> e{};
        if (!in.read(e.data(), static_cast<std::size_t>(entryBytes))) return {};
        const std::uint64_t tag = number(e.data(), 2), type = number(e.data() + 2, 2);
        if (tag != 256 && tag != 257) continue;
        const unsigned char* value = e.data() + entryBytes - valueBytes;
        // SHORT, LONG or LONG8, held in the entry itself.
        const std::uint64_t v = type == 3    ? number(value, 2)
                                : type == 4  ? number(value, 4)
                                : type == 16 ? number(value, 8)
                                             : 0;
        (tag == 256 ? width : height) = v;
    }
    return sized(width, height);
}

JpegFrame webpSize(const unsigned char* h, std::size_t n)
{
    if (n < 30) return {};
    // The low 14 bits are the size; the top two hold a scaling hint.
    if (std::memcmp(h + 12, "VP8 ", 4) == 0)
        return sized(littleEndian(h + 26, 2) & 0x3FFF, littleEndian(h + 28, 2) & 0x3FFF);
    if (std::memcmp(h + 12, "VP8L", 4) == 0) {
        // Two 14-bit fields, each one less than the side: a width of 2480 is stored as 2479.
        const std::uint64_t bits = littleEndian(h + 21, 4);
        return sized((bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1);
    }
    if (std::memcmp(h + 12, "VP8X", 4) == 0) return sized(littleEndian(h + 24, 3) + 1, littleEndian(h + 27, 3) + 1);
    return {};
}

JpegFrame pnmSize(const unsigned char* h, std::size_t n)
{
    std::uint64_t values[2] = {};
    std::size_t at = 2;
    for (std::uint64_t& value : values) {
        for (;;) {
            while (at < n && (h[at] == ' ' || h[at] == '\t' || h[at] == '\r' || h[at] == '\n')) ++at;
            if (at < n && h[at] == '#') {
                while (at < n && h[at] != '\n') ++at;
                continue;
            }
            break;
        }
        const std::size_t first = at;
        while (at < n && h[at] >= '0' && h[at] <= '9' && at - first < 12) value = value * 10 + (h[at++] - '0');
        // A number touching the end of the buffer may be cut short, so it counts as unreadable.
        if (at == first || at == n) return {};
    }
    return sized(values[0], values[1]);
}

} // namespace

JpegFrame pictureSize(const std::string& path)
{
    Reader in(path);
    std::array<unsigned char, 512> head{};
    if (!in.at(0)) return {};
    std::size_t n = 0;
    for (int b; n < head.size() && (b = in.byte()) >= 0;) head[n++] = static_cast<unsigned char>(b);
    const unsigned char* h = head.data();
    if (n >= 4 && h[0] == 0xFF && h[1] == 0xD8) return jpegSize(in);
    if (n >= 24 && std::memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(h + 12, "IHDR", 4) == 0)
        return sized(bigEndian(h + 16, 4), bigEndian(h + 20, 4));
    if (n >= 26 && h[0] == 'B' && h[1] == 'M') {
        if (littleEndian(h + 14, 4) == 12) return sized(littleEndian(h + 18, 2), littleEndian(h + 20, 2));
        const auto height = static_cast<std::int32_t>(littleEndian(h + 22, 4));
        const auto width = static_cast<std::int32_t>(littleEndian(h + 18, 4));
        // A negative height marks rows stored top down. INT32_MIN is refused because negating it
        // would overflow.
        if (width <= 0 || height == INT32_MIN) return {};
        return sized(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height < 0 ? -height : height));
    }
    if (n >= 8 && ((h[0] == 'I' && h[1] == 'I' && (h[2] == 42 || h[2] == 43) && h[3] == 0) ||
                   (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && (h[3] == 42 || h[3] == 43))))
        return tiffSize(in, h);
    if (n >= 16 && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WEBP", 4) == 0) return webpSize(h, n);
    if (n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6') return pnmSize(h, n);
    if (n >= 12 && bigEndian(h, 4) == 0x59A66A95) return sized(bigEndian(h + 4, 4), bigEndian(h + 8, 4));
    return {};
}

// Checks only the two-byte JPEG signature, then shares the segment walk with pictureSize; other
// files give zeros.
JpegFrame jpegFrame(const std::string& path)
{
    Reader in(path);
    unsigned char start[2];
    if (!in.at(0) || !in.read(start, 2) || start[0] != 0xFF || start[1] != 0xD8) return {};
    return jpegSize(in);
}

int jpegComponentCount(const std::string& path) { return jpegFrame(path).components; }

bool fitsAScan(const JpegFrame& size)
{
    // Widened to 64 bits before multiplying, since two clamped sides would overflow an int.
    const std::int64_t w = size.width, h = size.height;
    return w > 0 && h > 0 && w <= kMaxScanSide && h <= kMaxScanSide && w * h <= kMaxScanPixels;
}

cv::Mat readScanPicture(const std::string& path, int flags)
{
    if (!fitsAScan(pictureSize(path))) return {};
    return cv::imread(path, flags);
}

} // namespace zembrik::engine
