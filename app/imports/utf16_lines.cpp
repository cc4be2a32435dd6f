/*
 * Reads a text table file of limited size, works out its encoding from the bytes and splits the
 * text into UTF-16 lines. A byte order mark decides first, then the pattern of NUL bytes, then
 * whether the bytes are valid UTF-8, and cp1254 comes last. That order matters, because the later
 * tests accept bytes that an earlier one would have recognised. The steps are separate functions,
 * so bytes already in memory can be decoded or split without a file.
 */
#include "imports/utf16_lines.h"

#include "model/utf.h"

#include <algorithm>
#include <fstream>
#include <iconv.h>
#include <optional>

namespace zembrik {
namespace {

// UTF-16 saved without its mark: NULs in the high bytes of the first
// characters, none in the low ones. -1 little-endian, 1 big-endian, 0 neither.
int Utf16WithoutMark(std::string_view bytes)
{
    // A sample of at most 512 characters is enough, and a single byte gives no pair and so no
    // answer.
    const std::size_t pairs = std::min<std::size_t>(bytes.size() / 2, 512);
    if (pairs == 0) return 0;
    std::size_t evenNuls = 0, oddNuls = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
        evenNuls += bytes[2 * i] == '\0';
        oddNuls += bytes[2 * i + 1] == '\0';
    }
    // Half the characters are enough, as letters such as "ş" have a high byte other than NUL. "A",
    // tab, "ş" in little-endian is 41 00 09 00 5F 01: two NULs at odd places in three pairs, none
    // at even ones, so -1.
    if (evenNuls == 0 && oddNuls * 2 >= pairs) return -1;
    if (oddNuls == 0 && evenNuls * 2 >= pairs) return 1;
    return 0;
}

std::optional<std::u16string> Convert(std::string_view bytes, const char* from)
{
    iconv_t cd = iconv_open("UTF-16LE", from);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's own failure value
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four bytes for each input byte is more than UTF-8 or cp1254 needs in UTF-16, so the
    // conversion can't stop for lack of room. The extra 4 keep the buffer from being empty.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    // An invalid or cut-off sequence gives no text at all instead of a part, which lets the caller
    // try the next encoding.
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    std::u16string text((out.size() - toLeft) / 2, u'\0');
    // Put together from the low byte and the high byte, so the result doesn't depend on the
    // machine's byte order.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                        (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    return text;
}

std::u16string Cp1254ToUtf16(std::string_view bytes)
{
    // Five bytes are unassigned in cp1254; the lenient UTF-8 reading stands in then.
    std::optional<std::u16string> text = Convert(bytes, "CP1254");
    return text ? *text : Utf8ToUtf16(bytes);
}

} // namespace

std::u16string DecodeTextTable(std::string_view bytes)
{
    std::u16string text;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto utf16 = [&](std::size_t from, bool little) {
        text.reserve((bytes.size() - from) / 2);
        // An odd byte at the end is dropped, as it makes no whole character.
        for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<char16_t>(little ? b(i) | (b(i + 1) << 8) : (b(i) << 8) | b(i + 1)));
    };
    if (bytes.size() >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
        utf16(2, b(0) == 0xFF);
    } else if (const int order = Utf16WithoutMark(bytes); order != 0) {
        utf16(0, order < 0);
    } else {
        // Left in place, the mark would become the first character of the first line.
        if (bytes.size() >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) bytes.remove_prefix(3);
        // Notepad's "ANSI" on a Turkish Windows is the one other form seen.
        const std::optional<std::u16string> utf8 = Convert(bytes, "UTF-8");
        text = utf8 ? *utf8 : Cp1254ToUtf16(bytes);
    }
    return text;
}

Utf16Lines SplitUtf16Lines(std::string_view bytes)
{
    Utf16Lines out;
    out.read = true;
    const std::u16string text = DecodeTextTable(bytes);
    std::size_t start = 0;
    // Only the LF is taken off, so "a\r\nb" gives "a\r" and "b"; a reader of the lines has to
    // expect the CR.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n') {
            out.lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    // A last line without LF still counts, while a text that ends in LF gets no empty line added.
    if (start < text.size()) out.lines.push_back(text.substr(start));
    return out;
}

bool ReadTextTableBytes(const std::filesystem::path& path, std::string& bytes)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > kMaxTextTableBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    // Fails when fewer bytes arrive than the size promised, so a file shortened in between is not
    // taken as whole.
    return static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

Utf16Lines ReadUtf16Lines(const std::filesystem::path& path)
{
    std::string bytes;
    if (!ReadTextTableBytes(path, bytes)) return {};
    return SplitUtf16Lines(bytes);
}

} // namespace zembrik
