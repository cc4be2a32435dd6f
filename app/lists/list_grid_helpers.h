#pragma once
// What every list tab of the main window does alike: placing its named
// controls in a row, showing rows on a cell grid (row 0 the titles, column 0
// the running number), marking the selected row and finding rows by record id.

#include "lists/list_sort.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>
#include <QStringList>

#include <optional>
#include <vector>

namespace zembrik {

class CellGridView;
struct ExamInstance;

// A new control named `name` at the end of `row`.
template <class W>
W* Make(QWidget* parent, const char* name, QBoxLayout* row)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    row->addWidget(w);
    return w;
}

// A combo of `items`, the first chosen, as wide as its texts.
QComboBox* Combo(QWidget* parent, const char* name, QBoxLayout* row, const QStringList& items);
// A button that starts disabled: the lists enable what the selection allows.
QPushButton* Button(QWidget* parent, const char* name, QBoxLayout* row, const QString& text);

// Shows `rows` on `grid`; an empty list still shows one empty row. Row colours
// only when `colourRows`.
void ShowRows(CellGridView* grid, const std::vector<ListRow>& rows, int columns, bool colourRows);
// Marks `row` (1-based; 0 or less: none) as the grid's selected row.
void SelectRow(CellGridView* grid, int row);
// The record id of grid row `row`, 0 for none.
int IdAt(const std::vector<ListRow>& rows, int row);
// The grid row of record `id`, -1 when it is not listed.
int RowOfId(const std::vector<ListRow>& rows, int id);
// Sets a grade combo for the logged-in user: a user bound to one grade sees
// it chosen and fixed, any other user "all" and a free choice. Returns the
// grade filter that goes with it.
int ApplyUserGrade(QComboBox* combo, int userGrade);
// After a sheet was stored: the sitting's sheet count and send time in the
// selected row of its grid (column 3 and 4), when a row is selected.
void ShowSittingCounts(CellGridView* grid, std::vector<ListRow>& rows, const ExamInstance& instance);

// The row a key moves a list grid's selection to: `at` is the selected row
// (0 or less: none), `rows` the rows under the titles. Down from no row and
// Home go to the first, End to the last, Page Down and Page Up ten rows on,
// never past the ends. None for a key that does not move the selection.
std::optional<int> GridKeyRow(int key, int at, int rows);
// Moves the grid's selection by a key press on it (and says so by its
// rowSelected); false for any other event, which the caller passes on.
bool MoveGridSelection(QObject* watched, QEvent* event);

} // namespace zembrik
