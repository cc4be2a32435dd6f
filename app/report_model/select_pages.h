#pragma once
// The two pages that choose a report: the catalogue (kind 8) and the
// select page (kind 9). Each builds its frames' models in page order.

#include "report_model/report_frames.h"
#include "report_model/report_population.h"
#include "report_model/report_spine.h"

#include "model/store_status.h"
#include "scoring/scoring_context.h"

#include <vector>

namespace zembrik {

// The window's current selections as the pages read them.
struct PageSelections {
    FrameContext context;
    const Exam* exam = nullptr;
    const ExamInstance* instance = nullptr;
    const Exam* myExam = nullptr;
    const ExamInstance* myInstance = nullptr;
    const School* school = nullptr;
    const Class* cls = nullptr;
    const Teacher* teacher = nullptr;
};

// The request both pages copy into their rows: current class, school and
// teacher (0 for none), the own or catalogue exam and instance (0 for none).
ReportRequest PageTemplate(const PageSelections& s);

// The catalogue's rows; `schoolCount` is the number of schools beside the
// school selector.
std::vector<FrameModel> BuildReportCatalogue(const PageSelections& s, int schoolCount);

struct SelectPageInputs {
    PageSelections selections;
    PopulationInputs population;
    // The exam list's and own exam list's rows, in order (sub-kind 21).
    std::vector<int> examRowIds, myExamRowIds;
    const ScoringContext* scoring = nullptr; // sub-kind 21 needs it
    ListRegistry* lists = nullptr;
};

struct SelectPage {
    std::vector<FrameModel> frames;
    std::vector<ReportId> listed;
    // Why rows the page could have offered are not there (empty: none left out).
    std::u16string note;
};

// Schools whose level does not suit the exam's grade are not offered; the
// page says how many.
inline constexpr UiTextRef kSchoolsLeftOutText{"NoForm", "SelectPageNotes", 1, "d"};
// The ticked rows' report asked for with no row ticked.
inline constexpr UiTextRef kNothingTickedText{"NoForm", "SelectPageNotes", 0};
// Whether `request` is the report of the ticked rows with none ticked.
bool AsksForNoTickedRow(const ReportRequest& request, const std::vector<ReportId>& ticked);

// The select page of `request` (its sub-kind is the kind the rows open) for
// the report's exam and sitting; a stale sitting is evaluated first when
// `in.scoring` is given.
SelectPage BuildSelectPage(const SelectPageInputs& in, Exam* exam, ExamInstance* instance,
                           const ReportRequest& request);

// The ticked rows of a page, in page order (hidden boxes are never ticked).
std::vector<ReportId> TickedRows(const std::vector<const FrameModel*>& frames);

} // namespace zembrik
