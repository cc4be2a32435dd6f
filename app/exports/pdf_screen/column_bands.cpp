/*
 * Splits a table's non-key columns into page-wide groups: the table is described as a print frame,
 * ColumnBands chooses the cuts, and each strip is turned back into column indexes.
 */
#include "exports/pdf_screen/column_bands.h"

#include "report_model/report_printing.h"

#include <cmath>

namespace zembrik {

namespace {

// Printing cuts in whole screen pixels; hundredths of a millimetre keep the
// table's widths as they are.
int Units(double mm) { return static_cast<int>(std::lround(mm * 100)); }

} // namespace

std::vector<std::vector<int>> PdfColumnBands(double keysMm, const std::vector<double>& columnsMm, double roomMm)
{
    PrintFrame frame;
    frame.keyWidth = Units(keysMm);
    std::vector<int> lefts;
    int x = frame.keyWidth;
    for (double mm : columnsMm) {
        lefts.push_back(x);
        x += Units(mm);
        frame.cuts.push_back(x);
    }
    frame.width = x;
    std::vector<std::vector<int>> bands;
    for (const PrintColumns& band : ColumnBands(frame, 1.0, Units(roomMm), frame.keyWidth)) {
        std::vector<int> columns;
        // A column belongs to the band holding its left edge; one that starts exactly on a cut
        // goes to the later band.
        for (std::size_t c = 0; c < lefts.size(); ++c)
            if (lefts[c] >= band.from && lefts[c] < band.to) columns.push_back(static_cast<int>(c));
        // An empty first band is kept, so key columns with nothing beside them still get a table.
        if (!columns.empty() || bands.empty()) bands.push_back(std::move(columns));
    }
    return bands;
}

} // namespace zembrik
