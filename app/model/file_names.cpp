/*
 * Outside text is turned into a usable file name piece by piece: each step takes one valid UTF-8
 * character or one bad byte, replaces what a name may not hold, and stops before the byte limit is
 * passed. A separate search then numbers a name until no file has it.
 */
#include "model/file_names.h"

#include <system_error>

namespace zembrik {

namespace {

// Length of the UTF-8 sequence at `s`, or 0 when it is not valid.
std::size_t SequenceLength(std::string_view s)
{
    // The first byte is read unchecked, so the caller must pass a non-empty view.
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t n = 0;
    char32_t code = 0;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        code = b & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3F);
    }
    // The smallest code point for each length, indexed by n, refuses overlong forms: C0 AF would
    // decode to 0x2F, a hidden "/", but 0x2F is below 0x80.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    if (code >= 0x80 && code < 0xA0) return 0; // C1 controls
    return n;
}

bool Unsafe(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
           c == '>' || c == '|';
}

} // namespace

std::string CleanFileNamePart(std::string_view text, std::size_t maxBytes)
{
    std::string out;
    while (!text.empty()) {
        std::size_t n = SequenceLength(text);
        std::string piece;
        if (n == 0) {
            piece = "_";
            // Only the bad byte is skipped, so reading resumes at the next one: C2 85 becomes
            // "__".
            n = 1;
        } else if (n == 1 && Unsafe(text[0])) {
            piece = "_";
        } else {
            piece = std::string(text.substr(0, n));
        }
        text.remove_prefix(n);
        if (out.empty() && (piece == "." || piece == " ")) continue;
        // Whole pieces are added or none: with a limit of 4, "abc" plus a two-byte letter stays
        // "abc".
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::filesystem::path FreeFilePath(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view extension)
{
    std::filesystem::path candidate = folder / (std::string(stem) + std::string(extension));
    std::error_code ec;
    // With the error_code form a failed check does not throw; it reads as "not there" and ends the
    // search.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = folder / (std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension));
    }
    return candidate;
}

} // namespace zembrik
