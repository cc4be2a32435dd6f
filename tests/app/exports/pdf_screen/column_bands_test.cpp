// A PDF table's column bands: every column in exactly one band, in order,
// each band within the page beside the repeated key columns.

#include "exports/pdf_screen/column_bands.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// Feeds PdfColumnBands the width of the repeated key columns, the widths of the other columns and
// the page's room, then compares the column indexes it returns with hand-worked bands. A second
// pass checks the rules themselves, so a wrong expectation in the table can't hide a lost or
// repeated column.
TEST(PdfColumnBands, EachColumnOnceInOrderAndEachBandWithinThePage)
{
    struct Case {
        const char* name;
        double keys;
        std::vector<double> columns;
        double room;
        std::vector<std::vector<int>> bands;
    };
    const Case cases[] = {
        {"fits", 40, {10, 10, 10}, 100, {{0, 1, 2}}},
        {"fills the page exactly", 40, {20, 20, 20, 20}, 100, {{0, 1, 2}, {3}}},
        {"half millimetres", 30.5, {17, 17, 17}, 70, {{0, 1}, {2}}},
        {"three bands", 46, {19, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23}, 198, {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}},
        {"a column wider than a band", 40, {10, 80, 10}, 100, {{0}, {1}, {2}}},
        {"no columns", 40, {}, 100, {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<int>> bands = PdfColumnBands(c.keys, c.columns, c.room);
        EXPECT_EQ(bands, c.bands);
        int next = 0;
        for (const std::vector<int>& band : bands) {
            double used = c.keys;
            for (int col : band) {
                EXPECT_EQ(col, next++);
                used += c.columns[static_cast<std::size_t>(col)];
            }
            // A column wider than the room left by the keys still gets a band of its own, so a
            // band of one may exceed the page: 40 + 80 is more than 100.
            if (band.size() > 1) {
                EXPECT_LE(used, c.room);
            }
        }
        EXPECT_EQ(next, static_cast<int>(c.columns.size()));
    }
}

} // namespace
} // namespace zembrik
