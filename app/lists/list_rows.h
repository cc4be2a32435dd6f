#pragma once
// The rows of the catalogue exam, instance and student lists, built from the
// record lists under the lists' filters. Result columns of the student rows
// are left empty: scoring writes them.

#include "lists/list_sort.h"

#include "model/list_registry.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zembrik {

struct ExamListFilter {
    int grade = 0;  // GradeID, 0 all
    int type = 0;   // Type, 0 all
    int course = 0; // CrsID, 0 all
    // The logged-in user's type: a student (4) sees published exams only.
    int userType = 0;
};

// Columns 0 to 6; published exams green, others black.
std::vector<ListRow> ExamRows(const ListRegistry& lists, const ExamListFilter& filter);
ListRow ExamRow(const Exam& exam, int number);

// Columns 0 to 4, one row per instance in list order.
std::vector<ListRow> InstanceRows(const Exam& exam);
// The sheet count a sitting's row shows: one sheet a pupil, as the student
// list, scoring and the reports count them (a replaced sheet does not count).
int SittingSheetCount(const ExamInstance& instance);
ListRow InstanceRow(const Exam& exam, const ExamInstance& instance, int number);

struct StudentListFilter {
    int school = 0; // ScID, 0 all schools
    int cls = 0;    // CID, 0 all classes of the school
    int grade = 0;  // the class's GradeID, 0 all
    const Exam* catalogueExam = nullptr;
    const Exam* myExam = nullptr;
    bool developerMode = false;
    int userType = 0;
    int userId = 0;
    // The selected sitting: a student with a sheet in it is listed whatever
    // the roster says of the exam.
    const ExamInstance* instance = nullptr;

    bool operator==(const StudentListFilter&) const = default;
};

// Texts that repeat from row to row of a large list (names, numbers,
// counts, nets), one copy of each of the first kShared different ones
// shared by every row, so a list of a hundred thousand pupils makes, and
// later frees, a few blocks where it made one per cell.
class SharedRowTexts {
public:
    QString text(std::u16string_view t);
    QString number(int n);

private:
    static constexpr std::size_t kShared = 4096;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view t) const { return std::hash<std::u16string_view>{}(t); }
    };
    std::unordered_map<std::u16string, QString, Hash, std::equal_to<>> texts_;
    std::unordered_map<int, QString> numbers_;
};

// The text of row number `number` ("1" for 1), kept once per thread for
// every list's rows and grids to share; copy it before the thread's next
// call.
const QString& RowNumberText(int number);

// Columns 0 to 10 (5 to 10 empty).
std::vector<ListRow> StudentRows(const ListRegistry& lists, const StudentListFilter& filter);

// The counted sheets of the filter's sitting that `rows` leave out for a
// reason no selector shows: the pupil's class is of another grade than the
// exam's, or no pupil of the roster has the sheet's id. Sheets of the
// schools and classes left out by the selectors are not among them.
struct UnlistedSheets {
    int otherGrade = 0;
    int notOnRoster = 0;
};
UnlistedSheets UnlistedSittingSheets(const ListRegistry& lists, const StudentListFilter& filter,
                                     const std::vector<ListRow>& rows);

// A pupil's sheet in a sitting that does not count, beside his sheet that
// does (CountedSheets): the places of both among his sheets in the sitting's list (from 1)
// and their booklets. In sheet-list order.
struct UncountedSheet {
    int studentId = 0;
    int place = 0;
    int booklet = 0;
    int countedPlace = 0;
    int countedBooklet = 0;
};
std::vector<UncountedSheet> UncountedSittingSheets(const Exam& exam, const ExamInstance& instance);

// The next instance id of an exam: its last instance's id + 1, or 1.
int NextInstanceId(const Exam& exam);

} // namespace zembrik
