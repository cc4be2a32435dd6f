/*
 * Turns plain structs into the bytes of a template file, so tests can make valid and damaged ones.
 * A test fills a TmtLayout, by hand or with baseGenericLayout, and TmtBytes::layout appends its
 * record, then each item record directly followed by that item's choice records. The calls that
 * build bytes return the builder, so layouts, stray bytes and a cut can be chained before bytes()
 * or write() hands over the result.
 */
#pragma once
// Builds templeyt.tmt bytes in the engine's record layout, with counts that
// may lie about what follows.

#include "analysis/template_format.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zembrik::test {

struct TmtChoice {
    int itemNumber = 0;
    int gridX = 0;
    int gridY = 0;
    std::uint8_t type = 0;
    std::uint8_t mode = 0;
    std::uint8_t attachedMode = 0;
    int attachedItem = 0;
    double centreX = 0, centreY = 0, width = 0, height = 0;
    std::uint8_t valueCode = 0;
    char label = 0;
};

struct TmtItem {
    int number = 0;
    int mode = 0;
    int attachedMode = 0;
    int attachedItem = 0;
    std::vector<TmtChoice> choices;
    // Set this to make the count disagree with the records: 5 with two choices writes 5, and two
    // choice records follow.
    std::optional<int> choiceCount; // written count; default: the real number
};

struct TmtLayout {
    int keyNumber = 0;
    int questionCount = 0, numberCount = 0, markCount = 0, columnCount = 0, rowCount = 0;
    int labelCount = 0, cropCount = 0;
    std::vector<TmtItem> items;
    std::optional<int> itemCount; // written count; default: the real number
};

class TmtBytes {
public:
    TmtBytes& layout(const TmtLayout& l)
    {
        namespace tmt = zembrik::engine::tmt;
        // Records are addressed by offset, not by pointer, because each later resize may move the
        // buffer. Starting at the current end lets a second call append another layout behind the
        // first.
        const size_t at = bytes_.size();
        // Zero fill settles every byte of the record that no put call below writes.
        bytes_.resize(at + tmt::kLayoutSize, 0);
        putInt(at + tmt::layout::kKeyNumber, l.keyNumber);
        putInt(at + tmt::layout::kQuestionCount, l.questionCount);
        putInt(at + tmt::layout::kNumberCount, l.numberCount);
        putInt(at + tmt::layout::kMarkCount, l.markCount);
        putInt(at + tmt::layout::kColumnCount, l.columnCount);
        putInt(at + tmt::layout::kRowCount, l.rowCount);
        // Only the written number can lie; the loop below still emits exactly the items present.
        putInt(at + tmt::layout::kItemCount, l.itemCount.value_or(static_cast<int>(l.items.size())));
        putInt(at + 28, 0x55555555); // an unused field, not read
        putInt(at + tmt::layout::kLabelCount, l.labelCount);
        putInt(at + tmt::layout::kCropCount, l.cropCount);
        for (const TmtItem& item : l.items) {
            const size_t i = bytes_.size();
            bytes_.resize(i + tmt::kItemSize, 0);
            putInt(i + tmt::item::kNumber, item.number);
            putInt(i + tmt::item::kMode, item.mode);
            putInt(i + tmt::item::kChoiceCount, item.choiceCount.value_or(static_cast<int>(item.choices.size())));
            putInt(i + tmt::item::kAttachedMode, item.attachedMode);
            putInt(i + tmt::item::kAttachedItem, item.attachedItem);
            for (const TmtChoice& c : item.choices) {
                const size_t k = bytes_.size();
                bytes_.resize(k + tmt::kChoiceSize, 0);
                putInt(k + tmt::choice::kItemNumber, c.itemNumber);
                putInt(k + tmt::choice::kGridX, c.gridX);
                putInt(k + tmt::choice::kGridY, c.gridY);
                bytes_[k + tmt::choice::kType] = c.type;
                bytes_[k + tmt::choice::kMode] = c.mode;
                bytes_[k + tmt::choice::kAttachedMode] = c.attachedMode;
                putInt(k + tmt::choice::kAttachedItem, c.attachedItem);
                putDouble(k + tmt::choice::kCentreX, c.centreX);
                putDouble(k + tmt::choice::kCentreY, c.centreY);
                putDouble(k + tmt::choice::kWidth, c.width);
                putDouble(k + tmt::choice::kHeight, c.height);
                bytes_[k + tmt::choice::kValueCode] = c.valueCode;
                bytes_[k + tmt::choice::kLabel] = static_cast<std::uint8_t>(c.label);
            }
        }
        return *this;
    }
    TmtBytes& raw(std::vector<std::uint8_t> extra)
    {
        bytes_.insert(bytes_.end(), extra.begin(), extra.end());
        return *this;
    }
    // Cuts the file at a byte position, even inside a record. A size above the current one
    // lengthens it with zero bytes instead.
    TmtBytes& truncate(size_t size)
    {
        bytes_.resize(size);
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    void write(const std::filesystem::path& folder) const
    {
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / "templeyt.tmt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    }

private:
    void putInt(size_t at, int v)
    {
        // Shifting the unsigned value is well defined for negatives too. The lowest byte goes
        // first on any host: 70 becomes 70, 0, 0, 0 and -1 becomes four bytes of 255.
        const auto u = static_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
    void putDouble(size_t at, double d)
    {
        std::uint64_t u;
        // Copies the bit pattern without breaking aliasing rules, so the shifts below can write it
        // lowest byte first like the integers.
        std::memcpy(&u, &d, sizeof u);
        for (int i = 0; i < 8; ++i) bytes_[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
    std::vector<std::uint8_t> bytes_;
};

// A base generic layout (70) of `columns` x `rows` question cells, each at
// centre ((x - 0.5) / columns, (y - 0.5) / rows).
inline TmtLayout baseGenericLayout(int columns, int rows)
{
    // Number, mark, label and crop counts stay 0, and the written item and choice counts stay
    // unset, so they follow the real rows and columns. A test can change the returned copy before
    // it builds bytes.
    TmtLayout l;
    l.keyNumber = 70;
    l.columnCount = columns;
    l.rowCount = rows;
    for (int y = 1; y <= rows; ++y) {
        TmtItem item;
        item.number = y;
        item.mode = 1;
        for (int x = 1; x <= columns; ++x) {
            TmtChoice c;
            c.itemNumber = y;
            c.gridX = x;
            c.gridY = y;
            c.type = 3;
            c.mode = 1;
            // Centres and sizes are fractions of the whole. With 4 columns the centres are 0.125,
            // 0.375, 0.625 and 0.875, and the width of 0.125 is half the 0.25 step, so
            // neighbouring cells never touch.
            c.centreX = (x - 0.5) / columns;
            c.centreY = (y - 0.5) / rows;
            c.width = 0.5 / columns;
            c.height = 0.5 / rows;
            // Codes start at 1 and labels at 'A', so column 3 gets code 3 and label 'C'. Labels
            // are letters only up to column 26.
            c.valueCode = static_cast<std::uint8_t>(x);
            c.label = static_cast<char>('A' + x - 1);
            item.choices.push_back(c);
        }
        l.items.push_back(item);
    }
    return l;
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends exactly as the test wrote them.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace zembrik::test
