#pragma once
// Values grouped by an int id, each group in the order given, all in one
// array: a large roll's thousands of classes or schools cost a few blocks,
// not a node and a vector each, to make and to free.

#include "model/id_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zembrik {

template <class V>
class GroupedById {
public:
    // `keyed` in order; `ids` about how many ids there are.
    void build(const std::vector<std::pair<int, V>>& keyed, std::size_t ids)
    {
        // The ranges' places are fixed before the table points at them.
        groups_.reserve(keyed.size());
        ranges_.reserve(ids);
        std::vector<std::uint32_t> groupOf;
        groupOf.reserve(keyed.size());
        for (const auto& [id, value] : keyed) {
            Range* r = ranges_.find(id);
            if (r == nullptr) {
                r = &groups_.emplace_back();
                ranges_.emplace(id, r);
            }
            ++r->size;
            groupOf.push_back(static_cast<std::uint32_t>(r - groups_.data()));
        }
        std::size_t at = 0;
        for (Range& r : groups_) {
            r.begin = at;
            at += r.size;
            r.size = 0;
        }
        values_.resize(keyed.size());
        for (std::size_t k = 0; k < keyed.size(); ++k) {
            Range& r = groups_[groupOf[k]];
            values_[r.begin + r.size++] = keyed[k].second;
        }
    }

    // Empty for an id without values.
    std::span<const V> of(int id) const
    {
        const Range* r = ranges_.find(id);
        return r != nullptr ? std::span<const V>(values_.data() + r->begin, r->size) : std::span<const V>();
    }

private:
    struct Range {
        std::size_t begin = 0, size = 0;
    };
    std::vector<Range> groups_;
    IdTable<Range> ranges_;
    std::vector<V> values_;
};

} // namespace zembrik
