/*
 * Turns number arrays into separated text and back. The public functions only choose how one value
 * is formatted or parsed; Join and Split do the walking.
 */
#include "model/number_lists.h"

#include "model/number_text.h"

namespace zembrik {

namespace {
template <typename T, typename Format>
std::u16string Join(std::span<const T> values, char16_t separator, Format format)
{
    std::u16string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += separator;
        out += format(values[i]);
    }
    return out;
}

// An empty field gives 0: "12,,5" yields 12, 0, 5, and "1," yields 1, 0. Fields past the end of
// out are still parsed but not stored.
template <typename T, typename Parse>
int Split(std::span<T> out, std::u16string_view text, char16_t separator, std::size_t limit, Parse parse)
{
    int stored = 0;
    auto store = [&](T v) {
        if (static_cast<size_t>(stored) < out.size()) out[stored++] = v;
    };
    size_t consumed = 0;
    size_t cursor = 0;
    bool valid = true;
    // The limit is tested between fields, not inside them: with limit 3, "12,34,56" gives 12 and
    // 34, since 3 characters are used up after the first separator and the next field is read
    // whole.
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

} // namespace

std::u16string JoinInts(std::span<const int> values, char16_t separator)
{
    return Join(values, separator, [](int v) { return FormatIntU(v); });
}

std::u16string JoinDoubles(std::span<const double> values, char16_t separator)
{
    // Eight decimals with a point, so 0.5 becomes "0.50000000" and the comma stays free as
    // separator.
    return Join(values, separator, [](double v) { return FormatFixedU(v, 8); });
}

int SplitInts(std::span<int> out, std::u16string_view text, char16_t separator, std::size_t limit)
{
    // Split would store one 0 for an empty text.
    if (text.empty()) return 0;
    return Split(out, text, separator, limit, [](std::u16string_view f) { return ParseIntLenient(f); });
}

int SplitDoubles(std::span<double> out, std::u16string_view text, char16_t separator, std::size_t limit)
{
    return Split(out, text, separator, limit, [](std::u16string_view f) { return ParseDoubleLenient(f); });
}

} // namespace zembrik
