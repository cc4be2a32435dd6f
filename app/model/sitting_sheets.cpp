/*
 * Picks the one sheet that counts for each pupil of a sitting and caches the outcome per sitting.
 * The rule sits in Offer, which both the full index and the single look-up use, so the two agree.
 * SittingSheetIndex guards the cache with a mutex and builds an index again when the sitting's
 * inputs or the exam differ from those it was made with. The cache is keyed by the sitting's
 * address and its indexes hold plain pointers to sheets, so a sitting being freed must be dropped
 * through ForgetSittingSheetIndex.
 */
#include "model/sitting_sheets.h"

#include "model/record_copies.h"

#include <mutex>
#include <utility>

namespace zembrik {

namespace {

// A sitting of 100,000 sheets takes some megabytes: the index of a sitting
// left alone for long gives way once this many are kept.
constexpr std::size_t kKeptSittings = 32;

// Which sheets can be scored follows the exam's keys as well as the
// sheets: the index is made again when either is newer.
struct MadeIndex {
    StatisticsInputs inputs;
    const Exam* exam = nullptr;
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
    // `chosen` is only compared by address and never read through.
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
    // A sheet that can be scored is final. For a pupil's sheets A (no key), B and C (both with a
    // key), A is taken first, B replaces it and C is passed over.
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
        // Scoring is checked only once a pupil has a second sheet, so a pupil with a single sheet
        // costs no look-up of the booklet.
        Counted counted{had, CanBeScored(exam, had)};
        Offer(counted, s, exam);
        if (counted.sheet != had) {
            sheets_.assign(s->SID, counted.sheet);
            replaced = true;
        }
    }
    // A later sheet that took a pupil's place stands where it stands in the list.
    if (replaced) {
        // The first pass listed each pupil at his first sheet. If his sheet at place 2 gave way to
        // the one at place 7, he must now stand at 7, so the list is made anew.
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
    // Ends at the pupil's first sheet that can be scored; otherwise it runs to the end of the list
    // and his first sheet stands.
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
    // Stamped before the search for the oldest entry, so the sitting asked for now has the highest
    // number and is not the one dropped.
    slot.used = ++cache.uses;
    const StatisticsInputs inputs = StatisticsInputsOf(exam, *instance);
    // `sheets` can be null in a slot that already existed, when building its first index threw; it
    // is then built now.
    if (!added && slot.sheets != nullptr && slot.inputs == inputs && slot.exam == exam) return slot.sheets;
    slot.inputs = inputs;
    slot.exam = exam;
    slot.sheets = std::make_shared<const CountedSheets>(exam, instance);
    // A copy of its own keeps the index alive for the caller whatever happens to the slots.
    std::shared_ptr<const CountedSheets> made = slot.sheets;
    // The 33rd sitting pushes out the one unused for longest, which brings the cache back to 32.
    // Holders of the dropped index keep it through their shared pointer.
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
