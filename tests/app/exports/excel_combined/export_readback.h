#pragma once
// Runs the combined exports into a private folder with a fixed clock, a
// recording opener and scripted message boxes, and reads the written
// workbook back with the program's own reader.

#include "exports/excel_combined/excel_export_context.h"

#include "app/platform/qt_app.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/spreadsheet_reader.h"
#include "report_model/report_card_inputs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembrik::combined_excel {

struct ExportHarness {
    test::QtApp app; // pictures and widgets need one
    test::TempWorkDir dir;
    std::vector<std::u16string> statuses;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    int examSections = -1;
    std::function<std::u16string(int)> sectionName;

    CombinedExcelHost host();
    // With ZEMBRIK_EXPORT_SAMPLES set to a folder, the written files are
    // kept there for a look by eye.
    ~ExportHarness();
};

// The written file, sheet by sheet (sheets count from 0).
class Readback {
public:
    explicit Readback(const std::filesystem::path& path);
    bool ok() const { return reader_ != nullptr; }
    int sheets() const { return reader_->sheetCount(); }
    std::u16string name(int sheet) const { return reader_->sheetName(sheet); }
    ReadCell cell(int sheet, int row, int col) { return reader_->cell(sheet, row, col); }
    std::u16string text(int sheet, int row, int col);
    // The number in a cell; NaN when the cell holds none.
    double number(int sheet, int row, int col);
    bool empty(int sheet, int row, int col) { return cell(sheet, row, col).kind == ReadCell::Kind::Empty; }
    SheetExtent extent(int sheet) { return reader_->extent(sheet); }

private:
    std::unique_ptr<SpreadsheetReader> reader_;
};

// "form.object.n" for every text the reports and these exports read (a
// "/" would make every sheet name one the workbook refuses).
void InstallExportMarkers();
std::u16string ExportMarker(const char* form, const char* object, int n);

std::vector<const FrameModel*> Pointers(const std::vector<FrameModel>& frames);
std::vector<const FrameModel*> Pointers(const std::vector<PageFrame>& frames);

// Whether (row, col) lies in a merge that is exactly the given block.
bool MergedAs(const Worksheet& sheet, int r1, int c1, int r2, int c2);

} // namespace zembrik::combined_excel
