#pragma once
// The topic and subsection detail pages: one node of the exam's topic map
// (kind 23) or section/subsection map (kind 24) with its path, the success
// of everyone, the school and the class on it, and one row per student
// ordered by success.

#include "report_model/report_card_inputs.h"
#include "report_model/result_trees.h"

namespace zembrik {

inline constexpr FrameColor kSilver{192, 192, 192};

FrameModel FillTopicItemDetailHeaderFrame(int top, int left, int scope, const ReportRequest& request, FrameColor colour,
                                          const Exam& exam, int userType);
// A level row: 1 everyone, 2 the school, 3 the class.
FrameModel FillTopicItemDetailFrame(int top, int left, int row, double threshold, int scope, FrameColor colour,
                                    const ReportRequest& request, const School* school, const Class* cls,
                                    const EvalTopic& cell, const Exam& exam);
FrameModel FillTopicDetailHeaderFrame(int top, int left, int scope, const ReportRequest& request, FrameColor colour,
                                      const Exam& exam, int userType);
FrameModel FillTopicDetailFrame(const ListRegistry& lists, int top, int left, double threshold, int scope,
                                FrameColor colour, const ReportRequest& request, const Student& student,
                                const EvalTopic& cell, const Exam& exam, const RecordIndex* index = nullptr);

// Kinds 23 and 24 for the request's node and selectors. A node the map
// lacks (or no map) shows the title block alone; no student, nothing.
StackedPage BuildDetailReport(const ReportInputs& in, TreeMapKind map, Exam* exam, const ExamInstance* instance,
                              const ReportRequest& request, int top);

// The request a click (or the order combo's change) on these frames asks
// for; false when it opens nothing.
bool DetailDrillDown(const ListRegistry& lists, const FrameModel& frame, const std::string& item, ReportRequest& to);

} // namespace zembrik
