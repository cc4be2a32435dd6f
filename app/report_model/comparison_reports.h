#pragma once
// The comparison page (kind 22): a group's success by subsection and by
// topic beside the levels above it: a class with its school, the classes of
// a school, or the schools of the institution.

#include "report_model/report_card_inputs.h"

namespace zembrik {

// What the comparison of the exam shows: a tree of subsections where
// booklet A links its questions to subsections, one of topics where it links
// them to topics. The report list offers the comparison only for an exam that
// shows one.
struct ComparedTrees {
    bool subsections = false;
    bool topics = false;
    bool any() const { return subsections || topics; }
};
ComparedTrees ComparedTreesOf(const Exam& exam);

// One comparison for the request's selectors (a missing school or class
// counts as none); returns the position below it.
int ShowComparison(const ReportInputs& in, Exam* exam, const ExamInstance* instance, const ReportRequest& request,
                   StackedPage& page, int top);

// Kind 22: one comparison for the selectors, or one per ticked entry (school
// 0, class below 0), the request rewritten before each and keeping the
// last entry's values.
StackedPage BuildComparisonReport(const ReportInputs& in, Exam* exam, const ExamInstance* instance,
                                  ReportRequest& request, int top);

} // namespace zembrik
