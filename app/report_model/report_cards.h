#pragma once
// The student report card page (kind 3): per student a title block, the
// card (the four-test national format's own card for such exams) and, when
// the options ask and booklet A carries the links, the student's results
// by subsection and by topic.

#include "report_model/key_readings.h"
#include "report_model/report_card_inputs.h"

namespace zembrik {

// One student's card at `top`; returns the height it used. `lookup` finds
// the student's records in this and earlier sittings; null: the inputs'
// index, or without one a walk of the lists. `trees` and `keys` (null:
// none) are shared by the cards of one build.
int ShowStudentCard(const ReportInputs& in, Exam* exam, ExamInstance* instance, bool own, const Teacher* teacher,
                    const School* school, const Class* cls, const Student& student, Scan* sheet, const Eval* eval,
                    int left, int top, StackedPage& page, const RecordIndex* lookup = nullptr,
                    StudentTreeCache* trees = nullptr, KeyReadings* keys = nullptr);

// Kind 3 for the request's student selector, each card directly below the
// previous one. A student without a sheet in the instance gets no card.
StackedPage BuildStudentCardReport(const ReportInputs& in, Exam* exam, ExamInstance* instance, bool own,
                                   const ReportRequest& request, int top);
// The same cards, placed below the page's bottom.
void AppendStudentCards(StackedPage& page, const ReportInputs& in, Exam* exam, ExamInstance* instance, bool own,
                        const ReportRequest& request);

// The booklet letter of a card's title: '-' for an exam of fewer than two
// keys or a sheet without a booklet, else the sheet's letter.
char16_t CardBookletLetter(const Exam& exam, const Scan& sheet);

} // namespace zembrik
