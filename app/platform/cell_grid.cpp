/*
 * Keeps a grid of cells in one row-major vector and paints it as a list with a selectable row. The
 * model settles sizes and bounds, and looks up fonts and alignment from cell to column to default.
 * The view reads the model only when it paints, measures or takes a click, so changes to the model
 * show after refresh(). Both selection by code and by click go through setSelectedRow, which keeps
 * the header out.
 */
#include "platform/cell_grid.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace zembrik {

CellGridModel::CellGridModel(int columns, int rows)
{
    setColumnCount(columns);
    setRowCount(rows);
}

void CellGridModel::setColumnCount(int columns)
{
    columns = std::max(columns, 1);
    // A new width moves every row's start, so the cells go into a fresh vector: with 3 columns
    // column 1 of row 2 is at index 7, with 5 at 11. columns_ is resized last because cell()
    // computes the old index from its size.
    std::vector<GridCell> cells(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns));
    const int keep = std::min(columns, columnCount());
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < keep; ++c) cells[static_cast<std::size_t>(r) * columns + c] = std::move(cell(c, r));
    cells_ = std::move(cells);
    columns_.resize(static_cast<std::size_t>(columns));
}

void CellGridModel::setRowCount(int rows)
{
    rows_ = std::max(rows, 1);
    // Rows lie one after another, so resizing adds or drops whole rows at the end and the kept
    // cells stay at their index. References got from cell() may not outlive this.
    cells_.resize(static_cast<std::size_t>(rows_) * columns_.size());
}

GridCell& CellGridModel::cell(int column, int row)
{
    // The column needs its own check: in a grid of 3 columns, column 3 of row 0 would otherwise
    // reach the first cell of row 1.
    if (column < 0 || column >= columnCount() || row < 0 || row >= rows_)
        throw std::out_of_range("grid cell outside the grid");
    return cells_[static_cast<std::size_t>(row) * columns_.size() + static_cast<std::size_t>(column)];
}

const GridCell& CellGridModel::cell(int column, int row) const
{
    return const_cast<CellGridModel*>(this)->cell(column, row);
}

Qt::Alignment CellGridModel::alignmentOf(int column, int row) const
{
    const GridCell& c = cell(column, row);
    return c.alignment ? *c.alignment : this->column(column).alignment;
}

QFont CellGridModel::fontOf(int column, int row, const QFont& base) const
{
    const GridCell& c = cell(column, row);
    if (c.font) return *c.font;
    if (this->column(column).font) return *this->column(column).font;
    return base;
}

CellGridView::CellGridView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    rowHeight_ = fontMetrics().height() + 6;
}

void CellGridView::refresh()
{
    // A selection past the end of a shortened model is dropped without a signal.
    if (selectedRow_ >= model_.rowCount()) selectedRow_ = -1;
    updateGeometry();
    update();
}

// Row 0 or a row outside the model clears the selection. No signal is sent, so code can call this
// without setting off its own rowSelected handler.
void CellGridView::setSelectedRow(int row)
{
    selectedRow_ = row > 0 && row < model_.rowCount() ? row : -1;
    update();
}

QSize CellGridView::sizeHint() const
{
    int width = 0;
    for (int c = 0; c < model_.columnCount(); ++c) width += model_.column(c).width;
    return {width + 2, rowHeight_ * model_.rowCount() + 2};
}

void CellGridView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QPalette& pal = palette();
    // Only the rows the event exposes: in its scroll area a roll of 100,000
    // pupils is millions of pixels high, of which a screenful is seen.
    const int step = std::max(rowHeight_, 1);
    const int first = std::max(event->rect().top() / step, 0);
    const int last = std::min(event->rect().bottom() / step, model_.rowCount() - 1);
    for (int r = first; r <= last; ++r) {
        int x = 0;
        const int y = r * rowHeight_;
        for (int c = 0; c < model_.columnCount(); ++c) {
            const int w = model_.column(c).width;
            const QRect rect(x, y, w, rowHeight_);
            const GridCell& cell = model_.cell(c, r);
            QColor back = r == 0 ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
            if (cell.background) back = *cell.background;
            if (r == selectedRow_ && r > 0) back = pal.color(QPalette::Highlight);
            p.fillRect(rect, back);
            p.setPen(pal.color(QPalette::Mid));
            // One less each way, since a drawn rectangle's outline reaches a pixel past its width
            // and height.
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            QRect inner = rect.adjusted(3, 0, -3, 0);
            if (!cell.icon.isNull()) {
                const int side = rowHeight_ - 4;
                cell.icon.paint(&p, QRect(inner.left(), y + 2, side, side));
                inner.setLeft(inner.left() + side + 2);
            }
            // The highlight wins over the cell's colour, which wins over the column's.
            QColor fore = cell.color ? *cell.color : model_.column(c).color.value_or(pal.color(QPalette::Text));
            if (r == selectedRow_ && r > 0) fore = pal.color(QPalette::HighlightedText);
            p.setPen(fore);
            p.setFont(model_.fontOf(c, r, font()));
            p.drawText(inner, static_cast<int>(model_.alignmentOf(c, r)), cell.text);
            x += w;
        }
    }
}

void CellGridView::mousePressEvent(QMouseEvent* event)
{
    const int row = static_cast<int>(event->position().y()) / std::max(rowHeight_, 1);
    if (row <= 0 || row >= model_.rowCount()) return;
    // Selects before the signal, so that handlers already see the new row in selectedRow().
    setSelectedRow(row);
    emit rowSelected(row);
}

} // namespace zembrik
