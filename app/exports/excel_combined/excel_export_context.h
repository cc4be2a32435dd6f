#pragma once
// The state of one Excel export of the report on screen for the combined
// and comparison kinds, and the worksheet steps every frame writer shares:
// new worksheets, cells, pictures, the file name and the end of the run.
// Frames are read from their models exactly as the page shows them.

#include "exports/common/export_env.h"
#include "exports/common/sheet_cells.h"
#include "model/leading_number.h"

#include "platform/workbook.h"
#include "report_model/frame_model.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik::combined_excel {

// What a run needs of the program around it: the report folder, the
// clock, the status bar, the current exam (whose sections some sheets
// span and name), the opener and the boxes with their parent window.
struct CombinedExcelHost {
    ExportEnv env;
    // The file's name in the report folder; "<title>_<stamp>.xlsx" when empty.
    std::string fileName{};
};

struct CombinedExcelResult : ExportOutcome {
    std::shared_ptr<const Workbook> book; // as written
};

class ExcelExportContext {
public:
    ExcelExportContext(const CombinedExcelHost& host, std::filesystem::path path, int lastColumn);

    const CombinedExcelHost& host;
    std::shared_ptr<Workbook> book;
    Worksheet* sheet = nullptr; // the worksheet added last
    std::filesystem::path path;
    int row = 1;
    int firstCol = 1;
    int lastCol = 1;
    std::u16string sheetPrefix;

    // Adds a worksheet at the end, makes it current and puts the row cursor
    // on 1; a refused name leaves the sheet its own.
    Worksheet& AddWorksheet(std::optional<std::u16string_view> name);

    Range cell(int r, int c) { return sheet->cell(r, c); }
    Range block(int r1, int c1, int r2, int c2) { return sheet->range(r1, c1, r2, c2); }
    void text(int r, int c, std::u16string_view value) { sheet->cell(r, c).setText(value); }
    void number(int r, int c, double value) { sheet->cell(r, c).setNumber(value); }
    void integer(int r, int c, int value) { sheet->cell(r, c).setInteger(value); }
    // A merged block with its value in the top-left cell.
    void mergedText(int r1, int c1, int r2, int c2, std::u16string_view value);

    // Puts a picture with its top-left corner at (r, c), the corner colour
    // see-through; centres the cell first when asked; an optional width in
    // points. A null image places nothing.
    void PlaceBitmapOnSheet(int r, int c, const QImage& image, bool centreCell, std::optional<double> widthPoints = {});

    // Vertical alignment over the used range, then (when asked) the used
    // columns fitted to their contents.
    void FinishSheetLayout(Worksheet& target, int verticalAlignment, bool autofit);
};

// A frame writer of one class.
using FrameWriter = std::function<void(ExcelExportContext&, const FrameModel&)>;
struct FrameClassWriter {
    std::string className;
    FrameWriter write;
    bool needsSheet = true; // passed over before any worksheet exists
};

struct ExporterSetup {
    std::u16string title; // of the file name
    int lastColumn = 1;
    std::vector<FrameClassWriter> writers; // tested in this order
};

// One whole run: file name, workbook, the walk over the frames, one save at
// the end and FinishExport.
CombinedExcelResult RunCombinedExport(const std::vector<const FrameModel*>& frames, const ExporterSetup& setup,
                                      const CombinedExcelHost& host);

} // namespace zembrik::combined_excel
