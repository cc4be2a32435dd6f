#include "common/statistics.h"

#include <cmath>

namespace zembrik {

namespace {

template <typename V>
bool PopulationMeanAndDeviation(const V* values, int n, double& mean, double& deviation)
{
    mean = deviation = 0.0;
    if (n <= 0) return false;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += values[i];
    mean = sum / n;
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = values[i] - mean;
        squares += d * d;
    }
    deviation = std::sqrt(squares / n);
    return true;
}

} // namespace

bool MeanAndStdDev(const double* values, int n, double& mean, double& deviation)
{
    return PopulationMeanAndDeviation(values, n, mean, deviation);
}

void ByteSquaresAbout(double mean, double (&squares)[256])
{
    for (int v = 0; v < 256; ++v) {
        const double d = v - mean;
        squares[v] = d * d;
    }
}

bool MeanAndStdDev(const unsigned char* values, int n, double& mean, double& deviation)
{
    // The figures of the plain two loops, to the last bit, at less cost: a
    // sum of whole numbers is exact in any order, and each square comes from
    // a table; the squares are still added in turn, as their rounding
    // depends on the order.
    mean = deviation = 0.0;
    if (n <= 0) return false;
    long long sum = 0;
    for (int i = 0; i < n; ++i) sum += values[i];
    mean = static_cast<double>(sum) / n;
    double square[256];
    ByteSquaresAbout(mean, square);
    double squares = 0.0;
    for (int i = 0; i < n; ++i) squares += square[values[i]];
    deviation = std::sqrt(squares / n);
    return true;
}

bool MinAndMax(const double* values, int n, double& minimum, double& maximum)
{
    if (n <= 0) return false;
    minimum = maximum = values[0];
    for (int i = 1; i < n; ++i) {
        if (values[i] < minimum) minimum = values[i];
        if (values[i] > maximum) maximum = values[i];
    }
    return true;
}

} // namespace zembrik
