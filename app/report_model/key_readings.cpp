#include "report_model/key_readings.h"

#include "model/exam_lookups.h"

#include <algorithm>

namespace zembrik {

KeyReadings::Items KeyReadings::direct(const AnswerKey& key, int p) const
{
    return {FindFibAtKeyPosition(exam_, key, p), FindEssayAtKeyPosition(exam_, key, p)};
}

const KeyReadings::Key& KeyReadings::read(const AnswerKey& key)
{
    if (&key == lastKey_) return *last_;
    auto [it, added] = keys_.try_emplace(&key);
    Key& k = it->second;
    if (added) {
        int total = 0;
        for (const Section* s = exam_->sections.head; s != nullptr; s = s->next) total += std::max(s->NumQS, 0);
        const int count = std::max(KeyLength(key), total);
        k.positions = KeyPositions(key, count);
        k.items.resize(static_cast<std::size_t>(count));
        for (int p = 0; p < count; ++p) k.items[static_cast<std::size_t>(p)] = direct(key, p);
    }
    lastKey_ = &key;
    last_ = &k;
    return k;
}

KeyReadings::Items KeyReadings::at(const AnswerKey& key, int p)
{
    const Key& k = read(key);
    if (p >= 0 && p < static_cast<int>(k.items.size())) return k.items[static_cast<std::size_t>(p)];
    return direct(key, p);
}

KeyReadings::Question KeyReadings::of(const AnswerKey& key, int j)
{
    const Key& k = read(key);
    const int p = j >= 0 && j < static_cast<int>(k.positions.size()) ? k.positions[static_cast<std::size_t>(j)]
                                                                     : KeyPositionOf(key, j);
    const Items items = at(key, p);
    return {p, items.fib, items.essay};
}

} // namespace zembrik
