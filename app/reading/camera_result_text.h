#pragma once
// The camera engine's result text taken apart by position, and the answers
// laid out by the sheet's form code: for a student sheet (one block per
// section) and for an answer-key sheet (rows joined up to their first blank).

#include "model/exam_records.h"

#include <string>
#include <string_view>

namespace zembrik {

// Answers a sheet holds at most.
inline constexpr int kMaxCameraAnswers = 200;

struct CameraResultFields {
    // 'A'-'D' give 1-4, anything else 0.
    int booklet = 0;
    // The number columns as read ('b' unmarked, '?' unreadable).
    std::string numberDigits;
    // False when a column is unmarked or unreadable, or the text is too short
    // to hold the fields its length character promises.
    bool numberValid = false;
    int number = 0;
    std::string answerPart;
    std::string bdate; // empty when absent
    std::string ecode; // empty when absent
    int formCode = 0;
    char part = '?';
};

// Takes the text apart; false (and numberValid false) when the text cannot
// hold its booklet, length character, number and the 56 trailing characters.
bool SplitCameraResult(std::string_view text, CameraResultFields& out);

// The session a part character names: '0' or 'o' 0, '1'-'6' that part, any
// other character -1 (not readable). Form code 28 knows parts 1 to 4 only.
int CameraPartSession(char part, int formCode = 0);

// The answers of a student sheet by the exam's sections: '_' where the text
// holds nothing, at most kMaxCameraAnswers characters.
std::u16string CameraSheetAnswers(const Exam* exam, const CameraResultFields& fields);

// The answers of an answer-key sheet, by the item index of the editor's
// evaluation choice.
std::u16string CameraKeyAnswers(const CameraResultFields& fields, int evalSelectItem);

// The booklet a read sheet is stored with: 0 (its booklet is then told from
// its answers) when the exam has fewer answer keys, as the scanner stores it.
int ClampBookletToExam(int booklet, const Exam* exam);

} // namespace zembrik
