#include "lists/list_sort.h"

#include "model/number_text.h"
#include "model/turkish_order.h"
#include "platform/qt_text.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <utility>

namespace zembrik {
namespace {

const QString& Cell(const ListRow& r, int column)
{
    static const QString kEmpty;
    return column >= 0 && static_cast<std::size_t>(column) < r.cells.size() ? r.cells[static_cast<std::size_t>(column)]
                                                                            : kEmpty;
}

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// What trimmed().isEmpty() says, without a copy of the cell: a sort reads a
// column of a hundred thousand rows.
bool Blank(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); });
}

// An integer cell; `empty` for a cell without text.
double IntCell(const QString& s, double empty)
{
    if (Blank(s)) return empty;
    return ParseIntLenient(toU16View(s));
}

double DecimalCell(const QString& s, double empty)
{
    if (Blank(s)) return empty;
    return ParseDoubleLenient(toU16View(s));
}

// The numbers a sort reads from the cells of its rows, each column read
// once for every row at its first use rather than at every comparison. A
// column is always read the same way (an integer, a decimal or a date, with
// the same value for no text).
class SortNumbers {
public:
    explicit SortNumbers(const std::vector<ListRow>& rows) : rows_(rows) {}
    template <class Read>
    double at(std::size_t row, int column, Read read) const
    {
        if (column < 0 || column >= kCached) return read(Cell(rows_[row], column));
        std::vector<double>& numbers = numbers_[static_cast<std::size_t>(column)];
        if (numbers.empty()) {
            numbers.reserve(rows_.size());
            for (const ListRow& r : rows_) numbers.push_back(read(Cell(r, column)));
        }
        return numbers[row];
    }

private:
    static constexpr int kCached = 12;
    const std::vector<ListRow>& rows_;
    mutable std::array<std::vector<double>, kCached> numbers_;
};

// A row as the comparators see it: its cells, and its numbers through the
// sort's cache when it has one.
class SortRow {
public:
    explicit SortRow(const ListRow& row) : row_(&row) {}
    SortRow(const std::vector<ListRow>& rows, std::size_t index, const SortNumbers& numbers)
        : row_(&rows[index]), numbers_(&numbers), index_(index)
    {}
    const ListRow& row() const { return *row_; }
    const QString& cell(int column) const { return Cell(*row_, column); }
    template <class Read>
    double number(int column, Read read) const
    {
        return numbers_ != nullptr ? numbers_->at(index_, column, read) : read(cell(column));
    }

private:
    const ListRow* row_;
    const SortNumbers* numbers_ = nullptr;
    std::size_t index_ = 0;
};

int Text(const SortRow& a, const SortRow& b, int column) { return CompareCellTexts(a.cell(column), b.cell(column)); }

int Int(const SortRow& a, const SortRow& b, int column, double empty)
{
    const auto read = [empty](const QString& s) { return IntCell(s, empty); };
    return Sign(a.number(column, read) - b.number(column, read));
}

int Decimal(const SortRow& a, const SortRow& b, int column, double empty)
{
    const auto read = [empty](const QString& s) { return DecimalCell(s, empty); };
    return Sign(a.number(column, read) - b.number(column, read));
}

int Date(const SortRow& a, const SortRow& b, int column)
{
    return Sign(a.number(column, DateCellValue) - b.number(column, DateCellValue));
}

// The grade column by the grade's code when both rows carry one.
int Grade(const SortRow& a, const SortRow& b)
{
    if (a.row().grade > 0 && b.row().grade > 0) return Sign(a.row().grade - b.row().grade);
    return Text(a, b, 2);
}

int CompareExams(int column, const SortRow& a, const SortRow& b)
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

int CompareMyExams(int column, const SortRow& a, const SortRow& b)
{
    if (column != 7) return CompareExams(column, a, b);
    const qint64 x = a.row().sortKey;
    const qint64 y = b.row().sortKey;
    int r = x < y ? -1 : x > y ? 1 : 0;
    if (r == 0) r = Text(a, b, 2);
    if (r == 0) r = Text(a, b, 1);
    return r != 0 ? r : Text(a, b, 3);
}

int CompareInstances(int column, const SortRow& a, const SortRow& b)
{
    switch (column) {
    case 2:
    case 4:
        return Date(a, b, column);
    case 3:
        return Int(a, b, 3, 0);
    default:
        return 0;
    }
}

int CompareStudents(int column, const SortRow& a, const SortRow& b)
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
        const int r = Decimal(a, b, 10, -1.0);
        return r != 0 ? r : -Int(a, b, 4, -1);
    }
    default:
        return 0;
    }
}

int CompareSortRows(ListKind kind, int column, const SortRow& a, const SortRow& b)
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

// The columns a kind compares by their one number and nothing else, with
// how that number is read; null for the others.
using CellRead = double (*)(const QString&);
double IntOrZero(const QString& s) { return IntCell(s, 0); }
double IntOrNone(const QString& s) { return IntCell(s, -1); }

CellRead SoleNumberOf(ListKind kind, int column)
{
    switch (kind) {
    case ListKind::Exams:
    case ListKind::MyExams:
        return column == 5 ? IntOrZero : nullptr;
    case ListKind::Instances:
        if (column == 2 || column == 4) return DateCellValue;
        return column == 3 ? IntOrZero : nullptr;
    case ListKind::Students:
        return column == 4 ? IntOrNone : nullptr;
    }
    return nullptr;
}

} // namespace

int CompareListRows(ListKind kind, int column, const ListRow& a, const ListRow& b)
{
    return CompareSortRows(kind, column, SortRow(a), SortRow(b));
}

void SortListRows(std::vector<ListRow>& rows, ListKind kind, int column, bool ascending)
{
    std::vector<std::size_t> order(rows.size());
    if (const CellRead read = SoleNumberOf(kind, column)) {
        // Each row's number beside its place: a sort of a large roll compares
        // in one contiguous block and never goes back to the rows.
        std::vector<std::pair<double, std::size_t>> keyed(rows.size());
        for (std::size_t i = 0; i < keyed.size(); ++i) keyed[i] = {read(Cell(rows[i], column)), i};
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : a.first > b.first;
        });
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = keyed[i].second;
    } else {
        const SortNumbers numbers(rows);
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int r = CompareSortRows(kind, column, SortRow(rows, a, numbers), SortRow(rows, b, numbers));
            return ascending ? r < 0 : r > 0;
        });
    }
    std::vector<ListRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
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
