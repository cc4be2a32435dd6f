/*
 * Turns the own school's linked lists into display rows, orders those rows and carries out the
 * edits that touch more than one record. The row builders walk the registry, drop what the filters
 * exclude and write each record's id and cell texts into a ListRow. Sorting then works on the cell
 * texts alone, going back to the registry only to learn the grade of the class named in a cell. A
 * combo item passes through OwnSchoolSortColumn to become the column that CompareOwnSchoolRows
 * switches on. Deletions clear the ids pointing at a record before that record is removed.
 */
#include "lists/own_school_rows.h"

#include "lists/list_lookups.h"

#include "platform/qt_text.h"

#include <algorithm>

namespace zembrik {
namespace {

QString Joined(const auto& first, const auto& last) { return toQString(first) + QLatin1Char(' ') + toQString(last); }

// A column outside the row yields a shared empty string instead of an out-of-range access. It is
// static because the function returns a reference, which must outlive the call.
const QString& Cell(const ListRow& r, int column)
{
    static const QString kEmpty;
    return column >= 0 && static_cast<std::size_t>(column) < r.cells.size() ? r.cells[static_cast<std::size_t>(column)]
                                                                            : kEmpty;
}

int Text(const ListRow& a, const ListRow& b, int column) { return CompareCellTexts(Cell(a, column), Cell(b, column)); }

// The cells hold text, so both are parsed back; toInt gives 0 for text that is not a number.
// Comparing instead of subtracting avoids overflow with large numbers.
int Number(const ListRow& a, const ListRow& b, int column)
{
    const int x = Cell(a, column).toInt();
    const int y = Cell(b, column).toInt();
    return x < y ? -1 : x > y ? 1 : 0;
}

// A row keeps its class only as the displayed name, not as an id, so the record is looked up again
// by that name.
const Class* ClassOf(const ListRegistry& lists, const ListRow& r, int column)
{
    const QString& name = Cell(r, column);
    return FindMyClassByName(lists, toU16View(name));
}

// Found classes by grade; a row whose class is unknown comes first. `bothFound`
// tells whether the grades decided or tied.
int ClassOrder(const ListRegistry& lists, const ListRow& a, const ListRow& b, int column, bool& bothFound)
{
    const Class* x = ClassOf(lists, a, column);
    const Class* y = ClassOf(lists, b, column);
    bothFound = x != nullptr && y != nullptr;
    if (x == nullptr) return -1;
    if (y == nullptr) return 1;
    return x->GradeID < y->GradeID ? -1 : x->GradeID > y->GradeID ? 1 : 0;
}

// The first comparison that is not a tie decides: {0, -1, 1} gives -1. The arguments are all
// evaluated before the call, so later keys are computed even when the first one settles the order.
int Chain(std::initializer_list<int> results)
{
    for (int r : results)
        if (r != 0) return r;
    return 0;
}

} // namespace

std::vector<ListRow> MyClassRows(const ListRegistry& lists, int gradeFilter)
{
    std::vector<ListRow> rows;
    for (const Class* c = lists.MyClasses.head; c != nullptr; c = c->next) {
        // A grade filter of 0 lets every class through.
        if (gradeFilter != 0 && gradeFilter != c->GradeID) continue;
        ListRow r;
        r.id = c->CID;
        // The number counts the rows kept so far, not the records walked, so a filtered list still
        // runs 1, 2, 3 without gaps.
        r.cells = {QString::number(rows.size() + 1), toQString(GradeName(c->GradeID)), toQString(c->ClassName),
                   QString()};
        // The teacher cell stays empty both when the class has no teacher id and when the id
        // matches no teacher.
        if (c->TcID > 0)
            if (const Teacher* t = FindMyTeacher(lists, c->TcID)) r.cells[3] = Joined(t->Name, t->Last);
        r.colour = c->GradeID == 0 ? QColor(Qt::red) : QColor(Qt::black);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<ListRow> MyTeacherRows(const ListRegistry& lists)
{
    std::vector<ListRow> rows;
    for (const Teacher* t = lists.MyTeachers.head; t != nullptr; t = t->next) {
        ListRow r;
        r.id = t->TcID;
        // The class comes from the teacher's own CID; the TcID stored in the classes is not
        // consulted.
        const Class* c = t->CID > 0 ? FindMyClass(lists, t->CID) : nullptr;
        r.cells = {QString::number(rows.size() + 1), c != nullptr ? toQString(c->ClassName) : QString(),
                   toQString(t->Name), toQString(t->Last)};
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<ListRow> MyStudentRows(const ListRegistry& lists, int gradeFilter, int classFilter)
{
    std::vector<ListRow> rows;
    for (const Student* s = lists.MyStudents.head; s != nullptr; s = s->next) {
        const Class* c = FindMyClass(lists, s->CID);
        // A student without a found class gets grade 0, so any grade filter other than 0 hides
        // that student.
        const int grade = c != nullptr ? c->GradeID : 0;
        if (gradeFilter != 0 && gradeFilter != grade) continue;
        // This compares the stored id, not the class found, and applies on top of the grade
        // filter: a row must pass both.
        if (classFilter != 0 && classFilter != s->CID) continue;
        ListRow r;
        r.id = s->SID;
        r.cells = {QString::number(rows.size() + 1), c != nullptr ? toQString(c->ClassName) : QString(),
                   toQString(s->Name), toQString(s->Last), QString::number(s->ZembrikID)};
        r.colour = c == nullptr ? QColor(Qt::red) : QColor(Qt::black);
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<std::pair<int, QString>> MyStudentClassItems(const ListRegistry& lists, int gradeFilter)
{
    std::vector<std::pair<int, QString>> items;
    for (const Class* c = lists.MyClasses.head; c != nullptr; c = c->next)
        if (gradeFilter == 0 || gradeFilter == c->GradeID) items.emplace_back(c->CID, toQString(c->ClassName));
    return items;
}

int OwnSchoolSortColumn(OwnSchoolList list, int item)
{
    static const int kClasses[] = {2, 3};
    static const int kTeachers[] = {1, 2, 3};
    // The combo's order differs from the column order: item 1 of the student combo sorts by column
    // 4. An item outside the table, such as -1, gives 0, which the comparison treats as a tie
    // throughout.
    static const int kStudents[] = {1, 4, 2, 3};
    auto pick = [item](const auto& table) {
        return item >= 0 && item < static_cast<int>(std::size(table)) ? table[item] : 0;
    };
    switch (list) {
    case OwnSchoolList::Classes:
        return pick(kClasses);
    case OwnSchoolList::Teachers:
        return pick(kTeachers);
    case OwnSchoolList::Students:
        return pick(kStudents);
    }
    return 0;
}

int CompareOwnSchoolRows(OwnSchoolList list, int column, const ListRow& a, const ListRow& b, const ListRegistry& lists)
{
    bool both = false;
    switch (list) {
    case OwnSchoolList::Classes:
        if (column == 2) {
            const int r = ClassOrder(lists, a, b, 2, both);
            return Chain({r, Text(a, b, 2), Text(a, b, 3)});
        }
        if (column == 1 || column == 3) return Chain({Text(a, b, column), Text(a, b, 1), Text(a, b, 2)});
        return 0;
    case OwnSchoolList::Teachers:
        if (column == 1) {
            const int r = ClassOrder(lists, a, b, 1, both);
            return Chain({r, Text(a, b, 2), Text(a, b, 3)});
        }
        if (column == 2) return Chain({Text(a, b, 2), Text(a, b, 3), Text(a, b, 1)});
        if (column == 3) return Chain({Text(a, b, 3), Text(a, b, 2), Text(a, b, 1)});
        return 0;
    case OwnSchoolList::Students:
        if (column == 1) {
            const int r = ClassOrder(lists, a, b, 1, both);
            if (r != 0) return r;
            // A tie from ClassOrder means both classes were found with equal grades. Class name
            // then separates the classes, and the number in column 4 orders the students within
            // one class before their names do.
            if (both) {
                const int t = Chain({Text(a, b, 1), Number(a, b, 4)});
                if (t != 0) return t;
            }
            return Chain({Text(a, b, 2), Text(a, b, 3)});
        }
        if (column == 4) return Chain({Number(a, b, 4), Text(a, b, 2), Text(a, b, 3)});
        if (column == 2) return Chain({Text(a, b, 2), Text(a, b, 3), Text(a, b, 1)});
        if (column == 3) return Chain({Text(a, b, 3), Text(a, b, 2), Text(a, b, 1)});
        return 0;
    }
    return 0;
}

void SortOwnSchoolRows(std::vector<ListRow>& rows, OwnSchoolList list, int column, bool ascending,
                       const ListRegistry& lists)
{
    // Descending order tests for r > 0 rather than reversing the result, so tied rows keep their
    // earlier order in both directions. With column 0 every pair ties and the rows stay as they
    // were. The numbers in column 0 are not rewritten here.
    std::stable_sort(rows.begin(), rows.end(), [&](const ListRow& a, const ListRow& b) {
        const int r = CompareOwnSchoolRows(list, column, a, b, lists);
        return ascending ? r < 0 : r > 0;
    });
}

void DeleteMyClass(ListRegistry& lists, Class* cls)
{
    if (cls == nullptr) return;
    // The references go first because the loops read cls->CID, and the record is gone after
    // RemoveMyClass. A CID of 0 means no class.
    for (Teacher* t = lists.MyTeachers.head; t != nullptr; t = t->next)
        if (t->CID == cls->CID) t->CID = 0;
    for (Student* s = lists.MyStudents.head; s != nullptr; s = s->next)
        if (s->CID == cls->CID) s->CID = 0;
    RemoveMyClass(lists, cls);
}

void DeleteMyTeacher(ListRegistry& lists, Teacher* teacher)
{
    if (teacher == nullptr) return;
    for (Class* c = lists.MyClasses.head; c != nullptr; c = c->next)
        if (c->TcID == teacher->TcID) c->TcID = 0;
    RemoveMyTeacher(lists, teacher);
}

School* SetMySchoolName(ListRegistry& lists, const QString& text)
{
    School* school = FindMySchool(lists, 1);
    if (school == nullptr) {
        school = NewSchool();
        school->ScID = 1;
        AppendMySchool(lists, school);
    }
    // Trimming comes before cutting, so leading spaces use up none of the field's width. The
    // school is created even when the resulting name is empty.
    const QString name = text.trimmed().left(static_cast<qsizetype>(decltype(school->Name)::capacity));
    school->Name.assign(name.toStdU16String());
    return school;
}

} // namespace zembrik
