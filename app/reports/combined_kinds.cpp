/*
 * Fills the build callbacks of report kinds 17, 18, 20, 21, 26 and 27 and wires the frames they
 * show. The choice lists, 17 and 27, store their listed and ticked ids in the controller's spine,
 * where later builds pick them up. The choices themselves live in one state object, which the
 * builders of every kind but 21 receive and which clicks on choice rows work on. Other clicks
 * become new requests queued on the spine.
 */
#include "reports/combined_kinds.h"

#include "report_model/frame_classes.h"
#include "report_model/multi_exam_summary.h"
#include "report_model/report_options.h"

#include "model/ui_text_tables.h"
#include "platform/qt_text.h"

#include <QDateTime>

namespace zembrik {

// Being a child of the controller, the object is deleted with it, which keeps the captured this
// good for callbacks held there.
CombinedReports::CombinedReports(ReportsController& controller, const ReportsHost& host)
    : QObject(&controller), controller_(controller), host_(host)
{
    now = [] { return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()); };
    ReportKindTable& kinds = controller.kinds;
    // The kind is captured by value, since the loop variable is gone when a callback runs; 27 here
    // and 26 below turn on the builder's flag.
    for (int kind : {17, 27})
        kinds[static_cast<std::size_t>(kind)].build = [this, kind](BuildCall& c) {
            CombinedPage page = BuildCombinedChoiceList(inputs(), kind == 27, c.target.exam, *c.request, state);
            // The builder has already had the former ids through inputs(), so they can be replaced
            // now.
            controller_.spine.listedIds = std::move(*page.listed);
            controller_.spine.tickedIds = std::move(*page.ticked);
            return showFrames(c, std::move(page.frames));
        };
    for (int kind : {18, 26})
        kinds[static_cast<std::size_t>(kind)].build = [this, kind](BuildCall& c) {
            CombinedPage page = BuildCombinedReport(inputs(), kind == 26, c.target.exam, *c.request, c.start, state);
            if (!page.status.empty()) controller_.showPageNote(toQString(page.status));
            // Without a new list the ids of the earlier build stay, and the ticked ids aren't
            // touched at all.
            if (page.listed) controller_.spine.listedIds = std::move(*page.listed);
            return showFrames(c, std::move(page.frames));
        };
    kinds[20].build = [this](BuildCall& c) {
        const int evaluation = c.target.exam->Evaluation;
        // Both ends count: 9, 10 and 11 give true, 8 and 12 false.
        const bool tytAyt = evaluation >= 9 && evaluation <= 11;
        std::vector<FrameModel> frames;
        BuildCombinedCardReport(inputs(), *c.request, tytAyt, 0, state, controller_.spine.listedIds,
                                controller_.spine.tickedIds, frames);
        return showFrames(c, std::move(frames));
    };
    kinds[21].build = [this](BuildCall& c) {
        const CurrentSelections& s = *host_.current;
        const ReportRequest& r = *c.request;
        // A school or class selected now goes before the one named in the request, which is looked
        // up only when nothing is selected.
        const School* school = s.CurrentSchool != nullptr ? s.CurrentSchool : FindSchool(Lists(), r.SchoolSel);
        const Class* cls = s.CurrentClass != nullptr ? s.CurrentClass : FindClass(Lists(), r.ClassSel);
        MultiExamInputs in;
        in.lists = &Lists();
        in.userType = host_.userType ? host_.userType() : 0;
        in.teacher = s.CurrentTeacher;
        in.population = inputs().population;
        in.tickedIds = controller_.spine.tickedIds;
        in.listedIds = controller_.spine.listedIds;
        MultiExamPage page = BuildMultiExamSummaryReport(in, c.target.exam, c.target.instance, school, cls, r);
        if (page.failed) controller_.showIncompletePage(page.failure);
        // A note doesn't end the build: whatever frames the page has are still shown.
        if (page.noExams) controller_.showPageNote(toQString(GetText(kNoSummaryExamsText)));
        return showFrames(c, std::move(page.frames));
    };
}

