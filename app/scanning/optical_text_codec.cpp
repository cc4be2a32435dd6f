/*
 * Turns file bytes into lines of UTF-16 text, and text back into code-page bytes. The byte route
 * settles one encoding for the whole file, then cuts lines and decodes each; the UTF-16 route
 * joins bytes into units first and cuts afterwards. Both code-page directions run through Convert,
 * which uses UTF-16LE as its other side. No state is kept between calls.
 */
#include "scanning/optical_text_codec.h"

#include "model/utf.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <memory>

namespace zembrik {
namespace {

// The '\n' counts towards this limit: 499 characters followed by '\n' give one piece of 499 and a
// second piece holding only the '\n'.
constexpr std::size_t kMaxLine = 499;

struct IconvCloser {
    void operator()(void* cd) const
    {
        if (cd != nullptr) iconv_close(static_cast<iconv_t>(cd));
    }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle Open(const char* to, const char* from)
{
    // iconv_open reports failure as -1, not null; mapping it to null lets callers test the handle
    // and keeps -1 away from iconv_close.
    iconv_t cd = iconv_open(to, from);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's own failure value
    if (cd == reinterpret_cast<iconv_t>(-1)) return IconvHandle(nullptr);
    return IconvHandle(cd);
}

// Converts unit by unit so that one unknown unit costs only itself.
std::string Convert(std::string_view in, const char* to, const char* from, std::size_t unit,
                    std::string_view replacement)
{
    IconvHandle cd = Open(to, from);
    // A code page iconv does not know gives an empty result, the same as empty input.
    if (!cd) return {};
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buffer[256];
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t r = iconv(static_cast<iconv_t>(cd.get()), &src, &left, &dst, &room);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r == static_cast<std::size_t>(-1)) {
            // A full buffer is no error: src and left have already moved past what was converted,
            // so the next round goes on from there.
            if (errno == E2BIG) continue;
            // An unknown or cut unit: one replacement, then go on.
            const std::size_t skip = std::min(unit, left);
            // The min covers a last UTF-16 unit cut to one byte: unit 2, left 1, skip 1. Without
            // it left would wrap below zero.
            src += skip;
            left -= skip;
            out += replacement;
            // Null arguments put the descriptor back in its initial state, so the failed unit does
            // not affect the next.
            iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

} // namespace

std::vector<std::string> SplitByteLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = at;
        while (end < bytes.size() && end - at < kMaxLine) {
            if (bytes[end++] == '\n') break;
        }
        lines.emplace_back(bytes.substr(at, end - at));
        at = end;
    }
    return lines;
}

std::vector<std::u16string> SplitOpticalUtf16Lines(std::string_view bytes)
{
    bool big = false;
    std::size_t at = 0;
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        if (b0 == 0xFE && b1 == 0xFF) big = true, at = 2;
        if (b0 == 0xFF && b1 == 0xFE) at = 2;
    }
    std::u16string text;
    text.reserve((bytes.size() - at) / 2);
    // A single byte left over at the end is dropped. The bytes 41 00 read little-endian, or 00 41
    // big-endian, both give U+0041.
    for (; at + 1 < bytes.size(); at += 2) {
        const auto lo = static_cast<unsigned char>(bytes[big ? at + 1 : at]);
        const auto hi = static_cast<unsigned char>(bytes[big ? at : at + 1]);
        text += static_cast<char16_t>(hi << 8 | lo);
    }
    std::vector<std::u16string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && end - pos < kMaxLine) {
            if (text[end++] == u'\n') break;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

std::u16string DecodeCodePage(std::string_view bytes, const char* codePage)
{
    // The replacement must itself be UTF-16LE, so it is two bytes; the explicit length keeps the
    // zero byte, where a plain literal would end.
    const std::string le = Convert(bytes, "UTF-16LE", codePage, 1, std::string_view("?\0", 2));
    std::u16string out;
    out.reserve(le.size() / 2);
    for (std::size_t i = 0; i + 1 < le.size(); i += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(le[i]) | static_cast<unsigned char>(le[i + 1]) << 8);
    return out;
}

std::string EncodeCodePage(std::u16string_view text, const char* codePage)
{
    std::string le;
    le.reserve(text.size() * 2);
    // Low byte first, whatever the machine's own order, to match the "UTF-16LE" named below.
    for (char16_t c : text) {
        le += static_cast<char>(c & 0xFF);
        le += static_cast<char>(c >> 8);
    }
    return Convert(le, codePage, "UTF-16LE", 2, "?");
}

std::string EncodeOpticalFile(std::u16string_view text) { return EncodeCodePage(text, kOpticalCodePage); }

std::vector<std::u16string> DecodeOpticalFileLines(std::string_view bytes)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    const bool marked = bytes.starts_with(mark);
    // The mark goes before the split, so it neither shows up in the first line nor counts towards
    // its length.
    if (marked) bytes.remove_prefix(mark.size());
    // Code-page text passes for UTF-8 only where each letter past ASCII
    // stands before a punctuation byte, so the whole file decides.
    const bool utf8 = marked || Utf16ToUtf8(Utf8ToUtf16(bytes)) == bytes;
    std::vector<std::u16string> lines;
    for (const std::string& line : SplitByteLines(bytes))
        lines.push_back(utf8 ? Utf8ToUtf16(line) : DecodeCodePage(line, kOpticalCodePage));
    return lines;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    // Binary mode keeps line ends and zero bytes as they are, which the UTF-16 layout's byte pairs
    // depend on. An empty file gives an empty string, not nullopt.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The result is a view into the caller's text and must not outlive it. A line of line ends alone
// comes back empty.
std::u16string_view LineContent(std::u16string_view line)
{
    while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.remove_suffix(1);
    return line;
}

} // namespace zembrik
