/*
 * Implements the storage and lookups behind a report frame. Fill functions append items and write
 * grid cells, which grow the grid on demand; readers then use the const lookups, which change
 * nothing and answer an absent cell with null, empty text or the grid's defaults. Cell storage is
 * lazy and rows may differ in length, so readers should go through find, text, colorOf and fontOf
 * rather than index cells directly. Growing a container can move its elements, so references into
 * it are short-lived.
 */
#include "report_model/frame_model.h"

#include "report_model/build_steps.h"

#include <algorithm>

namespace zembrik {

std::u16string_view ControlTypeName(ControlType type)
{
    switch (type) {
    case ControlType::Label:
        return u"TLabel";
    case ControlType::StaticText:
        return u"TStaticText";
    case ControlType::SpeedButton:
        return u"TSpeedButton";
    case ControlType::CheckBox:
        return u"TCheckBox";
    case ControlType::ComboBox:
        return u"TComboBox";
    case ControlType::Chart:
        return u"TChart";
    case ControlType::Grid:
        return u"TIconGrid";
    case ControlType::Gauge:
        return u"TCGauge";
    case ControlType::Tree:
        return u"TTreeView";
    }
    // Reached only by a value outside the enumeration; with no default label, compilers can warn
    // when a new enumerator lacks a case.
    return u"";
}

// Only default construction counts as a step; copying or moving a finished frame does not.
FrameModel::FrameModel() { BuildStep(); }

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z by hand, so the result does not depend on the locale: 'I' always matches
        // 'i'. Other bytes must be equal.
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (low(a[i]) != low(b[i])) return false;
    }
    return true;
}

void GridModel::resize(int cols, int rows, int colWidth, int rowHeight)
{
    // assign replaces old sizes, alignments and cells, so a resize also empties the grid; its own
    // font and colour stay.
    colWidths.assign(static_cast<std::size_t>(cols), colWidth);
    rowHeights.assign(static_cast<std::size_t>(rows), rowHeight);
    colAlign.assign(static_cast<std::size_t>(cols), FrameAlign::Left);
    // A row's cells come at its first write: design rows a report leaves
    // empty cost no memory (a large page holds thousands of grids).
    cells.assign(static_cast<std::size_t>(rows), {});
    // Row colours come with the first one set: most grids have none.
    rowColor.clear();
    rowColorSet.clear();
}

FrameCell& GridModel::cell(int col, int row)
{
    // A written row is as wide as the grid; only a new column widens them.
    if (col >= colCount()) {
        // With three columns, the last 50 wide, cell(5, 0) makes six, the new ones 50 wide as
        // well; 64 serves only a grid without columns.
        const int width = colWidths.empty() ? 64 : colWidths.back();
        colWidths.resize(static_cast<std::size_t>(col) + 1, width);
        colAlign.resize(colWidths.size(), colAlign.empty() ? FrameAlign::Left : colAlign.back());
        for (auto& r : cells)
            if (!r.empty()) r.resize(colWidths.size());
    }
    if (row >= rowCount()) setRowCount(row + 1);
    std::vector<FrameCell>& r = cells[static_cast<std::size_t>(row)];
    if (r.size() <= static_cast<std::size_t>(col)) r.resize(colWidths.size()); // also a trimmed row
    return r[static_cast<std::size_t>(col)];
}

void GridModel::startRow(int row, int width)
{
    if (width <= 0) return;
    // Writing the last wanted column widens the grid and gives the row its cells, so the empty
    // test below then leaves it alone.
    if (width > colCount()) cell(width - 1, row);
    if (row >= rowCount()) setRowCount(row + 1);
    std::vector<FrameCell>& r = cells[static_cast<std::size_t>(row)];
    if (r.empty()) r.resize(static_cast<std::size_t>(width));
}

void GridModel::trimRows()
{
    // A cell without text still counts as used if it has its own font, colour or background.
    // Trimming stops at the last used cell, so gaps before it remain.
    const auto plain = [](const FrameCell& c) {
        return c.text.empty() && !c.hasFont && !c.hasColor && !c.hasBackground;
    };
    for (std::vector<FrameCell>& r : cells) {
        std::size_t used = r.size();
        while (used > 0 && plain(r[used - 1])) --used;
        if (used == r.size()) continue;
        r.resize(used);
        // resize alone keeps the capacity; this asks for the memory back.
        r.shrink_to_fit();
    }
}

