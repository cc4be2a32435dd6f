/*
 * Packs layouts into the byte form of a template file and writes such bytes to disk. Each layout
 * record is followed by its items, and each item record by its choices, so the counts in a record
 * say how many follow it. Fields are placed at the offsets in engine::tmt, low byte first on any
 * machine.
 */
#include "sheetgen/tmt_writer.h"

#include "common/atomic_file.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace zembrik::sheetgen {

namespace {

// Needs four writable bytes at the target. Going through unsigned keeps the bit pattern of
// negative values: 258 becomes 02 01 00 00 and -2 becomes FE FF FF FF.
void putInt32(std::uint8_t* at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Stores the bit pattern, not a rounded number: 1.0 is 3FF0000000000000, written as six zero
// bytes, then F0 and 3F.
void putDouble(std::uint8_t* at, double v)
{
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Throws where a plain cast would wrap round silently: 256 would be stored as 0.
std::uint8_t byteOf(int v)
{
    if (v < 0 || v > 255) throw std::runtime_error("template value does not fit one byte: " + std::to_string(v));
    return static_cast<std::uint8_t>(v);
}

} // namespace

// Returns the complete file in memory, so a value refused by byteOf stops the work before anything
// is written.
std::vector<std::uint8_t> encodeTemplateFile(const std::vector<Layout>& layouts)
{
    namespace tmt = engine::tmt;
    std::vector<std::uint8_t> out;
    for (const Layout& layout : layouts) {
        // Zeroed first, so bytes that no field covers come out as 0 and equal layouts give equal
        // files.
        std::uint8_t rec[tmt::kLayoutSize] = {};
        putInt32(rec + tmt::layout::kKeyNumber, layout.keyNumber);
        putInt32(rec + tmt::layout::kQuestionCount, layout.questionCount);
        putInt32(rec + tmt::layout::kNumberCount, layout.numberCount);
        putInt32(rec + tmt::layout::kMarkCount, layout.markCount);
        putInt32(rec + tmt::layout::kColumnCount, layout.columnCount);
        putInt32(rec + tmt::layout::kRowCount, layout.rowCount);
        // Taken from the vector, so it matches the records that follow; the question, number and
        // mark counts are copied as the layout holds them.
        putInt32(rec + tmt::layout::kItemCount, static_cast<std::int32_t>(layout.items.size()));
        putInt32(rec + tmt::layout::kLabelCount, layout.labelCount);
        putInt32(rec + tmt::layout::kCropCount, layout.cropCount);
        out.insert(out.end(), rec, rec + tmt::kLayoutSize);

        for (const Item& item : layout.items) {
            std::uint8_t irec[tmt::kItemSize] = {};
            putInt32(irec + tmt::item::kNumber, item.number);
            putInt32(irec + tmt::item::kMode, item.mode);
            putInt32(irec + tmt::item::kChoiceCount, static_cast<std::int32_t>(item.choices.size()));
            putInt32(irec + tmt::item::kAttachedMode, item.attachedMode);
            putInt32(irec + tmt::item::kAttachedItem, item.attachedItem);
            out.insert(out.end(), irec, irec + tmt::kItemSize);

            for (const Choice& c : item.choices) {
                std::uint8_t crec[tmt::kChoiceSize] = {};
                putInt32(crec + tmt::choice::kItemNumber, c.itemNumber);
                putInt32(crec + tmt::choice::kGridX, c.gridX);
                putInt32(crec + tmt::choice::kGridY, c.gridY);
                crec[tmt::choice::kType] = byteOf(c.type);
                crec[tmt::choice::kMode] = byteOf(c.mode);
                crec[tmt::choice::kAttachedMode] = byteOf(c.attachedMode);
                putInt32(crec + tmt::choice::kAttachedItem, c.attachedItem);
                putDouble(crec + tmt::choice::kCentreX, c.centreX);
                putDouble(crec + tmt::choice::kCentreY, c.centreY);
                putDouble(crec + tmt::choice::kWidth, c.width);
                putDouble(crec + tmt::choice::kHeight, c.height);
                crec[tmt::choice::kValueCode] = byteOf(c.valueCode);
                // Only the first byte of the label is kept: "10" would be stored as '1', and an
                // empty label as 0.
                crec[tmt::choice::kLabel] = c.label.empty() ? 0 : static_cast<std::uint8_t>(c.label[0]);
                out.insert(out.end(), crec, crec + tmt::kChoiceSize);
            }
        }
    }
    return out;
}

void writeBinaryFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    // The view carries its length, so zero bytes inside the data are written and do not end it.
    const FileWriteResult written =
        WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written) throw std::runtime_error("cannot write " + path.string() + ": " + written.error);
}

} // namespace zembrik::sheetgen
