/*
 * Writes four list reports, each by a walk over the page's frames that picks a row writer by the
 * frame's class name. A title or header frame opens a sheet, and the frames after it add rows at
 * run.row; frames met before a sheet exists are skipped. Block heads and summary captions advance
 * run.row before writing, which leaves a blank row above them, while data rows write at run.row
 * and advance it afterwards. The Export functions at the end pass each walk to RunExcelExport.
 */
#include "exports/excel_screen/list_excel.h"

#include "exports/excel_institution/cell_steps.h"
#include "report_model/frame_classes.h"

#include <cmath>
#include <string>

namespace zembrik {

namespace {

// The class page numbers its students in column 1; the school page puts
// the class there and everything else one column to the right.
enum class AnswerPage { Class, School };

// The class page has the number in column 1, the name in 2 and 3 and the answers from 4; the
// school page puts the class first, so its answers start at 5. Head and answer rows both take the
// column from here and so stay aligned.
int FirstQuestionColumn(AnswerPage page) { return page == AnswerPage::Class ? 4 : 5; }

// Writes three rows: captions, question numbers and the QA labels. With run.row at 10, row 10
// stays blank, the three go to rows 11 to 13, and run.row ends at 14 for the first answer row.
void WriteBlockHead(ExcelRun& run, const FrameModel& f, AnswerPage page)
{
    Worksheet& s = *run.sheet;
    const int q = FirstQuestionColumn(page);
    const int last = q + 24;
    int r = ++run.row;
    s.range(r, 1, r, last).setBold(true);
    int col = 1;
    // The increment moves the number and the name one column to the right on the school page only.
    if (page == AnswerPage::School)
        s.cell(r, col++).setHorizontalAlignment(kAlignCentre).setText(CaptionOf(f, "ClassNameText"));
    s.cell(r, col).setHorizontalAlignment(kAlignCentre).setText(CaptionOf(f, "StNoText"));
    WriteMergedText(s, r, col + 1, col + 2, CaptionOf(f, "StudentNameText"));
    WriteMergedText(s, r, q, last, CaptionOf(f, "SectNameText"));
    r = ++run.row;
    s.range(r, q, r, last).setBold(true).setFontSize(8).setShrinkToFit(true).setHorizontalAlignment(kAlignCentre);
    // Only the first 25 labels of a block are ever shown.
    for (int i = 1; i <= 25; ++i) {
        const FrameItem* number = f.item("QL" + std::to_string(i));
        // A missing, hidden or empty label leaves its cell blank but keeps its column, so QL7 is
        // in column 10 of the class page whatever happens to the others.
        if (number != nullptr && number->visible && !number->caption.empty())
            s.cell(r, q + i - 1).setInteger(LeadingInteger(number->caption));
    }
    r = ++run.row;
    for (int i = 1; i <= 25; ++i) {
        const FrameItem* key = f.item("QA" + std::to_string(i));
        if (key != nullptr && key->visible && !key->caption.empty())
            s.cell(r, q + i - 1).setHorizontalAlignment(kAlignCentre).setText(key->caption);
    }
    ++run.row;
}

// Writes one student at run.row, under the columns the block head laid out. The row counter
// advances even when the frame has no ScoresGrid, so the name still gets its row.
void WriteAnswerRow(ExcelRun& run, const FrameModel& f, AnswerPage page)
{
    Worksheet& s = *run.sheet;
    const int r = run.row;
    const int q = FirstQuestionColumn(page);
    int col = 1;
    if (page == AnswerPage::School)
        s.cell(r, col++).setBold(true).setHorizontalAlignment(kAlignCentre).setText(CaptionOf(f, "ClassNameText"));
    s.cell(r, col).setBold(true).setHorizontalAlignment(kAlignCentre).setText(CaptionOf(f, "StNoText"));
    // Fitted again with each student, so that the class and number columns suit the rows written
    // so far.
    if (page == AnswerPage::School) {
        s.column(1).autofitColumns();
        s.column(2).autofitColumns();
    }
    WriteMergedText(s, r, col + 1, col + 2, CaptionOf(f, "StudentNameText"));
    if (const GridModel* g = f.grid("ScoresGrid")) {
        // Only grid row 0 is read, and the loop follows the grid's own column count, not the 25
        // columns of the head.
        for (int c = 0; c < g->colCount(); ++c) {
            const FrameCell* cell = g->find(c, 0);
            // A cell the grid does not hold, or one without a background of its own, is filled
            // white.
            const FrameColor brush = cell != nullptr && cell->hasBackground ? cell->background : colours::kWhite;
            s.cell(r, c + q)
                .setHorizontalAlignment(kAlignCentre)
                .setText(g->text(c, 0))
                .setBorder(true)
                .setFillColor(SheetColour(brush));
        }
    }
    ++run.row;
}

// The frames' fonts are pixel heights at 96 dots per inch.
int PointSize(const FontSpec& font) { return static_cast<int>(std::lround(font.pixelSize * 72.0 / 96.0)); }

void WriteTextLine(ExcelRun& run, const FrameModel& f)
{
    const FrameItem* text = f.item("FrameText");
    // Without the label no row is used up.
    if (text == nullptr) return;
    Worksheet& s = *run.sheet;
    const int size = PointSize(text->font);
    // Larger lines get a blank row above. A 16 pixel font gives 12 points and gets one; 15 pixels
    // give 11.25, rounded to 11, and do not.
    if (size > 11) ++run.row;
    const int r = run.row;
    MergedBlock(s, r, 1, r, 10);
    s.cell(r, 1).setBold(BoldAlone(text->font)).setFontSize(size).setText(text->caption);
    ++run.row;
}

// Starts a student's sheet: the header in row 1 and two information rows in 3 and 4. It also sets
// run.lastColumn, which WriteSummaryCaptions reads for its bold range.
void OpenSummarySheet(ExcelRun& run, const FrameModel& f, int last)
{
    Worksheet& s = run.addSheet();
    run.lastColumn = last;
    // Without a class part there is no name, and the sheet keeps the one it was given by the
    // workbook.
    if (const std::optional<std::u16string> name = TitleSheetName(run, SheetNameRule::StudentAndClassPart, f))
        NameSheet(s, *name);
    SetUpSheetFont(s, 10, 15);
    MergedBlock(s, 1, 1, 1, last).setBold(true).setFontSize(12).setHorizontalAlignment(kAlignCentre);
    s.cell(1, 1).setText(CaptionOf(f, "Header"));
    const struct {
        const char *label1, *value1, *label2, *value2;
    } rows[] = {{"StaticText2", "SchoolClassName", "StaticText4", "TeacherName"},
                {"StaticText9", "StudentName", "StaticText12", "StudentNumber"}};
    int r = 3;
    // The right-hand blocks are counted back from the last column. With last = 10 the first value
    // spans 3 to 6, the second label 7 to 8 and its value 9 to 10; with 11, the extra column goes
    // to the first value.
    for (const auto& row : rows) {
        s.cell(r, 1).setBold(true);
        WriteMergedText(s, r, 1, 2, CaptionOf(f, row.label1));
        WriteMergedText(s, r, 3, last - 4, CaptionOf(f, row.value1));
        MergedBlock(s, r, last - 3, r, last - 2);
        s.cell(r, last - 3).setBold(true).setHorizontalAlignment(kAlignRight).setText(CaptionOf(f, row.label2));
        WriteMergedText(s, r, last - 1, last, CaptionOf(f, row.value2));
        ++r;
    }
    // The captions advance the row first, so they land in row 7 and the first exam in row 8.
    run.row = 6;
}

// The order fixes the sheet columns: entry i goes to column 3 + i, so GeneralOrder, entry 8, is
// column 11. The header frame and the exam frames are both read by these names, so a change here
// moves captions and figures together.
const char* const kSummaryColumns[] = {"ExamDate", "NumCorr",    "NumWrong",    "NumEmpty",    "Net",
                                       "Score",    "ClassOrder", "SchoolOrder", "GeneralOrder"};

void WriteSummaryCaptions(ExcelRun& run, const FrameModel& f)
{
    Worksheet& s = *run.sheet;
    const int r = ++run.row;
    s.range(r, 1, r, run.lastColumn).setBold(true);
    WriteMergedText(s, r, 1, 2, CaptionOf(f, "ExamNameText"));
    int col = 3;
    for (const char* name : kSummaryColumns) {
        const int c = col++;
        // Column 11 is GeneralOrder, written only when this frame shows it; the same test guards
        // the figures below.
        if (c == 11 && !ItemVisible(f, name)) continue;
        s.cell(r, c).setHorizontalAlignment(kAlignCentre).setText(CaptionOf(f, name));
    }
    ++run.row;
}

void WriteSummaryRow(ExcelRun& run, const FrameModel& f)
{
    Worksheet& s = *run.sheet;
    const int r = run.row;
    WriteMergedText(s, r, 1, 2, CaptionOf(f, "ExamNameText"));
    s.cell(r, 3).setHorizontalAlignment(kAlignCentre).setText(CaptionOf(f, "ExamDate"));
    int col = 4;
    // Starts at entry 1 because the date, entry 0, is already in column 3 as text.
    for (std::size_t i = 1; i < std::size(kSummaryColumns); ++i) {
        const char* name = kSummaryColumns[i];
        const int c = col++;
        if (c == 11 && !ItemVisible(f, name)) continue;
        s.cell(r, c).setHorizontalAlignment(kAlignCentre);
        // A score that was not computed shows words and no ranks: never a 0.
        LabelCell(s, r, c, CaptionOf(f, name), CellAs::Figure);
    }
    ++run.row;
    // Repeated after each exam, so the widths take in the newest row too.
    s.usedRange().autofitColumns();
}

} // namespace

void WriteClassItemAnalysis(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    const ExcelKindLayout layout = TitleKindLayout(2);
    for (const FrameModel* f : frames) {
        // Comes before the class tests, so frames that write nothing are counted and can take a
        // Cancel as well.
        run.frameStep();
        if (f->className == frame_class::kReportsHdrFrm)
            OpenTitleSheet(run, *f, layout);
        else if (run.sheet == nullptr)
            continue;
        else if (f->className == frame_class::kClassTextFrame)
            WriteBlockHead(run, *f, AnswerPage::Class);
        else if (f->className == frame_class::kClassItemsFrame2)
            WriteAnswerRow(run, *f, AnswerPage::Class);
    }
}

void WriteSchoolItemAnalysis(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    const ExcelKindLayout layout = SectionTitleLayout(16, 16, 0, false);
    for (const FrameModel* f : frames) {
        run.frameStep();
        if (f->className == frame_class::kReportsHdrFrm) OpenTitleSheet(run, *f, layout);
        // The page always opens with a title block; rows before one have no sheet.
        else if (run.sheet == nullptr)
            continue;
        else if (f->className == frame_class::kSchoolTextFrame)
            WriteBlockHead(run, *f, AnswerPage::School);
        else if (f->className == frame_class::kSchoolItemsFrame2)
            WriteAnswerRow(run, *f, AnswerPage::School);
    }
}

// Puts the whole page on one sheet, named and laid out by the first title block.
void WriteQuestionDetail(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    const ExcelKindLayout layout = TitleKindLayout(5);
    // Counts over the whole walk: only the first title opens a sheet, and later ones write no row,
    // so the text lines simply run on.
    int titles = 0;
    for (const FrameModel* f : frames) {
        run.frameStep();
        if (f->className == frame_class::kReportsHdrFrm) {
            // Later title blocks go on the first sheet's rows, without a head.
            if (titles++ == 0) OpenTitleSheet(run, *f, layout);
        } else if (f->className == frame_class::kTextItemFrm && run.sheet != nullptr) {
            WriteTextLine(run, *f);
        }
    }
}

void WriteStudentExamSummary(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    // User type 8 gets an eleventh column, the place of GeneralOrder; this widens the title rows
    // and the bold caption range, while the visibility of the label decides whether the column is
    // filled.
    const int last = run.env.userType == 8 ? 11 : 10;
    for (const FrameModel* f : frames) {
        run.frameStep();
        if (f->className == frame_class::kStExamSummaryHdrFrm)
            OpenSummarySheet(run, *f, last);
        else if (run.sheet == nullptr)
            continue;
        else if (f->className == frame_class::kStudentExamSummaryHeaderFrame)
            WriteSummaryCaptions(run, *f);
        else if (f->className == frame_class::kStudentExamSummaryFrame)
            WriteSummaryRow(run, *f);
    }
}

ExcelExportOutcome ExportClassItemAnalysisToExcel(const ExcelExportEnv& env,
                                                  const std::vector<const FrameModel*>& frames)
{
    // The number is the entry of the file's title, not the report kind: the question detail is
    // kind 5 but passes 14, and the exam summary is kind 7 but passes 6.
    return RunExcelExport(env, 2, frames, WriteClassItemAnalysis);
}

ExcelExportOutcome ExportSchoolItemAnalysisToExcel(const ExcelExportEnv& env,
                                                   const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 26, frames, WriteSchoolItemAnalysis);
}

ExcelExportOutcome ExportQuestionDetailToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 14, frames, WriteQuestionDetail);
}

ExcelExportOutcome ExportStudentExamSummaryToExcel(const ExcelExportEnv& env,
                                                   const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 6, frames, WriteStudentExamSummary);
}

} // namespace zembrik
