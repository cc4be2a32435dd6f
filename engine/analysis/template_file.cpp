// Reader of templeyt.tmt: layout blocks of fixed-size little-endian records
// (layout 68 bytes, then per item 32 bytes and its choices at 72 bytes each).

#include "analysis/answer_keys.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zembrik::engine {

namespace {

constexpr std::int64_t kLayoutSize = 68;
constexpr std::int64_t kItemSize = 32;
constexpr std::int64_t kChoiceSize = 72;

std::int32_t readInt(const unsigned char* p)
{
    const std::uint32_t v =
        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(v);
}

double readDouble(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

class RecordReader {
public:
    explicit RecordReader(std::ifstream& in, std::int64_t size) : in_(in), remaining_(size) {}
    bool read(unsigned char* buffer, std::int64_t size)
    {
        if (remaining_ < size) return false;
        if (!in_.read(reinterpret_cast<char*>(buffer), size)) return false;
        remaining_ -= size;
        return true;
    }
    std::int64_t remaining() const { return remaining_; }

private:
    std::ifstream& in_;
    std::int64_t remaining_;
};

// Unlinks and frees the layout's last item with its choices.
void dropLastItem(answer_key* key)
{
    answer_key_item* item = key->lastItem;
    key->lastItem = item->prev;
    if (item->prev)
        item->prev->next = nullptr;
    else
        key->firstItem = nullptr;
    --key->itemCount;
    deleteChain(item->firstChoice);
    delete item;
}

// Reads the items of one layout; false when the file ends inside it or a
// count promises more records than the file still holds.
bool readItems(RecordReader& reader, answer_key* key, std::int32_t itemCount)
{
    if (itemCount < 0 || itemCount > reader.remaining() / kItemSize) return false;
    unsigned char record[kChoiceSize];
    for (std::int32_t i = 0; i < itemCount; ++i) {
        if (!reader.read(record, kItemSize)) return false;
        answer_key_item* item = AnswerKeyDB::newItem();
        if (!item) return false;
        item->number = readInt(record);
        const std::int32_t mode = readInt(record + 4);
        item->mode = isKnownKeyMode(mode) ? static_cast<ANSWER_KEY_MODE>(mode) : KEY_MODE_NONE;
        const std::int32_t choiceCount = readInt(record + 8);
        item->attachedMode = readInt(record + 12);
        item->attachedItem = readInt(record + 16);
        // Owned by the layout from here, so a failure below frees it with it.
        AnswerKeyDB::appendItem(key, item);
        if (choiceCount < 0 || choiceCount > reader.remaining() / kChoiceSize) return false;
        for (std::int32_t c = 0; c < choiceCount; ++c) {
            if (!reader.read(record, kChoiceSize)) return false;
            answer_key_choice* choice = AnswerKeyDB::newChoice();
            if (!choice) return false;
            choice->itemNumber = readInt(record);
            choice->gridX = readInt(record + 4);
            choice->gridY = readInt(record + 8);
            choice->type = record[12];
            choice->mode = record[13];
            choice->attachedMode = record[14];
            choice->attachedItem = readInt(record + 16);
            choice->centreX = readDouble(record + 24);
            choice->centreY = readDouble(record + 32);
            choice->width = readDouble(record + 40);
            choice->height = readDouble(record + 48);
            choice->valueCode = record[56];
            choice->label[0] = static_cast<char>(record[57]);
            choice->label[1] = '\0';
            AnswerKeyDB::appendChoice(item, choice);
        }
        // An item of an unknown mode is dropped; its records were read to stay in step.
        if (!isKnownKeyMode(mode)) dropLastItem(key);
    }
    return true;
}

} // namespace

void AnswerKeyDB::loadTemplateFile(const std::string& folder)
{
    const std::filesystem::path path = std::filesystem::path(folder) / "templeyt.tmt";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;

    clear();
    RecordReader reader(in, static_cast<std::int64_t>(size));
    unsigned char record[kLayoutSize];
    while (reader.read(record, kLayoutSize)) {
        answer_key* key = createRecord();
        if (!key) break;
        key->keyNumber = readInt(record);
        key->questionCount = readInt(record + 4);
        key->numberCount = readInt(record + 8);
        key->markCount = readInt(record + 12);
        key->columnCount = readInt(record + 16);
        key->rowCount = readInt(record + 20);
        const std::int32_t itemCount = readInt(record + 24);
        key->labelCount = readInt(record + 32);
        key->cropCount = readInt(record + 36);
        if (!readItems(reader, key, itemCount)) {
            // A layout cut short is dropped whole; the ones before it stay.
            releaseLayout(key);
            break;
        }
        add(key);
    }
}

} // namespace zembrik::engine
