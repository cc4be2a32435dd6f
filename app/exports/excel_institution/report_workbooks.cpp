#include "exports/excel_institution/report_workbooks.h"

#include "exports/common/export_worker.h"

#include "exports/excel_institution/combined_frames.h"
#include "exports/excel_institution/coord_frames.h"
#include "exports/excel_institution/picture_frames.h"
#include "exports/excel_institution/score_frames.h"
#include "exports/excel_institution/section_sheets.h"
#include "exports/excel_institution/ygs_frames.h"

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

struct ClassWriter {
    std::string_view className;
    Writer write;
    bool addsSheet;
};

constexpr ClassWriter kInstitutionWriters[] = {
    {"TReportsHdrFrm", WriteSectionHeaderSheet, true},
    {"TScoresFooterFrame", WriteScoresFooter, false},
    {"TScoresAvrgFrame", WriteScoresAverages, false},
    {"TScoresHeaderFrame", WriteScoresHeader, false},
    {"TScoresFrame", WriteScoresRow, false},
    {"TYGSFooterFrame", WriteYgsFooter, false},
    {"TYGSAvrgFrame", WriteYgsAverages, false},
    {"TYGSHeaderFrame", WriteYgsHeader, false},
    {"TYGSFrame", WriteYgsRow, false},
    {"TQuestionDifficultyHeaderFrame", WriteDifficultyHeader, false},
    {"TQuestionDifficultyFrame", WriteDifficultyRow, false},
    {"TExamStatsFrame", WriteExamStats, false},
    {"TShowCoordCompTopicResultsFrm", WriteCoordComparison, true},
    {"TShowCoordCompSubsectResultsFrm", WriteCoordComparison, true},
};

constexpr ClassWriter kCombinedWriters[] = {
    {"TCombinedYGSLYSReportsHdrFrm", WriteCombinedTitle, true},
    {"TCombinedYGSLYSFooterFrame", WriteCombinedAveragesHeading, false},
    {"TCombinedYGSLYSAvrgFrame", WriteCombinedAverages, false},
    {"TCombinedYGSLYSHeaderFrame", WriteCombinedHeader, false},
    {"TCombinedYGSLYSFrame", WriteCombinedRow, false},
};

template <std::size_t N>
void Walk(SheetExport& x, const std::vector<const FrameModel*>& frames, const ClassWriter (&table)[N])
{
    for (const FrameModel* frame : frames) {
        if (frame == nullptr) continue;
        ExportStep();
        for (const ClassWriter& w : table) {
            if (w.className != frame->className) continue;
            if (w.addsSheet || x.sheet != nullptr) w.write(x, *frame);
            break;
        }
    }
}

template <std::size_t N>
ReportWorkbookResult Write(const ReportWorkbookInputs& in, const UiTextRef& title, int lastCol,
                           const ClassWriter (&table)[N])
{
    ReportWorkbookResult out;
    out.path = ReportFilePath(in.logFolder, GetText(title), in.localTime, ".xlsx");
    if (in.logFolder.empty()) {
        out.error = "no log folder";
        return out;
    }
    try {
        Workbook book;
        SheetExport x;
        x.book = &book;
        x.path = out.path;
        x.lastCol = lastCol;
        x.exam = in.exam;
        x.allowPercentageNets = in.allowPercentageNets;
        x.paintFrame = in.paintFrame;
        x.listImage = in.listImage;
        Walk(x, in.frames, table);
        out.sheets = book.sheetCount();
        std::error_code ec;
        std::filesystem::create_directories(in.logFolder, ec);
        const FileWriteResult saved = book.save(out.path);
        out.written = saved.ok;
        out.error = saved.error;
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
    return Write(in, kInstitutionTitle, 16, kInstitutionWriters);
}

ReportWorkbookResult WriteCombinedYgsLysWorkbook(const ReportWorkbookInputs& in)
{
    return Write(in, kCombinedTitle, 20, kCombinedWriters);
}

} // namespace zembrik
