#include "model/xml_line_writer.h"

#include "model/number_text.h"
#include "model/utf.h"

#include <algorithm>
#include <stdexcept>

namespace zembrik {

namespace {

// The blanks a parser drops from a text that holds nothing else.
bool IsXmlBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// XML 1.0 carries tab, line feed, carriage return and everything from U+0020
// on, except U+FFFE and U+FFFF (surrogates only in pairs, which UTF-8
// conversion checks).
bool XmlCarries(char16_t c) { return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == u'\t' || c == u'\n' || c == u'\r'; }

} // namespace

std::u16string XmlSafeText(std::u16string_view value)
{
    std::u16string safe(value);
    for (char16_t& c : safe)
        if (!XmlCarries(c)) c = kXmlReplacementChar;
    return safe;
}

void AppendEscapedUtf8(std::string& out, std::u16string_view value)
{
    const std::u16string safe = XmlSafeText(value);
    // A parser drops a text of blanks only and turns a carriage return into
    // a line feed; character references keep both as they were.
    if (!safe.empty() && std::all_of(safe.begin(), safe.end(), IsXmlBlank)) {
        for (char16_t c : safe) {
            out += "&#";
            out += FormatInt(c);
            out += ';';
        }
        return;
    }
    std::string utf8 = Utf16ToUtf8(safe);
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out.push_back(c);
            break;
        }
    }
}

void XmlLineWriter::checkSize() const
{
    if (out_.size() > maxBytes_) throw std::length_error("the file text grew past its limit");
}

void XmlLineWriter::declaration() { out_ += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"; }

void XmlLineWriter::indent(int depth) { out_.append(static_cast<std::size_t>(depth), '\t'); }

void XmlLineWriter::startTag(std::string_view name)
{
    out_.push_back('<');
    out_ += name;
    out_.push_back('>');
}

void XmlLineWriter::endTag(std::string_view name)
{
    out_ += "</";
    out_ += name;
    out_ += ">\n";
    checkSize();
}

void XmlLineWriter::open(std::string_view name, int depth)
{
    indent(depth);
    startTag(name);
    out_.push_back('\n');
    checkSize();
}

void XmlLineWriter::close(std::string_view name, int depth)
{
    indent(depth);
    endTag(name);
}

void XmlLineWriter::text(std::string_view name, int depth, std::u16string_view value)
{
    indent(depth);
    startTag(name);
    AppendEscapedUtf8(out_, value);
    endTag(name);
}

void XmlLineWriter::plain(std::string_view name, int depth, std::string_view value)
{
    indent(depth);
    startTag(name);
    out_ += value;
    endTag(name);
}

void XmlLineWriter::integer(std::string_view name, int depth, std::int64_t value)
{
    plain(name, depth, FormatInt(value));
}

void XmlLineWriter::unsignedInteger(std::string_view name, int depth, std::uint64_t value)
{
    plain(name, depth, FormatUnsigned(value));
}

void XmlLineWriter::real(std::string_view name, int depth, double value) { plain(name, depth, FormatFixed(value, 8)); }

} // namespace zembrik
