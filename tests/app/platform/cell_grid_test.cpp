// A grid paints only what is exposed, and what it paints there is what a
// whole paint shows.

#include "platform/cell_grid.h"

#include "qt_app.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

TEST(CellGrid, AnExposedBandShowsTheSameRowsAsTheWholeGrid)
{
    test::QtApp app;
    CellGridView grid;
    CellGridModel& m = grid.model();
    m.setColumnCount(3);
    m.setRowCount(200);
    for (int c = 0; c < 3; ++c) m.column(c).width = 80;
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 3; ++c) m.cell(c, r).text = QStringLiteral("%1/%2").arg(r).arg(c);
    grid.refresh();
    grid.resize(grid.sizeHint());
    const int row = grid.rowHeight();

    QImage whole(grid.size(), QImage::Format_ARGB32);
    grid.render(&whole);
    // Bands that start and end inside a row, at the top, in the middle and
    // at the foot.
    for (const QRect band : {QRect(0, 0, 240, row / 2), QRect(0, 57 * row + row / 3, 240, 4 * row),
                             QRect(40, 199 * row - 3, 120, row + 3)}) {
        QImage part(grid.size(), QImage::Format_ARGB32);
        part.fill(Qt::black);
        grid.render(&part, band.topLeft(), QRegion(band));
        EXPECT_EQ(part.copy(band), whole.copy(band)) << band.y();
    }
}

} // namespace
} // namespace zembrik
