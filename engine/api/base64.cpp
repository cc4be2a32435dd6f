/*
 * Converts bytes to base64 text and back. Encoding takes three bytes at a time as a 24-bit number
 * and cuts it into four 6-bit indices; decoding looks each character up in a table built at
 * compile time from the same alphabet and reverses the shifts.
 */
#include "base64.h"

#include <array>
#include <stdexcept>

namespace zembrik::engine::Base64 {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-/";

// Maps a character to its index, with -1 for characters outside the alphabet. "=" stays at -1 too,
// so the decoder has to test for it before the lookup.
constexpr std::array<std::int8_t, 256> decodeTable()
{
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    t['+'] = 62;
    return t;
}
constexpr auto table = decodeTable();
} // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
        // The lone byte sits at the top of the 24 bits: 0x4D gives the indices 19 and 16, hence
        // "TQ==".
        const std::uint32_t v = bytes[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        // Two bytes fill 16 of the 18 bits used, and the last two are zero: 0x4D 0x61 gives
        // "TWE=".
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> base64Decode(std::string_view text)
{
    // Empty text passes and decodes to no bytes.
    if (text.size() % 4 != 0) throw std::runtime_error("Invalid base64 length!");
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t g = 0; g < text.size(); g += 4) {
        std::uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const size_t pos = g + k;
            const char c = text[pos];
            if (c == '=') {
                // "=" may only stand in the last two places; it ends the text.
                if (pos == text.size() - 1 && k == 3) {
                    // Three characters have left 18 bits in `v`: the two bytes lie above two
                    // filler bits, which are dropped.
                    out.push_back(static_cast<std::uint8_t>(v >> 10));
                    out.push_back(static_cast<std::uint8_t>(v >> 2));
                    return out;
                }
                if (pos == text.size() - 2 && k == 2) {
                    // Two characters have left 12 bits: one byte above four filler bits.
                    out.push_back(static_cast<std::uint8_t>(v >> 4));
                    return out;
                }
                throw std::runtime_error("Invalid padding in base64!");
            }
            const std::int8_t d = table[static_cast<unsigned char>(c)];
            if (d < 0) throw std::runtime_error("Invalid character in base64!");
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

} // namespace zembrik::engine::Base64
