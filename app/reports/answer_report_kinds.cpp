/*
 * Fills the build callbacks of report kinds 1, 2, 5, 6, 10 and 16. Each callback collects the
 * selections of the moment, lets a report builder turn them into a page of frame models, and
 * passes that page on to be shown, wired and followed by its messages. A click in a wired frame is
 * turned into a new request and queued on the controller's spine, which is how one report leads to
 * the next.
 */
#include "reports/answer_report_kinds.h"

#include "report_model/answer_reports.h"
#include "report_model/frame_classes.h"

#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/export_worker.h"
#include "platform/qt_text.h"

#include <set>

namespace zembrik {

namespace {

// Run for each build, so a report sees the selections as they are then. The host's callbacks are
// optional, and a missing one leaves a zero, an empty list or false; host.current is read without
// a test and has to be set.
AnswerReportInputs InputsOf(const ReportsController& controller, const ReportsHost& host)
{
    AnswerReportInputs in;
    in.lists = &Lists();
    const CurrentSelections& s = *host.current;
    in.selections.context.userType = host.userType ? host.userType() : 0;
    // The context takes the user's own exam first and falls back on the current one, while the
    // fields below carry both separately.
    in.selections.context.currentExam = s.CurrentMyExam != nullptr ? s.CurrentMyExam : s.CurrentExam;
    in.selections.exam = s.CurrentExam;
    in.selections.instance = s.CurrentInstance;
    in.selections.myExam = s.CurrentMyExam;
    in.selections.myInstance = s.CurrentMyInstance;
    in.selections.school = s.CurrentSchool;
    in.selections.cls = s.CurrentClass;
    in.selections.teacher = s.CurrentTeacher;
    in.population.lists = &Lists();
    in.population.exam = s.CurrentExam;
    in.population.myExam = s.CurrentMyExam;
    in.population.currentSchool = s.CurrentSchool;
    if (host.studentListIds) in.population.studentListIds = host.studentListIds();
    if (host.schoolIds) in.population.schoolIds = host.schoolIds();
    in.population.developerMode = host.developerMode && host.developerMode();
    if (host.classIds) in.classSelectIds = host.classIds();
    in.classSelectEntries = host.classSelectEntries ? host.classSelectEntries() : 0;
    // Copied from the population, so this has to come after the school ids are filled in above.
    in.schoolSelectIds = in.population.schoolIds;
    in.tickedIds = controller.spine.tickedIds;
    in.listedIds = controller.spine.listedIds;
    return in;
}

// Takes the page by value so that its models can be moved into the widgets. The bottom returned is
// the builder's own figure, not one measured from the frames.
int Show(ReportsController& controller, BuildCall& call, AnswerReportPage page)
{
    for (FrameModel& model : page.frames) {
        ReportFrame* frame = call.page->addFrame(std::move(model));
        WireAnswerReportFrame(controller, frame);
    }
    ShowPageMessages(call.page, page.messages);
    // Only ever sets the flag, so a refusal already noted in the call isn't cleared by a page that
    // went through.
    if (page.refused) call.refused = true;
    return page.bottom;
}

// Frames of these classes get the drill-down of the answer reports; a new class whose clicks
// belong there has to be added here, or it falls to the controller's general wiring.
const std::set<std::string>& AnswerFrameClasses()
{
    static const std::set<std::string> classes = {frame_class::kItemsFrame,
                                                  frame_class::kClassTextFrame,
                                                  frame_class::kSchoolTextFrame,
                                                  frame_class::kClassItemsFrame2,
                                                  frame_class::kSchoolItemsFrame2,
                                                  frame_class::kQuestionDifficultyFrame,
                                                  frame_class::kQuestionDifficultyHeaderFrame};
    return classes;
}

} // namespace

void ShowPageMessages(QWidget* parent, const std::vector<int>& messages)
{
    // The build's progress dialog would take the boxes' clicks.
    if (!messages.empty()) EndExportProgress();
    for (int n : messages) {
        // Message 31 gets the question caption, any other number the warning caption.
        AppDialogs().showInformation(parent, toQString(GetText("NoForm", "Message", n)),
                                     toQString(GetText(n == 31 ? kQuestionCaptionText : kWarningCaptionText)));
    }
}

void WireAnswerReportFrame(ReportsController& controller, ReportFrame* frame)
{
    if (AnswerFrameClasses().count(frame->model().className) == 0) {
        controller.wireFrame(frame);
        return;
    }
    auto open = [&controller, frame](const std::string& item) {
        // The exam comes from the request the frame was built with, so a click still leads to the
        // right exam after the user has selected another.
        const Exam* exam = ResolveReportTarget(Lists(), frame->model().request).exam;
        ReportRequest next{};
        if (!AnswerReportDrillDown(frame->model(), item, exam, next)) return;
        QueueReport(controller.spine, [&](ReportRequest& r) {
            // The order and score type are set after the copy, so the values the drill-down chose
            // hold whatever the copy does with them.
            CopyForDrillDown(next, r);
            r.OrderOption = next.OrderOption;
            r.ScoreType = next.ScoreType;
        });
    };
    frame->onLink = open;
    frame->onChange = open;
}

void RegisterAnswerReports(ReportsController& controller, const ReportsHost& host)
{
    ReportKindTable& kinds = controller.kinds;
    // The host is captured by value because the callbacks outlive this call; its pointer to the
    // selections is copied too, so they are still read live. The controller is captured by
    // reference and has to outlive its kind table's callbacks.
    auto in = [&controller, host] { return InputsOf(controller, host); };
    auto target = [](BuildCall& c) { return std::pair{c.target.exam, c.target.instance}; };
    kinds[1].build = [&controller, in, target](BuildCall& c) {
        auto [exam, instance] = target(c);
        return Show(controller, c, BuildItemAnalysisReport(in(), exam, instance, *c.request, c.start));
    };
    kinds[2].build = [&controller, in, target](BuildCall& c) {
        auto [exam, instance] = target(c);
        return Show(controller, c, BuildClassItemsReport(in(), exam, instance, *c.request, c.start));
    };
    // The one builder here that isn't given the call's start position.
    kinds[5].build = [&controller, in, target](BuildCall& c) {
        auto [exam, instance] = target(c);
        return Show(controller, c, BuildQuestionDetailReport(in(), exam, instance, *c.request));
    };
    kinds[6].build = [&controller, in, target](BuildCall& c) {
        auto [exam, instance] = target(c);
        return Show(controller, c, BuildExamStatsReport(in(), exam, instance, *c.request, c.start));
    };
    kinds[10].build = [&controller, in, target](BuildCall& c) {
        auto [exam, instance] = target(c);
        return Show(controller, c, BuildQuestionDifficultyReport(in(), exam, instance, *c.request, c.start));
    };
    kinds[16].build = [&controller, in, target](BuildCall& c) {
        auto [exam, instance] = target(c);
        return Show(controller, c, BuildSchoolItemsReport(in(), exam, instance, *c.request, c.start));
    };
}

} // namespace zembrik
