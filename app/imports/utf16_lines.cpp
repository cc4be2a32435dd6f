#include "imports/utf16_lines.h"

#include <fstream>
#include <iterator>

namespace zembrik {

Utf16Lines SplitUtf16Lines(std::string_view bytes)
{
    Utf16Lines out;
    out.read = true;
    std::size_t i = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        i = 2;
    std::u16string line;
    for (; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (unit == u'\n') {
            out.lines.push_back(std::move(line));
            line.clear();
        } else {
            line += unit;
        }
    }
    if (!line.empty()) out.lines.push_back(std::move(line));
    return out;
}

Utf16Lines ReadUtf16Lines(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxTextTableBytes) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return {};
    return SplitUtf16Lines(bytes);
}

} // namespace zembrik
