/*
 * Carries a workbook export from the file name to the saved file and supplies the title blocks and
 * cell helpers its page writers share. RunExcelExport starts the export, WriteExcelFile runs the
 * page's body on a fresh ExcelRun and saves, and the result comes back in an ExportOutcome. The
 * body adds sheets through the run, which tracks the current sheet and the next free row. Title
 * layouts are computed first as plain data and applied by OpenTitleSheet, which must run before
 * rows that rely on run.lastColumn.
 */
#include "exports/excel_screen/excel_export_frame.h"

#include "platform/export_worker.h"

#include "report_render/frame_painter.h"
#include "report_render/tree_icons.h"

#include "model/file_names.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "report_model/result_trees.h"

#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <utility>

namespace zembrik {

namespace {

constexpr double kSheetFontSize = 10;
constexpr double kSheetRowHeight = 15;

// The six ASCII blanks only; a non-breaking space is not among them, so IsWholeNumber rejects a
// text padded with one.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

} // namespace

ExcelRun::ExcelRun(const ExcelExportEnv& e, std::filesystem::path p)
    : env(e), path(std::move(p)), book(std::make_unique<Workbook>(GetText(kDefaultSheetName)))
{}

// Makes the new sheet current and starts again at row 1. The position on the previous sheet is not
// kept, so a writer finishes one sheet before adding the next.
Worksheet& ExcelRun::addSheet()
{
    // Within a frame's step: the dialog paints and Cancel acts, the count stays.
    ExportSubStep();
    sheet = &book->addWorksheet();
    row = 1;
    return *sheet;
}

// Moves the progress count only when this run owns it; otherwise the frame is a sub-step of a
// count kept elsewhere.
void ExcelRun::frameStep() const
{
    if (countsFrames)
        ExportStep();
    else
        ExportSubStep();
}

// Has to be called before the first sheet is added. The folder is created here because writing to
// the path begins before save() is reached, and print setup is handed over as a callback to run
// per sheet.
void ExcelRun::writeSheetsAsAdded()
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    book->writeAsAdded(
        path, [](Worksheet& s) { SetUpPrinting(s); }, ExportSubStep, PackWithDialogNote);
}

// Finishes a file already being written sheet by sheet, or writes the whole book now. A folder
// that cannot be created does not throw here; a failed write is what raises WorkbookError.
void ExcelRun::save() const
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const FileWriteResult r =
        book->writesAsAdded() ? book->finishWriting() : book->save(path, ExportSubStep, PackWithDialogNote);
    if (!r.ok) throw WorkbookError(r.error);
}

ExcelExportOutcome RunExcelExport(const ExcelExportEnv& env, int titleEntry,
                                  const std::vector<const FrameModel*>& frames, const ExcelExportBody& body)
{
    ExportOutcome out;
    out.path =
        ReportFilePath(env.reportFolder, GetText("NoForm", "ReportItems", titleEntry), ExportLocalTime(env), ".xlsx");
    StartExport(env);
    // A cancel or a standard exception is caught inside, so FinishExport still runs afterwards and
    // closes what StartExport began.
    WriteExcelFile(env, frames, body, out, true);
    FinishExport(env, out, kNoProgramOpensText);
    return out;
}

// Reports through out: written on success, refusal when no sheet was added, error with the
// exception's text. After a cancel none of the three is set here. countFrames is false for a
// caller that keeps its own total.
void WriteExcelFile(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames,
                    const ExcelExportBody& body, ExportOutcome& out, bool countFrames)
{
    try {
        ExcelRun run(env, out.path);
        run.countsFrames = countFrames;
        // The total has to be known before the body takes its first frame step.
        if (countFrames) ExportTotal(FramesToWalk(frames));
        body(run, frames);
        // A page with nothing the exporter writes gives no file.
        if (run.book->sheetCount() == 0) {
            out.refusal = GetText(kNothingToWriteText);
            return;
        }
        if (!run.book->writesAsAdded()) SetUpPrinting(*run.book); // else as each sheet is written
        run.save();
        out.written = true;
    } catch (const ExportCancelled&) {
        // Nothing was saved; the finish step sees the cancel.
    } catch (const std::exception& e) {
        out.error = e.what();
    }
}