void GridModel::setRowCount(int rows)
{
    const int height = rowHeights.empty() ? 20 : rowHeights.back();
    rowHeights.resize(static_cast<std::size_t>(rows), height);
    cells.resize(rowHeights.size());
    // Colours are cut along with the rows but not extended here; colorOf checks the bounds for
    // rows added later.
    if (rowColorSet.size() > rowHeights.size()) {
        rowColor.resize(rowHeights.size());
        rowColorSet.resize(rowHeights.size());
    }
}

const FrameCell* GridModel::find(int col, int row) const
{
    if (row < 0 || col < 0 || row >= static_cast<int>(cells.size())) return nullptr;
    const auto& r = cells[static_cast<std::size_t>(row)];
    return col < static_cast<int>(r.size()) ? &r[static_cast<std::size_t>(col)] : nullptr;
}

std::u16string_view GridModel::text(int col, int row) const
{
    const FrameCell* c = find(col, row);
    return c ? std::u16string_view(c->text) : std::u16string_view();
}

void GridModel::setRowColor(int row, FrameColor c)
{
    if (row >= rowCount()) setRowCount(row + 1);
    // The filler colour is never read while its flag is false, so a later change of the grid's
    // colour still reaches those rows.
    rowColor.resize(rowHeights.size(), color);
    rowColorSet.resize(rowHeights.size(), false);
    rowColor[static_cast<std::size_t>(row)] = c;
    rowColorSet[static_cast<std::size_t>(row)] = true;
}

FrameColor GridModel::colorOf(int col, int row) const
{
    // The cell's own colour wins, then the row's, then the grid's.
    if (const FrameCell* c = find(col, row); c && c->hasColor) return c->color;
    const auto r = static_cast<std::size_t>(row);
    if (row >= 0 && r < rowColorSet.size() && r < rowColor.size() && rowColorSet[r]) return rowColor[r];
    return color;
}

FontSpec GridModel::fontOf(int col, int row) const
{
    if (const FrameCell* c = find(col, row); c && c->hasFont) return c->font;
    return font;
}

FrameAlign GridModel::alignOf(int col) const
{
    return col >= 0 && col < static_cast<int>(colAlign.size()) ? colAlign[static_cast<std::size_t>(col)]
                                                               : FrameAlign::Left;
}

ChartSeries* ChartModel::find(std::string_view seriesName)
{
    // Series names must match exactly, case included, unlike the item, grid and chart lookups.
    for (auto& s : series)
        if (s.name == seriesName) return &s;
    return nullptr;
}

FrameItem& FrameModel::add(FrameItem item)
{
    items.push_back(std::move(item));
    // The reference holds until the next add, which may reallocate items.
    return items.back();
}

namespace {
template <class V>
auto* FindNamed(V& v, std::string_view name)
{
    for (auto& e : v)
        if (SameNameIgnoringCase(e.name, name)) return &e;
    // The cast gives null the same pointer type as the loop's return, const or not, as auto*
    // needs. decltype does not evaluate front(), so an empty list is fine.
    return static_cast<decltype(&v.front())>(nullptr);
}
} // namespace

FrameItem* FrameModel::item(std::string_view name) { return FindNamed(items, name); }
const FrameItem* FrameModel::item(std::string_view name) const { return FindNamed(items, name); }
GridModel* FrameModel::grid(std::string_view name) { return FindNamed(grids, name); }
const GridModel* FrameModel::grid(std::string_view name) const { return FindNamed(grids, name); }
ChartModel* FrameModel::chart(std::string_view name) { return FindNamed(charts, name); }
const ChartModel* FrameModel::chart(std::string_view name) const { return FindNamed(charts, name); }

void FrameModel::keepRequest(const ReportRequest& r)
{
    request = r;
    // Clears the links in the copy only; the caller's request keeps its own.
    request.newer = nullptr;
    request.older = nullptr;
    hasRequest = true;
}

bool ItemVisible(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i != nullptr && i->visible;
}

} // namespace zembrik
