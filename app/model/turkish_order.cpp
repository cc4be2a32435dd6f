#include "model/turkish_order.h"

#include "model/text_helpers.h"

#include <cstdint>

namespace zembrik {

namespace {

// The alphabet's letters by place; 0 for a character that is none of them.
constexpr std::u16string_view kAlphabet = u"abcçdefgğhıijklmnoöpqrsştuüvwxyz";

// A letter as its bare lower-case letter of the alphabet and its accent.
struct Letter {
    char16_t bare = 0;
    std::uint8_t accent = 0;
};

// The accented Latin letters Turkish names and words carry ("Âdem",
// "Rüştü" aside, "José"): the bare letter, and which accent.
Letter Accented(char16_t lower)
{
    switch (lower) {
    case u'â':
        return {u'a', 1};
    case u'á':
        return {u'a', 2};
    case u'à':
        return {u'a', 3};
    case u'ä':
        return {u'a', 4};
    case u'ã':
        return {u'a', 5};
    case u'å':
        return {u'a', 6};
    case u'ê':
        return {u'e', 1};
    case u'é':
        return {u'e', 2};
    case u'è':
        return {u'e', 3};
    case u'ë':
        return {u'e', 4};
    case u'î':
        return {u'i', 1};
    case u'í':
        return {u'i', 2};
    case u'ì':
        return {u'i', 3};
    case u'ï':
        return {u'i', 4};
    case u'ô':
        return {u'o', 1};
    case u'ó':
        return {u'o', 2};
    case u'ò':
        return {u'o', 3};
    case u'õ':
        return {u'o', 5};
    case u'û':
        return {u'u', 1};
    case u'ú':
        return {u'u', 2};
    case u'ù':
        return {u'u', 3};
    case u'ñ':
        return {u'n', 5};
    case u'ý':
        return {u'y', 2};
    case u'ÿ':
        return {u'y', 4};
    default:
        return {lower, 0};
    }
}

// One element of a text at each of the three levels.
struct Element {
    int group = 0;              // 0 blank or punctuation, 1 digits, 2 letter of the alphabet, 3 other letter
    std::uint32_t value = 0;    // code unit, number of the digit run's length, place in the alphabet
    std::u16string_view digits; // a digit run without its leading zeros
    std::uint8_t accent = 0;
    std::uint8_t upper = 0;
    std::uint8_t zeros = 0; // leading zeros of a digit run
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The element that starts at `i`; `i` moves past it.
Element Next(std::u16string_view s, std::size_t& i)
{
    Element e;
    const char16_t c = s[i];
    if (IsDigit(c)) {
        std::size_t end = i;
        while (end < s.size() && IsDigit(s[end])) ++end;
        std::size_t first = i;
        while (first + 1 < end && s[first] == u'0') ++first;
        e.group = 1;
        e.digits = s.substr(first, end - first);
        e.zeros = static_cast<std::uint8_t>(first - i > 255 ? 255 : first - i);
        i = end;
        return e;
    }
    ++i;
    // The Turkish i's: the dotless pair and the dotted pair.
    char16_t lower = 0;
    if (c == u'I') {
        lower = u'ı';
        e.upper = 1;
    } else if (c == u'İ') {
        lower = u'i';
        e.upper = 1;
    } else {
        lower = ToLowerInvariant(c);
        e.upper = lower != c ? 1 : 0;
    }
    const Letter letter = Accented(lower);
    const std::size_t place = kAlphabet.find(letter.bare);
    if (place != std::u16string_view::npos) {
        e.group = 2;
        e.value = static_cast<std::uint32_t>(place);
        e.accent = letter.accent;
    } else if (IsLetter(c)) {
        e.group = 3;
        e.value = lower;
    } else {
        e.group = 0;
        e.value = c;
        e.upper = 0;
    }
    return e;
}

int Sign(long long d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

int ComparePrimary(const Element& x, const Element& y)
{
    if (x.group != y.group) return Sign(x.group - y.group);
    if (x.group == 1) {
        if (x.digits.size() != y.digits.size()) return Sign(static_cast<long long>(x.digits.size()) - y.digits.size());
        return Sign(x.digits.compare(y.digits));
    }
    return Sign(static_cast<long long>(x.value) - y.value);
}

// One level over both texts: the first element that differs decides, and a
// text that ends first comes first.
template <class Compare>
int Level(std::u16string_view a, std::u16string_view b, Compare compare)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const int r = compare(Next(a, i), Next(b, j));
        if (r != 0) return r;
    }
    return (i < a.size()) - (j < b.size());
}

} // namespace

int CompareTurkish(std::u16string_view a, std::u16string_view b)
{
    if (int r = Level(a, b, ComparePrimary)) return r;
    if (int r = Level(a, b, [](const Element& x, const Element& y) { return Sign(x.accent - y.accent); })) return r;
    if (int r = Level(a, b, [](const Element& x, const Element& y) {
            if (x.zeros != y.zeros) return Sign(x.zeros - y.zeros);
            return Sign(x.upper - y.upper);
        }))
        return r;
    return Sign(a.compare(b));
}

} // namespace zembrik
