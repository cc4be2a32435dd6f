// Numbers and number lists as the files and the service hand them over: the
// program's lenient and strict reads, its comma lists, and the engine's
// reads of the settings and store values.

#include "fuzz_support.h"

#include "analysis/xml_values.h"
#include "common/statistics.h"
#include "model/number_lists.h"
#include "model/number_sorts.h"
#include "model/number_text.h"
#include "model/utf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

using namespace zembrik;

namespace {

void CheckLists(std::u16string_view text)
{
    // A short array is never overrun, and what was read joins and splits back
    // to the same values.
    std::array<int, 9> ints{};
    const int n = SplitInts(std::span<int>(ints.data(), 8), text);
    fuzz::Check(n >= 0 && n <= 8 && ints[8] == 0, "SplitInts stays inside its array");
    std::array<int, 8> again{};
    const std::u16string joined = JoinInts(std::span<const int>(ints.data(), n));
    fuzz::Check(SplitInts(again, joined) == n && std::equal(ints.begin(), ints.begin() + n, again.begin()),
                "SplitInts reads back what JoinInts wrote");

    std::vector<double> doubles(64);
    const int d = SplitDoubles(doubles, text, u';', text.size() / 2);
    fuzz::Check(d >= 0 && d <= 64, "SplitDoubles stays inside its array");
    double mean = 0, deviation = 0, low = 0, high = 0;
    MeanAndStdDev(doubles.data(), d, mean, deviation);
    MinAndMax(doubles.data(), d, low, high);

    // The sorts keep keys and companions together.
    std::vector<int> companions(static_cast<std::size_t>(n));
    std::iota(companions.begin(), companions.end(), 0);
    std::array<int, 9> keys = ints;
    if (n > 0) SortIntsWithInts(keys.data(), n - 1, companions.data());
    fuzz::Check(std::is_sorted(keys.begin(), keys.begin() + n), "SortIntsWithInts sorts");
    for (int i = 0; i < n; ++i) fuzz::Check(ints[companions[i]] == keys[i], "companions move with their keys");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::AsText(data, size);

    std::int64_t strict = 0;
    if (ParseIntStrict(text, strict))
        fuzz::Check(ParseInt64Lenient(text) == strict, "a strict integer reads the same leniently");
    std::uint64_t unsignedValue = 0;
    ParseUnsignedStrict(text, unsignedValue);
    double real = 0;
    ParseDoubleStrict(text, real);
    const std::int64_t lenient = ParseInt64Lenient(text);
    fuzz::Check(ParseInt64Lenient(FormatInt(lenient)) == lenient, "FormatInt reads back");
    ParseIntLenient(text);
    const double d = ParseDoubleLenient(text);
    if (std::isfinite(d)) FormatFixed(d, 8);

    engine::parseDecimalInt(text);
    engine::parseDecimalDouble(text);

    const std::u16string wide = Utf8ToUtf16(text);
    ParseIntLenient(wide);
    ParseDoubleLenient(wide);
    CheckLists(wide);
    return 0;
}
