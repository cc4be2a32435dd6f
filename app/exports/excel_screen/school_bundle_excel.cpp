#include "exports/excel_screen/school_bundle_excel.h"

#include "exports/excel_institution/ygs_frames.h"
#include "exports/excel_screen/analysis_excel.h"
#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/group_comparison_sheets.h"
#include "exports/excel_screen/list_excel.h"
#include "exports/excel_screen/report_cards_excel.h"
#include "report_model/frame_classes.h"

#include "model/exam_records.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace zembrik {

namespace {

constexpr int kTitleEntry = 18;

bool IsOneOf(std::string_view cls, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (cls == n) return true;
    return false;
}

// A student's title block, card and result trees.
bool IsStudentClass(std::string_view cls)
{
    return IsOneOf(cls, {frame_class::kStReportsHdrFrm, frame_class::kShowResultsSectionedFrm,
                         frame_class::kShowResultsSectionedYGSFrm, frame_class::kShowTopicResultsFrm,
                         frame_class::kShowSubsectResultsFrm});
}

// The four-test national list's writers are the institution report's.
void WriteNationalFrame(ExcelRun& run, const FrameModel& f, void (*write)(SheetExport&, const FrameModel&))
{
    SheetExport x;
    x.book = run.book.get();
    x.path = run.path;
    x.sheet = run.sheet;
    x.row = run.row;
    x.firstCol = 1;
    x.lastCol = run.lastColumn;
    x.exam = run.env.exam;
    x.allowPercentageNets = run.env.options.AllowPercentageNets;
    write(x, f);
    run.row = x.row;
}

// Hands a non-student frame to its writer; a frame of no known class is passed over.
void WriteSectionFrame(ExcelRun& run, const FrameModel& f, int lessons)
{
    const std::string& cls = f.className;
    if (IsOneOf(cls, {frame_class::kShowSchoolCompTopicResultsFrm, frame_class::kShowSchoolCompSubsectResultsFrm})) {
        WriteGroupComparisonFrame(run, f);
        return;
    }
    // Rows need the sheet of a title block.
    if (run.sheet == nullptr) return;
    if (WriteScoreRowsFrame(run, f, lessons)) return;
    const std::vector<const FrameModel*> one{&f};
    if (cls == frame_class::kYGSFooterFrame)
        WriteNationalFrame(run, f, WriteYgsFooter);
    else if (cls == frame_class::kYGSAvrgFrame)
        WriteNationalFrame(run, f, WriteYgsAverages);
    else if (cls == frame_class::kYGSHeaderFrame)
        WriteNationalFrame(run, f, WriteYgsHeader);
    else if (cls == frame_class::kYGSFrame)
        WriteNationalFrame(run, f, WriteYgsRow);
    else if (IsOneOf(cls, {frame_class::kClassTextFrame, frame_class::kClassItemsFrame2}))
        WriteClassItemAnalysis(run, one);
    else if (IsOneOf(cls, {frame_class::kQuestionDifficultyHeaderFrame, frame_class::kQuestionDifficultyFrame}))
        WriteQuestionDifficulty(run, one);
    else if (cls == frame_class::kExamStatsFrame)
        WriteExamStats(run, one);
}

} // namespace

void WriteSchoolBundle(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    const Exam* exam = run.env.exam;
    const bool national = exam != nullptr && exam->Evaluation == 2;
    // Sections plus subsections of the score list; one column without an exam.
    int lessons = 1;
    for (std::size_t i = 0; i < frames.size();) {
        const FrameModel& f = *frames[i];
        if (f.className == frame_class::kReportsHdrFrm) {
            run.frameStep();
            if (f.fields.Kind == 11 && exam != nullptr) lessons = ScoreLessonCount(exam);
            OpenTitleSheet(run, f, SectionTitleLayout(12, f.fields.Kind, lessons, national));
            ++i;
            continue;
        }
        if (!IsStudentClass(f.className)) {
            // The frame's one counted step; the page writers it may go
            // through step without counting it again.
            run.frameStep();
            const bool counts = std::exchange(run.countsFrames, false);
            WriteSectionFrame(run, f, lessons);
            run.countsFrames = counts;
            ++i;
            continue;
        }
        // One student at a time: the card's writer names the trees' sheets
        // after the title block before them, and steps through its frames.
        std::size_t end = i + 1;
        while (end < frames.size() && IsStudentClass(frames[end]->className) &&
               frames[end]->className != frame_class::kStReportsHdrFrm)
            ++end;
        WriteStudentReports(
            run, {frames.begin() + static_cast<std::ptrdiff_t>(i), frames.begin() + static_cast<std::ptrdiff_t>(end)});
        i = end;
    }
}

ExcelExportOutcome ExportSchoolBundleToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, kTitleEntry, frames, WriteSchoolBundle);
}

} // namespace zembrik
