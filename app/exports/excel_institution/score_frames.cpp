/*
 * Writes the score sections: a heading and rows for averages, then a header and rows for students.
 * Lesson columns are sized by x.lessonCols, which has to be set before any of these functions
 * runs, as does x.sheet. The averages part has fixed columns, while the student part shifts left
 * when the school or class item is hidden. The header and the student rows work out that shift
 * separately, so their column steps have to stay equal.
 */
#include "exports/excel_institution/score_frames.h"

#include "exports/excel_institution/cell_steps.h"

namespace zembrik {

namespace {

// Gives callers a grid they can use without a null check; the shared empty one is static so that
// the returned reference stays valid.
const GridModel& ScoresGrid(const FrameModel& frame)
{
    static const GridModel kNone;
    const GridModel* g = frame.grid("ScoresGrid");
    return g != nullptr ? *g : kNone;
}

// An item the frame lacks counts as hidden.
bool Visible(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i != nullptr && i->visible;
}

} // namespace

// Fills three rows with the headings of the averages: names in columns 1 to 4, participants in 5,
// the score in 6 and 7 and lessons from 8 on.
void WriteScoresFooter(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    const int n = x.lessonCols;
    const GridModel& grid = ScoresGrid(frame);
    BlockStyle(s, r, r + 2, x.firstCol, x.lastCol, true, true);
    MergedLabelBlock(s, r, 1, r + 2, 4, ShownText(frame, "StudentNameText"), CellAs::Text, Centred(false, true));
    MergedLabelBlock(s, r, 5, r + 2, 5, ShownText(frame, "Participants"), CellAs::Text, Centred(true, true));
    MergedLabelBlock(s, r, 6, r, 7, ShownText(frame, "ScoreTypeHeaderText"), CellAs::Text, Centred(true, false));
    // The lesson block has n + 1 columns: with n at 4 it runs from column 8 to 12.
    MergedLabelBlock(s, r, 8, r, 8 + n, ShownText(frame, "BasicLessonsText"), CellAs::Text, Centred(true, false));
    MergedLabelBlock(s, r + 1, 6, r + 1, 7, ShownText(frame, "ScoreTypeExp"), CellAs::Text, Centred(true, false));
    MergedLabelBlock(s, r + 1, 8, r + 1, 8 + n, ShownText(frame, "BasicLessonsExp"), CellAs::Text,
                     Centred(true, false));
    MergedLabelBlock(s, r + 2, 6, r + 2, 7, ShownText(frame, "Score_Text"), CellAs::Text, Centred(true, false));
    // In heading grids column 0 is already the first lesson. In the value grids it is the score
    // and lessons start at column 1, hence 8 + j here and 7 + j in WriteScoresAverages.
    for (int j = 0; j < grid.colCount(); ++j) {
        ApplyLook(s, r + 2, 8 + j, Centred(true, false));
        LabelCell(s, r + 2, 8 + j, grid.text(j, 0), CellAs::Text);
    }
    // Done after the captions are written, because the fitted width depends on the cells'
    // contents.
    for (int c = 8; c <= grid.colCount() + 8; ++c) s.column(c).autofitColumns();
    x.row = r + 3;
}

void WriteScoresAverages(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    const int n = x.lessonCols;
    const GridModel& grid = ScoresGrid(frame);
    BlockStyle(s, r, r + 1, x.firstCol, x.lastCol, true, true);
    MergedLabelBlock(s, r, 1, r + 1, 4, ShownText(frame, "ItemNameTxt"), CellAs::Text, Centred(false, true));
    MergedLabelBlock(s, r, 5, r + 1, 5, ShownText(frame, "Participants"), CellAs::Integer, Centred(true, true));
    // One look serves both score cells; its colour is replaced before the second, since each grid
    // row has its own.
    CellLook score = Centred(true, false);
    score.colour = SheetColour(grid.colorOf(0, 0));
    MergedLabelBlock(s, r, 6, r, 7, grid.text(0, 0), CellAs::Real, score);
    score.colour = SheetColour(grid.colorOf(0, 1));
    MergedLabelBlock(s, r + 1, 6, r + 1, 7, grid.text(0, 1), CellAs::Text, score);
    // Grid columns 1 to n + 1 go to sheet columns 8 to 8 + n, under the headings of
    // WriteScoresFooter.
    for (int j = 1; j <= n + 1; ++j) {
        ApplyLook(s, r, 7 + j, Centred(true, false));
        StyledGridCell(s, r, 7 + j, grid, j, 0, CellAs::Real);
        CellLook lower = Centred(true, false);
        lower.size = 8;
        ApplyLook(s, r + 1, 7 + j, lower);
        LabelCell(s, r + 1, 7 + j, grid.text(j, 1), CellAs::Text);
    }
    x.row = r + 2;
}

void WriteScoresHeader(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int t = x.row + 1;
    const int n = x.lessonCols;
    const GridModel& grid = ScoresGrid(frame);
    BlockStyle(s, t, t + 2, x.firstCol, x.lastCol, true, true);
    // c is the next free column. With school and class both shown, the number is in 6, the name in
    // 7 and 8, the score in 9 and 10 and the lessons start at 11; with both hidden, the lessons
    // start at 6.
    int c = 1;
    if (Visible(frame, "SchoolNameText")) {
        MergedLabelBlock(s, t, c, t + 2, c + 3, ShownText(frame, "SchoolNameText"), CellAs::Text, Centred(false, true));
        c += 4;
    }
    if (Visible(frame, "ClassNameText")) {
        MergedLabelBlock(s, t, c, t + 2, c, ShownText(frame, "ClassNameText"), CellAs::Text, Centred(true, true));
        c += 1;
    }
    MergedLabelBlock(s, t, c, t + 2, c, ShownText(frame, "StNoText"), CellAs::Text, Centred(true, true));
    c += 1;
    MergedLabelBlock(s, t, c, t + 2, c + 1, ShownText(frame, "StudentNameText"), CellAs::Text, Centred(false, true));
    c += 2;
    // At this point c is just past the name block, so the repeated columns end with the name: 8
    // with both optional blocks, 3 with neither.
    MarkPrintTitles(s, {t, t + 2}, {1, c - 1});
    MergedLabelBlock(s, t, c, t, c + 1, ShownText(frame, "ScoreTypeHeaderText"), CellAs::Text, Centred(true, true));
    MergedLabelBlock(s, t + 1, c, t + 1, c + 1, ShownText(frame, "ScoreTypeExp"), CellAs::Text, Centred(true, true));
    MergedLabelBlock(s, t + 2, c, t + 2, c + 1, ShownText(frame, "Score_Text"), CellAs::Text, Centred(true, false));
    c += 2;
    const int first = c;
    MergedLabelBlock(s, t, first, t, first + n, ShownText(frame, "BasicLessonsText"), CellAs::Text,
                     Centred(true, true));
    MergedLabelBlock(s, t + 1, first, t + 1, first + n, ShownText(frame, "BasicLessonsExp"), CellAs::Text,
                     Centred(true, true));
    for (int j = 0; j < grid.colCount(); ++j) {
        ApplyLook(s, t + 2, first + j, Centred(true, false));
        LabelCell(s, t + 2, first + j, grid.text(j, 0), CellAs::Text);
    }
    x.row = t + 3;
    for (int col = first; col <= first + n; ++col) s.column(col).autofitColumns();
}

void WriteScoresRow(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    const int n = x.lessonCols;
    // k is the number of lines below the nets, so a student takes two sheet rows, or three when
    // percentage nets are allowed.
    const int k = x.allowPercentageNets != 0 ? 2 : 1;
    const GridModel& grid = ScoresGrid(frame);
    BlockStyle(s, r, r, x.firstCol, x.lastCol, false, true);
    int c = 1;
    // These steps of four, one, one and two columns mirror WriteScoresHeader; changing one of them
    // alone would move the values away from their headings.
    if (Visible(frame, "SchoolNameText")) {
        MergedLabelBlock(s, r, c, r + k, c + 3, ShownText(frame, "SchoolNameText"), CellAs::Text, Centred(false, true));
        c += 4;
    }
    if (Visible(frame, "ClassNameText")) {
        MergedLabelBlock(s, r, c, r + k, c, ShownText(frame, "ClassNameText"), CellAs::Text, Centred(true, true));
        c += 1;
    }
    CellLook number = Centred(false, true);
    number.horizontal = kAlignRight;
    MergedLabelBlock(s, r, c, r + k, c, ShownText(frame, "StNoText"), CellAs::Integer, number);
    c += 1;
    MergedLabelBlock(s, r, c, r + k, c + 1, ShownText(frame, "StudentNameText"), CellAs::Text, Centred(false, true));
    c += 2;
    s.range(r, c, r, c + 1).merge();
    ApplyLook(s, r, c, Centred(true, false));
    // Figure lets a score that is given in words stay as words, where the lesson nets below are
    // converted as Real.
    StyledGridCell(s, r, c, grid, 0, 0, CellAs::Figure);
    s.range(r + 1, c, r + 1, c + 1).merge();
    if (k == 2) s.range(r + 2, c, r + 2, c + 1).merge();
    CellLook small = Centred(true, false);
    small.size = 8;
    ApplyLook(s, r + 1, c, small);
    LabelCell(s, r + 1, c, grid.text(0, 1), CellAs::Text);
    // Moves c to the second column of the score pair, so that c + j for j = 1 is the first lesson
    // column: with the score in 9 and 10, that is 11.
    c += 1;
    for (int j = 1; j <= n + 1; ++j) {
        const int d = c + j;
        ApplyLook(s, r, d, Centred(true, false));
        StyledGridCell(s, r, d, grid, j, 0, CellAs::Real);
        // Grid row numbers and sheet row offsets agree here: grid row 1 goes to r + 1, and grid
        // row 2 to r + 2 only if k is 2.
        for (int lower = 1; lower <= k; ++lower) {
            ApplyLook(s, r + lower, d, small);
            LabelCell(s, r + lower, d, grid.text(j, lower), CellAs::Text);
        }
    }
    // Steps over all k + 1 rows: from row 20 the next student starts at 22, or at 23 with
    // percentage nets.
    x.row = r + k + 1;
}

} // namespace zembrik
