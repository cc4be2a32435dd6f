#pragma once
// The main window's list grids: their columns, which of them are centred,
// their title entries, and the rule that widens their columns with the
// window. Plain data and arithmetic, no widgets.

#include "model/store_status.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zembrik {

struct ListGridSpec {
    std::string_view name;
    int columns = 0;
    std::vector<int> centred;
    // Title entry of ("NoForm","ListColumn",n) for columns 1 on; -1 none.
    std::vector<int> titles;
};

// The eight grids in the order the window prepares them.
const std::array<ListGridSpec, 8>& ListGridSpecs();
const ListGridSpec* FindListGridSpec(std::string_view name);

// The header texts of a grid: column 0 empty, a missing entry empty.
std::vector<std::u16string> ListColumnTitles(const ListGridSpec& spec);

// The width change d that a resize applies, or none when the window's width
// moved by 10 pixels or less from the reference.
std::optional<int> ResizeDelta(int currentWidth, int referenceWidth);
// trunc(old + d * k + 0.5), toward zero.
int ScaledBy(int old, int d, double k);
// Widens (or narrows) the named grid's column widths by d; grids the rule
// does not name are left alone.
void ResizeListColumns(std::string_view grid, std::vector<int>& widths, int d);

inline constexpr UiTextRef kListColumnText0{"NoForm", "ListColumn", 0};

} // namespace zembrik
