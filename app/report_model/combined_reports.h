#pragma once
// The combined national reports in three steps: the exam choice pages
// (kinds 17 and 27) record the ticked exams; the reports (kinds 18 and 26)
// evaluate them into the combined instance and list the students; the
// combined report cards (kind 20) show them over the same instance.

#include "report_model/combined_cards.h"
#include "report_model/report_population.h"
#include "report_model/report_spine.h"

#include "scoring/scoring_context.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zembrik {

// What lives from one combined build to the next (the window's fields).
struct CombinedState {
    ExamChoiceTable LysExamChoice, AytExamChoice;
    ExamInstance* CombinedInstance = nullptr;
    std::u16string CombinedTitle;

    CombinedState() = default;
    CombinedState(const CombinedState&) = delete;
    CombinedState& operator=(const CombinedState&) = delete;
    ~CombinedState();
    void reset();
    const ExamChoiceTable& choices(bool tytAyt) const { return tytAyt ? AytExamChoice : LysExamChoice; }
    ExamChoiceTable& choices(bool tytAyt) { return tytAyt ? AytExamChoice : LysExamChoice; }
};

struct CombinedInputs {
    ListRegistry* lists = nullptr;
    int userType = 0;
    int showStudentOrders = 1;
    // The window's current selections (each may be null).
    const Exam* exam = nullptr;
    const ExamInstance* instance = nullptr;
    const Exam* myExam = nullptr;
    const ExamInstance* myInstance = nullptr;
    const School* school = nullptr;
    const Class* cls = nullptr;
    const Teacher* teacher = nullptr;
    PopulationInputs population;
    const ScoringContext* scoring = nullptr;
    // The build's time, seconds since 1970: the combined sitting's date.
    std::uint32_t now = 0;
    // The ids of the last select page.
    std::vector<ReportId> tickedIds, listedIds;
};

struct CombinedPage {
    std::vector<FrameModel> frames;
    int bottom = 0;
    // When set, the select lists' new contents (the choice pages empty both).
    std::optional<std::vector<ReportId>> listed, ticked;
    // A status text to show ("NoForm", "ErrorConditions", 0 on a failed run).
    std::u16string status;
};

// Kinds 17 and 27.
CombinedPage BuildCombinedChoiceList(const CombinedInputs& in, bool tytAyt, const Exam* exam,
                                     const ReportRequest& request, const CombinedState& state);
// Kinds 18 and 26, the combined cards of the listed students included.
CombinedPage BuildCombinedReport(const CombinedInputs& in, bool tytAyt, const Exam* exam, const ReportRequest& request,
                                 int top, CombinedState& state);
// Stacks the report's frames for these students; returns the position below.
int StackCombinedFrames(const CombinedInputs& in, bool tytAyt, const std::vector<int>& studentIds, int left, int top,
                        int subType, int kind, const CombinedState& state, std::vector<FrameModel>& out);
// Kind 20: the cards of the request's student selector (`listed` and
// `ticked` as the select lists stand); nothing without a combined instance.
int BuildCombinedCardReport(const CombinedInputs& in, const ReportRequest& request, bool tytAyt, int top,
                            const CombinedState& state, const std::vector<ReportId>& listed,
                            const std::vector<ReportId>& ticked, std::vector<FrameModel>& out);

// The rows' request of the choice pages and of the report (current
// selection's exam and instance, own exam first).
ReportRequest CombinedRowsRequest(const CombinedInputs& in);

} // namespace zembrik
