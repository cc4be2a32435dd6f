/*
 * Turns the frames of a score page into sheets by walking them in page order: a title frame opens
 * a sheet and sets run.lastColumn, and the row frames after it are written below through
 * WriteScoreRowsFrame. Tree and comparison frames go to writers of their own. What passes from
 * frame to frame lives in the ExcelRun, above all the current sheet and row, so a row writer must
 * leave run.row below its own rows. The lesson count is taken from the exam once per export and
 * sets both the layout's width and the loops over grid columns.
 */
#include "exports/excel_screen/class_scores_excel.h"

#include "exports/common/sheet_cells.h"
#include "exports/excel_institution/cell_steps.h"
#include "exports/excel_screen/group_comparison_sheets.h"
#include "report_model/frame_classes.h"
#include "report_model/frame_texts.h"

#include "model/exam_records.h"
#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

// Index into the ReportItems texts from which RunExcelExport builds the file name; TitleKindLayout
// holds the same number for kind 4.
constexpr int kTitleEntry = 10;

// A frame without the grid yields a shared empty one, static so that the returned reference
// outlives the call. Callers can therefore use the result without a null test.
const GridModel& ScoresGridOf(const FrameModel& f)
{
    static const GridModel none;
    const GridModel* g = f.grid("ScoresGrid");
    return g != nullptr ? *g : none;
}

} // namespace

// Writes three caption rows. Grid column 0 is already a lesson caption here and lands in sheet
// column 8, whereas in the averages and student grids column 0 is the score and the lessons start
// at column 1.
void WriteScoresFooterFrame(ExcelRun& run, const FrameModel& f, int lessons)
{
    Worksheet& s = *run.sheet;
    const int r = run.row, n = run.lastColumn;
    s.range(r, 1, r + 2, n).setBold(true).setWrapText(true);
    MergedBlock(s, r, 1, r + 2, 4).setVerticalAlignment(kAlignCentre);
    s.cell(r, 1).setText(CaptionOf(f, "StudentNameText"));
    MergedBlock(s, r, 5, r + 2, 5).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
    s.cell(r, 5).setText(CaptionOf(f, "Participants"));
    const auto centred = [&](int row, int c1, int c2, const char* item) {
        MergedBlock(s, row, c1, row, c2).setHorizontalAlignment(kAlignCentre);
        s.cell(row, c1).setText(CaptionOf(f, item));
    };
    centred(r, 6, 7, "ScoreTypeHeaderText");
    // Spans lessons + 1 columns: with 5 lessons it covers columns 8 to 13, the same ones the
    // lesson loop of WriteScoresAvrgFrame fills.
    centred(r, 8, lessons + 8, "BasicLessonsText");
    centred(r + 1, 6, 7, "ScoreTypeExp");
    centred(r + 1, 8, lessons + 8, "BasicLessonsExp");
    centred(r + 2, 6, 7, "Score_Text");
    const GridModel& g = ScoresGridOf(f);
    for (int k = 0; k < g.colCount(); ++k)
        s.cell(r + 2, 8 + k).setText(g.text(k, 0)).setHorizontalAlignment(kAlignCentre);
    for (int c = 8; c <= 8 + g.colCount(); ++c) s.column(c).autofitColumns();
    run.row += 3;
}

// Uses two sheet rows: grid row 0 goes to the upper one and grid row 1 to the lower, while the
// name and the participants are merged over both. Only the participants are stored as an integer.
void WriteScoresAvrgFrame(ExcelRun& run, const FrameModel& f, int lessons)
{
    Worksheet& s = *run.sheet;
    const int r = run.row, n = run.lastColumn;
    const GridModel& g = ScoresGridOf(f);
    s.range(r, 1, r + 1, n).setBold(true).setWrapText(true);
    MergedBlock(s, r, 1, r + 1, 4).setBold(true).setVerticalAlignment(kAlignCentre);
    s.cell(r, 1).setText(CaptionOf(f, "ItemNameTxt"));
    MergedBlock(s, r, 5, r + 1, 5).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
    s.cell(r, 5).setInteger(LeadingInteger(CaptionOf(f, "Participants")));
    MergedBlock(s, r, 6, r, 7).setHorizontalAlignment(kAlignCentre).setFontColor(SheetColour(g.colorOf(0, 0)));
    // A group nobody of the sitting is in has no score: it says so, as the
    // lists do, rather than average 0; its nets stay empty.
    const std::u16string score(g.text(0, 0));
    LabelCell(s, r, 6, score.empty() ? GetText(kNoScoreText) : score, CellAs::Figure);
    MergedBlock(s, r + 1, 6, r + 1, 7).setHorizontalAlignment(kAlignCentre).setFontColor(SheetColour(g.colorOf(0, 1)));
    s.cell(r + 1, 6).setText(g.text(0, 1));
    // Starts at 1 because grid column 0 was the score above. With 5 lessons k runs from 1 to 6 and
    // fills sheet columns 8 to 13.
    for (int k = 1; k <= lessons + 1; ++k) {
        LabelCell(s, r, 7 + k, g.text(k, 0), CellAs::Figure);
        s.cell(r, 7 + k).setHorizontalAlignment(kAlignCentre).setFontColor(SheetColour(g.colorOf(k, 0)));
        s.cell(r + 1, 7 + k).setText(g.text(k, 1)).setHorizontalAlignment(kAlignCentre).setFontSize(8);
    }
    run.row += 2;
}

