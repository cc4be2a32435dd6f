#pragma once
// What the report card, exam summary, comparison, detail and full report
// builders read of the window, and the page they hand back: frames in page
// order (the result trees with their live state), the position below them
// and whether a build failed part way.

#include "report_model/answer_reports.h"
#include "report_model/report_options.h"
#include "report_model/score_list_pages.h"
#include "scoring/scoring_context.h"

#include <vector>

namespace zembrik {

struct ReportInputs {
    ListRegistry* lists = nullptr;
    PageSelections selections;   // the window's current records and the frame context
    PopulationInputs population; // the students a report covers
    ReportOptionValues options;
    // Needed for the students' results over exams (charts, summaries); null:
    // the cards show no chart points and the summaries no rows.
    const ScoringContext* scoring = nullptr;
    std::vector<int> classSelectIds;  // the class selector's classes, in order
    std::vector<int> schoolSelectIds; // the school selector's schools, in order
    int classSelectEntries = 0;
    std::vector<ReportId> tickedIds, listedIds; // the last select page's rows
    RecordIndexPtr index;                       // the page build's look-ups, shared by its pieces
};

struct StackedPage {
    std::vector<PageFrame> frames;
    int bottom = 0;
    // A builder failed: the status bar shows ("NoForm","Message",87); the
    // frames already placed stay.
    bool failed = false;
    // Message boxes the pieces ask for, in order.
    std::vector<int> messages;

    int add(FrameModel f)
    {
        bottom = f.y + f.h;
        frames.push_back({std::move(f), nullptr});
        return bottom;
    }
    int add(ResultTreeFrame f)
    {
        bottom = f.frame.y + f.frame.h;
        frames.push_back({std::move(f.frame), std::move(f.tree)});
        return bottom;
    }
};

// The other builders' inputs from these.
AnswerReportInputs AnswerInputsOf(const ReportInputs& in);
ScoreListInputs ScoreInputsOf(const ReportInputs& in, Exam* exam, ExamInstance* instance, bool own);

// The ids of a selector: itself above 0, the ticked rows' below 0, the
// listed rows' at 0.
std::vector<int> SelectedIds(int selector, const ReportInputs& in);

} // namespace zembrik
