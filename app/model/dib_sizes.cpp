/*
 * Computes bitmap byte sizes, each step from the one before.
 */
#include "model/dib_sizes.h"

namespace zembrik {

int DibBytesPerPixel(int bitsPerPixel) { return bitsPerPixel == 32 ? 4 : 3; }

// Width 5 at 24 bits: 15 bytes, padded to 16.
int DibRowStride(int width, int bitsPerPixel) { return (width * DibBytesPerPixel(bitsPerPixel) + 3) / 4 * 4; }

std::int64_t DibImageSize(int width, int height, int bitsPerPixel)
{
    return static_cast<std::int64_t>(DibRowStride(width, bitsPerPixel)) * height;
}

} // namespace zembrik
