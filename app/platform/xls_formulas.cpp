/*
 * Finds the formula cells of an .xls workbook by walking its records, without evaluating a
 * formula. The bytes are first taken as a compound file: the header leads to the allocation table,
 * the table gives the sector chains, and the workbook stream's chain is joined into one string.
 * That string is then read as records, first the globals for the worksheets' names and offsets,
 * then each worksheet from its own offset. No error is reported: a chain that breaks yields no
 * sheets, and a record that runs past the end stops that walk with the cells found until then.
 */
#include "platform/xls_formulas.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace zembrik {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kLastSector = 0xFFFFFFFA; // above: a marker, no sector
constexpr std::size_t kMaxStreamBytes = 256u << 20;

// Little-endian whatever the host. Neither this nor U32 checks the range, so a caller must have
// made sure that the bytes from `at` on exist.
std::uint16_t U16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t U32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

// The compound file's streams, read through its allocation tables.
class CompoundFile {
public:
    explicit CompoundFile(std::string_view bytes) : b_(bytes) {}

    std::optional<std::string> stream(std::u16string_view wanted)
    {
        if (!readHeader()) return std::nullopt;
        const std::optional<std::string> directory = chain(firstDirectory_, fat_, sectorSize_, nullptr);
        if (!directory) return std::nullopt;
        // The root entry (type 5) says where the mini stream lies, so it has to come before the
        // entry of a small stream. Without it the mini stream stays empty and a small stream
        // cannot be read.
        std::uint32_t miniStart = kEndOfChain;
        std::uint64_t miniSize = 0;
        for (std::size_t at = 0; at + 128 <= directory->size(); at += 128) {
            const std::string_view entry(directory->data() + at, 128);
            // The length counts bytes and includes the closing zero: "Workbook" has 18, and the
            // loop drops the zero. The cap of 64 keeps a wrong length inside the name field.
            const std::size_t nameBytes = std::min<std::size_t>(U16(entry, 0x40), 64);
            std::u16string name;
            for (std::size_t i = 0; i + 1 < nameBytes; i += 2)
                if (const char16_t c = U16(entry, i); c != 0) name += c;
            const auto type = static_cast<unsigned char>(entry[0x42]);
            const std::uint32_t start = U32(entry, 0x74);
            const std::uint64_t size = U32(entry, 0x78);
            if (type == 5) {
                miniStart = start;
                miniSize = size;
            }
            if (type != 2 || name != wanted) continue;
            if (size > kMaxStreamBytes) return std::nullopt;
            std::optional<std::string> data;
            // A stream under the cutoff is cut into mini sectors, which lie in the mini stream and
            // have a table of their own. With a cutoff of 4096, a stream of 1000 bytes takes 16
            // mini sectors of 64, and the resulting 1024 bytes are trimmed to 1000 below.
            if (size < miniCutoff_) {
                std::optional<std::string> mini = chain(miniStart, fat_, sectorSize_, nullptr);
                std::optional<std::string> miniFat = chain(firstMiniFat_, fat_, sectorSize_, nullptr);
                if (!mini || !miniFat || mini->size() < miniSize) return std::nullopt;
                std::vector<std::uint32_t> table;
                for (std::size_t i = 0; i + 4 <= miniFat->size(); i += 4) table.push_back(U32(*miniFat, i));
                const std::string_view miniStream(mini->data(), static_cast<std::size_t>(miniSize));
                data = chain(start, table, miniSectorSize_, &miniStream);
            } else {
                data = chain(start, fat_, sectorSize_, nullptr);
            }
            // A chain gives whole sectors, so more bytes than `size` are normal, while fewer mean
            // that the chain ended too early.
            if (!data || data->size() < size) return std::nullopt;
            data->resize(static_cast<std::size_t>(size));
            return data;
        }
        return std::nullopt;
    }

private:
    bool readHeader()
    {
        static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        // 512 bytes cover each fixed offset read below; the last of the 109 table entries ends at
        // 0x4C + 4 * 109 = 512.
        if (b_.size() < 512 || std::memcmp(b_.data(), kSignature, 8) != 0) return false;
        const std::uint16_t shift = U16(b_, 0x1E), miniShift = U16(b_, 0x20);
        // Sectors are 512 or 4096 bytes and mini sectors 64. Refusing other shifts also keeps the
        // shifts below within range.
        if ((shift != 9 && shift != 12) || miniShift != 6) return false;
        sectorSize_ = std::size_t{1} << shift;
        miniSectorSize_ = std::size_t{1} << miniShift;
        const std::uint32_t fatSectors = U32(b_, 0x2C);
        firstDirectory_ = U32(b_, 0x30);
        miniCutoff_ = U32(b_, 0x38);
        firstMiniFat_ = U32(b_, 0x3C);
        std::uint32_t difat = U32(b_, 0x44);
        std::vector<std::uint32_t> fatList;
        for (std::size_t i = 0; i < 109 && fatList.size() < fatSectors; ++i) fatList.push_back(U32(b_, 0x4C + 4 * i));
        // Further FAT sector numbers in the DIFAT chain, each sector's last
        // entry naming the next.
        for (std::size_t guard = 0; difat <= kLastSector && fatList.size() < fatSectors; ++guard) {
            const std::string_view s = sector(difat, sectorSize_, nullptr);
            // A chain without a loop cannot have more links than the file has sectors, so `guard`
            // ends one that runs in circles.
            if (s.empty() || guard > b_.size() / sectorSize_) return false;
            // The strict comparison leaves out the last entry, which is the link: a 512-byte
            // sector gives 127 sector numbers.
            for (std::size_t i = 0; i + 4 < s.size() && fatList.size() < fatSectors; i += 4)
                fatList.push_back(U32(s, i));
            difat = U32(s, s.size() - 4);
        }
        for (std::uint32_t n : fatList) {
            const std::string_view s = sector(n, sectorSize_, nullptr);
            if (s.empty()) return false;
            for (std::size_t i = 0; i + 4 <= s.size(); i += 4) fat_.push_back(U32(s, i));
        }
        return true;
    }

