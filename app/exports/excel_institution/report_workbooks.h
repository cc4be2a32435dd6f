#pragma once
// The two workbooks written from a report on screen: the institution full
// report (kind 15) and the combined YGS+LYS report (kind 18). Each walks the
// page's frames in screen order, hands each frame to the writer of its class
// and saves the workbook once in the log folder. Nothing here opens the
// file or talks to the user.

#include "exports/common/export_env.h"
#include "exports/excel_institution/export_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

struct ReportWorkbookInputs {
    ExportEnv env;                         // the log folder, the clock, the exam and the options
    std::vector<const FrameModel*> frames; // in screen order
    std::function<QImage(const FrameModel&, int scale)> paintFrame;
    std::function<QImage(int)> listImage;
};

struct ReportWorkbookResult : ExportOutcome {
    std::size_t sheets = 0;
};

// The walks alone, into the export's workbook. A frame that comes before
// any sheet has nowhere to go and is passed over.
void WalkInstitutionFrames(SheetExport& x, const std::vector<const FrameModel*>& frames);
void WalkCombinedFrames(SheetExport& x, const std::vector<const FrameModel*>& frames);

// Titled ("NoForm","ReportItems",28) and 30.
ReportWorkbookResult WriteInstitutionWorkbook(const ReportWorkbookInputs& in);
ReportWorkbookResult WriteCombinedYgsLysWorkbook(const ReportWorkbookInputs& in);

} // namespace zembrik