// Accepts blanks around the text, one sign and up to nine digits, so the value fits a 32-bit int.
// " -12 " passes; "1.5", "+" and the empty text fail, and so does "1234567890" with its ten
// digits.
bool IsWholeNumber(std::u16string_view text)
{
    std::size_t a = 0, b = text.size();
    while (a < b && IsBlank(text[a])) ++a;
    while (b > a && IsBlank(text[b - 1])) --b;
    if (a < b && (text[a] == u'-' || text[a] == u'+')) ++a;
    if (a == b) return false;
    for (std::size_t i = a; i < b; ++i)
        if (text[i] < u'0' || text[i] > u'9') return false;
    // a is already past the sign, so only digits are counted, leading zeros included.
    return b - a <= 9;
}

// Keeps what follows the slash unchanged, blanks and further slashes too: "North/8/A" gives "8/A".
// "North/" gives an empty text, which differs from the nullopt of a text without a slash.
std::optional<std::u16string> AfterFirstSlash(std::u16string_view text)
{
    const std::size_t at = text.find(u'/');
    if (at == std::u16string_view::npos) return std::nullopt;
    return std::u16string(text.substr(at + 1));
}

// Without a slash the result is empty, not the whole text.
std::u16string BeforeFirstSlash(std::u16string_view text)
{
    const std::size_t at = text.find(u'/');
    return at == std::u16string_view::npos ? std::u16string() : std::u16string(text.substr(0, at));
}

// A single cell is returned unmerged, so callers can pass computed bounds that happen to coincide.
Range MergedBlock(Worksheet& sheet, int row1, int col1, int row2, int col2)
{
    Range r = sheet.range(row1, col1, row2, col2);
    if (row1 != row2 || col1 != col2) r.merge();
    return r;
}

void WriteMergedText(Worksheet& sheet, int row, int col1, int col2, std::u16string_view text)
{
    MergedBlock(sheet, row, col1, row, col2);
    // The text goes into the first cell because a merged area shows the content of its top left
    // one.
    sheet.cell(row, col1).setText(text);
}

void NameSheet(Worksheet& sheet, std::u16string_view name) { sheet.setPlainName(TidySheetName(name)); }

bool FontStyleIs(const FontSpec& font, bool bold, bool italic) { return font.bold == bold && font.italic == italic; }

bool BoldAlone(const FontSpec& font) { return FontStyleIs(font, true, false); }

void CopyLabelToCell(Worksheet& sheet, const FrameItem& label, int row, int col)
{
    Range cell = sheet.cell(row, col);
    cell.setFontName(Utf8ToUtf16(label.font.family));
    // Only bold and italic together are carried over; a label with just one of them is written in
    // the cell's existing style.
    if (FontStyleIs(label.font, true, true)) cell.setBold(true).setItalic(true);
    cell.setText(label.caption);
}

// lastColumn matters to kind 4 alone; the other kinds have fixed widths. The blocks give first and
// last columns of label, value, second label and second value: for kind 1 these are 1-2, 3-8, 9-10
// and 11-14.
ExcelKindLayout TitleKindLayout(int kind, int lastColumn)
{
    ExcelKindLayout l;
    l.kind = kind;
    if (kind == 1 || kind == 5 || kind == 6) l.nameRule = SheetNameRule::ExamAndClassPart;
    switch (kind) {
    case 1:
        l.titleEntry = 0;
        l.lastColumn = 14;
        l.margins = {0.4, 0.8, 0.14, std::nullopt};
        for (int c = 2; c <= 14; ++c)
            if (c != 8) l.columnWidths.push_back({c, 5.71});
        l.blocks = {1, 2, 3, 8, 9, 10, 11, 14};
        break;
    case 2:
        l.titleEntry = 2;
        l.lastColumn = 28;
        l.margins = {0.14, 0.7, std::nullopt, std::nullopt};
        l.columnWidths.push_back({1, 6.68});
        for (int c = 4; c <= 28; ++c) l.columnWidths.push_back({c, 2});
        l.blocks = {1, 2, 3, 15, 16, 19, 20, 28};
        break;
    case 4: {
        const int n = lastColumn;
        l.titleEntry = 10;
        l.lastColumn = n;
        l.margins = {0.14, 0.7, 0.1, std::nullopt};
        // Counted back from the right edge: n = 20 gives 1-2, 3-15, 16-17 and 18-20. n must be at
        // least 8, or the first value would end before column 3.
        l.blocks = {1, 2, 3, n - 5, n - 4, n - 3, n - 2, n};
        l.gapAfterTitle = 2;
        break;
    }
    case 5:
    case 6:
        l.titleEntry = kind == 5 ? 14 : 4;
        l.lastColumn = 10;
        l.margins = {0.4, 0.8, 0.14, std::nullopt};
        l.blocks = {1, 2, 3, 5, 6, 7, 8, 10};
        l.gapAfterTitle = kind == 5 ? 2 : 1;
        break;
    case 10:
        l.titleEntry = 16;
        l.lastColumn = 10;
        l.columnWidths = {{1, 12.3}, {2, 18}, {3, 5}, {4, 3}, {5, 5}, {6, 3}, {7, 3}, {8, 3}, {9, 16.71}, {10, 6.72}};
        l.blocks = {1, 1, 2, 5, 6, 8, 9, 10};
        break;
    default:
        break;
    }
    return l;
}

