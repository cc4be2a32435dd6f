/*
 * Describes each export as a setup: a title text, the last column, and a list that pairs frame
 * classes with the functions that write them. Title, Rows and TreeSheet build the entries of that
 * list, and RunCombinedExport takes the setup with the frames and the host. The exports differ
 * only in these settings, so a new kind of frame is supported by adding an entry to the right
 * list. The writers themselves share their state, such as the current sheet and row, through the
 * ExcelExportContext they are given.
 */
#include "exports/excel_combined/combined_excel_exports.h"

#include "exports/excel_combined/frame_writers.h"
#include "report_model/frame_classes.h"
#include "report_model/result_trees.h"

#include "model/exam_lookups.h"
#include "model/exam_records.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"

#include <algorithm>
#include <ctime>

namespace zembrik::combined_excel {
namespace {

// Looks up a report's title by its number; the overload below, told apart by its arguments, builds
// a writer for a title frame instead.
std::u16string Title(int n) { return GetText("NoForm", "ReportItems", n); }

// The lambda holds its own copy of `v`, as it is called after this function has returned.
FrameClassWriter Title(const char* cls, TitleVariant v)
{
    return {cls, [v](ExcelExportContext& ctx, const FrameModel& f) { WriteTitleBlock(ctx, f, v); }, false};
}

// For writers that need nothing beyond the context and the frame, so the function goes in without
// a wrapper. Its last flag is true, where titles and tree sheets pass false.
FrameClassWriter Rows(const char* cls, void (*write)(ExcelExportContext&, const FrameModel&))
{
    return {cls, write, true};
}

// A tree's sheet: one that shows no row gets none, which would hold its
// headings alone; with `finish` the sheet before it is finished all the same.
// A comparison frame opens its own worksheet; only the finishing step needs
// one before it, and it is skipped when there is none.
FrameClassWriter TreeSheet(const char* cls, void (*write)(ExcelExportContext&, const FrameModel&, bool),
                           bool finish = true)
{
    return {cls,
            [write, finish](ExcelExportContext& ctx, const FrameModel& f) {
                // The writer finishes the previous sheet itself when `finish` is set, before it
                // opens its own. When the tree shows no row no writer runs, so that step is done
                // here with the same alignment and flag.
                if (TreeShowsARow(f))
                    write(ctx, f, finish);
                else if (finish && ctx.sheet != nullptr)
                    ctx.FinishSheetLayout(*ctx.sheet, kAlignCentre, true);
            },
            false};
}

// The two coordinator trees that several exports share. They pass false for `finish`, so they
// leave the sheet before them as it is. The list is built anew on each call, which lets the
// callers move its entries out.
std::vector<FrameClassWriter> CoordinatorSheets()
{
    return {TreeSheet(frame_class::kShowCoordCompTopicResultsFrm, WriteComparisonFrameSheet, false),
            TreeSheet(frame_class::kShowCoordCompSubsectResultsFrm, WriteComparisonFrameSheet, false)};
}

} // namespace

// The trees here keep `finish` at true, the coordinator ones included, which is why they are
// listed one by one and not taken from CoordinatorSheets. Each finishes the sheet the context
// holds before it opens its own.
CombinedExcelResult ExportYGSScoresToExcel(const std::vector<const FrameModel*>& frames, const CombinedExcelHost& host)
{
    ExporterSetup s{Title(32), 28, {}};
    s.writers = {Title(frame_class::kReportsHdrFrm, TitleVariant::YgsScores),
                 Rows(frame_class::kYGSFooterFrame, WriteYgsFooterFrame),
                 Rows(frame_class::kYGSAvrgFrame, WriteYgsAvrgFrame),
                 Rows(frame_class::kYGSHeaderFrame, WriteYgsHeaderFrame),
                 Rows(frame_class::kYGSFrame, WriteYgsFrame),
                 TreeSheet(frame_class::kShowSchoolCompTopicResultsFrm, WriteComparisonFrameSheet),
                 TreeSheet(frame_class::kShowSchoolCompSubsectResultsFrm, WriteComparisonFrameSheet),
                 TreeSheet(frame_class::kShowCoordCompTopicResultsFrm, WriteComparisonFrameSheet),
                 TreeSheet(frame_class::kShowCoordCompSubsectResultsFrm, WriteComparisonFrameSheet),
                 TreeSheet(frame_class::kShowCSTopicResultsFrm, WriteClassSchoolFrameSheet),
                 TreeSheet(frame_class::kShowCSSubsectResultsFrm, WriteClassSchoolFrameSheet)};
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportCombinedStudentResultsToExcel(const std::vector<const FrameModel*>& frames,
                                                        const CombinedExcelHost& host)
{
    ExporterSetup s{Title(8), 14, {}};
    // Both card classes share one writer, which finds its tables by grid name and does not look at
    // the class.
    s.writers = {Title(frame_class::kStReportsHdrFrm, TitleVariant::CombinedCards),
                 Rows(frame_class::kShowResultsSectionedCombinedFrm, WriteCombinedCard),
                 Rows(frame_class::kShowResultsSectionedCombinedTYTAYTFrm, WriteCombinedCard)};
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportCombinedExamSummaryToExcel(const std::vector<const FrameModel*>& frames,
                                                     const CombinedExcelHost& host)
{
    ExporterSetup s{Title(34), 20, {}};
    s.writers = {Title(frame_class::kCombinedYGSLYSReportsHdrFrm, TitleVariant::ExamSummary),
                 Rows(frame_class::kCombinedExamSummaryHeaderFrame, WriteExamSummaryHeaderFrame),
                 Rows(frame_class::kCombinedExamSummaryFrame, WriteExamSummaryFrame)};
    // Must follow the assignment above, which replaces the whole list and would drop entries added
    // earlier.
    for (FrameClassWriter& w : CoordinatorSheets()) s.writers.push_back(std::move(w));
    return RunCombinedExport(frames, s, host);
}

CombinedExcelResult ExportComparisonToExcel(const std::vector<const FrameModel*>& frames, const CombinedExcelHost& host)
{
    // Twelve columns without an exam.
    const int sections = host.env.exam != nullptr ? host.env.exam->sections.count : -1;
    // One column per section after the first eleven: 4 sections give 15. Without an exam the -1 is
    // raised to 1, which gives 12. An exam with 0 sections would also come to 12, so the next line
    // sets it to 11; the -1 keeps the two cases apart.
    ExporterSetup s{Title(38), std::max(sections, 1) + 11, {}};
    if (sections == 0) s.lastColumn = 11;
    s.writers = {Title(frame_class::kReportsHdrFrm, TitleVariant::Comparison)};
    for (FrameClassWriter& w : CoordinatorSheets()) s.writers.push_back(std::move(w));
    // With false these trees skip only the finishing of the sheet before them. Their own sheet is
    // still laid out at the end of the writer.
    s.writers.push_back(TreeSheet(frame_class::kShowSchoolCompTopicResultsFrm, WriteComparisonFrameSheet, false));
    s.writers.push_back(TreeSheet(frame_class::kShowSchoolCompSubsectResultsFrm, WriteComparisonFrameSheet, false));
    s.writers.push_back(TreeSheet(frame_class::kShowCSTopicResultsFrm, WriteClassSchoolFrameSheet, false));
    s.writers.push_back(TreeSheet(frame_class::kShowCSSubsectResultsFrm, WriteClassSchoolFrameSheet, false));
    return RunCombinedExport(frames, s, host);
}

// The last column is worked out from the frames themselves, where most exports here use a fixed
// number. The item and plain topic classes share their heading writer and their row writer, so a
// change to either function affects both kinds.
CombinedExcelResult ExportTopicDetailToExcel(const std::vector<const FrameModel*>& frames,
                                             const CombinedExcelHost& host)
{
    ExporterSetup s{Title(40), TopicDetailLastColumn(frames), {}};
    s.writers = {Title(frame_class::kReportsHdrFrm, TitleVariant::TopicDetail),
                 Rows(frame_class::kTextItemFrm, WriteTextItemFrame),
                 Rows(frame_class::kTopicItemDetailHeaderFrame, WriteTopicDetailHeader),
                 Rows(frame_class::kTopicItemDetailFrame, WriteTopicDetailRow),
                 Rows(frame_class::kTopicDetailHeaderFrame, WriteTopicDetailHeader),
                 Rows(frame_class::kTopicDetailFrame, WriteTopicDetailRow)};
    return RunCombinedExport(frames, s, host);
}

// Only the coordinator trees are listed after the rows here; school and class trees have no entry
// in this export.
CombinedExcelResult ExportCombinedTYTAYTToExcel(const std::vector<const FrameModel*>& frames,
                                                const CombinedExcelHost& host)
{
    ExporterSetup s{Title(46), 12, {}};
    s.writers = {Title(frame_class::kCombinedTYTAYTReportsHdrFrm, TitleVariant::TytAyt),
                 Rows(frame_class::kCombinedTYTAYTFooterFrame, WriteTytAytFooterFrame),
                 Rows(frame_class::kCombinedTYTAYTAvrgFrame, WriteTytAytAvrgFrame),
                 Rows(frame_class::kCombinedTYTAYTHeaderFrame, WriteTytAytHeaderFrame),
                 Rows(frame_class::kCombinedTYTAYTFrame, WriteTytAytFrame)};
    for (FrameClassWriter& w : CoordinatorSheets()) s.writers.push_back(std::move(w));
    return RunCombinedExport(frames, s, host);
}

} // namespace zembrik::combined_excel