namespace {

// The leading blocks of the student caption rows and student rows: school
// and class when shown, number and name. Returns the column after the name.
template <typename Number>
int WriteLeadingBlocks(Worksheet& s, const FrameModel& f, int r1, int r2, Number number)
{
    // c moves right only past blocks that are shown. With school and class shown, they take
    // columns 1-4 and 5, the number 6 and the name 7-8; with neither, the number is in column 1
    // and the name in 2-3.
    int c = 1;
    if (ItemVisible(f, "SchoolNameText")) {
        MergedBlock(s, r1, c, r2, 4).setVerticalAlignment(kAlignCentre);
        s.cell(r1, c).setText(CaptionOf(f, "SchoolNameText"));
        c += 4;
    }
    if (ItemVisible(f, "ClassNameText")) {
        MergedBlock(s, r1, c, r2, c).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
        s.cell(r1, c).setText(CaptionOf(f, "ClassNameText"));
        c += 1;
    }
    // The caller writes the number block, since the heading puts a centred caption there and a
    // student row a right-aligned integer.
    number(c);
    c += 1;
    MergedBlock(s, r1, c, r2, c + 1).setVerticalAlignment(kAlignCentre);
    s.cell(r1, c).setText(CaptionOf(f, "StudentNameText"));
    // c is the first of the name's two columns at this point, so callers add 2 to reach the score
    // and 4 to reach the lessons.
    return c;
}

} // namespace

void WriteScoresHeaderFrame(ExcelRun& run, const FrameModel& f, int lessons)
{
    Worksheet& s = *run.sheet;
    // One row is left empty above the heading, which is why run.row grows by 4 for three written
    // rows.
    const int h = run.row + 1, n = run.lastColumn;
    s.range(h, 1, h + 2, n).setBold(true).setWrapText(true);
    const int c = WriteLeadingBlocks(s, f, h, h + 2, [&](int col) {
        MergedBlock(s, h, col, h + 2, col).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
        s.cell(h, col).setText(CaptionOf(f, "StNoText"));
    });
    const auto block = [&](int row, int c1, int c2, const char* item, bool vCentre) {
        Range b = MergedBlock(s, row, c1, row, c2);
        b.setHorizontalAlignment(kAlignCentre);
        if (vCentre) b.setVerticalAlignment(kAlignCentre);
        s.cell(row, c1).setText(CaptionOf(f, item));
    };
    // Repeats the three heading rows and the columns up to the end of the name on printed pages,
    // so c + 1 has to remain the name's last column.
    MarkPrintTitles(s, {h, h + 2}, {1, c + 1});
    block(h, c + 2, c + 3, "ScoreTypeHeaderText", true);
    block(h + 1, c + 2, c + 3, "ScoreTypeExp", true);
    block(h + 2, c + 2, c + 3, "Score_Text", false);
    // Skips the name and the score, two columns each. If the name starts in column 3, the score is
    // in 5-6 and the lessons begin in 7; WriteScoresFrame must arrive at the same columns.
    const int first = c + 4;
    block(h, first, first + lessons, "BasicLessonsText", true);
    block(h + 1, first, first + lessons, "BasicLessonsExp", true);
    const GridModel& g = ScoresGridOf(f);
    for (int k = 0; k < g.colCount(); ++k)
        s.cell(h + 2, first + k).setText(g.text(k, 0)).setHorizontalAlignment(kAlignCentre);
    for (int col = first; col <= first + lessons; ++col) s.column(col).autofitColumns();
    run.row += 4;
}

