/*
 * Fills in the builders of seven report kinds. Each gathers the current selections and options
 * into a ReportInputs, lets the report model lay out a StackedPage, shows that page's messages and
 * places its frames. A click on a placed frame goes back through the drill-down functions, which
 * turn the clicked item into the next request on the controller's spine. Inputs are gathered anew
 * for each build, so a builder sees the selections of that moment. The builders keep the
 * controller by reference and their own copy of the host.
 */
#include "reports/report_card_kinds.h"

#include "reports/answer_report_kinds.h"
#include "reports/result_tree_view.h"
#include "reports/score_list_kinds.h"

#include "report_render/frame_painter.h"

#include "report_model/comparison_reports.h"
#include "report_model/detail_reports.h"
#include "report_model/exam_summary.h"
#include "report_model/frame_classes.h"
#include "report_model/full_reports.h"
#include "report_model/report_cards.h"
#include "report_model/score_lists.h"
#include "report_model/ygs_lists.h"

#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"

namespace zembrik {

namespace {

// Takes a snapshot of what the builders need. host.current and host.adjustments must be set, while
// the host's callbacks may be missing: the lists then keep their defaults, and the user type and
// the entries count become 0. The scoring pointer is left for the caller to set.
ReportInputs InputsOf(const ReportsController& controller, const ReportsHost& host)
{
    ReportInputs in;
    in.lists = &Lists();
    const CurrentSelections& s = *host.current;
    PageSelections& p = in.selections;
    p.context.userType = host.userType ? host.userType() : 0;
    // The user's own exam goes before the general one as the context's exam; p.exam below stays
    // the general one even when both are set.
    p.context.currentExam = s.CurrentMyExam != nullptr ? s.CurrentMyExam : s.CurrentExam;
    p.exam = s.CurrentExam;
    p.instance = s.CurrentInstance;
    p.myExam = s.CurrentMyExam;
    p.myInstance = s.CurrentMyInstance;
    p.school = s.CurrentSchool;
    p.cls = s.CurrentClass;
    p.teacher = s.CurrentTeacher;
    in.population.lists = &Lists();
    in.population.exam = s.CurrentExam;
    in.population.myExam = s.CurrentMyExam;
    in.population.currentSchool = s.CurrentSchool;
    if (host.studentListIds) in.population.studentListIds = host.studentListIds();
    if (host.schoolIds) in.population.schoolIds = host.schoolIds();
    in.population.developerMode = host.developerMode && host.developerMode();
    in.options = ReadReportOptions(*host.adjustments);
    if (host.classIds) in.classSelectIds = host.classIds();
    in.classSelectEntries = host.classSelectEntries ? host.classSelectEntries() : 0;
    // Copies the list filled a few lines above, so it has to come after the schoolIds call.
    in.schoolSelectIds = in.population.schoolIds;
    in.tickedIds = controller.spine.tickedIds;
    in.listedIds = controller.spine.listedIds;
    return in;
}

// The request a click on `item` of the frame opens, from whichever report
// the frame belongs to; false when it opens nothing.
bool DrillDown(const FrameModel& frame, const std::string& item, ReportRequest& to)
{
    // The functions are tried in turn and the first that accepts the click ends the search. The
    // exam is resolved only when it comes to the answer reports, the one case that needs it.
    if (ExamSummaryDrillDown(frame, item, to) || DetailDrillDown(Lists(), frame, item, to)) return true;
    if (ScoreListDrillDown(frame, item, to) || YgsDrillDown(frame, item, to)) return true;
    const Exam* exam = ResolveReportTarget(Lists(), frame.request).exam;
    return AnswerReportDrillDown(frame, item, exam, to);
}

// A failed page is reported but not dropped: the callers go on to place whatever frames it holds.
void Report(ReportsController& controller, const StackedPage& page, QWidget* parent)
{
    ShowPageMessages(parent, page.messages);
    if (page.failed) controller.showIncompletePage(page.failure);
}

} // namespace

int PlaceCardReportFrames(ReportsController& controller, ReportPage* page, StackedPage frames)
{
    int bottom = frames.bottom;
    for (PageFrame& f : frames.frames) {
        std::shared_ptr<ResultTree> tree = std::move(f.tree);
        // Noted before the tree is moved into its parts below; afterwards the pointer is null and
        // the test would take the frame for a plain one.
        const bool live = tree != nullptr;
        ReportFrame* w =
            page->addFrame(std::move(f.frame), live ? ResultTreeParts(std::move(tree), controller.spine) : nullptr);
        // A frame with a tree gets no handlers here; its parts went to addFrame instead.
        if (live) continue;
        const auto open = [w, &controller](const std::string& item) {
            // A trial run on a throwaway request finds out whether the item opens anything, so a
            // click on plain text queues nothing. The second run fills the request that
            // QueueReport hands over. Its lambda borrows w and item by reference and is valid only
            // during this call.
            ReportRequest probe{};
            if (!DrillDown(w->model(), item, probe)) return;
            QueueReport(controller.spine, [&](ReportRequest& r) { DrillDown(w->model(), item, r); });
        };
        const std::string& cls = w->model().className;
        // Frames of these classes get their clicks from the controller; going on would replace
        // them with the drill-down handlers.
        if (cls == frame_class::kTextItemFrm || cls == frame_class::kRootReportFrame ||
            cls == frame_class::kSelectItemFrame) {
            controller.wireFrame(w);
            continue;
        }
        // Clicks and box changes share one handler: a changed box is looked up as a drill-down
        // too, and does nothing if no function knows it.
        w->onLink = open;
        w->onChange = open;
    }
    return bottom;
}

void RegisterCardReports(ReportsController& controller, const ReportsHost& host)
{
    ReportKindTable& kinds = controller.kinds;
    auto place = [&controller](BuildCall& c, StackedPage page) {
        Report(controller, page, c.page);
        return PlaceCardReportFrames(controller, c.page, std::move(page));
    };
    kinds[3].build = [&controller, host, place](BuildCall& c) {
        ReportInputs in = InputsOf(controller, host);
        // in.scoring points at this local, so it has to stay in scope until the page is built.
        const ScoringContext scoring = controller.scoringContext();
        in.scoring = &scoring;
        return place(c,
                     BuildStudentCardReport(in, c.target.exam, c.target.instance, c.target.own, *c.request, c.start));
    };
    kinds[7].build = [&controller, host, place](BuildCall& c) {
        ReportInputs in = InputsOf(controller, host);
        const ScoringContext scoring = controller.scoringContext();
        in.scoring = &scoring;
        StackedPage page = BuildStudentExamSummaryReport(in, *c.request);
        // Works on the finished frames with measured caption widths, and must come before place,
        // which moves them onto the report page.
        FitStudentExamSummaryScores(page.frames, CaptionWidthPx);
        return place(c, std::move(page));
    };
    // Shared by kinds 12 and 15: `school` picks both the status text, 18 or 28, and the page
    // builder.
    auto full = [&controller, host, place](BuildCall& c, bool school) {
        ReportInputs in = InputsOf(controller, host);
        const ScoringContext scoring = controller.scoringContext();
        in.scoring = &scoring;
        if (host.showStatus) {
            host.showStatus(toQString(GetText("NoForm", "ReportItems", school ? 18 : 28)));
            // The build holds the event loop until the page is placed: the
            // text shows now or not at all.
            if (c.page != nullptr) c.page->window()->repaint();
        }
        // The status text goes when the page is placed, and with a Cancel too;
        // a failure's text stays.
        struct Clear {
            // The destructor does the clearing, so it also runs when the build leaves by an
            // exception. On a normal return the result of place is computed first and the locals
            // go afterwards, which keeps the text up until the frames stand.
            const ReportsHost& host;
            bool keep = false;
            ~Clear()
            {
                if (!keep && host.showStatus) host.showStatus({});
            }
        } clear{host};
        StackedPage page =
            school ? BuildSchoolFullReport(in, c.target.exam, c.target.instance, c.target.own, *c.request)
                   : BuildInstitutionFullReport(in, c.target.exam, c.target.instance, c.target.own, *c.request);
        // The listed ids as they stand after the build go back to the spine, where InputsOf picks
        // them up for the next report.
        controller.spine.listedIds = in.listedIds;
        // Read before the page is moved away in the next line.
        clear.keep = page.failed;
        return place(c, std::move(page));
    };
    kinds[12].build = [full](BuildCall& c) { return full(c, true); };
    kinds[15].build = [full](BuildCall& c) { return full(c, false); };
    kinds[22].build = [&controller, host, place](BuildCall& c) {
        const ReportInputs in = InputsOf(controller, host);
        return place(c, BuildComparisonReport(in, c.target.exam, c.target.instance, *c.request, c.start));
    };
    // k is captured by value, so each builder keeps its own number after the loop: 23 builds the
    // topics, 24 the subsections.
    for (int k : {23, 24})
        kinds[static_cast<std::size_t>(k)].build = [&controller, host, place, k](BuildCall& c) {
            const ReportInputs in = InputsOf(controller, host);
            return place(c, BuildDetailReport(in, k == 23 ? TreeMapKind::Topics : TreeMapKind::Subsections,
                                              c.target.exam, c.target.instance, *c.request, c.start));
        };
}

} // namespace zembrik
