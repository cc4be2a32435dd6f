#pragma once
// The value code of a template choice for a character (equal to the engine's
// code for the choice's label), and the column layout of an exam's score
// lists.

#include "model/exam_records.h"

namespace zembrik {

// Choice types of template choices that carry a value code.
enum AnswerChoiceType : int {
    kChoiceQuestion = 3,
    kChoiceNumberDigit = 5,
    kChoiceSet = 7,
    kChoiceBinary = 11,
    kChoiceLetter = 14,
    kChoiceSession = 18,
};

int AnswerCharToCode(char16_t c, int choiceType);

struct ReportColumns {
    int totalWidth = 0;
    int columnCount = 0;
    int subsectionTotal = 0;
    int columnWidth = 0;
};
ReportColumns ReportColumnWidths(const Exam* exam);

} // namespace zembrik
