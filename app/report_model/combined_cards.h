#pragma once
// The combined report cards: one student's combined scores beside the
// class, school and overall averages, the ranks, and a row per component
// exam with its right, wrong and empty counts and net.

#include "report_model/combined_frames.h"

namespace zembrik {

struct CombinedCardOptions {
    int userType = 0;
    int showStudentOrders = 1;
};

// The component exams' sheets by student, made once for many cards.
struct ComponentSheets {
    std::vector<EvalIndex> byRow; // one per component exam row (none: empty)
};
ComponentSheets IndexComponentSheets(bool tytAyt, const ListRegistry& lists, const ExamChoiceTable& choices);

// `tytAyt` picks the TYT+AYT card. `eval` is the student's container in
// the combined instance (null when it has none); the component exams are
// those the choice table records.
FrameModel FillCombinedCard(bool tytAyt, const ListRegistry& lists, int top, int left, const Eval* eval,
                            const Student& student, const ExamInstance* combined, const ExamChoiceTable& choices,
                            const CombinedCardOptions& options, const ComponentSheets* sheets = nullptr);

// The card's design height.
int CombinedCardHeight(bool tytAyt);

} // namespace zembrik
