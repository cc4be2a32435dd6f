/*
 * Checks MeanAndStdDev and MinAndMax on small worked arrays, on empty input and, for the mean and
 * deviation, on long runs of bytes. Both return false when there are no values, but MeanAndStdDev
 * then sets its results to zero while MinAndMax leaves them as they were. The results are preset
 * so that either outcome shows.
 */
#include "common/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace zembrik {
namespace {

TEST(Statistics, PopulationMeanAndDeviation)
{
    // The sum is 40, so the mean is 5; the squared deviations add up to 32, and 32 / 8 = 4 has the
    // root 2. Dividing by n - 1 would give about 2.14.
    const double v[] = {2, 4, 4, 4, 5, 5, 7, 9};
    double mean = 1, dev = 1;
    EXPECT_TRUE(MeanAndStdDev(v, 8, mean, dev));
    EXPECT_DOUBLE_EQ(mean, 5.0);
    EXPECT_DOUBLE_EQ(dev, 2.0);
    EXPECT_TRUE(MeanAndStdDev(v + 7, 1, mean, dev));
    EXPECT_EQ(mean, 9.0);
    EXPECT_EQ(dev, 0.0);

    mean = dev = 1;
    EXPECT_FALSE(MeanAndStdDev(v, 0, mean, dev));
    EXPECT_EQ(mean, 0.0);
    EXPECT_EQ(dev, 0.0);
    mean = dev = 1;
    EXPECT_FALSE(MeanAndStdDev(static_cast<const double*>(nullptr), -3, mean, dev));
    EXPECT_EQ(mean + dev, 0.0);

    // Grey levels: the same figures from bytes, with no wrap-around in the sums.
    const unsigned char grey[] = {10, 20, 250, 250};
    EXPECT_TRUE(MeanAndStdDev(grey, 2, mean, dev));
    EXPECT_DOUBLE_EQ(mean, 15.0);
    EXPECT_DOUBLE_EQ(dev, 5.0);
    // The sum is 530, past what a byte holds, and 530 / 4 = 132.5.
    EXPECT_TRUE(MeanAndStdDev(grey, 4, mean, dev));
    EXPECT_DOUBLE_EQ(mean, 132.5);
}

TEST(Statistics, GreyFiguresEqualThePlainLoopsToTheLastBit)
{
    // Greys spread over the whole range, in no order, many times over.
    std::vector<unsigned char> grey(100003);
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>((i * 37 + i * i % 11) % 256);
    for (const int n : {1, 2, 7, 1000, 100003}) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += grey[static_cast<std::size_t>(i)];
        const double plainMean = sum / n;
        double squares = 0;
        for (int i = 0; i < n; ++i) {
            const double d = grey[static_cast<std::size_t>(i)] - plainMean;
            squares += d * d;
        }
        double mean = 0, dev = 0;
        ASSERT_TRUE(MeanAndStdDev(grey.data(), n, mean, dev));
        EXPECT_EQ(mean, plainMean) << n;
        EXPECT_EQ(dev, std::sqrt(squares / n)) << n;
    }
}

TEST(Statistics, SmallestAndLargest)
{
    const double v[] = {2, -4, 9, 4};
    // -5 lies below every value, so a search that started from it would miss the true minimum, -4.
    double lo = -5, hi = -5;
    EXPECT_FALSE(MinAndMax(v, 0, lo, hi));
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, -5);
    EXPECT_TRUE(MinAndMax(v, 4, lo, hi));
    EXPECT_EQ(lo, -4);
    EXPECT_EQ(hi, 9);
    EXPECT_TRUE(MinAndMax(v + 2, 1, lo, hi));
    EXPECT_EQ(lo, 9);
    EXPECT_EQ(hi, 9);
}

} // namespace
} // namespace zembrik
