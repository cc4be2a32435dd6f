/*
 * Copies a text one UTF-8 sequence at a time, escaping literal escapes, until a limit would be
 * passed. Shown UTF-16 units and written code points are counted apart, since escaping lengthens
 * only the latter.
 */
#include "platform/workbook_text.h"

namespace zembrik {

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsEscapeAt(std::string_view s, std::size_t i)
{
    return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && IsHex(s[i + 2]) && IsHex(s[i + 3]) &&
           IsHex(s[i + 4]) && IsHex(s[i + 5]) && s[i + 6] == '_';
}

std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

} // namespace

std::string CellTextForFile(std::string_view utf8)
{
    constexpr std::string_view kEscapedUnderscore = "_x005F";
    std::string out;
    out.reserve(utf8.size());
    std::size_t units = 0;      // UTF-16 units of the text as shown
    std::size_t codePoints = 0; // code points of the text as written
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        std::size_t addUnits = length == 4 ? 2 : 1;
        std::size_t addPoints = 1;
        bool escape = IsEscapeAt(utf8, i);
        // The underscore itself is still copied below: _x000D_ is written _x005F_x000D_, so its
        // first character costs 7 code points but 1 unit.
        if (escape) addPoints += kEscapedUnderscore.size();
        // Checked before anything is appended, so a cut never parts the escape prefix from its
        // underscore.
        if (units + addUnits > kMaxCellTextUnits || codePoints + addPoints > kMaxCellTextUnits) break;
        if (escape) out += kEscapedUnderscore;
        out.append(utf8.substr(i, length));
        units += addUnits;
        codePoints += addPoints;
        i += length;
    }
    return out;
}

} // namespace zembrik
