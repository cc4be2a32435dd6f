// Reader of templeyt.tmt (the record layout is in template_format.h).

#include "analysis/answer_keys.h"
#include "analysis/template_format.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace zembrik::engine {

namespace {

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
    bool read(unsigned char* buffer, std::size_t size)
    {
        const auto n = static_cast<std::int64_t>(size);
        if (remaining_ < n) return false;
        if (!in_.read(reinterpret_cast<char*>(buffer), n)) return false;
        remaining_ -= n;
        at_ += n;
        return true;
    }
    std::int64_t remaining() const { return remaining_; }
    std::int64_t offset() const { return at_; }

private:
    std::ifstream& in_;
    std::int64_t remaining_;
    std::int64_t at_ = 0;
};

std::string atOffset(std::int64_t offset, const std::string& what)
{
    return what + " (at byte " + std::to_string(offset) + ")";
}

void readChoice(const unsigned char* record, answer_key_choice* choice)
{
    using namespace tmt::choice;
    choice->itemNumber = readInt(record + kItemNumber);
    choice->gridX = readInt(record + kGridX);
    choice->gridY = readInt(record + kGridY);
    choice->type = record[kType];
    choice->mode = record[kMode];
    choice->attachedMode = record[kAttachedMode];
    choice->attachedItem = readInt(record + kAttachedItem);
    choice->centreX = readDouble(record + kCentreX);
    choice->centreY = readDouble(record + kCentreY);
    choice->width = readDouble(record + kWidth);
    choice->height = readDouble(record + kHeight);
    choice->valueCode = record[kValueCode];
    choice->label[0] = static_cast<char>(record[kLabel]);
    choice->label[1] = '\0';
}

// Reads the items of one layout; an empty text when they were read whole,
// else why not. An item of an unknown mode is skipped with its choices
// (logged against `path`).
std::string readItems(RecordReader& reader, answer_key* key, std::int32_t itemCount, const std::string& path)
{
    if (itemCount < 0 || itemCount > reader.remaining() / std::int64_t(tmt::kItemSize))
        return "item count " + std::to_string(itemCount) + " does not fit the file";
    unsigned char record[tmt::kChoiceSize];
    for (std::int32_t i = 0; i < itemCount; ++i) {
        const std::int64_t itemAt = reader.offset();
        if (!reader.read(record, tmt::kItemSize)) return "the file ends inside an item";
        const std::int32_t mode = readInt(record + tmt::item::kMode);
        const std::int32_t choiceCount = readInt(record + tmt::item::kChoiceCount);
        if (choiceCount < 0 || choiceCount > reader.remaining() / std::int64_t(tmt::kChoiceSize))
            return "choice count " + std::to_string(choiceCount) + " does not fit the file";
        answer_key_item* item = nullptr;
        if (zembrikIsKeyMode(mode)) {
            item = AnswerKeyDB::newItem();
            if (!item) return "out of memory";
            item->number = readInt(record + tmt::item::kNumber);
            item->mode = static_cast<ANSWER_KEY_MODE>(mode);
            item->attachedMode = readInt(record + tmt::item::kAttachedMode);
            item->attachedItem = readInt(record + tmt::item::kAttachedItem);
            // Owned by the layout from here, so a failure below frees it with it.
            AnswerKeyDB::appendItem(key, item);
        } else {
            logResult(FileResult::failure(
                path, 0, atOffset(itemAt, "unknown item mode " + std::to_string(mode) + "; the item is left out")));
        }
        for (std::int32_t c = 0; c < choiceCount; ++c) {
            if (!reader.read(record, tmt::kChoiceSize)) return "the file ends inside a choice";
            if (!item) continue;
            answer_key_choice* choice = AnswerKeyDB::newChoice();
            if (!choice) return "out of memory";
            readChoice(record, choice);
            AnswerKeyDB::appendChoice(item, choice);
        }
    }
    return {};
}

bool isGridCount(std::int32_t n) { return n >= 0 && n <= tmt::kMaxGridLines; }

} // namespace

FileResult AnswerKeyDB::loadTemplateFile(const std::string& folder)
{
    const std::filesystem::path path = std::filesystem::path(folder) / "templeyt.tmt";
    const std::string name = path.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return FileResult::failure(name, 0, "no such file");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return FileResult::failure(name, 0, ec.message());
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileResult::failure(name, 0, "cannot be opened");

    clear();
    RecordReader reader(in, static_cast<std::int64_t>(size));
    unsigned char record[tmt::kLayoutSize];
    FileResult result{true, name, 0, {}};
    for (;;) {
        const std::int64_t layoutAt = reader.offset();
        if (!reader.read(record, tmt::kLayoutSize)) {
            if (reader.remaining() > 0)
                result = FileResult::failure(name, 0, atOffset(layoutAt, "the file ends inside a layout"));
            break;
        }
        answer_key* key = createRecord();
        if (!key) {
            result = FileResult::failure(name, 0, "out of memory");
            break;
        }
        using namespace tmt::layout;
        key->keyNumber = readInt(record + kKeyNumber);
        key->questionCount = readInt(record + kQuestionCount);
        key->numberCount = readInt(record + kNumberCount);
        key->markCount = readInt(record + kMarkCount);
        key->columnCount = readInt(record + kColumnCount);
        key->rowCount = readInt(record + kRowCount);
        const std::int32_t itemCount = readInt(record + kItemCount);
        // The record carries label and crop counts, but no label or crop
        // records follow in the file: the lists stay empty and so do their
        // counts, which must say what the lists hold.
        key->labelCount = 0;
        key->cropCount = 0;
        std::string fault;
        // The readers use the two counts as lengths of 100-entry tables.
        if (!isGridCount(key->columnCount) || !isGridCount(key->rowCount))
            fault = "layout " + std::to_string(key->keyNumber) + ": " + std::to_string(key->columnCount) +
                    " columns and " + std::to_string(key->rowCount) + " rows, outside 0.." +
                    std::to_string(tmt::kMaxGridLines);
        else
            fault = readItems(reader, key, itemCount, name);
        if (!fault.empty()) {
            // A layout that does not read is dropped whole; the ones before it stay.
            releaseLayout(key);
            result = FileResult::failure(name, 0, atOffset(layoutAt, fault));
            break;
        }
        add(key);
    }
    logResult(result);
    return result;
}

} // namespace zembrik::engine
