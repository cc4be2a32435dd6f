#pragma once
// The name tables and combo mappings that the catalogue lists share: grade
// and exam-type names, the grade combos' item of a grade code, the booklet
// letter, and the fixed texts of the lists' messages.

#include "model/store_status.h"

#include <string>

namespace zembrik {

// The grade's name for the lists ("" for 0 and unknown codes). Codes 1 and 2,
// which the grade lookup leaves empty, get the pre-school names.
std::u16string GradeName(int gradeId);
// The exam type's name; empty for types without one.
std::u16string ExamTypeName(int type);

// Item of the grade combos that shows a grade code: 0 for 0, n - 2 for n >= 3,
// negative (no item) for 1 and 2.
int GradeComboIndex(int gradeId);
// The grade code an item of the grade combos stands for: 0 for item 0 (or
// none), item + 2 otherwise.
int GradeOfComboItem(int item);
// The exam type that item `item` of ETypeSelect shows: the entry number of
// the item's text in ("mainWin","ETypeSelect"), counting only the entries the
// combo shows; 0 for item 0 or when the table does not say.
int ExamTypeOfComboItem(int item);

// "-" for an exam with fewer than two keys, else the letter of the booklet
// ("A" for 1), "-" outside A to F.
std::u16string BookletLetter(int keyCount, int booklet);

inline constexpr UiTextRef kDeleteInstanceText{"NoForm", "Message", 15};
inline constexpr UiTextRef kDeleteSheetText{"NoForm", "Message", 18};
inline constexpr UiTextRef kNoAnswerKeyText{"NoForm", "Message", 30};
inline constexpr UiTextRef kSelectedExamText{"NoForm", "Message", 44};
inline constexpr UiTextRef kStudentViewBookletText{"NoForm", "Message", 55, "ssddddfs"};
inline constexpr UiTextRef kStudentViewText{"NoForm", "Message", 56, "ssddddf"};
inline constexpr UiTextRef kAllClassesItemText{"NoForm", "MiscItems", 0};
inline constexpr UiTextRef kAllSchoolsItemText{"NoForm", "MiscItems", 4};
// Sheets of the sitting the student list leaves out, plural and singular.
inline constexpr UiTextRef kOtherGradeSheetsText{"NoForm", "ReadingListTexts", 0, "d"};
inline constexpr UiTextRef kOtherGradeSheetText{"NoForm", "ReadingListTexts", 1, "d"};
inline constexpr UiTextRef kNotOnRosterSheetsText{"NoForm", "ReadingListTexts", 2, "d"};
inline constexpr UiTextRef kNotOnRosterSheetText{"NoForm", "ReadingListTexts", 3, "d"};
// A pupil's sheets in the sitting that do not count: how many (plural and
// singular), each named beside the one that counts (with and without
// booklets), and how many more than those named.
inline constexpr UiTextRef kUncountedSheetsText{"NoForm", "UncountedSheetTexts", 0, "d"};
inline constexpr UiTextRef kUncountedSheetText{"NoForm", "UncountedSheetTexts", 1, "d"};
inline constexpr UiTextRef kUncountedBookletSheetText{"NoForm", "UncountedSheetTexts", 2, "ssddsds"};
inline constexpr UiTextRef kUncountedPlainSheetText{"NoForm", "UncountedSheetTexts", 3, "ssddd"};
inline constexpr UiTextRef kMoreUncountedSheetsText{"NoForm", "UncountedSheetTexts", 4, "d"};
// The progress dialog's text while a sitting's pupils are listed and scored:
// "<exam> <info> - <sitting's date> hazırlanıyor…".
inline constexpr UiTextRef kSittingListBuildText{"NoForm", "ProgressDialogTexts", 0, "s"};

} // namespace zembrik
