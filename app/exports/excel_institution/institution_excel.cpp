/*
 * Connects the Excel action of two report kinds to the workbook writers. A run gathers the frame
 * models on screen, picks the writer by the combined flag, and then either shows a status message
 * or asks the desktop to open the file.
 */
#include "exports/excel_institution/institution_excel.h"

#include "exports/excel_institution/report_workbooks.h"

#include "report_render/frame_painter.h"
#include "report_render/tree_icons.h"
#include "reports/reports_tab.h"

#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"

#include <ctime>

namespace zembrik {

namespace {

constexpr UiTextRef kExportFailed{"NoForm", "Message", 37};
constexpr UiTextRef kNoProgram{"NoForm", "Message", 67};
constexpr UiTextRef kNoProgramCaption{"NoForm", "MessageHdr", 0};

void ExportToExcel(ReportsController& controller, const ReportsHost& host, bool combined)
{
    ReportWorkbookInputs in;
    // Only pointers to the widgets' models are collected, so the frames have to stay alive until
    // the workbook is written.
    for (const ReportFrameWidget* f : controller.ItemAnalysisReport->frames()) in.frames.push_back(&f->model());
    in.logFolder = host.logFolder;
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &in.localTime);
    if (host.current != nullptr)
        in.exam = host.current->CurrentMyExam != nullptr ? host.current->CurrentMyExam : host.current->CurrentExam;
    in.allowPercentageNets = host.adjustments != nullptr ? host.adjustments->AllowPercentageNets : 0;
    in.paintFrame = [](const FrameModel& frame) { return FrameImage(frame); };
    // An index outside the icon list, such as -1, gives a null image instead of reading past the
    // vector.
    in.listImage = [](int index) {
        const std::vector<QPixmap>& icons = ResultTreeIcons();
        return index >= 0 && index < static_cast<int>(icons.size()) ? icons[static_cast<std::size_t>(index)].toImage()
                                                                    : QImage();
    };
    const ReportWorkbookResult written = combined ? WriteCombinedYgsLysWorkbook(in) : WriteInstitutionWorkbook(in);
    // Returning here keeps the opener from being asked for a file that was not written.
    if (!written.written) {
        if (host.showStatus) host.showStatus(toQString(GetText(kExportFailed)));
        controller.keepExportStatus = true;
        return;
    }
    // A failure to open only brings up the dialog; the written workbook stays on disk.
    if (!AppFileOpener().openFile(written.path))
        AppDialogs().showError(host.tabPage, toQString(GetText(kNoProgram)), toQString(GetText(kNoProgramCaption)));
}

} // namespace

// The handlers refer to the controller that stores them but keep their own copy of the host, so
// the caller's host object need not outlive this call.
void RegisterInstitutionExcelExports(ReportsController& controller, const ReportsHost& host)
{
    controller.kinds[15].exportExcel = [&controller, host] { ExportToExcel(controller, host, false); };
    controller.kinds[18].exportExcel = [&controller, host] { ExportToExcel(controller, host, true); };
}

} // namespace zembrik
