#include "model/sitting_sheets.h"

#include <mutex>
#include <utility>

namespace zembrik {

namespace {

// A sitting of 100,000 sheets takes some megabytes: the index of a sitting
// left alone for long gives way once this many are kept.
constexpr std::size_t kKeptSittings = 32;

struct MadeIndex {
    std::uint64_t revision = 0;
    std::uint64_t used = 0;
    std::shared_ptr<const CountedSheets> sheets;
};

struct SheetIndexCache {
    std::mutex mutex;
    std::uint64_t uses = 0;
    std::unordered_map<const ExamInstance*, MadeIndex> made;
};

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

CountedSheets::CountedSheets(const ExamInstance* instance)
{
    if (instance == nullptr) return;
    first_.reserve(static_cast<std::size_t>(instance->scans.count));
    for (Scan* s = instance->scans.head; s != nullptr; s = s->next) first_.try_emplace(s->SID, s);
}

Scan* CountedSheets::sheetOf(int studentId) const
{
    const auto it = first_.find(studentId);
    return it != first_.end() ? it->second : nullptr;
}

std::shared_ptr<const CountedSheets> SittingSheetIndex(const ExamInstance* instance)
{
    if (instance == nullptr) return std::make_shared<const CountedSheets>();
    SheetIndexCache& cache = Cache();
    const std::lock_guard lock(cache.mutex);
    auto [it, added] = cache.made.try_emplace(instance);
    MadeIndex& slot = it->second;
    slot.used = ++cache.uses;
    if (!added && slot.sheets != nullptr && slot.revision == instance->Revision) return slot.sheets;
    slot.revision = instance->Revision;
    slot.sheets = std::make_shared<const CountedSheets>(instance);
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

bool CountedSheets::counts(const Scan* sheet) const
{
    if (sheet == nullptr) return false;
    const auto it = first_.find(sheet->SID);
    return it != first_.end() && it->second == sheet;
}

} // namespace zembrik
