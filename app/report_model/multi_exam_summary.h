#pragma once
// The multi-exam summary (kind 21): a group of students over several exams
// side by side, per section (the whole exam first) a header naming the
// exams and one row per student with score, net and success in each exam
// against the class, school and overall averages, and a trend chart.

#include "report_model/combined_frames.h"
#include "report_model/frame_model.h"
#include "report_model/record_index.h"
#include "report_model/report_card_inputs.h"
#include "report_model/report_population.h"
#include "report_model/report_spine.h"

#include "model/store_status.h"

#include <span>
#include <string>
#include <vector>

namespace zembrik {

// One exam of the list: its id and whether it is an own exam.
struct SummaryExam {
    int id = 0;
    int own = 0;
};

// Exams of the list that resolve, in list order, with their list position.
struct ResolvedExam {
    const Exam* exam = nullptr;
    int position = 0;
};
std::vector<ResolvedExam> ResolveSummaryExams(const ListRegistry& lists, std::span<const SummaryExam> exams);

// The resolved exams with the sitting each is read from (the chosen one of
// its exam, else the first), made once for the many rows of a report, with
// each sitting's look-ups of the roll, its sheets and its class, school and
// general statistics.
struct SummaryIndex {
    std::vector<ResolvedExam> exams;
    std::vector<const ExamInstance*> sittings;
    std::vector<RecordIndexPtr> records;
};
SummaryIndex IndexSummaryExams(const ListRegistry& lists, std::span<const SummaryExam> exams,
                               const ExamInstance* chosen = nullptr);

// The header of one section (null: the whole exam).
FrameModel FillCombinedExamSummaryHeaderFrame(const ListRegistry& lists, const School* school, const Class* cls,
                                              std::span<const SummaryExam> exams, FrameColor colour,
                                              const ReportRequest& request, int left, int top, const Section* section);
// The averages a row sets its student beside, one of each per exam of the
// index (null where the exam has none): his class's, his school's and
// everyone's.
struct SummaryAverages {
    std::span<const EvalClass* const> classes;
    std::span<const EvalSchool* const> schools;
    std::span<const EvalGeneral* const> generals;
};

// The average rows of a student's row under his own two: the row of its
// `ScoresGrid` and the item beside it that names it (hidden with the row).
struct SummaryAverageRow {
    int gridRow;
    const char* item;
};
inline constexpr SummaryAverageRow kSummaryAverageRows[] = {
    {2, "ClassAverageText"}, {3, "SchoolAverageText"}, {4, "GeneralAverageText"}};

// One student's row for the section id (0: the whole exam). `records`, when
// given, are the student's records of that section in the index's exams (null
// where there is none), and `averages` his groups' records of it, found
// beforehand for the many rows of a report.
FrameModel FillCombinedExamSummaryFrame(const ListRegistry& lists, std::span<const SummaryExam> exams,
                                        const Student& student, FrameColor colour, const ReportRequest& request,
                                        int left, int top, int scope, int sectionId, int userType,
                                        const SummaryIndex* index = nullptr,
                                        std::span<const EvalSect* const> records = {},
                                        const SummaryAverages* averages = nullptr);

// A click on a row's school or class name; false when it opens nothing.
bool MultiExamDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& out);

struct MultiExamInputs {
    const ListRegistry* lists = nullptr;
    int userType = 0;
    const Teacher* teacher = nullptr; // the window's current teacher
    PopulationInputs population;
    std::vector<ReportId> tickedIds, listedIds;
};

struct MultiExamPage {
    std::vector<FrameModel> frames;
    int bottom = 0;
    // The stacking stopped: the status bar says why (IncompletePageText) and
    // the page does not print.
    bool failed = false;
    PageFailure failure = PageFailure::None;
    // The select page listed or ticked no exam: the status bar says so
    // (kNoSummaryExamsText) instead of a blank page.
    bool noExams = false;
};

inline constexpr UiTextRef kNoSummaryExamsText{"NoForm", "CombinedReportTexts", 2};

// The whole report; `school` and `cls` are what it is restricted to.
MultiExamPage BuildMultiExamSummaryReport(const MultiExamInputs& in, const Exam* exam, const ExamInstance* instance,
                                          const School* school, const Class* cls, const ReportRequest& request);

// The title block's column count for a scope and n exams.
int MultiExamColumnCount(int scope, int n);

} // namespace zembrik
