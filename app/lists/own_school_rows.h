#pragma once
// The rows of the own school's class, teacher and student lists, their
// comparators, and what deleting a class or a teacher does to the records
// that point at it.

#include "lists/list_sort.h"

#include "model/list_registry.h"

#include <QString>

#include <utility>
#include <vector>

namespace zembrik {

enum class OwnSchoolList { Classes, Teachers, Students };

// Columns 0 to 3; a class without a grade is red.
std::vector<ListRow> MyClassRows(const ListRegistry& lists, int gradeFilter);
// Columns 0 to 3.
std::vector<ListRow> MyTeacherRows(const ListRegistry& lists);
// Columns 0 to 4; a student whose class is not found is red. A student's
// grade is its class's (0 without one).
std::vector<ListRow> MyStudentRows(const ListRegistry& lists, int gradeFilter, int classFilter);
// The classes the student class combo offers after "---": id and name.
std::vector<std::pair<int, QString>> MyStudentClassItems(const ListRegistry& lists, int gradeFilter);

// The column a sort combo item sorts by; 0 for none.
int OwnSchoolSortColumn(OwnSchoolList list, int item);
int CompareOwnSchoolRows(OwnSchoolList list, int column, const ListRow& a, const ListRow& b, const ListRegistry& lists);
void SortOwnSchoolRows(std::vector<ListRow>& rows, OwnSchoolList list, int column, bool ascending,
                       const ListRegistry& lists);

// Its teachers and students keep no class; then the class is unlinked and freed.
void DeleteMyClass(ListRegistry& lists, Class* cls);
// The classes it taught keep no teacher; then it is unlinked and freed.
void DeleteMyTeacher(ListRegistry& lists, Teacher* teacher);

// The own school (ScID 1) takes the trimmed name, cut to the field's width;
// created when missing.
School* SetMySchoolName(ListRegistry& lists, const QString& text);

} // namespace zembrik
