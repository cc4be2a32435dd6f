#pragma once
// What every Excel export of the report on screen shares: the file it
// writes, the run state its frame writers hand each other (workbook,
// current sheet, running row), the sheet set-up and the title-block rows of
// the common title block, and the rules by which captions, grid cells, tree
// nodes and pictures become cells.
//
// An export walks the frame models of the report page in page order; each
// model it knows becomes rows below the previous one on the current sheet,
// and a title block opens a new sheet. Writers read only the models, never
// widgets, so they run (and are tested) without a window.
//
// Usage by an exporter of one report kind:
//
//     void WriteMyKind(ExcelRun& run, const std::vector<const FrameModel*>& frames)
//     {
//         for (const FrameModel* f : frames)
//             if (f->className == frame_class::kReportsHdrFrm) OpenTitleSheet(run, *f, TitleKindLayout(kind));
//             else if (run.sheet != nullptr) ... write rows from run.row on, advance run.row ...
//     }
//     ExcelExportOutcome ExportMyKind(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
//     {
//         return RunExcelExport(env, titleEntry, frames, WriteMyKind);
//     }
//
// and the exporter is given to the Excel button in RegisterExcelExports
// (excel_exports.cpp), which builds the ExcelExportEnv from the window.
//
// Failures: a writer throws (WorkbookError, std::exception); RunExcelExport
// catches it and writes no file; FinishExport tells the user. A page
// without a frame the exporter knows gives no file: there is nothing to write.

#include "exports/common/export_env.h"
#include "exports/common/sheet_cells.h"

#include "model/leading_number.h"
#include "platform/workbook.h"
#include "report_model/frame_model.h"
#include "report_model/report_options.h"
#include "report_render/tree_icons.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace zembrik {

struct Exam;
class FileOpener;
class Dialogs;

// What an export reads of the window at the moment of the click.
using ExcelExportEnv = ExportEnv;

// The state of one export, handed from writer to writer.
class ExcelRun {
public:
    ExcelRun(const ExcelExportEnv& env, std::filesystem::path path);

    const ExcelExportEnv& env;
    const std::filesystem::path path;
    std::unique_ptr<Workbook> book;
    Worksheet* sheet = nullptr; // none until the first title block
    int row = 1;                // the next row to write on the current sheet
    int lastColumn = 1;         // of the title rows and full-width rows
    // The class part of the latest title block with a "/" in its class text.
    std::u16string sheetNamePart;
    // Whether the dialog counts this run's frames (the page's own export)
    // rather than what an outer walk counts (the schools of a request).
    bool countsFrames = false;

    // Appends a sheet, makes it current and sets the row to 1.
    Worksheet& addSheet();
    // Each writer's walk takes one step per frame of the page, so the dialog
    // paints, counts it (when the run counts frames) and takes Cancel.
    void frameStep() const;
    // Each sheet goes to the file as the next is added, set up for printing,
    // and lets its cells go: for a sheet per pupil. Before the first sheet.
    void writeSheetsAsAdded();
    // Writes the workbook (or what is left of it) to `path` once, at the
    // end; throws on failure.
    void save() const;
};

using ExcelExportOutcome = ExportOutcome;

using ExcelExportBody = std::function<void(ExcelRun&, const std::vector<const FrameModel*>&)>;

// One export: names the file from ("NoForm","ReportItems",titleEntry) and
// the local time, shows the busy text, runs `body` over the frames (the
// progress dialog counting them), saves once and ends in FinishExport.
ExcelExportOutcome RunExcelExport(const ExcelExportEnv& env, int titleEntry,
                                  const std::vector<const FrameModel*>& frames, const ExcelExportBody& body);

// Runs `body` over the frames into a new workbook saved at out.path:
// out.written, or out.error with the reason and no file, or out.refusal
// when the body made no sheet. With
// `countFrames` the progress dialog counts the frames toward their number.
void WriteExcelFile(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames,
                    const ExcelExportBody& body, ExportOutcome& out, bool countFrames = false);

// ---- reading the frames ----

// Whether the text is a whole number and nothing else (blanks around allowed).
bool IsWholeNumber(std::u16string_view text);
// The text after the first "/" (kept as it stands), or none without a "/".
std::optional<std::u16string> AfterFirstSlash(std::u16string_view text);
// The text before the first "/"; empty without a "/".
std::u16string BeforeFirstSlash(std::u16string_view text);

// ---- writing cells ----

