#pragma once
// The score list pages (class, school, institution): title block,
// statistics heading, averages rows, column heading, the students' rows by
// score and the result trees the options ask for, stacked top to bottom.

#include "report_model/record_index.h"
#include "report_model/report_options.h"
#include "report_model/report_population.h"
#include "report_model/result_trees.h"

#include <memory>
#include <vector>

namespace zembrik {

// A frame of a page; the result trees carry their live state.
struct PageFrame {
    FrameModel frame;
    std::shared_ptr<ResultTree> tree;
};

struct ScoreListInputs {
    const ListRegistry* lists = nullptr;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    bool ownExam = false; // the exam is the current own exam
    int userType = 0;
    ReportOptionValues options;
    int currentSchoolId = 0, currentClassId = 0, currentTeacherId = 0;
    PopulationInputs population;
    std::vector<int> tickedIds, listedIds; // ids of the last select page
    RecordIndexPtr index;                  // the page build's look-ups; made when missing or of another sitting
};

// The students' order: by the score of `scoreType` (0-5) of each student's
// whole-exam record, highest first, ties in list order; students without a
// sheet, record or statistics, and every student for another score type,
// come after them in list order. `sortByScore` false keeps the list order.
std::vector<int> OrderStudentsByScore(const ListRegistry& lists, const ExamInstance* instance,
                                      const std::vector<int>& ids, int scoreType, bool sortByScore);
std::vector<int> OrderStudentsByScore(const RecordIndex& index, const std::vector<int>& ids, int scoreType,
                                      bool sortByScore);

// Kind 4, 11 and 14 pages from the request; `top` is the first frame's place.
std::vector<PageFrame> BuildClassScoresPage(const ScoreListInputs& in, const ReportRequest& request, int top);
std::vector<PageFrame> BuildSchoolScoresPage(const ScoreListInputs& in, const ReportRequest& request, int top);
std::vector<PageFrame> BuildInstitutionScoresPage(const ScoreListInputs& in, const ReportRequest& request, int top);

} // namespace zembrik
