#include "sheetgen/tmt_writer.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace zembrik::sheetgen {

namespace {

void putInt32(std::uint8_t* at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void putDouble(std::uint8_t* at, double v)
{
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::uint8_t byteOf(int v)
{
    if (v < 0 || v > 255) throw std::runtime_error("template value does not fit one byte: " + std::to_string(v));
    return static_cast<std::uint8_t>(v);
}

} // namespace

std::vector<std::uint8_t> encodeTemplateFile(const std::vector<Layout>& layouts)
{
    std::vector<std::uint8_t> out;
    for (const Layout& layout : layouts) {
        std::uint8_t rec[kLayoutRecordSize] = {};
        putInt32(rec + 0, layout.keyNumber);
        putInt32(rec + 4, layout.questionCount);
        putInt32(rec + 8, layout.numberCount);
        putInt32(rec + 12, layout.markCount);
        putInt32(rec + 16, layout.columnCount);
        putInt32(rec + 20, layout.rowCount);
        putInt32(rec + 24, static_cast<std::int32_t>(layout.items.size()));
        putInt32(rec + 32, layout.labelCount);
        putInt32(rec + 36, layout.cropCount);
        out.insert(out.end(), rec, rec + kLayoutRecordSize);

        for (const Item& item : layout.items) {
            std::uint8_t irec[kItemRecordSize] = {};
            putInt32(irec + 0, item.number);
            putInt32(irec + 4, item.mode);
            putInt32(irec + 8, static_cast<std::int32_t>(item.choices.size()));
            putInt32(irec + 12, item.attachedMode);
            putInt32(irec + 16, item.attachedItem);
            out.insert(out.end(), irec, irec + kItemRecordSize);

            for (const Choice& c : item.choices) {
                std::uint8_t crec[kChoiceRecordSize] = {};
                putInt32(crec + 0, c.itemNumber);
                putInt32(crec + 4, c.gridX);
                putInt32(crec + 8, c.gridY);
                crec[12] = byteOf(c.type);
                crec[13] = byteOf(c.mode);
                crec[14] = byteOf(c.attachedMode);
                putInt32(crec + 16, c.attachedItem);
                putDouble(crec + 24, c.centreX);
                putDouble(crec + 32, c.centreY);
                putDouble(crec + 40, c.width);
                putDouble(crec + 48, c.height);
                crec[56] = byteOf(c.valueCode);
                crec[57] = c.label.empty() ? 0 : static_cast<std::uint8_t>(c.label[0]);
                out.insert(out.end(), crec, crec + kChoiceRecordSize);
            }
        }
    }
    return out;
}

void writeBinaryFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) throw std::runtime_error("cannot write " + tmp.string());
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f.flush()) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace zembrik::sheetgen