    // Sector `n` of the file, or of `mini` when given; empty when outside.
    std::string_view sector(std::uint32_t n, std::size_t size, const std::string_view* mini) const
    {
        const std::string_view from = mini != nullptr ? *mini : b_;
        // The header takes up the place of one sector, so sector 0 of the file starts at `size`,
        // while the mini stream starts right at 0. The 64-bit arithmetic keeps a large `n` from
        // wrapping past the range check.
        const std::uint64_t at = mini != nullptr ? std::uint64_t{n} * size : (std::uint64_t{n} + 1) * size;
        if (n > kLastSector || at + size > from.size()) return {};
        return from.substr(static_cast<std::size_t>(at), size);
    }

    // The sectors of a chain run together; none when it leaves the file or loops.
    std::optional<std::string> chain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::size_t size,
                                     const std::string_view* mini) const
    {
        std::string out;
        for (std::uint32_t n = start, steps = 0; n != kEndOfChain; ++steps) {
            // More steps than the table has entries means a loop. A start of kEndOfChain skips the
            // body and gives an empty string, which is not a failure.
            if (n >= table.size() || steps > table.size() || out.size() > kMaxStreamBytes) return std::nullopt;
            const std::string_view s = sector(n, size, mini);
            if (s.empty()) return std::nullopt;
            out.append(s);
            n = table[n];
        }
        return out;
    }

    std::string_view b_;
    std::size_t sectorSize_ = 512, miniSectorSize_ = 64;
    std::uint32_t firstDirectory_ = kEndOfChain, firstMiniFat_ = kEndOfChain, miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
};

constexpr std::uint16_t kFormula = 0x0006, kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085;

// A BOUNDSHEET record's sheet name: 8-bit or UTF-16 characters.
std::u16string SheetName(std::string_view data, bool biff8)
{
    std::u16string name;
    std::size_t at = 6;
    if (data.size() < at + 1) return name;
    const std::size_t count = static_cast<unsigned char>(data[at++]);
    // Only BIFF8 has a flag byte after the count, and its lowest bit means two bytes a character.
    // Reading it moves `at` on to the first character. A name cut off by the record's end is
    // returned as far as it goes.
    const bool wide = biff8 && at < data.size() && (static_cast<unsigned char>(data[at++]) & 1) != 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (wide) {
            if (at + 2 > data.size()) break;
            name += static_cast<char16_t>(U16(data, at));
            at += 2;
        } else {
            if (at >= data.size()) break;
            name += static_cast<char16_t>(static_cast<unsigned char>(data[at++]));
        }
    }
    return name;
}

} // namespace

std::vector<XlsSheetFormulas> XlsFormulaCells(std::string_view bytes)
{
    std::vector<XlsSheetFormulas> out;
    CompoundFile file(bytes);
    std::optional<std::string> book = file.stream(u"Workbook");
    if (!book) book = file.stream(u"Book");
    if (!book) return out;
    const std::string_view w = *book;
    // Reads the record header at `at`, two bytes of type and two of size, and sets `data` to the
    // payload. It is false when either part passes the end. Callers step by 4 + data.size(), so a
    // walk moves on even over empty records.
    auto record = [&](std::size_t at, std::uint16_t& type, std::string_view& data) {
        if (at + 4 > w.size()) return false;
        type = U16(w, at);
        const std::size_t size = U16(w, at + 2);
        if (at + 4 + size > w.size()) return false;
        data = w.substr(at + 4, size);
        return true;
    };
    // The globals: the version, and each worksheet's name and offset.
    std::uint16_t type = 0;
    std::string_view data;
    if (!record(0, type, data) || type != kBof || data.size() < 4) return out;
    const bool biff8 = U16(data, 0) == 0x0600;
    std::vector<std::uint32_t> offsets;
    for (std::size_t at = 0; record(at, type, data) && type != kEof; at += 4 + data.size()) {
        if (type != kBoundSheet || data.size() < 6) continue;
        // The sheet type: 0 a worksheet (BIFF5 keeps it in the high byte).
        if (static_cast<unsigned char>(data[5]) != 0) continue;
        // `offsets` and `out` grow together, so that offsets[s] belongs to out[s].
        offsets.push_back(U32(data, 0));
        out.push_back({SheetName(data, biff8), {}});
    }
    for (std::size_t s = 0; s < offsets.size(); ++s) {
        int depth = 0;
        for (std::size_t at = offsets[s]; record(at, type, data); at += 4 + data.size()) {
            // A substream nested in the sheet, such as a chart, has its own BOF and EOF. Depth 1
            // is the sheet itself, so formulas inside a nested one are passed over and its EOF
            // does not end the walk.
            if (type == kBof) ++depth;
            if (type == kEof && --depth <= 0) break;
            // The record counts rows and columns from 0: A1 is stored as (0, 0) and comes out as
            // (1, 1).
            if (type == kFormula && depth == 1 && data.size() >= 4)
                out[s].cells.emplace_back(U16(data, 0) + 1, U16(data, 2) + 1);
        }
    }
    return out;
}

} // namespace zembrik
