#pragma once
// Where an .xls workbook holds formulas. FreeXL gives a formula cell as
// empty, whatever value the file keeps for it; the imports name such a cell
// instead of taking it as empty. The file is read as outside input: every
// offset is checked, chains are bounded, and a file this reader cannot
// follow simply has no formulas found.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zembrik {

struct XlsSheetFormulas {
    std::u16string name;                    // the sheet's name
    std::vector<std::pair<int, int>> cells; // (row, column), from 1
};

// The worksheets of the workbook file `bytes` in their order, each with its
// formula cells.
std::vector<XlsSheetFormulas> XlsFormulaCells(std::string_view bytes);

} // namespace zembrik
