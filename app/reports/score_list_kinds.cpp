/*
 * Places the frames of a score list page and connects their clicks to new report requests.
 * ShowScoreList gathers the current selections into one input record, picks the page builder and
 * hands the frames to PlaceReportFrames. A frame with a result tree gets a ResultTreeView and
 * drills down by grid cell; the others drill down by the name of the clicked item. Both routes end
 * in QueueReport on the shared spine.
 */
#include "reports/score_list_kinds.h"

#include "reports/reports_tab.h"

#include "report_model/score_lists.h"
#include "report_model/ygs_lists.h"

#include "model/list_registry.h"

namespace zembrik {

void FillTreeDrillDown(const ReportRequest& from, const CellTarget& target, ReportRequest& to)
{
    // Kind, class, school and node come from the clicked cell; session, student, teacher and the
    // exam ids carry over from the report that was clicked.
    to.Kind = static_cast<std::int8_t>(target.kind);
    to.Session = from.Session;
    to.StudentSel = from.StudentSel;
    to.ClassSel = target.classSel;
    to.SchoolSel = target.schoolSel;
    to.TeacherID = from.TeacherID;
    to.ExamID = from.ExamID;
    to.InstanceID = from.InstanceID;
    to.MyExamID = from.MyExamID;
    to.MyInstanceID = from.MyInstanceID;
    to.NodeID = target.nodeId;
}

std::function<void(ReportFrameWidget&)> ResultTreeParts(std::shared_ptr<ResultTree> tree, ReportSpine& spine)
{
    // The spine is held by reference here and in the click handler, so it must outlive the
    // widgets. The view is a child of the widget, which deletes it.
    return [tree = std::move(tree), &spine](ReportFrameWidget& widget) {
        auto* view = new ResultTreeView(&widget, tree);
        ReportFrame* frame = &widget.frame();
        view->onDrillDown = [frame, &spine](const CellTarget& t) {
            // Copied at the click, so the new report starts from the request the frame holds at
            // that moment.
            const ReportRequest from = frame->model().request;
            QueueReport(spine, [&](ReportRequest& r) { FillTreeDrillDown(from, t, r); });
        };
    };
}

int PlaceReportFrames(ReportPage* page, std::vector<PageFrame> frames, ReportSpine& spine, int start)
{
    int bottom = start;
    for (PageFrame& f : frames) {
        std::shared_ptr<ResultTree> tree = std::move(f.tree);
        // Noted before the tree is moved away below, since the moved-from pointer is empty.
        const bool live = tree != nullptr;
        ReportFrame* w = page->addFrame(std::move(f.frame), live ? ResultTreeParts(std::move(tree), spine) : nullptr);
        bottom = w->pageGeometry().bottom() + 1;
        if (live) continue;
        const auto drill = [w, &spine](const std::string& item) {
            const auto fill = [&](ReportRequest& r) {
                return ScoreListDrillDown(w->model(), item, r) || YgsDrillDown(w->model(), item, r);
            };
            // The item is first tried on a throwaway request, so a click that leads to no report
            // queues nothing.
            ReportRequest probe{};
            if (!fill(probe)) return;
            QueueReport(spine, [&](ReportRequest& r) { fill(r); });
        };
        w->onLink = drill;
        // The score-type chooser asks for the same list again.
        w->onChange = drill;
    }
    return bottom;
}

int ReportsController::ShowScoreList(BuildCall& call)
{
    ScoreListInputs in;
    in.lists = &Lists();
    in.exam = call.target.exam;
    in.instance = call.target.instance;
    in.ownExam = call.target.own;
    in.userType = host_.userType ? host_.userType() : 0;
    in.options = ReadReportOptions(*host_.adjustments);
    const CurrentSelections& s = *host_.current;
    // An id of 0 stands for no selection.
    in.currentSchoolId = s.CurrentSchool != nullptr ? s.CurrentSchool->ScID : 0;
    in.currentClassId = s.CurrentClass != nullptr ? s.CurrentClass->CID : 0;
    in.currentTeacherId = s.CurrentTeacher != nullptr ? s.CurrentTeacher->TcID : 0;
    in.population.lists = &Lists();
    in.population.exam = s.CurrentExam;
    in.population.myExam = s.CurrentMyExam;
    in.population.currentSchool = s.CurrentSchool;
    if (host_.studentListIds) in.population.studentListIds = host_.studentListIds();
    if (host_.schoolIds) in.population.schoolIds = host_.schoolIds();
    for (const ReportId& id : spine.tickedIds) in.tickedIds.push_back(id.id);
    for (const ReportId& id : spine.listedIds) in.listedIds.push_back(id.id);
    const ReportRequest& request = *call.request;
    std::vector<PageFrame> frames;
    // Evaluation 2 decides before the request's kind, so this test must stay ahead of those for
    // kinds 4 and 11.
    if (in.exam->Evaluation == 2 || request.Kind == 19)
        frames = BuildYgsPageForRequest(in, request, call.start);
    else if (request.Kind == 4)
        frames = BuildClassScoresPage(in, request, call.start);
    else if (request.Kind == 11)
        frames = BuildSchoolScoresPage(in, request, call.start);
    else
        frames = BuildInstitutionScoresPage(in, request, call.start);
    return PlaceReportFrames(call.page, std::move(frames), spine, call.start);
}

} // namespace zembrik