// Gathers the state of the moment for one build. The result points at the scoring_ member, which
// each call overwrites, so it should be used before the next call and not kept.
CombinedInputs CombinedReports::inputs() const
{
    CombinedInputs in;
    in.lists = &Lists();
    in.userType = host_.userType ? host_.userType() : 0;
    // With no adjustments from the host, student orders are shown.
    in.showStudentOrders = host_.adjustments != nullptr ? ReadReportOptions(*host_.adjustments).showStudentOrders : 1;
    const CurrentSelections& s = *host_.current;
    in.exam = s.CurrentExam;
    in.instance = s.CurrentInstance;
    in.myExam = s.CurrentMyExam;
    in.myInstance = s.CurrentMyInstance;
    in.school = s.CurrentSchool;
    in.cls = s.CurrentClass;
    in.teacher = s.CurrentTeacher;
    in.population.lists = &Lists();
    in.population.exam = s.CurrentExam;
    in.population.myExam = s.CurrentMyExam;
    // The instance follows the exam: once a current exam is set, its instance is taken even if
    // null, never the one of the user's own exam.
    in.population.instance = s.CurrentExam != nullptr ? s.CurrentInstance : s.CurrentMyInstance;
    in.population.currentSchool = s.CurrentSchool;
    if (host_.studentListIds) in.population.studentListIds = host_.studentListIds();
    if (host_.schoolIds) in.population.schoolIds = host_.schoolIds();
    in.population.developerMode = host_.developerMode && host_.developerMode();
    scoring_ = controller_.scoringContext();
    in.scoring = &scoring_;
    in.now = now();
    in.tickedIds = controller_.spine.tickedIds;
    in.listedIds = controller_.spine.listedIds;
    return in;
}

// Returns where the next content can start: the start itself when there are no frames, otherwise
// just below the last one added. Qt's bottom() is the last row inside, so a frame at 100 that is
// 50 high gives 149 + 1 = 150.
int CombinedReports::showFrames(BuildCall& call, std::vector<FrameModel> frames)
{
    int bottom = call.start;
    for (FrameModel& f : frames) {
        ReportFrame* w = call.page->addFrame(std::move(f));
        wire(w);
        bottom = w->pageGeometry().bottom() + 1;
    }
    return bottom;
}

// On a choice row a change settles which boxes stay ticked and only a link opens a report; on
// other frames both open one.
void CombinedReports::wire(ReportFrame* frame)
{
    const std::string cls = frame->model().className;
    if (IsCombinedChoiceRow(cls)) {
        frame->onChange = [this, frame](const std::string& item) {
            if (item != "SelectedBox") return;
            const bool tytAyt = frame->model().className == frame_class::kCombinedTYTAYTSelectFrame;
            std::vector<const FrameModel*> models;
            // Read at the click, not at wiring, because frames are wired one by one while later
            // rows are still to be added.
            const auto& frames = controller_.ItemAnalysisReport->frames();
            models.reserve(frames.size());
            for (const ReportFrame* w : frames) models.push_back(&w->model());
            // The indexes returned are those of models, which was filled in the order of frames,
            // so they fit both lists.
            for (std::size_t i : ChoiceRowClicked(models, frame->model(), state.choices(tytAyt)))
                frames[i]->setChecked("SelectedBox", false);
        };
    }
    auto open = [this, frame](const std::string& item) {
        ReportRequest next{};
        // The second drill-down is asked only when the first doesn't know the item; if neither
        // does, the click does nothing.
        if (!CombinedDrillDown(frame->model(), item, next) && !MultiExamDrillDown(frame->model(), item, next)) return;
        QueueReport(controller_.spine, [&](ReportRequest& r) {
            CopyForDrillDown(next, r);
            r.ScoreType = next.ScoreType;
            r.CombinedScoreType = next.CombinedScoreType;
            r.OrderOption = next.OrderOption;
            r.GroupSel = next.GroupSel;
        });
    };
    frame->onLink = open;
    // Left out for choice rows, as it would replace the tick handler set above.
    if (!IsCombinedChoiceRow(cls)) frame->onChange = open;
}

CombinedReports* RegisterCombinedReports(ReportsController& controller, const ReportsHost& host)
{
    // The controller owns the object, so the caller needn't delete it.
    return new CombinedReports(controller, host);
}

} // namespace zembrik