ExcelKindLayout SectionTitleLayout(int exporterKind, int headerKind, int sectionColumns, bool national)
{
    ExcelKindLayout l;
    const auto listBlocks = [&](int last) {
        l.lastColumn = last;
        l.blocks = {1, 2, 3, last - 5, last - 4, last - 3, last - 2, last};
    };
    const SheetMargins wide{0.14, 0.7, 0.1, std::nullopt};
    l.kind = exporterKind == 12 ? headerKind : exporterKind;
    // Adding 100 keeps exporter 12's header kinds apart from the other exporters' own numbers:
    // exporter 11 takes case 11, while exporter 12 with header kind 11 takes case 111.
    switch (exporterKind == 12 ? 100 + headerKind : exporterKind) {
    case 11:
    case 14:
        listBlocks(sectionColumns + (exporterKind == 11 ? 8 : 11));
        l.margins = wide;
        l.scoreTypeSeparator = u" [";
        l.gapAfterTitle = 2;
        break;
    case 16:
        l.lastColumn = 29;
        l.nameRule = SheetNameRule::WholeClassText;
        for (int c = 5; c <= 29; ++c) l.columnWidths.push_back({c, 2});
        l.columnWidths.push_back({3, 4.68});
        l.margins = wide;
        l.blocks = {1, 2, 3, 16, 17, 20, 21, 29};
        break;
    case 102:
        l = TitleKindLayout(2);
        l.blocks = {1, 2, 3, 15, 16, 20, 21, 28};
        l.margins = wide;
        // Without a separator WriteHeaderRow leaves the score type out of the heading.
        l.scoreTypeSeparator.reset();
        break;
    case 106:
        l = TitleKindLayout(6);
        l.nameRule = SheetNameRule::ExamAndClassPart;
        l.scoreTypeSeparator.reset();
        break;
    case 110:
        l = TitleKindLayout(10);
        l.nameRule = SheetNameRule::ExamName;
        l.scoreTypeSeparator.reset();
        break;
    case 111:
        l.kind = 11;
        // The national list is 19 columns wide whatever the exam holds; otherwise the width
        // follows the section columns, 13 for 5 of them.
        listBlocks(national ? 19 : sectionColumns + 8);
        l.nameRule = SheetNameRule::WholeClassText;
        l.margins = {0.3, 0.8, 0.1, std::nullopt};
        l.gapAfterTitle = 2;
        break;
    default:
        break;
    }
    return l;
}

std::optional<std::u16string> TitleSheetName(ExcelRun& run, SheetNameRule rule, const FrameModel& title)
{
    const std::u16string classText = CaptionOf(title, "SchoolClassName");
    const std::optional<std::u16string> part = AfterFirstSlash(classText);
    // Stored before the rule is looked at, since later sheets build their names from it under any
    // rule. A text without a slash leaves the previous part in place.
    if (part) run.sheetNamePart = *part;
    switch (rule) {
    case SheetNameRule::WholeClassText:
        return classText;
    case SheetNameRule::ExamName:
        return CaptionOf(title, "ExamName");
    default:
        break;
    }
    // The remaining rules need the part after the slash; without it the caller leaves the sheet's
    // name as it was created.
    if (!part) return std::nullopt;
    switch (rule) {
    case SheetNameRule::ExamAndClassPart:
        return CaptionOf(title, "ExamName") + u" " + *part;
    case SheetNameRule::StudentAndClassPart:
        return CaptionOf(title, "StudentName") + u" - " + *part;
    case SheetNameRule::CardStudentAndClassPart:
        return BeforeFirstSlash(CaptionOf(title, "StudentName")) + u" " + *part;
    default:
        return *part;
    }
}

