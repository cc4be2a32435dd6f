/*
 * Produces a workbook from a list of frames, with a table per report that maps a frame's class to
 * the function writing it. Write creates the workbook and the SheetExport state, Walk sends the
 * frames through the table in their given order, and the result is then saved once. All writers
 * share that one state, so a frame lands on the sheet and row its predecessors left. The public
 * walk functions run the same tables on a state the caller has prepared.
 */
#include "exports/excel_institution/report_workbooks.h"

#include "exports/common/sheet_cells.h"
#include "exports/excel_institution/combined_frames.h"
#include "exports/excel_institution/coord_frames.h"
#include "exports/excel_institution/picture_frames.h"
#include "exports/excel_institution/score_frames.h"
#include "exports/excel_institution/section_sheets.h"
#include "exports/excel_institution/ygs_frames.h"
#include "platform/export_worker.h"
#include "report_model/frame_classes.h"

#include "model/file_names.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <exception>
#include <system_error>

namespace zembrik {

namespace {

constexpr UiTextRef kInstitutionTitle{"NoForm", "ReportItems", 28};
constexpr UiTextRef kCombinedTitle{"NoForm", "ReportItems", 30};

using Writer = void (*)(SheetExport&, const FrameModel&);

// A writer marked addsSheet may run with no current sheet. The others dereference x.sheet, so a
// new writer that does not create its own sheet must be entered with false.
struct ClassWriter {
    std::string_view className;
    Writer write;
    bool addsSheet;
};

constexpr ClassWriter kInstitutionWriters[] = {
    {frame_class::kReportsHdrFrm, WriteSectionHeaderSheet, true},
    {frame_class::kScoresFooterFrame, WriteScoresFooter, false},
    {frame_class::kScoresAvrgFrame, WriteScoresAverages, false},
    {frame_class::kScoresHeaderFrame, WriteScoresHeader, false},
    {frame_class::kScoresFrame, WriteScoresRow, false},
    {frame_class::kYGSFooterFrame, WriteYgsFooter, false},
    {frame_class::kYGSAvrgFrame, WriteYgsAverages, false},
    {frame_class::kYGSHeaderFrame, WriteYgsHeader, false},
    {frame_class::kYGSFrame, WriteYgsRow, false},
    {frame_class::kQuestionDifficultyHeaderFrame, WriteDifficultyHeader, false},
    {frame_class::kQuestionDifficultyFrame, WriteDifficultyRow, false},
    {frame_class::kExamStatsFrame, WriteExamStats, false},
    {frame_class::kShowCoordCompTopicResultsFrm, WriteCoordComparison, true},
    {frame_class::kShowCoordCompSubsectResultsFrm, WriteCoordComparison, true},
};

constexpr ClassWriter kCombinedWriters[] = {
    {frame_class::kCombinedYGSLYSReportsHdrFrm, WriteCombinedTitle, true},
    {frame_class::kCombinedYGSLYSFooterFrame, WriteCombinedAveragesHeading, false},
    {frame_class::kCombinedYGSLYSAvrgFrame, WriteCombinedAverages, false},
    {frame_class::kCombinedYGSLYSHeaderFrame, WriteCombinedHeader, false},
    {frame_class::kCombinedYGSLYSFrame, WriteCombinedRow, false},
};

// The table's size is deduced from the array, so adding an entry needs no other change here.
template <std::size_t N>
void Walk(SheetExport& x, const std::vector<const FrameModel*>& frames, const ClassWriter (&table)[N])
{
    for (const FrameModel* frame : frames) {
        if (frame == nullptr) continue;
        // Counted before the lookup, so a frame whose class has no writer still advances the
        // progress.
        ExportStep();
        for (const ClassWriter& w : table) {
            if (w.className != frame->className) continue;
            // This check protects the writers that use x.sheet directly. The break follows either
            // way, since only the first entry for a class counts.
            if (w.addsSheet || x.sheet != nullptr) w.write(x, *frame);
            break;
        }
    }
}

// Reports every outcome in the returned result: a missing folder or a failed save as an error, a
// workbook without sheets as a refusal. The path is filled in first and is therefore present in
// all these cases.
template <std::size_t N>
ReportWorkbookResult Write(const ReportWorkbookInputs& in, const UiTextRef& title, int lastCol,
                           const ClassWriter (&table)[N])
{
    ReportWorkbookResult out;
    const std::filesystem::path& folder = in.env.reportFolder;
    out.path = ReportFilePath(folder, GetText(title), ExportLocalTime(in.env), ".xlsx");
    if (folder.empty()) {
        out.error = "no log folder";
        return out;
    }
    try {
        // The workbook lives only inside this block and x.book points to it, so the state must not
        // be kept beyond the call.
        Workbook book(GetText(kDefaultSheetName));
        SheetExport x;
        x.book = &book;
        x.path = out.path;
        x.lastCol = lastCol;
        x.exam = in.env.exam;
        x.allowPercentageNets = in.env.options.AllowPercentageNets;
        x.paintFrame = in.paintFrame;
        x.listImage = in.listImage;
        ExportTotal(FramesToWalk(in.frames));
        Walk(x, in.frames, table);
        // Tested before the folder is created, so a report with nothing to write leaves nothing on
        // disk.
        if (book.sheetCount() == 0) {
            out.refusal = GetText(kNothingToWriteText);
            return out;
        }
        SetUpPrinting(book);
        out.sheets = book.sheetCount();
        std::error_code ec;
        // The error code keeps a failure here from throwing; whether the export succeeded is
        // decided by the save that follows.
        std::filesystem::create_directories(folder, ec);
        const FileWriteResult saved = book.save(out.path, ExportSubStep, PackWithDialogNote);
        out.written = saved.ok;
        // A cancelled export ends unwritten but with no error text, which sets it apart from the
        // failures caught below.
        out.error = saved.error;
    } catch (const ExportCancelled&) {
        out.written = false;
    } catch (const std::exception& e) {
        out.written = false;
        out.error = e.what();
    }
    return out;
}

} // namespace

void WalkInstitutionFrames(SheetExport& x, const std::vector<const FrameModel*>& frames)
{
    Walk(x, frames, kInstitutionWriters);
}

void WalkCombinedFrames(SheetExport& x, const std::vector<const FrameModel*>& frames)
{
    Walk(x, frames, kCombinedWriters);
}

ReportWorkbookResult WriteInstitutionWorkbook(const ReportWorkbookInputs& in)
{
    // Column 16 is the right edge that block styles and wide merges use on these sheets.
    return Write(in, kInstitutionTitle, 16, kInstitutionWriters);
}

ReportWorkbookResult WriteCombinedYgsLysWorkbook(const ReportWorkbookInputs& in)
{
    // Eight label columns and twelve score types make 20.
    return Write(in, kCombinedTitle, 20, kCombinedWriters);
}

} // namespace zembrik
