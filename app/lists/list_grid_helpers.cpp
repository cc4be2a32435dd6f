/*
 * Fills and drives the cell grids that show a list of records. Grid row r shows rows[r - 1],
 * because row 0 holds the titles, and the functions here convert between the two. ShowRows clears
 * the marking in the cells it rewrites, so SelectRow has to come after it. Key presses go through
 * MoveGridSelection, which asks GridKeyRow for the target row and emits rowSelected for listeners
 * to act on.
 */
#include "lists/list_grid_helpers.h"

#include "lists/list_lookups.h"
#include "lists/list_rows.h"

#include "model/exam_records.h"
#include "platform/cell_grid.h"
#include "platform/qt_text.h"

#include <QColor>
#include <QKeyEvent>

#include <algorithm>

namespace zembrik {

QComboBox* Combo(QWidget* parent, const char* name, QBoxLayout* row, const QStringList& items)
{
    auto* c = Make<QComboBox>(parent, name, row);
    c->addItems(items);
    c->setCurrentIndex(items.isEmpty() ? -1 : 0);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

QPushButton* Button(QWidget* parent, const char* name, QBoxLayout* row, const QString& text)
{
    auto* b = Make<QPushButton>(parent, name, row);
    b->setText(text);
    b->setEnabled(false);
    return b;
}

void ShowRows(CellGridView* grid, const std::vector<ListRow>& rows, int columns, bool colourRows)
{
    CellGridModel& m = grid->model();
    const int count = static_cast<int>(rows.size());
    // Five records give 6 grid rows, titles included; none gives 2, and row 1 is then blanked
    // through the null `row` below.
    m.setRowCount(count + (count == 0 ? 2 : 1));
    const int shown = std::min(columns, m.columnCount());
    for (int r = 1; r < m.rowCount(); ++r) {
        const ListRow* row = r <= count ? &rows[static_cast<std::size_t>(r - 1)] : nullptr;
        for (int c = 0; c < shown; ++c) {
            GridCell& cell = m.cell(c, r);
            cell.background.reset();
            if (row == nullptr) {
                cell.text.clear();
                cell.color.reset();
                continue;
            }
            const auto at = static_cast<std::size_t>(c);
            // Numbered by place in the grid, not from the stored cells[0], so the column still
            // runs 1, 2, 3 after the rows were sorted.
            if (c == 0)
                cell.text = RowNumberText(r);
            else if (at < row->cells.size())
                cell.text = row->cells[at];
            else
                cell.text.clear();
            if (colourRows)
                cell.color = row->colour;
            else
                cell.color.reset();
        }
    }
    grid->refresh();
}

int ApplyUserGrade(QComboBox* combo, int userGrade)
{
    if (userGrade < 1) {
        combo->setEnabled(true);
        combo->setCurrentIndex(0);
        return 0;
    }
    const int item = GradeComboIndex(userGrade);
    // Grade 5 gives item 3. An item past the combo's end becomes -1, nothing chosen, but the grade
    // is still returned as the filter.
    combo->setCurrentIndex(item < combo->count() ? item : -1);
    combo->setEnabled(false);
    return userGrade;
}

void SelectRow(CellGridView* grid, int row)
{
    CellGridModel& m = grid->model();
    for (int r = 1; r < m.rowCount(); ++r) {
        GridCell& cell = m.cell(0, r);
        if (r == row) {
            cell.color = QColor(Qt::white);
            cell.background = QColor(0x80, 0, 0);
        } else {
            // The mark lives in column 0 alone, so a row colour that ShowRows put in that column
            // is cleared here too.
            cell.color.reset();
            cell.background.reset();
        }
    }
    grid->setSelectedRow(row);
    grid->refresh();
}

int IdAt(const std::vector<ListRow>& rows, int row)
{
    return row > 0 && row <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row - 1)].id : 0;
}

int RowOfId(const std::vector<ListRow>& rows, int id)
{
    if (id <= 0) return -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return static_cast<int>(i) + 1;
    return -1;
}

void ShowSittingCounts(CellGridView* grid, std::vector<ListRow>& rows, const ExamInstance& instance)
{
    const int row = grid->selectedRow();
    if (row <= 0 || row > static_cast<int>(rows.size())) return;
    ListRow& r = rows[static_cast<std::size_t>(row - 1)];
    // Stored in the row as well as the grid, so a later ShowRows of these rows keeps the new
    // values. The row must have at least five cells, as InstanceRow makes them.
    r.cells[3] = QString::number(SittingSheetCount(instance));
    r.cells[4] = toQString(instance.STS);
    grid->model().setText(3, row, r.cells[3]);
    grid->model().setText(4, row, r.cells[4]);
    grid->refresh();
}

std::optional<int> GridKeyRow(int key, int at, int rows)
{
    constexpr int kPage = 10;
    int row = at;
    switch (key) {
    case Qt::Key_Down:
        row = at < 1 ? 1 : at + 1;
        break;
    case Qt::Key_Up:
        row = at - 1;
        break;
    case Qt::Key_PageDown:
        row = at < 1 ? kPage : at + kPage;
        break;
    case Qt::Key_PageUp:
        row = at - kPage;
        break;
    case Qt::Key_Home:
        row = 1;
        break;
    case Qt::Key_End:
        row = rows;
        break;
    default:
        return std::nullopt;
    }
    // With 100 rows, Page Down from 95 gives 105, cut to 100; Up with nothing selected ends at 1.
    // The inner max keeps the upper bound from falling below the lower one when `rows` is 0.
    return std::clamp(row, 1, std::max(rows, 1));
}

bool MoveGridSelection(QObject* watched, QEvent* event)
{
    auto* grid = qobject_cast<CellGridView*>(watched);
    if (grid == nullptr || event->type() != QEvent::KeyPress) return false;
    const int rows = grid->model().rowCount() - 1;
    const int at = grid->selectedRow();
    const std::optional<int> row = GridKeyRow(static_cast<QKeyEvent*>(event)->key(), at, rows);
    if (!row) return false;
    if (*row != at && rows >= 1) {
        grid->setSelectedRow(*row);
        emit grid->rowSelected(*row);
    }
    // A movement key is consumed even when the selection is already at the end and no signal went
    // out.
    return true;
}

} // namespace zembrik
