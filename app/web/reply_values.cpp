#include "web/reply_values.h"

#include "web/service_endpoint.h"

#include "model/exam_records.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zembrik {

int ReplyNumber(std::string_view text, std::string_view element)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw WebError("element " + std::string(element) + " holds no number");
    return value;
}

int ReplyBooklet(std::string_view text, std::string_view element)
{
    const int value = ReplyNumber(text, element);
    if (value < 0 || value > kMaxBooklets)
        throw WebError("element " + std::string(element) + " names booklet " + std::to_string(value) +
                       ", past the last booklet");
    return value;
}

std::string_view ReplyValue(const tinyxml2::XMLElement& e)
{
    if (e.FirstChildElement()) return {};
    const char* text = e.GetText();
    return text ? std::string_view(text) : std::string_view();
}

int LenientNumber(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

double LenientDouble(std::string_view text)
{
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "nan" and "inf" convert, yet no weight or score is either.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : 0.0;
}

namespace {

template <class T, class Convert>
int SplitReplyList(std::span<T> out, std::string_view text, Convert convert)
{
    if (text.empty()) return 0;
    std::size_t n = 0, start = 0;
    while (n < out.size()) {
        const std::size_t comma = text.find(',', start);
        out[n++] = convert(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return static_cast<int>(n);
}

} // namespace

int ReplyInts(std::span<int> out, std::string_view text) { return SplitReplyList(out, text, LenientNumber); }

int ReplyDoubles(std::span<double> out, std::string_view text) { return SplitReplyList(out, text, LenientDouble); }

} // namespace zembrik
