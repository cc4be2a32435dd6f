#pragma once
// A block of sheet cells.

namespace zembrik {

// Both corners inclusive, first <= last.
struct CellArea {
    int firstRow = 1;
    int firstCol = 1;
    int lastRow = 1;
    int lastCol = 1;

    bool contains(int row, int col) const
    {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
    bool intersects(const CellArea& o) const
    {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstCol <= o.lastCol && o.firstCol <= lastCol;
    }
    friend bool operator==(const CellArea&, const CellArea&) = default;
};

} // namespace zembrik
