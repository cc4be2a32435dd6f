#pragma once
// Runs the combined exports into a private folder with a fixed clock, a
// recording opener and scripted message boxes; the written workbook is read
// back with the shared read-back helpers.

#include "app/support/sheet_readback.h"

#include "exports/excel_combined/excel_export_context.h"

#include "app/platform/qt_app.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "report_model/report_card_inputs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembrik::combined_excel {

using test::Mark;
using test::Merged;
using test::Readback;

struct ExportHarness {
    test::QtApp app; // pictures and widgets need one
    test::TempWorkDir dir;
    std::vector<std::u16string> statuses;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    const Exam* exam = nullptr; // its sections span and name sheets

    CombinedExcelHost host();
    // With ZEMBRIK_EXPORT_SAMPLES set to a folder, the written files are
    // kept there for a look by eye.
    ~ExportHarness();
};

// "form.object.n" for every text the reports and these exports read (a
// "/" would make every sheet name one the workbook refuses).
void InstallExportMarkers();

std::vector<const FrameModel*> Pointers(const std::vector<FrameModel>& frames);
std::vector<const FrameModel*> Pointers(const std::vector<PageFrame>& frames);

} // namespace zembrik::combined_excel
