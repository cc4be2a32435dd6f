#pragma once
// The generator's own random draws: SplitMix64 and plain formulas on top,
// so one seed gives the same data on every standard library.

#include <cmath>
#include <cstdint>

namespace zembrik::datagen {

class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // In [0, 1), 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // In [0, n); n above 0.
    int below(int n) { return static_cast<int>((next() >> 33) % static_cast<std::uint64_t>(n)); }

    bool chance(double p) { return uniform() < p; }

    // Standard normal by Box-Muller.
    double normal()
    {
        double u = uniform();
        while (u <= 0.0) u = uniform();
        const double v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

    // An independent stream for one part of the data.
    Draws fork() { return Draws(next()); }

private:
    std::uint64_t state_;
};

} // namespace zembrik::datagen
