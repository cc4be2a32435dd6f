#pragma once
// The page builders of the answer reports: item analysis (kind 1), class
// answer lists (2), exam statistics (6), question difficulty (10), school
// answer lists (16) and question detail (5). Each writes its frames' models
// in page order from the request, the window's selections and the lists.

#include "report_model/record_index.h"
#include "report_model/report_population.h"
#include "report_model/report_spine.h"
#include "report_model/select_pages.h"

#include <vector>

namespace zembrik {

struct AnswerReportInputs {
    const ListRegistry* lists = nullptr;
    PageSelections selections;        // the window's current records and the frame context
    PopulationInputs population;      // for the students a report covers
    std::vector<int> classSelectIds;  // the class selector's classes, in order
    std::vector<int> schoolSelectIds; // the school selector's schools, in order
    int classSelectEntries = 0;       // entries the class selector offers
    std::vector<ReportId> tickedIds, listedIds;
    RecordIndexPtr index; // the page build's look-ups; made when missing or of another sitting
};

struct AnswerReportPage {
    std::vector<FrameModel> frames;
    int bottom = 0;
    // Message boxes to show, in order: ("NoForm","Message",n) with their captions.
    std::vector<int> messages;
    bool refused = false; // the request needs a choice first; nothing was built
};

AnswerReportPage BuildItemAnalysisReport(const AnswerReportInputs& in, Exam* exam, const ExamInstance* instance,
                                         const ReportRequest& request, int top);
AnswerReportPage BuildClassItemsReport(const AnswerReportInputs& in, Exam* exam, const ExamInstance* instance,
                                       const ReportRequest& request, int top);
AnswerReportPage BuildExamStatsReport(const AnswerReportInputs& in, const Exam* exam, const ExamInstance* instance,
                                      const ReportRequest& request, int top);
// Rewrites the request's selectors per listed group and an order above 2
// (per booklet) as 0, as the page that is built used them.
AnswerReportPage BuildQuestionDifficultyReport(const AnswerReportInputs& in, Exam* exam, const ExamInstance* instance,
                                               ReportRequest& request, int top);
AnswerReportPage BuildSchoolItemsReport(const AnswerReportInputs& in, Exam* exam, const ExamInstance* instance,
                                        const ReportRequest& request, int top);
AnswerReportPage BuildQuestionDetailReport(const AnswerReportInputs& in, Exam* exam, const ExamInstance* instance,
                                           const ReportRequest& request);

// The title block's exam text: the exam's text, per booklet with the
// booklet's letter; and its school and class text.
std::u16string ReportExamText(const Exam* exam, int booklet);
std::u16string ReportSchoolClassText(const School* school, const Class* cls);
std::u16string ReportTeacherText(const Teacher* teacher);

// The drill-down a click on `item` of a frame of these reports asks for,
// written into `to`; false when the click opens nothing. `exam` is the
// frame's exam (for the answer lists' running question numbers).
bool AnswerReportDrillDown(const FrameModel& frame, const std::string& item, const Exam* exam, ReportRequest& to);

} // namespace zembrik
