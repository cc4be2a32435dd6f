#include "platform/png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zembrik {

namespace {

// Report pictures are flat colour: long runs of one pixel and rows like the
// one above. A general compressor spends most of its time sliding its window
// over them; this one turns each run straight into deflate back-references
// (to the pixel before or the row above) and codes the rest with the fixed
// code table, in one pass over the pixels.

// Deflate's bit stream: codes packed from the least significant bit, after
// what `bytes` holds, into room the caller makes (see room()).
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes), size_(bytes.size()) {}

    void put(std::uint32_t bits, int count)
    {
        acc_ |= static_cast<std::uint64_t>(bits) << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const auto word = static_cast<std::uint32_t>(acc_);
            std::uint8_t* d = bytes_.data() + size_;
            d[0] = static_cast<std::uint8_t>(word);
            d[1] = static_cast<std::uint8_t>(word >> 8);
            d[2] = static_cast<std::uint8_t>(word >> 16);
            d[3] = static_cast<std::uint8_t>(word >> 24);
            size_ += 4;
            acc_ >>= 32;
            filled_ -= 32;
        }
    }
    // Pads to a whole byte.
    void align()
    {
        for (; filled_ > 0; filled_ -= 8, acc_ >>= 8) bytes_[size_++] = static_cast<std::uint8_t>(acc_);
        filled_ = 0;
        acc_ = 0;
    }
    // Makes room for at least `bytes` more.
    void room(std::size_t bytes)
    {
        if (bytes_.size() - size_ < bytes + 8) bytes_.resize(std::max(bytes_.size() * 2, size_ + bytes + 8));
    }
    // Ends the stream: what was written stays, the spare room goes.
    void close()
    {
        align();
        bytes_.resize(size_);
    }

private:
    std::vector<std::uint8_t>& bytes_;
    std::size_t size_;
    std::uint64_t acc_ = 0;
    int filled_ = 0;
};

std::uint32_t Reversed(std::uint32_t code, int length)
{
    std::uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    return r;
}

struct Code {
    std::uint32_t bits = 0;
    int length = 0;
};

// The fixed code table, with each length's and distance's extra bits folded in.
class FixedCodes {
public:
    FixedCodes()
    {
        for (int s = 0; s < 288; ++s) {
            if (s < 144)
                symbol_[s] = {Reversed(0x30 + s, 8), 8};
            else if (s < 256)
                symbol_[s] = {Reversed(0x190 + s - 144, 9), 9};
            else if (s < 280)
                symbol_[s] = {Reversed(s - 256, 7), 7};
            else
                symbol_[s] = {Reversed(0xC0 + s - 280, 8), 8};
        }
        static constexpr int kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int len = 3; len <= 258; ++len) {
            int i = 28;
            while (kBase[i] > len) --i;
            const Code sym = symbol_[257 + i];
            length_[len] = {sym.bits | static_cast<std::uint32_t>(len - kBase[i]) << sym.length,
                            sym.length + kExtra[i]};
        }
    }
    const Code& literal(std::uint8_t byte) const { return symbol_[byte]; }
    const Code& endOfBlock() const { return symbol_[256]; }
    const Code& length(int len) const { return length_[len]; }

    static Code distance(int d)
    {
        static constexpr int kBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                          33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                          1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        int i = 29;
        while (kBase[i] > d) --i;
        const int extra = i < 4 ? 0 : i / 2 - 1;
        return {Reversed(static_cast<std::uint32_t>(i), 5) | static_cast<std::uint32_t>(d - kBase[i]) << 5, 5 + extra};
    }

private:
    std::array<Code, 288> symbol_{};
    std::array<Code, 259> length_{};
};

const FixedCodes& Codes()
{
    static const FixedCodes codes;
    return codes;
}

constexpr int kMaxDistance = 32768;

class DeflateWriter {
public:
    explicit DeflateWriter(std::vector<std::uint8_t>& out) : bits_(out), codes_(Codes())
    {
        bits_.room(16);
        bits_.put(0x78, 8); // deflate, 32 KiB window,
        bits_.put(0x01, 8); // no dictionary
        bits_.put(1, 1);    // the last block,
        bits_.put(1, 2);    // coded with the fixed table
    }

    // Room for `bytes` of input, however they are coded.
    void room(std::size_t bytes) { bits_.room(bytes * 9 / 8 + 16); }
    void literal(std::uint8_t byte)
    {
        const Code& c = codes_.literal(byte);
        bits_.put(c.bits, c.length);
    }
    // A copy of `count` bytes from `distance` back; at least 3 bytes.
    void copy(std::size_t count, const Code& distance)
    {
        bits_.room(count / 258 * 4 + 16);
        while (count > 0) {
            // Pieces of 3 to 258 bytes: a remainder of 1 or 2 shortens the piece before.
            const std::size_t piece = count > 258 ? (count - 258 < 3 ? count - 3 : 258) : count;
            const Code& len = codes_.length(static_cast<int>(piece));
            bits_.put(len.bits, len.length);
            bits_.put(distance.bits, distance.length);
            count -= piece;
        }
    }
    void finish(std::uint32_t adler)
    {
        bits_.room(16);
        const Code& end = codes_.endOfBlock();
        bits_.put(end.bits, end.length);
        bits_.align();
        for (int shift = 24; shift >= 0; shift -= 8) bits_.put((adler >> shift) & 0xFFu, 8);
        bits_.close();
    }

private:
    BitWriter bits_;
    const FixedCodes& codes_;
};

// Buffers kept from picture to picture: an export encodes one per student,
// and fresh ones cost more than the encoding.
struct Scratch {
    std::vector<QRgb> line, up;
    std::vector<std::uint8_t> row, above, out;
};