void WriteScoresFrame(ExcelRun& run, const FrameModel& f, int lessons)
{
    Worksheet& s = *run.sheet;
    const bool percentages = run.env.options.AllowPercentageNets != 0;
    // Offset of the student's last row: 1 gives two rows per student, 2 adds a third for the
    // percentages. The merges of the leading blocks and the final step of run.row both depend on
    // it.
    const int v = percentages ? 2 : 1;
    const int r = run.row, n = run.lastColumn;
    const GridModel& g = ScoresGridOf(f);
    s.range(r, 1, r, n).setWrapText(true);
    int c = WriteLeadingBlocks(s, f, r, r + v, [&](int col) {
        MergedBlock(s, r, col, r + v, col).setHorizontalAlignment(kAlignRight).setVerticalAlignment(kAlignCentre);
        s.cell(r, col).setInteger(LeadingInteger(CaptionOf(f, "StNoText")));
    });
    // From the name's first column to the score's, after which c stays fixed for the rest of the
    // student.
    c += 2;
    MergedBlock(s, r, c, r, c + 1).setHorizontalAlignment(kAlignCentre).setFontColor(SheetColour(g.colorOf(0, 0)));
    LabelCell(s, r, c, g.text(0, 0), CellAs::Figure);
    MergedBlock(s, r + 1, c, r + 1, c + 1).setHorizontalAlignment(kAlignCentre).setFontSize(8);
    s.cell(r + 1, c).setText(g.text(0, 1));
    if (percentages) MergedBlock(s, r + 2, c, r + 2, c + 1);
    for (int k = 1; k <= lessons + 1; ++k) {
        // The first lesson, k = 1, goes to c + 2, just right of the merged score pair and under
        // the first lesson caption of WriteScoresHeaderFrame.
        const int col = c + 1 + k;
        LabelCell(s, r, col, g.text(k, 0), CellAs::Real);
        s.cell(r, col).setHorizontalAlignment(kAlignCentre).setFontColor(SheetColour(g.colorOf(k, 0)));
        s.cell(r + 1, col).setText(g.text(k, 1)).setHorizontalAlignment(kAlignCentre).setFontSize(8);
        if (percentages) s.cell(r + 2, col).setText(g.text(k, 2)).setHorizontalAlignment(kAlignCentre).setFontSize(8);
    }
    run.row += v + 1;
}

int ScoreLessonCount(const Exam* exam)
{
    if (exam == nullptr) return 0;
    int g = 0;
    // A section counts itself and its subsections: sections with 2, 0 and 3 subsections give 3 + 1
    // + 4 = 8.
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) g += 1 + s->subsections.count;
    return g;
}

void WriteClassSchoolTreeSheet(ExcelRun& run, const FrameModel& frame)
{
    // Its heading alone would say nothing.
    if (!TreeShowsARow(frame)) return;
    // The frame's class decides the form texts, the grid and the sheet name's ending together; a
    // frame of any other class is read as a subsection tree.
    const bool topics = frame.className == frame_class::kShowCSTopicResultsFrm;
    const char* form = topics ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
    const GridModel* found = frame.grid(topics ? "TopicResultsGrid" : "SubsectResultsGrid");
    static const GridModel none;
    const GridModel& g = found != nullptr ? *found : none;
    const int w = g.colCount();
    Worksheet& s = run.addSheet();
    // The name's first part was left in the run by the last title block, so a tree frame has to
    // come after the title of its class.
    NameSheet(s, run.sheetNamePart + GetText("NoForm", "MiscItems", topics ? 24 : 36));
    s.allCells().setFontName(u"Verdana").setFontSize(8).setFontColor(0).setRowHeight(15);
    for (int c = 1; c <= w + 5; ++c) s.column(c).setColumnWidth(2.1);
    s.column(8).setColumnWidth(33);
    s.range(1, 1, 1, w + 8).setBold(true);
    WriteMergedText(s, 1, 1, 8, GetText(form, "ListColumn", 7));
    const std::pair<int, int> captions[] = {{9, 0}, {10, 5}, {11, 6}, {12, 8}};
    for (const auto& [col, entry] : captions) {
        // The fourth caption belongs to the grid's fourth column and appears only when the grid
        // has exactly four.
        if (col == 12 && w != 4) continue;
        s.cell(1, col).setText(GetText(form, "ListColumn", entry)).setHorizontalAlignment(kAlignCentre);
    }
    run.row = 2;
    for (const VisibleNode& v : VisibleNodesOf(frame)) {
        WriteTreeNodeCells(s, run.row, *v.node, TreeIconImage);
        // Tree nodes and grid rows are paired through the visible nodes alone, so a hidden node
        // must not take up a grid row.
        const int u = v.gridRow;
        Range count = s.cell(run.row, 9);
        count.setHorizontalAlignment(kAlignCentre);
        // An empty grid text leaves its cell empty instead of turning into a 0; the real numbers
        // below follow the same rule.
        if (!g.text(0, u).empty()) count.setInteger(LeadingInteger(g.text(0, u)));
        for (int k = 1; k <= w - 1; ++k) {
            Range cell = s.cell(run.row, 9 + k);
            cell.setFontColor(SheetColour(g.colorOf(k, u))).setHorizontalAlignment(kAlignRight);
            if (!g.text(k, u).empty()) cell.setNumber(LeadingReal(g.text(k, u)));
        }
        ++run.row;
    }
    s.usedRange().setVerticalAlignment(kAlignTop);
    s.allCells().autofitColumns();
}

