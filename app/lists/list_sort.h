#pragma once
// The rows of the catalogue lists and their column comparators. Each row
// carries its record's id, so a sort moves ids with their rows; texts
// compare in the one Turkish order of every desktop (CompareTurkish).

#include <QColor>
#include <QString>

#include <vector>

namespace zembrik {

struct ListRow {
    int id = 0;
    std::vector<QString> cells;
    QColor colour = Qt::black;
    // A key the cells do not show (own exams: the first sitting's time).
    qint64 sortKey = 0;
    // The exam's grade code, which orders the grade column (its text need
    // not sort: "Grade 12" before "Grade 5"); 0 sorts by the text.
    int grade = 0;
};

enum class ListKind { Exams, Instances, Students, MyExams };

// Row a against row b in one column: negative, zero or positive. Columns
// without a key compare equal.
int CompareListRows(ListKind kind, int column, const ListRow& a, const ListRow& b);

// A stable sort by the column, ascending or descending.
void SortListRows(std::vector<ListRow>& rows, ListKind kind, int column, bool ascending);

// A date cell as seconds since 1970: the fixed form "dd.MM.yyyy HH:mm:ss",
// or a shorter or ISO form; 0 for an empty or unreadable cell.
double DateCellValue(const QString& text);

// The fixed form dates are written in.
QString DateCellText(qint64 secondsSince1970);

// Two cell texts in the Turkish order: negative, zero or positive.
int CompareCellTexts(const QString& a, const QString& b);

} // namespace zembrik
