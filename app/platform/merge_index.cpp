/*
 * Stores areas in slots and indexes every row an area covers by its first column, so that a lookup
 * is a search in one ordered map. Removing an area drops its row entries and marks the slot dead
 * without reusing it, so other slot numbers stay valid until clear(). The list that areas()
 * returns is a cache, rebuilt from the live slots after a removal or a narrowing.
 */
#include "platform/merge_index.h"

#include <algorithm>
#include <iterator>

namespace zembrik {

const CellArea* MergeIndex::at(int row, int col) const
{
    // As areas do not overlap, only the last one starting at or before the column can cover it.
    // With an area over columns 2 to 4, column 3 finds it and hits, while column 5 finds it and
    // misses.
    auto it = rows_.upper_bound({row, col});
    if (it == rows_.begin()) return nullptr;
    --it;
    if (it->first.first != row) return nullptr;
    const CellArea& area = slots_[it->second];
    return area.lastCol >= col ? &area : nullptr;
}

std::vector<std::size_t> MergeIndex::touching(const CellArea& area) const
{
    std::vector<std::size_t> found;
    for (int row = area.firstRow; row <= area.lastRow; ++row) {
        auto it = rows_.upper_bound({row, area.firstCol});
        // The area starting left of the first column may still reach it.
        if (it != rows_.begin()) {
            const auto before = std::prev(it);
            if (before->first.first == row && slots_[before->second].lastCol >= area.firstCol)
                found.push_back(before->second);
        }
        for (; it != rows_.end() && it->first.first == row && it->first.second <= area.lastCol; ++it)
            found.push_back(it->second);
    }
    // An area spanning several rows is found once for each row searched, so repeats are dropped.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::optional<std::size_t> MergeIndex::find(const CellArea& area) const
{
    const CellArea* over = at(area.firstRow, area.firstCol);
    if (over == nullptr || !(*over == area)) return std::nullopt;
    // The pointer from at() points into slots_, so its distance from the start is the slot number.
    return static_cast<std::size_t>(over - slots_.data());
}

void MergeIndex::add(const CellArea& area)
{
    const std::size_t slot = slots_.size();
    slots_.push_back(area);
    live_.push_back(true);
    for (int row = area.firstRow; row <= area.lastRow; ++row) rows_.emplace(std::pair{row, area.firstCol}, slot);
    if (areasCurrent_) areas_.push_back(area);
}

void MergeIndex::remove(std::size_t slot)
{
    const CellArea& area = slots_[slot];
    for (int row = area.firstRow; row <= area.lastRow; ++row) rows_.erase({row, area.firstCol});
    live_[slot] = false;
    areasCurrent_ = false;
}

void MergeIndex::setLastCol(std::size_t slot, int lastCol)
{
    // The row entries are keyed by the first column, which stays as it is, so rows_ needs no
    // change.
    slots_[slot].lastCol = std::max(lastCol, slots_[slot].firstCol);
    areasCurrent_ = false;
}

void MergeIndex::clear()
{
    slots_ = {};
    live_ = {};
    rows_ = {};
    areas_ = {};
    areasCurrent_ = true;
}

const std::vector<CellArea>& MergeIndex::areas() const
{
    if (!areasCurrent_) {
        areas_.clear();
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (live_[i]) areas_.push_back(slots_[i]);
        areasCurrent_ = true;
    }
    return areas_;
}

} // namespace zembrik