bool WriteScoreRowsFrame(ExcelRun& run, const FrameModel& f, int lessons)
{
    const std::string& cls = f.className;
    if (cls == frame_class::kScoresFooterFrame)
        WriteScoresFooterFrame(run, f, lessons);
    else if (cls == frame_class::kScoresAvrgFrame)
        WriteScoresAvrgFrame(run, f, lessons);
    else if (cls == frame_class::kScoresHeaderFrame)
        WriteScoresHeaderFrame(run, f, lessons);
    else if (cls == frame_class::kScoresFrame)
        WriteScoresFrame(run, f, lessons);
    else
        return false;
    return true;
}

void WriteClassScores(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    const int lessons = ScoreLessonCount(run.env.exam);
    // lessons + 8 is the last column of the averages block. Without an exam it is 8, which still
    // leaves the title's first value column 3.
    const ExcelKindLayout layout = TitleKindLayout(4, lessons + 8);
    for (const FrameModel* f : frames) {
        run.frameStep();
        const std::string& cls = f->className;
        if (cls == frame_class::kReportsHdrFrm) {
            OpenTitleSheet(run, *f, layout);
            continue;
        }
        if (cls == frame_class::kShowCSTopicResultsFrm || cls == frame_class::kShowCSSubsectResultsFrm) {
            // The tree's sheet becomes run.sheet, and score rows would continue on it until the
            // next title frame opens another.
            WriteClassSchoolTreeSheet(run, *f);
            continue;
        }
        // Rows need the sheet of a title block; the page always opens with one.
        if (run.sheet == nullptr) continue;
        WriteScoreRowsFrame(run, *f, lessons);
    }
}

namespace {

// The school list (11) and the coordinator list (14) differ in their last
// column and in the comparison frames they know.
void WriteScoreList(ExcelRun& run, const std::vector<const FrameModel*>& frames, int kind)
{
    // Without an exam the lists still get one lesson column.
    const int lessons = run.env.exam != nullptr ? ScoreLessonCount(run.env.exam) : 1;
    // The width becomes lessons + 8 for kind 11 and lessons + 11 for kind 14, where a student row
    // with school and class shown has its lessons in columns 11 to lessons + 11.
    const ExcelKindLayout layout = SectionTitleLayout(kind, kind, lessons, false);
    const std::string_view comparisons[] = {
        kind == 14 ? frame_class::kShowCoordCompTopicResultsFrm : frame_class::kShowSchoolCompTopicResultsFrm,
        kind == 14 ? frame_class::kShowCoordCompSubsectResultsFrm : frame_class::kShowSchoolCompSubsectResultsFrm};
    for (const FrameModel* f : frames) {
        run.frameStep();
        const std::string& cls = f->className;
        if (cls == frame_class::kReportsHdrFrm) {
            OpenTitleSheet(run, *f, layout);
            continue;
        }
        // Comparison frames are handled before the sheet test, so they do not depend on a title
        // block having opened one.
        if (cls == comparisons[0] || cls == comparisons[1]) {
            WriteGroupComparisonFrame(run, *f);
            continue;
        }
        if (run.sheet == nullptr) continue;
        WriteScoreRowsFrame(run, *f, lessons);
    }
}

} // namespace

void WriteSchoolScores(ExcelRun& run, const std::vector<const FrameModel*>& frames) { WriteScoreList(run, frames, 11); }

void WriteCoordScores(ExcelRun& run, const std::vector<const FrameModel*>& frames) { WriteScoreList(run, frames, 14); }

ExcelExportOutcome ExportSchoolScoresToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 12, frames, WriteSchoolScores);
}

ExcelExportOutcome ExportCoordScoresToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 24, frames, WriteCoordScores);
}

ExcelExportOutcome ExportClassScoresToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, kTitleEntry, frames, WriteClassScores);
}

} // namespace zembrik
