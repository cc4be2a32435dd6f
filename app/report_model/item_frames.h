#pragma once
// The item analysis frame (one question's answer distribution as gauges,
// counts and percentages, the key's column in lime) and the exam
// statistics frame (count, average, deviation, extremes and five score
// bands over every student of an instance).

#include "report_model/item_stats.h"
#include "report_model/report_frames.h"

namespace zembrik {

// booklet: the analysed booklet (1 = A ...), 0 over every sheet. The
// request (kind 5, the question in its session field) is kept for the
// caption's link.
FrameModel FillItemsFrame(const ItemStats& row, int booklet, const ReportRequest& request, int left, int top,
                          int userType = 0);

// The figures of the statistics frame, as the frame computes them.
struct ExamStatsFigures {
    int count = 0;
    // Of count, the students with a score (ScoreComputed): the figures below
    // are theirs.
    int scored = 0;
    double average = 0.0, deviation = 0.0;
    double lowest = 1000.0, highest = -1000.0;
    int bands[5] = {};
};
// Band 1-5 of a score at scale s (1, or 5 for exams scored to 500); 0 for none.
int ScoreBand(double x, double scale);
ExamStatsFigures ComputeExamStats(const Exam& exam, const ExamInstance& instance);

// The school id is accepted and not used: the figures cover the instance.
FrameModel FillExamStatsFrame(const Exam& exam, const ExamInstance& instance, int schoolId, int left, int top,
                              int userType = 0);

} // namespace zembrik
