#pragma once
// The texts of the exam file commands.

#include "model/store_status.h"

namespace zembrik {

inline constexpr UiTextRef kExamFileServiceFailedText{"NoForm", "Message", 10};
inline constexpr UiTextRef kExamFileReadFailedText{"NoForm", "Message", 33};
inline constexpr UiTextRef kExamFileLoadedText{"NoForm", "Message", 47};
inline constexpr UiTextRef kImportQuestionText{"NoForm", "Message", 59, "s"};
inline constexpr UiTextRef kClearOwnExamsQuestionText{"NoForm", "Message", 60};
inline constexpr UiTextRef kExamFileNameText{"NoForm", "ExcelFileNames", 1};

// Why a file was refused, after message 33.
inline constexpr UiTextRef kSheetRowFaultText{"NoForm", "ImportDetails", 0, "dss"};
inline constexpr UiTextRef kTextLineFaultText{"NoForm", "ImportDetails", 1, "dsss"};
inline constexpr UiTextRef kFileUnreadableText{"NoForm", "ImportDetails", 2};
inline constexpr UiTextRef kNotWorkbookText{"NoForm", "ImportDetails", 3};
inline constexpr UiTextRef kNoHeaderText{"NoForm", "ImportDetails", 4};
inline constexpr UiTextRef kGradeNotWholeText{"NoForm", "ImportDetails", 5};
inline constexpr UiTextRef kTooManyEntriesText{"NoForm", "ImportDetails", 6};
inline constexpr UiTextRef kOrderOutOfRangeText{"NoForm", "ImportDetails", 7};
inline constexpr UiTextRef kNumberTooLargeText{"NoForm", "ImportDetails", 8};
inline constexpr UiTextRef kNoExamFoundText{"NoForm", "ImportDetails", 9};
inline constexpr UiTextRef kNoSemicolonHeaderText{"NoForm", "ImportDetails", 10};
inline constexpr UiTextRef kTooManyAnswersText{"NoForm", "ImportDetails", 11};
inline constexpr UiTextRef kLineFaultText{"NoForm", "ImportDetails", 12, "ds"};
// After the path of a workbook a command wrote.
inline constexpr UiTextRef kWorkbookWrittenText{"NoForm", "ImportDetails", 13};
inline constexpr UiTextRef kClearBackupFailedText{"NoForm", "ImportDetails", 14};
inline constexpr UiTextRef kOwnExamsClearedText{"NoForm", "ImportDetails", 15};
inline constexpr UiTextRef kClearSaveFailedText{"NoForm", "Message", 35};
inline constexpr UiTextRef kGradeEmptyText{"NoForm", "ImportDetails", 17};
inline constexpr UiTextRef kExamsReadSkippedText{"NoForm", "ImportDetails", 34, "dd"};
inline constexpr UiTextRef kKeyAEmptyText{"NoForm", "ImportDetails", 35};
inline constexpr UiTextRef kNothingFoundText{"NoForm", "ImportDetails", 37};
// A blank row with rows of the table after it, named as "Row %d: %s".
inline constexpr UiTextRef kBlankRowInTableText{"NoForm", "ImportDetails", 19};
inline constexpr UiTextRef kRowNoteText{"NoForm", "ImportDetails", 38, "ds"};
// Exams whose names My Exams already hold: the question, and the note of
// those left out after No.
inline constexpr UiTextRef kHeldExamsQuestionText{"NoForm", "ImportSafetyTexts", 8, "s"};
inline constexpr UiTextRef kHeldExamsLeftOutText{"NoForm", "ImportSafetyTexts", 9, "s"};
// Why a row with a formula the .xls reader cannot give was skipped.
inline constexpr UiTextRef kFormulaCellText{"NoForm", "ImportSafetyTexts", 11};

} // namespace zembrik
