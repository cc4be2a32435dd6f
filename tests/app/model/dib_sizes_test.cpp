/*
 * Checks bitmap sizes: ten 24-bit pixels take 30 bytes, padded to 32 per row, so two rows take 64.
 */
#include "model/dib_sizes.h"

#include <gtest/gtest.h>

using namespace zembrik;

namespace {

TEST(DibSizes, BitmapSizes)
{
    EXPECT_EQ(DibImageSize(10, 2, 24), 64);
    EXPECT_EQ(DibImageSize(10, 2, 32), 80);
    EXPECT_EQ(DibRowStride(1, 8), 4);
    // 40000 * 40000 * 4 exceeds 32 bits, so the arithmetic must be 64-bit.
    EXPECT_EQ(DibImageSize(40000, 40000, 32), 6400000000LL);
}

} // namespace
