#pragma once
// The report card of the four-test national format: the answer table, the
// breakdown per test with six score types beside the class, school and
// overall averages, the six orders per group and the score chart over the
// student's exams of every format. Its texts are the plain card's.

#include "report_model/student_card.h"

namespace zembrik {

// The card's layout by `showClassSchoolSuccess` and the user.
struct YgsCardLayout {
    int height = 0;
    int label2 = 0;
    int itemsTop = 0, itemsHeight = 0, itemsRows = 0;
    int label3 = 0;
    int ordersTop = 0, ordersHeight = 0, ordersRows = 0;
    int chartTop = 0;
};
YgsCardLayout YgsCardLayoutFor(int showClassSchoolSuccess, bool admin);

// Fills the card; `eval` may be null (its cells stay empty). A sheet without
// a booklet shows in the one it reads as, and stays as read.
FrameModel FillYgsStudentCard(int top, int left, const Eval* eval, const Scan* sheet, const Student* student,
                              const ExamInstance* instance, const Exam* exam, bool own, const CardOptions& options,
                              const CardHistory& history, const RecordIndex* index = nullptr);

} // namespace zembrik
