#include "lists/list_sort.h"

#include "model/number_text.h"
#include "model/turkish_order.h"
#include "platform/qt_text.h"

#include <QDateTime>

#include <algorithm>

namespace zembrik {
namespace {

const QString& Cell(const ListRow& r, int column)
{
    static const QString kEmpty;
    return column >= 0 && static_cast<std::size_t>(column) < r.cells.size() ? r.cells[static_cast<std::size_t>(column)]
                                                                            : kEmpty;
}

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// An integer cell; `empty` for a cell without text.
double IntCell(const ListRow& r, int column, double empty)
{
    const QString& s = Cell(r, column);
    if (s.trimmed().isEmpty()) return empty;
    return ParseIntLenient(toU16View(s));
}

double DecimalCell(const ListRow& r, int column, double empty)
{
    const QString& s = Cell(r, column);
    if (s.trimmed().isEmpty()) return empty;
    return ParseDoubleLenient(toU16View(s));
}

int Text(const ListRow& a, const ListRow& b, int column) { return CompareCellTexts(Cell(a, column), Cell(b, column)); }

int Int(const ListRow& a, const ListRow& b, int column, double empty)
{
    return Sign(IntCell(a, column, empty) - IntCell(b, column, empty));
}

// The grade column by the grade's code when both rows carry one.
int Grade(const ListRow& a, const ListRow& b)
{
    if (a.grade > 0 && b.grade > 0) return Sign(a.grade - b.grade);
    return Text(a, b, 2);
}

int CompareExams(int column, const ListRow& a, const ListRow& b)
{
    switch (column) {
    case 1: {
        int r = Text(a, b, 1);
        if (r == 0) r = Grade(a, b);
        return r != 0 ? r : Text(a, b, 3);
    }
    case 2: {
        int r = Grade(a, b);
        if (r == 0) r = Text(a, b, 1);
        return r != 0 ? r : Text(a, b, 3);
    }
    case 3:
    case 4:
        return Text(a, b, column);
    case 5:
        return Int(a, b, 5, 0);
    case 6: {
        // Among equal counts the longer exam comes first.
        const int r = Int(a, b, 6, 0);
        return r != 0 ? r : -Int(a, b, 5, 0);
    }
    default:
        return 0;
    }
}

int CompareMyExams(int column, const ListRow& a, const ListRow& b)
{
    if (column != 7) return CompareExams(column, a, b);
    int r = a.sortKey < b.sortKey ? -1 : a.sortKey > b.sortKey ? 1 : 0;
    if (r == 0) r = Text(a, b, 2);
    if (r == 0) r = Text(a, b, 1);
    return r != 0 ? r : Text(a, b, 3);
}

int CompareInstances(int column, const ListRow& a, const ListRow& b)
{
    switch (column) {
    case 2:
    case 4:
        return Sign(DateCellValue(Cell(a, column)) - DateCellValue(Cell(b, column)));
    case 3:
        return Int(a, b, 3, 0);
    default:
        return 0;
    }
}

int CompareStudents(int column, const ListRow& a, const ListRow& b)
{
    switch (column) {
    case 4:
        return Int(a, b, 4, -1);
    case 2:
    case 3:
        return Text(a, b, column);
    case 1: {
        const int r = Text(a, b, 1);
        return r != 0 ? r : Int(a, b, 4, -1);
    }
    case 10: {
        // Equal scores list the smaller number first when descending.
        const int r = Sign(DecimalCell(a, 10, -1.0) - DecimalCell(b, 10, -1.0));
        return r != 0 ? r : -Int(a, b, 4, -1);
    }
    default:
        return 0;
    }
}

} // namespace

int CompareListRows(ListKind kind, int column, const ListRow& a, const ListRow& b)
{
    switch (kind) {
    case ListKind::Exams:
        return CompareExams(column, a, b);
    case ListKind::Instances:
        return CompareInstances(column, a, b);
    case ListKind::Students:
        return CompareStudents(column, a, b);
    case ListKind::MyExams:
        return CompareMyExams(column, a, b);
    }
    return 0;
}

void SortListRows(std::vector<ListRow>& rows, ListKind kind, int column, bool ascending)
{
    std::stable_sort(rows.begin(), rows.end(), [&](const ListRow& a, const ListRow& b) {
        const int r = CompareListRows(kind, column, a, b);
        return ascending ? r < 0 : r > 0;
    });
}

double DateCellValue(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty()) return 0;
    static const char* const kForms[] = {"dd.MM.yyyy HH:mm:ss", "d.M.yyyy H:mm:ss", "dd.MM.yyyy HH:mm",
                                         "d.M.yyyy H:mm",       "dd.MM.yyyy",       "d.M.yyyy",
                                         "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"};
    for (const char* form : kForms) {
        const QDateTime t = QDateTime::fromString(s, QLatin1String(form));
        if (t.isValid()) return static_cast<double>(t.toSecsSinceEpoch());
    }
    const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
    return iso.isValid() ? static_cast<double>(iso.toSecsSinceEpoch()) : 0.0;
}

QString DateCellText(qint64 secondsSince1970)
{
    return QDateTime::fromSecsSinceEpoch(secondsSince1970).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

int CompareCellTexts(const QString& a, const QString& b) { return CompareTurkish(toU16View(a), toU16View(b)); }

} // namespace zembrik
