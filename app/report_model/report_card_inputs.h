#pragma once
// What the report card, exam summary, comparison, detail and full report
// builders read of the window, and the page they hand back: frames in page
// order (the result trees with their live state), the position below them
// and whether a build failed part way.

#include "model/store_status.h"
#include "report_model/answer_reports.h"
#include "report_model/report_options.h"
#include "report_model/score_list_pages.h"
#include "scoring/scoring_context.h"

#include <cstdint>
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

// Why a page could not be finished.
enum class PageFailure : std::uint8_t { None, OutOfMemory, Error };

// Inside a catch block: what the exception in flight says of the page.
PageFailure CurrentPageFailure();

// The status text of a page left unfinished for `why`: the reason, and that
// the part on the page does not print.
UiTextRef IncompletePageText(PageFailure why);

struct StackedPage {
    std::vector<PageFrame> frames;
    int bottom = 0;
    // A builder failed: the status bar says why (IncompletePageText); the
    // frames already placed stay, and the page does not print.
    bool failed = false;
    PageFailure failure = PageFailure::None;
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
    // Inside a catch block: the build stopped there; a want of memory is
    // the reason kept over any other.
    void fail()
    {
        failed = true;
        if (failure != PageFailure::OutOfMemory) failure = CurrentPageFailure();
    }
};

// The other builders' inputs from these.
AnswerReportInputs AnswerInputsOf(const ReportInputs& in);
ScoreListInputs ScoreInputsOf(const ReportInputs& in, Exam* exam, ExamInstance* instance, bool own);

// The ids of a selector: itself above 0, the ticked rows' below 0, the
// listed rows' at 0.
std::vector<int> SelectedIds(int selector, const ReportInputs& in);

} // namespace zembrik
