/*
 * Describes the main window's list grids and does the arithmetic for a window resize. A grid is
 * found by its name, and its header texts are fetched through the numbers in its row. ResizeDelta
 * first decides whether a change counts, and ResizeListColumns then spreads it over the widths by
 * fixed shares.
 */
#include "shell/list_columns.h"

#include "model/ui_text_tables.h"

#include <cmath>
#include <cstdlib>

namespace zembrik {

const std::array<ListGridSpec, 8>& ListGridSpecs()
{
    static const std::array<ListGridSpec, 8> kSpecs{{
        {"StudentList1", 11, {0, 1, 4, 5, 6, 7, 8, 9, 10}, {9, 10, 11, 12, 13, 14, 15, 28, 16, 17}},
        {"ExamListGrid", 7, {0, 1, 2, 5, 6}, {0, 1, 2, 3, 4, 5}},
        {"InstanceListGrid", 5, {0, 2, 3, 4}, {2, 6, 7, 8}},
        {"MyExamListGrid", 9, {0, 1, 2, 5, 6}, {0, 1, 2, 3, 4, 5, 22, 27}},
        {"MyInstanceListGrid", 5, {0, 2, 3, 4}, {2, 6, 7, 8}},
        {"MyClassListGrid", 4, {0, 1, 2}, {19, 20, 21}},
        {"MyTeacherListGrid", 4, {0, 1}, {9, 10, 11}},
        {"MyStudentListGrid", 5, {0, 1, 4}, {9, 10, 11, 12}},
    }};
    return kSpecs;
}

const ListGridSpec* FindListGridSpec(std::string_view name)
{
    for (const ListGridSpec& spec : ListGridSpecs())
        if (spec.name == name) return &spec;
    return nullptr;
}

// Title i belongs to column i + 1, so StudentList1's ten entries fill columns 1 to 10 of its 11.
std::vector<std::u16string> ListColumnTitles(const ListGridSpec& spec)
{
    std::vector<std::u16string> titles(static_cast<std::size_t>(spec.columns));
    for (std::size_t i = 0; i < spec.titles.size() && i + 1 < titles.size(); ++i)
        if (spec.titles[i] >= 0)
            titles[i + 1] = GetText(kListColumnText0.form, kListColumnText0.object, spec.titles[i]);
    return titles;
}

std::optional<int> ResizeDelta(int currentWidth, int referenceWidth)
{
    const int d = currentWidth - referenceWidth;
    if (std::abs(d) <= 10) return std::nullopt;
    return d;
}

// Old 100, d 40 and k 1/16 make 102.5, and with the 0.5 added 103.
int ScaledBy(int old, int d, double k) { return static_cast<int>(std::trunc(old + d * k + 0.5)); }

void ResizeListColumns(std::string_view grid, std::vector<int>& widths, int d)
{
    auto scale = [&](std::initializer_list<int> columns, double k) {
        // A grid that has fewer widths than the rule names is scaled as far as it goes.
        for (int c : columns)
            if (c < static_cast<int>(widths.size())) widths[c] = ScaledBy(widths[c], d, k);
    };
    const int n = static_cast<int>(widths.size());
    // Each grid's shares add up to 1, here 4 * 1/16 + 2 * 3/8, so the columns together take up d
    // apart from rounding. Column 0 has no share and keeps its width.
    if (grid == "MyExamListGrid") {
        scale({1, 2, 3, 7}, 1.0 / 16);
        scale({4, 8}, 3.0 / 8);
    } else if (grid == "ExamListGrid") {
        scale({1, 2, 5, 6}, 1.0 / 16);
        scale({3}, 1.0 / 8);
        scale({4}, 5.0 / 8);
    } else if ((grid == "InstanceListGrid" || grid == "MyInstanceListGrid") && n > 1) {
        for (int c = 1; c < n; ++c) widths[c] = ScaledBy(widths[c], d, 1.0 / (n - 1));
    }
}

} // namespace zembrik
