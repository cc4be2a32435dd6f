#include "number_lists.h"

#include "number_text.h"

#include <grp.h>
#include <unistd.h>

#include <cmath>
#include <utility>
#include <vector>

namespace zembrik {

namespace {
template <typename T, typename Format>
std::u16string join(std::span<const T> values, char16_t separator, Format format)
{
    std::u16string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += separator;
        out += format(values[i]);
    }
    return out;
}

template <typename T, typename Parse>
int split(std::span<T> out, std::u16string_view text, char16_t separator, std::size_t limit, Parse parse)
{
    int stored = 0;
    auto store = [&](T v) {
        if (static_cast<size_t>(stored) < out.size()) out[stored++] = v;
    };
    size_t consumed = 0;
    size_t cursor = 0;
    bool valid = true;
    while (consumed <= limit && valid) {
        while (cursor < text.size() && text[cursor] == separator && consumed <= limit) {
            store(T{});
            ++cursor;
            ++consumed;
        }
        // A text that ends right after a separator still has one empty field.
        const size_t next = text.find(separator, cursor);
        if (next != std::u16string_view::npos) {
            store(parse(text.substr(cursor, next - cursor)));
            consumed += next - cursor + 1;
            cursor = next + 1;
        } else {
            store(parse(text.substr(cursor)));
            consumed += text.size() - cursor;
            valid = false;
        }
    }
    return stored;
}

template <typename K, typename Less>
void sortRange(K* keys, int lo, int hi, int* companions, Less less)
{
    while (lo < hi) {
        const K pivot = keys[lo + (hi - lo) / 2];
        int i = lo, j = hi;
        while (i <= j) {
            while (less(keys[i], pivot)) ++i;
            while (less(pivot, keys[j])) --j;
            if (i <= j) {
                std::swap(keys[i], keys[j]);
                std::swap(companions[i], companions[j]);
                ++i;
                --j;
            }
        }
        // The two parts are disjoint, so sorting the smaller one first (to
        // bound the depth) gives the same order as left-then-right.
        if (j - lo < hi - i) {
            if (lo < j) sortRange(keys, lo, j, companions, less);
            lo = i;
        } else {
            if (i < hi) sortRange(keys, i, hi, companions, less);
            hi = j;
        }
    }
}

constexpr auto ascending = [](const auto& a, const auto& b) { return a < b; };
} // namespace

std::u16string JoinInts(std::span<const int> values, char16_t separator)
{
    return join(values, separator, [](int v) { return FormatIntU(v); });
}

std::u16string JoinDoubles(std::span<const double> values, char16_t separator)
{
    return join(values, separator, [](double v) { return FormatFixedU(v, 8); });
}

int SplitInts(std::span<int> out, std::u16string_view text, char16_t separator, std::size_t limit)
{
    if (text.empty()) return 0;
    return split(out, text, separator, limit, [](std::u16string_view f) { return ParseIntLenient(f); });
}

int SplitDoubles(std::span<double> out, std::u16string_view text, char16_t separator, std::size_t limit)
{
    return split(out, text, separator, limit, [](std::u16string_view f) { return ParseDoubleLenient(f); });
}

void SortDoublesWithInts(double* keys, int last, int* companions) { sortRange(keys, 0, last, companions, ascending); }
void SortIntsWithInts(int* keys, int last, int* companions) { sortRange(keys, 0, last, companions, ascending); }
void SortStringsWithInts(std::u16string* keys, int last, int* companions)
{
    sortRange(keys, 0, last, companions, ascending);
}

bool MeanAndStdDev(const double* values, int n, double& mean, double& deviation)
{
    mean = deviation = 0.0;
    if (n <= 0) return false;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += values[i];
    mean = sum / n;
    double squares = 0.0;
    for (int i = 0; i < n; ++i) squares += std::pow(values[i] - mean, 2.0);
    deviation = std::sqrt(squares / n);
    return true;
}

bool MinAndMax(const double* values, int n, double& minimum, double& maximum)
{
    if (n <= 0) return false;
    minimum = maximum = values[0];
    for (int i = 0; i < n; ++i) {
        if (values[i] < minimum) minimum = values[i];
        if (values[i] > maximum) maximum = values[i];
    }
    return true;
}

int DibBytesPerPixel(int bitsPerPixel) { return bitsPerPixel == 32 ? 4 : 3; }

int DibRowStride(int width, int bitsPerPixel) { return (width * DibBytesPerPixel(bitsPerPixel) + 3) / 4 * 4; }

std::int64_t DibImageSize(int width, int height, int bitsPerPixel)
{
    return static_cast<std::int64_t>(DibRowStride(width, bitsPerPixel)) * height;
}

bool IsUserAdmin()
{
    if (geteuid() == 0) return true;
    const int n = getgroups(0, nullptr);
    if (n < 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(n) + 1);
    const int count = getgroups(n, groups.data());
    if (count < 0) return false;
    groups.resize(static_cast<size_t>(count));
    groups.push_back(getegid());
    for (const char* name : {"sudo", "wheel"}) {
        if (const group* g = getgrnam(name)) {
            for (gid_t id : groups)
                if (id == g->gr_gid) return true;
        }
    }
    return false;
}

} // namespace zembrik
