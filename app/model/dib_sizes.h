#pragma once
// Byte sizes of a device-independent bitmap, as report printing needs them.

#include <cstdint>

namespace zembrik {

// 4 for 32 bits per pixel, else 3.
int DibBytesPerPixel(int bitsPerPixel);
// A row's bytes, padded to a multiple of four.
int DibRowStride(int width, int bitsPerPixel);
std::int64_t DibImageSize(int width, int height, int bitsPerPixel);

} // namespace zembrik
