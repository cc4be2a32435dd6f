/*
 * Converts the text of reply elements into values and prepares raw XML so that blank answers
 * survive parsing. The strict readers throw WebError, while the lenient ones turn bad text into
 * zero and also serve the comma lists. KeepBlankElementText works on the raw text, so it has to
 * run before the parser.
 */
#include "web/reply_values.h"

#include "web/service_endpoint.h"

#include "model/exam_records.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zembrik {

// The whole text must be the number: "7a", " 7" and "+7" throw, as does a value too large for int,
// while "-7" converts.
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

// The view points into the document and must not outlive it. An element with child elements gives
// empty text, which ReplyNumber then rejects.
std::string_view ReplyValue(const tinyxml2::XMLElement& e)
{
    if (e.FirstChildElement()) return {};
    const char* text = e.GetText();
    return text ? std::string_view(text) : std::string_view();
}

// Half a number counts as none: "12x" gives 0, not 12, and so does a value that overflows.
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

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

// One pass copies everything as it stands except blanks between a start tag and the end tag right
// after it: "<A>  </A>" becomes "<A>&#32;&#32;</A>".
std::string KeepBlankElementText(std::string_view xml)
{
    std::string out;
    out.reserve(xml.size());
    std::size_t i = 0;
    // Copies up to and including `close`. If it is missing, the rest is copied and the loop ends.
    auto copyThrough = [&](std::string_view close) {
        const std::size_t end = xml.find(close, i);
        const std::size_t stop = end == std::string_view::npos ? xml.size() : end + close.size();
        out.append(xml.substr(i, stop - i));
        i = stop;
    };
    while (i < xml.size()) {
        const std::string_view rest = xml.substr(i);
        if (rest.front() != '<') {
            out.push_back(xml[i++]);
        } else if (rest.starts_with("<!--")) {
            copyThrough("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            copyThrough("]]>");
        } else if (rest.starts_with("<?")) {
            copyThrough("?>");
        } else if (rest.starts_with("<!") || rest.starts_with("</")) {
            // The comment and CDATA tests must come first, as both start with "<!" and may hold a
            // '>' before their real end.
            copyThrough(">");
        } else {
            // A start tag ends at the first '>' outside a quoted value.
            std::size_t j = i + 1;
            // `quote` holds the open quote character, so the '>' in <A t="x>y"> does not end the
            // tag.
            for (char quote = 0; j < xml.size() && (quote != 0 || xml[j] != '>'); ++j) {
                if (quote != 0 && xml[j] == quote)
                    quote = 0;
                else if (quote == 0 && (xml[j] == '"' || xml[j] == '\''))
                    quote = xml[j];
            }
            if (j >= xml.size()) {
                out.append(rest);
                break;
            }
            const bool empty = xml[j - 1] == '/';
            out.append(xml.substr(i, j + 1 - i));
            i = j + 1;
            // <A/> has no content, so blanks after it belong to the parent.
            if (empty) continue;
            std::size_t k = i;
            while (k < xml.size() && IsXmlBlank(xml[k])) ++k;
            // In "<A> <B/></A>" the blank is followed by a child, not an end tag, so it is left
            // for the plain copy.
            if (k == i || !xml.substr(k).starts_with("</")) continue;
            for (; i < k; ++i) {
                // A line end is one line feed, as the parser reads it.
                if (xml[i] == '\r' && i + 1 < k && xml[i + 1] == '\n') continue;
                out += xml[i] == ' ' ? "&#32;" : xml[i] == '\t' ? "&#9;" : "&#10;";
            }
        }
    }
    return out;
}

namespace {

// "4,,7" gives 4, 0, 7, and "4," gives 4, 0. Fields past the end of `out` are ignored, and places
// the text does not reach keep their old values.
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