void WriteHeaderRow(Worksheet& sheet, const FrameModel& title, int lastColumn,
                    const std::optional<std::u16string>& separator)
{
    Range block = MergedBlock(sheet, 1, 1, 1, lastColumn);
    block.setBold(true).setFontSize(12).setHorizontalAlignment(kAlignCentre);
    std::u16string text = CaptionOf(title, "Header");
    if (separator && ItemVisible(title, "ScoreTypeText")) {
        const std::u16string type = CaptionOf(title, "ScoreTypeText");
        const bool opens = !separator->empty() && separator->back() == u'[';
        // A score type already in brackets, as the screen shows it, is not
        // bracketed again.
        const bool bracketed = !type.empty() && (type.front() == u'(' || type.front() == u'[');
        // With the separator " [" a type "Raw" gives "Header [Raw]", while "(Raw)" loses the
        // separator's bracket and gives "Header (Raw)".
        text += opens && bracketed ? separator->substr(0, separator->size() - 1) : *separator;
        text += type;
        // A bracket the separator opens is closed.
        if (opens && !bracketed) text += u']';
    }
    sheet.cell(1, 1).setText(text);
}

void OpenTitleSheet(ExcelRun& run, const FrameModel& title, const ExcelKindLayout& layout)
{
    Worksheet& sheet = run.addSheet();
    // The row writers take the width of their bold and wrapped bands from here.
    run.lastColumn = layout.lastColumn;
    if (std::optional<std::u16string> name = TitleSheetName(run, layout.nameRule, title)) {
        // "-" stands for no school or class (" -" after the school's slash);
        // the sheet says what it is instead.
        if (!name->empty() && !NamesSomething(*name)) name = CaptionOf(title, "Header");
        NameSheet(sheet, *name);
    }
    SetUpSheetFont(sheet, kSheetFontSize, kSheetRowHeight);
    SetMargins(sheet, layout.margins);
    for (const auto& [col, width] : layout.columnWidths) sheet.column(col).setColumnWidth(width);
    WriteHeaderRow(sheet, title, layout.lastColumn, layout.scoreTypeSeparator);
    // The heading is in row 1 and row 2 stays empty, so the info lines fall in rows 3 and 4. A gap
    // of 1 then leaves run.row at 5, a gap of 2 at 6.
    run.row += 2;
    const TitleBlocks& b = layout.blocks;
    const auto info = [&](const char* label1, const char* value1, const char* label2, const char* value2) {
        const int r = run.row;
        MergedBlock(sheet, r, b.label1First, r, b.label1Last).setBold(true);
        sheet.cell(r, b.label1First).setText(CaptionOf(title, label1));
        WriteMergedText(sheet, r, b.value1First, b.value1Last, CaptionOf(title, value1));
        MergedBlock(sheet, r, b.label2First, r, b.label2Last).setBold(true).setHorizontalAlignment(kAlignRight);
        sheet.cell(r, b.label2First).setText(CaptionOf(title, label2));
        WriteMergedText(sheet, r, b.value2First, b.value2Last, CaptionOf(title, value2));
    };
    info("StaticText1", "ExamName", "StaticText3", "ExamDate");
    run.row += 1;
    info("StaticText2", "SchoolClassName", "StaticText4", "TeacherName");
    run.row += layout.gapAfterTitle;
}

// Numbers the visible nodes from 1 and skips hidden ones: shown, hidden, shown gives grid rows 1
// and 2. The entries point into frame.tree, so the frame must outlive them.
std::vector<VisibleNode> VisibleNodesOf(const FrameModel& frame)
{
    const std::vector<bool> visible = VisibleTreeNodes(frame);
    std::vector<VisibleNode> out;
    int gridRow = 1;
    for (std::size_t i = 0; i < frame.tree.size() && i < visible.size(); ++i)
        if (visible[i]) out.push_back({&frame.tree[i], gridRow++});
    return out;
}

void WriteTreeNodeCells(Worksheet& sheet, int row, const TreeNodeModel& node, const std::function<QImage(int)>& icon)
{
    const int level = node.level;
    // The text starts one column further right per level and always ends in column 8: level 0 uses
    // 2-8, level 6 only 8. A level outside 0 to 6 gets no text, and its icon goes to column 1.
    if (level >= 0 && level <= 6) WriteMergedText(sheet, row, level + 2, 8, node.text);
    if (node.icon < 0) return;
    const int col = level >= 0 && level <= 6 ? level + 1 : 1;
    sheet.cell(row, col).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
    PictureAt(sheet, row, col, icon ? icon(node.icon) : QImage());
}

} // namespace zembrik