// Merges row..row2 x c1..c2 (one cell when the block is one cell).
Range MergedBlock(Worksheet& sheet, int row1, int col1, int row2, int col2);
// Text into the block's first cell after merging it.
void WriteMergedText(Worksheet& sheet, int row, int col1, int col2, std::u16string_view text);
// Names the sheet, tidied (TidySheetName) and characters a sheet name may
// not hold replaced; a name the workbook still refuses leaves the one it has.
void NameSheet(Worksheet& sheet, std::u16string_view name);

// Whether a label's style set is exactly the one given (the frames' fonts
// know bold and italic only).
bool FontStyleIs(const FontSpec& font, bool bold, bool italic);
// Whether a label's font is bold and nothing else (bold italic is not).
bool BoldAlone(const FontSpec& font);
// A label into one cell: its font name, bold and italic when its style is
// exactly bold italic, and its text; size and colour stay the sheet's.
void CopyLabelToCell(Worksheet& sheet, const FrameItem& label, int row, int col);

// ---- the common title block ----

// The four blocks of the two information rows (first and last column of each).
struct TitleBlocks {
    int label1First, label1Last, value1First, value1Last;
    int label2First, label2Last, value2First, value2Last;
};

// How a title block names its sheet. "Class part": the text after the first
// "/" of the class text; without a "/" the sheet keeps the workbook's name.
enum class SheetNameRule {
    ClassPart,               // the class part
    ExamAndClassPart,        // exam, a blank, the class part
    StudentAndClassPart,     // student, " - ", the class part
    CardStudentAndClassPart, // the student text before its "/", a blank, the class part
    WholeClassText,          // the whole class text
    ExamName,                // the exam text
};

// The set-up of a sheet that opens with the common title block.
struct ExcelKindLayout {
    int kind = 0;
    int titleEntry = 0; // ("NoForm","ReportItems",n): the file's title
    int lastColumn = 1;
    SheetMargins margins;
    std::vector<std::pair<int, double>> columnWidths; // column, width
    TitleBlocks blocks{};
    int gapAfterTitle = 1; // rows the counter moves on after the second information row
    SheetNameRule nameRule = SheetNameRule::ClassPart;
    // Between the header and a shown score type; none: the header alone.
    std::optional<std::u16string> scoreTypeSeparator = std::u16string(u" ");
};

// The layout of kinds 1, 2, 4, 5, 6 and 10; `lastColumn` is kind 4's N.
ExcelKindLayout TitleKindLayout(int kind, int lastColumn = 0);

// The section title blocks of the school score list (exporter 11), the
// coordinator list (14), the school item analysis (16) and the full report
// (12, by the block's header kind 2, 6, 10 or 11). `sectionColumns` is the
// exam's sections plus subsections; `national` an exam of the four-test
// national format.
ExcelKindLayout SectionTitleLayout(int exporterKind, int headerKind, int sectionColumns, bool national);

// The sheet name a title block gives by the rule; none when the rule needs
// a class part and the class text holds no "/". Sets run.sheetNamePart when
// the class text has one.
std::optional<std::u16string> TitleSheetName(ExcelRun& run, SheetNameRule rule, const FrameModel& title);

// Row 1: the header (with the score type after `separator` when shown and a
// separator is given), merged, bold, 12, centred.
void WriteHeaderRow(Worksheet& sheet, const FrameModel& title, int lastColumn,
                    const std::optional<std::u16string>& separator = std::u16string(u" "));

// A title block met: a new sheet, named, set up (Verdana 10, row height 15,
// margins, widths) and the three title rows; the row counter then stands
// below them.
void OpenTitleSheet(ExcelRun& run, const FrameModel& title, const ExcelKindLayout& layout);

// ---- result trees ----

// Each visible node of the frame's tree (all ancestors expanded), with its
// grid row (from 1).
struct VisibleNode {
    const TreeNodeModel* node = nullptr;
    int gridRow = 0;
};
std::vector<VisibleNode> VisibleNodesOf(const FrameModel& frame);

// A node's text merged from column level + 2 to 8 (levels 0 to 6), and its
// icon cell (level + 1, or 1 below level 6) centred and selected when its
// icon index is 0 or more; `icon` gives the picture for an index (a null
// image places none).
void WriteTreeNodeCells(Worksheet& sheet, int row, const TreeNodeModel& node, const std::function<QImage(int)>& icon);

} // namespace zembrik