// The filtered rows' zlib stream: every row with filter "none". `pixels`
// gives each row as the file holds it (see EncodePng).
template <typename Pixels>
void WriteImageData(int w, int h, bool alpha, Pixels pixels, Scratch& scratch)
{
    const std::size_t channels = alpha ? 4 : 3;
    const std::size_t stride = 1 + channels * static_cast<std::size_t>(w);
    const bool rowCopies = stride <= kMaxDistance;
    const Code pixelBack = FixedCodes::distance(static_cast<int>(channels));
    const Code rowBack = rowCopies ? FixedCodes::distance(static_cast<int>(stride)) : Code{};
    const auto lineBytes = static_cast<std::size_t>(w) * sizeof(QRgb);

    std::vector<QRgb>& line = scratch.line;
    std::vector<QRgb>& up = scratch.up;
    line.resize(static_cast<std::size_t>(w));
    up.resize(static_cast<std::size_t>(w));
    // Each row as the stream holds it: its filter byte (0, none), then the pixels.
    std::vector<std::uint8_t>& row = scratch.row;
    std::vector<std::uint8_t>& above = scratch.above;
    row.assign(stride, 0);
    above.assign(stride, 0);
    DeflateWriter deflate(scratch.out);
    std::uint32_t adler = 1;
    for (int y = 0; y < h; ++y) {
        pixels(y, line.data());
        deflate.room(stride);
        if (rowCopies && y > 0 && std::memcmp(line.data(), up.data(), lineBytes) == 0) {
            adler = libdeflate_adler32(adler, above.data(), stride);
            deflate.copy(stride, rowBack); // the filter byte and the whole row
            continue;
        }
        std::uint8_t* d = row.data() + 1;
        for (int x = 0; x < w; ++x, d += channels) {
            const QRgb c = line[static_cast<std::size_t>(x)];
            d[0] = static_cast<std::uint8_t>(qRed(c));
            d[1] = static_cast<std::uint8_t>(qGreen(c));
            d[2] = static_cast<std::uint8_t>(qBlue(c));
            if (alpha) d[3] = static_cast<std::uint8_t>(qAlpha(c));
        }
        adler = libdeflate_adler32(adler, row.data(), stride);
        const bool canLookUp = rowCopies && y > 0;
        const QRgb* p = line.data();
        const QRgb* u = up.data();
        deflate.literal(0);
        int x = 0;
        while (x < w) {
            // A run of the pixel before, or of the pixels above, whichever is longer.
            int left = 0, top = 0;
            if (x > 0)
                while (x + left < w && p[x + left] == p[x - 1]) ++left;
            if (canLookUp)
                while (x + top < w && p[x + top] == u[x + top]) ++top;
            const int run = std::max(left, top);
            if (run > 0) {
                deflate.copy(static_cast<std::size_t>(run) * channels, left >= top ? pixelBack : rowBack);
                x += run;
            } else {
                const std::uint8_t* bytes = row.data() + 1 + static_cast<std::size_t>(x) * channels;
                for (std::size_t k = 0; k < channels; ++k) deflate.literal(bytes[k]);
                ++x;
            }
        }
        std::swap(row, above);
        std::swap(line, up);
    }
    deflate.finish(adler);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk is opened with a length to be filled in and closed with its CRC.
std::size_t OpenChunk(std::vector<std::uint8_t>& out, const char* type)
{
    const std::size_t at = out.size();
    PutU32(out, 0);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
    return at;
}

void CloseChunk(std::vector<std::uint8_t>& out, std::size_t lengthAt)
{
    const std::size_t typeAt = lengthAt + 4;
    const auto length = static_cast<std::uint32_t>(out.size() - typeAt - 4);
    for (int i = 0; i < 4; ++i)
        out[lengthAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    PutU32(out, libdeflate_crc32(0, out.data() + typeAt, out.size() - typeAt));
}

} // namespace

QByteArray EncodePng(const QImage& image, bool transparentCorner)
{
    if (image.isNull()) return {};
    const bool alpha = transparentCorner || image.hasAlphaChannel();
    // Pictures are read where they lie (a painter's canvas can be shared and
    // drawn on again); other layouts are converted once.
    QImage converted;
    const QImage* source = &image;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32) {
        converted = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        source = &converted;
    }
    // An opaque layout's pixels are opaque whatever their fourth byte holds.
    const QRgb opaque = source->format() == QImage::Format_RGB32 ? 0xFF000000u : 0u;
    const QRgb corner = source->pixel(0, 0) | opaque;
    const int w = source->width();
    auto pixels = [&](int y, QRgb* into) {
        const auto* line = reinterpret_cast<const QRgb*>(source->constScanLine(y));
        if (transparentCorner) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x] | opaque;
                into[x] = c == corner ? qRgba(0, 0, 0, 0) : c;
            }
        } else {
            for (int x = 0; x < w; ++x) into[x] = line[x] | opaque;
        }
    };

    thread_local Scratch scratch;
    std::vector<std::uint8_t>& out = scratch.out;
    out.clear();
    // The signature, then the header: 8 bits, RGBA or RGB, no interlace.
    for (const int b : {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}) out.push_back(static_cast<std::uint8_t>(b));
    std::size_t chunk = OpenChunk(out, "IHDR");
    PutU32(out, static_cast<std::uint32_t>(w));
    PutU32(out, static_cast<std::uint32_t>(source->height()));
    for (const int b : {8, alpha ? 6 : 2, 0, 0, 0}) out.push_back(static_cast<std::uint8_t>(b));
    CloseChunk(out, chunk);
    chunk = OpenChunk(out, "IDAT");
    WriteImageData(w, source->height(), alpha, pixels, scratch);
    CloseChunk(out, chunk);
    chunk = OpenChunk(out, "IEND");
    CloseChunk(out, chunk);
    return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
}

} // namespace zembrik
