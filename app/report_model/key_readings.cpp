/*
 * Maps a question of booklet A to its place in a given key and fetches the fill-in or open-ended
 * item there, building the order maps and the item table on first use and keeping them for later
 * calls.
 */
#include "report_model/key_readings.h"

#include "model/exam_lookups.h"

#include <algorithm>

namespace zembrik {

SheetItems& KeyReadings::items()
{
    if (!items_) items_.emplace(exam_);
    return *items_;
}

const std::vector<int>& KeyReadings::positions(const AnswerKey& key)
{
    if (&key == lastKey_) return *last_;
    auto [it, added] = positions_.try_emplace(&key);
    if (added) {
        int total = 0;
        for (const Section* s = exam_->sections.head; s != nullptr; s = s->next) total += std::max(s->NumQS, 0);
        it->second = KeyPositions(key, std::max(KeyLength(key), total));
    }
    lastKey_ = &key;
    // Stays valid as the map grows, since a rehash of unordered_map does not move its elements.
    last_ = &it->second;
    return it->second;
}

KeyReadings::Items KeyReadings::at(const AnswerKey& key, int p)
{
    SheetItems& all = items();
    return {all.fibAt(key, p), all.essayAt(key, p)};
}

KeyReadings::Question KeyReadings::of(const AnswerKey& key, int j)
{
    const std::vector<int>& at = positions(key);
    const int p = j >= 0 && j < static_cast<int>(at.size()) ? at[static_cast<std::size_t>(j)] : KeyPositionOf(key, j);
    const Items items = this->at(key, p);
    return {p, items.fib, items.essay};
}

} // namespace zembrik
