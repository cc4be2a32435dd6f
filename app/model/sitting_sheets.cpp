#include "model/sitting_sheets.h"

#include "model/record_copies.h"

#include <functional>
#include <mutex>
#include <string_view>
#include <utility>

namespace zembrik {

namespace {

// A sitting of 100,000 sheets takes some megabytes: the index of a sitting
// left alone for long gives way once this many are kept.
constexpr std::size_t kKeptSittings = 32;

struct MadeIndex {
    std::uint64_t revision = 0;
    const Exam* exam = nullptr;
    std::size_t keys = 0; // KeysSignature of the exam it was made with
    std::uint64_t used = 0;
    std::shared_ptr<const CountedSheets> sheets;
};

struct SheetIndexCache {
    std::mutex mutex;
    std::uint64_t uses = 0;
    std::unordered_map<const ExamInstance*, MadeIndex> made;
};

// Which sheets can be scored follows the exam's keys, which can change
// without a change of the sitting's sheets: the index is made again then.
std::size_t KeysSignature(const Exam* exam)
{
    if (exam == nullptr) return 0;
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next) {
        mix(static_cast<std::size_t>(key->Set));
        mix(std::hash<std::u16string_view>{}(std::u16string_view(key->Answers.buf, key->Answers.capacity)));
    }
    return h;
}

SheetIndexCache& Cache()
{
    static SheetIndexCache cache;
    return cache;
}

} // namespace

const ExamInstance* SittingOf(const Exam* exam, const ExamInstance* chosen)
{
    if (exam == nullptr) return nullptr;
    for (const ExamInstance* i = exam->instances.head; i != nullptr; i = i->next)
        if (i == chosen) return i;
    return exam->instances.head;
}

bool CanBeScored(const Exam* exam, const Scan* sheet)
{
    return exam != nullptr && sheet != nullptr && BookletOfSheet(exam, sheet).key != nullptr;
}

void CountedSheets::Offer(Counted& counted, Scan* sheet, const Exam* exam)
{
    if (counted.sheet != nullptr && counted.scored) return;
    const bool scored = CanBeScored(exam, sheet);
    if (counted.sheet == nullptr || scored) counted = {sheet, scored};
}

CountedSheets::CountedSheets(const Exam* exam, const ExamInstance* instance)
{
    if (instance == nullptr) return;
    sheets_.reserve(static_cast<std::size_t>(instance->scans.count));
    listed_.reserve(static_cast<std::size_t>(instance->scans.count));
    bool replaced = false;
    for (Scan* s = instance->scans.head; s != nullptr; s = s->next) {
        Scan* had = sheets_.find(s->SID);
        if (had == nullptr) {
            sheets_.emplace(s->SID, s);
            listed_.push_back({s->SID, s});
            continue;
        }
        Counted counted{had, CanBeScored(exam, had)};
        Offer(counted, s, exam);
        if (counted.sheet != had) {
            sheets_.assign(s->SID, counted.sheet);
            replaced = true;
        }
    }
    // A later sheet that took a pupil's place stands where it stands in the list.
    if (replaced) {
        listed_.clear();
        for (Scan* s = instance->scans.head; s != nullptr; s = s->next)
            if (sheetOf(s->SID) == s) listed_.push_back({s->SID, s});
    }
}

bool CountedSheets::counts(const Scan* sheet) const { return sheet != nullptr && sheetOf(sheet->SID) == sheet; }

Scan* CountedSheets::sheetOf(int studentId) const { return sheets_.find(studentId); }

Scan* CountedSheet(const Exam* exam, const ExamInstance* instance, int studentId)
{
    if (instance == nullptr) return nullptr;
    CountedSheets::Counted counted;
    for (Scan* s = instance->scans.head; s != nullptr && !counted.scored; s = s->next)
        if (s->SID == studentId) CountedSheets::Offer(counted, s, exam);
    return counted.sheet;
}

std::shared_ptr<const CountedSheets> SittingSheetIndex(const Exam* exam, const ExamInstance* instance)
{
    if (instance == nullptr) return std::make_shared<const CountedSheets>();
    SheetIndexCache& cache = Cache();
    const std::lock_guard lock(cache.mutex);
    auto [it, added] = cache.made.try_emplace(instance);
    MadeIndex& slot = it->second;
    slot.used = ++cache.uses;
    const std::size_t keys = KeysSignature(exam);
    if (!added && slot.sheets != nullptr && slot.revision == instance->Revision && slot.exam == exam &&
        slot.keys == keys)
        return slot.sheets;
    slot.revision = instance->Revision;
    slot.exam = exam;
    slot.keys = keys;
    slot.sheets = std::make_shared<const CountedSheets>(exam, instance);
    std::shared_ptr<const CountedSheets> made = slot.sheets;
    if (cache.made.size() > kKeptSittings) {
        auto oldest = cache.made.begin();
        for (auto i = cache.made.begin(); i != cache.made.end(); ++i)
            if (i->second.used < oldest->second.used) oldest = i;
        cache.made.erase(oldest);
    }
    return made;
}

void ForgetSittingSheetIndex(const ExamInstance* instance)
{
    SheetIndexCache& cache = Cache();
    const std::lock_guard lock(cache.mutex);
    cache.made.erase(instance);
}

} // namespace zembrik
