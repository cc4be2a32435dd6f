#pragma once
// The merged areas of a sheet, none overlapping another, kept so that the
// area over a cell, the areas an area touches and an area by its corners are
// found in logarithmic time: a sheet of a hundred thousand pupils holds
// hundreds of thousands of them.

#include "platform/cell_area.h"

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace zembrik {

class MergeIndex {
public:
    // The area over the cell, or null.
    const CellArea* at(int row, int col) const;
    // The areas that share a cell with `area`, each once, as slots.
    std::vector<std::size_t> touching(const CellArea& area) const;
    std::optional<std::size_t> find(const CellArea& area) const;
    const CellArea& operator[](std::size_t slot) const { return slots_[slot]; }

    // `area` must touch no area held.
    void add(const CellArea& area);
    void remove(std::size_t slot);
    // Narrows the area of `slot` to end at `lastCol` (not before its first).
    void setLastCol(std::size_t slot, int lastCol);
    void clear();

    // The areas held, oldest first (an area changed keeps its place).
    const std::vector<CellArea>& areas() const;

private:
    std::vector<CellArea> slots_;
    std::vector<bool> live_;
    // (row, first column) of each row an area covers, to the area's slot.
    std::map<std::pair<int, int>, std::size_t> rows_;
    mutable std::vector<CellArea> areas_;
    mutable bool areasCurrent_ = true;
};

} // namespace zembrik
