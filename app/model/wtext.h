#pragma once
// Fixed-capacity UTF-16 text for record fields. N counts the terminator, so
// a WText<N> holds at most N - 1 code units. Assignment truncates, never
// splitting a surrogate pair. The type stays an aggregate, so records that
// hold it remain plain and zero-initialised.

#include "utf.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace zembrik {

template <std::size_t N>
struct WText {
    static_assert(N >= 1);
    static constexpr std::size_t capacity = N - 1;

    char16_t buf[N] = {};

    WText& operator=(std::u16string_view text)
    {
        assign(text);
        return *this;
    }

    void assign(std::u16string_view text)
    {
        std::size_t n = 0;
        for (; n < capacity && n < text.size(); ++n) buf[n] = text[n];
        // A cut inside a surrogate pair drops its first half.
        if (n < text.size() && n > 0 && buf[n - 1] >= 0xD800 && buf[n - 1] <= 0xDBFF) --n;
        std::fill(buf + n, buf + N, u'\0');
    }

    void setUtf8(std::string_view text) { assign(utf8ToUtf16(text)); }
    void clear() { std::fill(buf, buf + N, u'\0'); }

    std::u16string_view view() const
    {
        return {buf, static_cast<std::size_t>(std::find(buf, buf + capacity, u'\0') - buf)};
    }
    std::u16string str() const { return std::u16string(view()); }
    std::string utf8() const { return utf16ToUtf8(view()); }
    const char16_t* c_str() const { return buf; }
    std::size_t size() const { return view().size(); }
    bool empty() const { return buf[0] == u'\0'; }

    friend bool operator==(const WText& a, const WText& b) { return a.view() == b.view(); }
    friend bool operator==(const WText& a, std::u16string_view b) { return a.view() == b; }
};

} // namespace zembrik
