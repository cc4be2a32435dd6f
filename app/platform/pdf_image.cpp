/*
 * Makes pictures for the PDF from pixels or from JPEG bytes. JPEG bytes are scanned for their
 * frame header first: baseline frames of one or three components keep their bytes, while other
 * kinds are decoded by stb_image and go through the same checks as pixels given directly. A
 * picture thus holds either bytes or pixels, and its display size is set last, once the pixel size
 * is known to be positive.
 */
#include "platform/pdf_document.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <limits>

namespace zembrik::pdf {

namespace {

struct JpegInfo {
    int width = 0, height = 0, components = 0;
    bool baseline = false;
};

// Reads the frame header. Baseline frames of one or three components are
// what a PDF reader decodes from the bytes as they stand.
std::optional<JpegInfo> ReadJpegInfo(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    // A JPEG starts with the start-of-image marker, FF D8.
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return std::nullopt;
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return std::nullopt;
        const unsigned char marker = p[i + 1];
        // FF may be repeated as filling before a marker, so only one byte is skipped and the next
        // FF is tried as the marker's start.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone, with no length field after them.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        // The length is big-endian and counts its own two bytes but not the marker: 00 11 means
        // 17, which puts the next marker at i + 19. The check below keeps the whole segment inside
        // the data.
        const std::size_t length = (static_cast<std::size_t>(p[i + 2]) << 8) | p[i + 3];
        if (length < 2 || i + 2 + length > n) return std::nullopt;
        // C0 to CF are frame headers except C4, C8 and CC, which hold Huffman tables, are
        // reserved, or set up arithmetic coding.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // A length of 8 reaches just to p[i + 9], the last byte read below.
            if (length < 8) return std::nullopt;
            JpegInfo info;
            info.height = (p[i + 5] << 8) | p[i + 6];
            info.width = (p[i + 7] << 8) | p[i + 8];
            info.components = p[i + 9];
            // Baseline means marker C0 with 8 bits per sample.
            info.baseline = marker == 0xC0 && p[i + 4] == 8;
            if (info.width <= 0 || info.height <= 0) return std::nullopt;
            return info;
        }
        // Once the scan data or the end of the image is reached without a frame header, the size
        // cannot be learned.
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

} // namespace

// Needs pixelWidth_ set and above zero, as it divides by it. A picture of 500 by 333 pixels shown
// 100 points wide becomes 66 points high, from 66.6. Without a width, one pixel counts as one
// point.
void RenderImage::SetDisplayWidth(std::optional<int> widthPt)
{
    if (widthPt) {
        widthPt_ = *widthPt;
        // Kept in whole points: the height is truncated, not rounded.
        const long long heightPt = static_cast<long long>(*widthPt) * pixelHeight_ / pixelWidth_;
        heightPt_ = static_cast<double>(heightPt);
    } else {
        widthPt_ = pixelWidth_;
        heightPt_ = pixelHeight_;
    }
}

std::shared_ptr<const RenderImage> RenderImage::FromPixels(int width, int height, std::vector<std::uint32_t> argb,
                                                           std::optional<int> widthPt, std::string* error)
{
    // Both sides are widened before multiplying, so that the product is not worked out in int.
    if (width <= 0 || height <= 0 ||
        argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        SetError(error, "the picture's pixels do not match its size");
        return nullptr;
    }
    if (widthPt && *widthPt <= 0) {
        SetError(error, "a picture needs a positive width");
        return nullptr;
    }
    auto image = std::make_shared<RenderImage>();
    image->pixelWidth_ = width;
    image->pixelHeight_ = height;
    image->pixels_ = std::move(argb);
    image->SetDisplayWidth(widthPt);
    return image;
}

std::shared_ptr<const RenderImage> RenderImage::FromJpeg(std::string bytes, std::optional<int> widthPt,
                                                         std::string* error)
{
    if (widthPt && *widthPt <= 0) {
        SetError(error, "a picture needs a positive width");
        return nullptr;
    }
    const auto info = ReadJpegInfo(bytes);
    if (!info) {
        SetError(error, "not a JPEG picture");
        return nullptr;
    }
    auto image = std::make_shared<RenderImage>();
    if (info->baseline && (info->components == 1 || info->components == 3)) {
        image->pixelWidth_ = info->width;
        image->pixelHeight_ = info->height;
        image->components_ = info->components;
        image->jpeg_ = std::move(bytes);
        image->SetDisplayWidth(widthPt);
        return image;
    }
    // stb_image takes the length as an int, so longer data cannot be passed to it.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        SetError(error, "the JPEG picture is too large");
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // The final 3 asks for three channels whatever the file holds, so the loop below can step by
    // three bytes; the file's own count goes to channels.
    stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                             static_cast<int>(bytes.size()), &w, &h, &channels, 3);
    if (!decoded) {
        SetError(error, std::string("cannot decode the JPEG picture: ") + stbi_failure_reason());
        return nullptr;
    }
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const stbi_uc* px = decoded + 3 * i;
        // Alpha is set to full, and red 255, green 128, blue 0 packs to 0xFFFF8000.
        argb[i] = 0xFF000000u | (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2];
    }
    stbi_image_free(decoded);
    return FromPixels(w, h, std::move(argb), widthPt, error);
}

} // namespace zembrik::pdf
