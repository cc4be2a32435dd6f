/*
 * Writes student report cards into a workbook by walking the frames in order and handing each to
 * the writer for its class. A title block opens a new sheet, fills the rows above the card and
 * leaves the run's row where the card starts; the card then goes down from that row. Topic and
 * subsection trees get sheets of their own, named with the student part kept from the title block,
 * so a title has to come before the card and trees that belong to it. The run carries the current
 * sheet and row between the steps.
 */
#include "exports/excel_screen/report_cards_excel.h"

#include "exports/excel_institution/cell_steps.h"
#include "exports/excel_screen/result_tree_sheets.h"
#include "report_model/frame_classes.h"
#include "report_render/frame_painter.h"

#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <utility>

namespace zembrik {

namespace {

constexpr int kTitleEntry = 8;
// Columns 1 to 3 hold captions; 4 to 39 are 36 narrow columns, enough for nine merged blocks of
// four.
constexpr int kLastColumn = 39;
constexpr const char* kForm = "ShowResultsSectionedFrm";

// What the four-test national card does differently.
struct CardLook {
    // Chosen by the card frame's class in WriteStudentReports; the widths and ranges below follow
    // from it.
    bool ygs = false;
    int boldLast() const { return ygs ? 29 : 39; }    // question-number row
    int centredLast() const { return ygs ? 29 : 31; } // key and mark rows
    double headingHeight() const { return ygs ? 27.75 : 24.5; }
    // Has to agree with the width WriteValueRows gives the last grid column (6 or 4), or the
    // closing heading would not span the values under it.
    int closingWidth() const { return ygs ? 6 : 4; }
};

// A missing grid becomes one shared default-built grid. Being static, it outlives the call, so
// callers can hold the reference without a null test.
const GridModel& GridOf(const FrameModel& f, std::string_view name)
{
    static const GridModel none;
    const GridModel* g = f.grid(name);
    return g != nullptr ? *g : none;
}

// A row's own colour counts only where its flag is set; otherwise the grid's general colour
// applies. Only the flags' length is checked, so rowColor has to be at least as long as
// rowColorSet.
FrameColor RowColor(const GridModel& g, int row)
{
    const auto r = static_cast<std::size_t>(row);
    return r < g.rowColorSet.size() && g.rowColorSet[r] ? g.rowColor[r] : g.color;
}

// Counts start at 1, so the first block or row gets the odd band and the second the even one.
std::uint32_t Band(int count) { return count % 2 == 1 ? kCardOddBand : kCardEvenBand; }

// The item breakdown and success order heading: sections in blocks of four.
void WriteHeadingRow(Worksheet& s, int r, int captionEntry, const std::vector<std::u16string>& sections,
                     const CardLook& look)
{
    // Formats go on the whole row up to the last column, so the band also runs on past the last
    // heading. Three sections start at columns 4, 8 and 12, and the closing block then starts at
    // 16.
    s.range(r, 1, r, kLastColumn).setRowHeight(look.headingHeight());
    s.range(r, 4, r, kLastColumn).setFontSize(8);
    s.range(r, 1, r, kLastColumn).setFillColor(kCardHeadingBand).setWrapText(true).setVerticalAlignment(kAlignCentre);
    s.range(r, 4, r, kLastColumn).setHorizontalAlignment(kAlignCentre);
    MergedBlock(s, r, 1, r, 3).setBold(true);
    s.cell(r, 1).setText(GetText(kForm, "ListColumn", captionEntry));
    int c = 4;
    for (const std::u16string& name : sections) {
        MergedBlock(s, r, c, r, c + 3).setBold(true);
        s.cell(r, c).setText(name);
        c += 4;
    }
    MergedBlock(s, r, c, r, c + look.closingWidth() - 1).setBold(true);
    s.cell(r, c).setText(GetText(kForm, "ListColumn", 8));
}

// The rows of the item breakdown (`orders` false) or the success order.
// Returns the row after them.
int WriteValueRows(Worksheet& s, int r, const GridModel& g, bool orders, const CardLook& look, int percentNets)
{
    // Counts written rows only, for the banding. The sheet row moves on for skipped grid rows too:
    // if grid row 2 of three is empty, rows 1 and 3 land on r and r + 2 with a blank row between,
    // yet their bands still alternate. The returned row is therefore past the whole grid, not just
    // past the rows written.
    int written = 0;
    for (int w = 1; w < g.rowCount(); ++w, ++r) {
        if (g.text(0, w).empty()) continue;
        ++written;
        if (orders) {
            s.range(r, 4, r, kLastColumn).setHorizontalAlignment(kAlignCentre);
            s.range(r, 1, r, kLastColumn).setVerticalAlignment(kAlignCentre);
        } else {
            s.range(r, 4, r, kLastColumn).setHorizontalAlignment(kAlignCentre).setVerticalAlignment(kAlignCentre);
        }
        const std::uint32_t rowColour = SheetColour(RowColor(g, w));
        MergedBlock(s, r, 1, r, 3).setBold(true).setFontColor(rowColour);
        s.cell(r, 1).setText(g.text(0, w));
        s.range(r, 1, r, kLastColumn).setFillColor(Band(written));
        if (!orders && !look.ygs) s.range(r, 4, r, kLastColumn).setFontSize(8);
        // The first rows are coloured as a whole, the later ones cell by cell.
        const int rowColoured = percentNets == 1 ? 7 : 6;
        int c = 4;
        for (int k = 1; k < g.colCount(); ++k) {
            const std::u16string_view text = g.text(k, w);
            // An empty cell does not move c, so values close up: with grid columns 1 and 3 filled
            // and 2 empty, the blocks start at sheet columns 4 and 8.
            if (text.empty()) continue;
            const int width = look.ygs && k == g.colCount() - 1 ? 6 : 4;
            Range block = MergedBlock(s, r, c, r, c + width - 1);
            block.setBold(true);
            // The block's text sits in its first cell, so the font colour is set there rather than
            // on the merged range.
            Range first = s.cell(r, c);
            if (!orders) first.setFontColor(w < rowColoured ? rowColour : SheetColour(g.colorOf(k, w)));
            // Counts, nets, scores and averages as numbers; a text that is
            // no figure (a score not earned) stays in words, never a 0.
            LabelCell(s, r, c, text, CellAs::Figure);
            c += 4;
        }
    }
    return r;
}

// Starts at run.row on the current sheet, which must exist, and works down with a local row that
// is stored back at the end. The canvas belongs to the caller so that one image serves many cards.
void WriteCard(ExcelRun& run, const FrameModel& f, const CardLook& look, QImage& chartCanvas)
{
    Worksheet& s = *run.sheet;
    int r = run.row;
    // Question numbers.
    s.range(r, 1, r, kLastColumn).setFillColor(kCardHeadingBand);
    MergedBlock(s, r, 1, r, 3).setBold(true);
    s.cell(r, 1).setText(GetText(kForm, "ListColumn", 11));
    s.range(r, 4, r, look.boldLast()).setBold(true).setFontSize(8).setHorizontalAlignment(kAlignCentre);
    // Questions 1 to 25 take columns 4 to 28, the same offset of 3 that the key and mark cells use
    // below.
    for (int q = 1; q <= 25; ++q) s.cell(r, q + 3).setInteger(q);
    ++r;
    // The key over the marks, a block per section or chunk.
    const GridModel& answers = GridOf(f, "StResultGrid");
    int blocks = 0;
    // A named grid row and the one under it make one block. The lower row has to have an empty
    // first column, or it would start a block of its own. Here r moves only for written blocks:
    // after a title, numbers are on row 7, two blocks fill 8 to 9 and 10 to 11, and the breakdown
    // heading comes on 13 after a blank row.
    for (int u = 1; u < answers.rowCount(); ++u) {
        if (answers.text(0, u).empty()) continue;
        ++blocks;
        MergedBlock(s, r, 1, r + 1, 3).setVerticalAlignment(kAlignCentre).setBold(true).setFontSize(8);
        s.cell(r, 1).setText(answers.text(0, u));
        s.range(r, 1, r + 1, kLastColumn).setFillColor(Band(blocks));
        for (int i = 0; i < 2; ++i) {
            const int row = r + i, gridRow = u + i;
            s.range(row, 4, row, look.centredLast()).setHorizontalAlignment(kAlignCentre);
            s.range(row, 4, row, kLastColumn).setVerticalAlignment(kAlignCentre);
            for (int k = 1; k <= 25; ++k) {
                const FontSpec font = answers.fontOf(k, gridRow);
                s.cell(row, k + 3)
                    .setBold(true)
                    .setFontName(Utf8ToUtf16(font.family))
                    .setFontColor(SheetColour(answers.colorOf(k, gridRow)))
                    .setFontSize(8)
                    .setText(answers.text(k, gridRow));
            }
        }
        r += 2;
    }
    ++r;
    // Item breakdown.
    const std::vector<std::u16string>& sections = f.fields.ShownSections;
    WriteHeadingRow(s, r, 12, sections, look);
    ++r;
    r = WriteValueRows(s, r, GridOf(f, "ItemBreakDownGrid"), false, look, run.env.options.AllowPercentageNets);
    // Success order.
    if (run.env.options.showStudentOrders > 0) {
        ++r;
        WriteHeadingRow(s, r, 13, sections, look);
        ++r;
        r = WriteValueRows(s, r, GridOf(f, "SuccessOrderGrid"), true, look, run.env.options.AllowPercentageNets);
    }
    ++r;
    // The chart, 145 mm wide below its heading.
    const ChartModel* chart = f.chart("Chart1");
    if (chart != nullptr && chart->visible) {
        s.range(r, 1, r, kLastColumn).setFillColor(kCardHeadingBand);
        MergedBlock(s, r, 1, r, kLastColumn).setBold(true).setVerticalAlignment(kAlignCentre);
        s.cell(r, 1).setText(GetText(kForm, "ListColumn", 14));
        ++r;
        // Painted at the chart's own size; the sheet picture is then set to a fixed width of about
        // 411 points, so cards match whatever size the chart had. Without an index from PictureAt
        // there is no picture to size.
        PaintChart(*chart, QSize(chart->w, chart->h), chartCanvas);
        if (const auto index = PictureAt(s, r, 1, chartCanvas)) s.setPictureWidth(*index, kCardChartWidthPoints);
    }
    run.row = r;
    // Covers the sheet's used cells, so the title rows above the card are centred too.
    s.usedRange().setVerticalAlignment(kAlignCentre);
}

// Lives for one WriteStudentReports call and links the frames of a student: the title block sets
// the name, the trees read it.
struct CardRun {
    std::u16string studentPart;
    QImage chartCanvas; // drawn on again for each card
};

// Makes the new sheet current and leaves run.row at 7, one blank row below the three title rows 3
// to 5. If AfterFirstSlash finds no part in the class caption, NameSheet is not called.
void OpenCardSheet(ExcelRun& run, CardRun& cards, const FrameModel& title)
{
    Worksheet& s = run.addSheet();
    run.lastColumn = kLastColumn;
    const std::u16string schoolClass = CaptionOf(title, "SchoolClassName");
    if (const std::optional<std::u16string> part = AfterFirstSlash(schoolClass)) {
        run.sheetNamePart = *part;
        cards.studentPart = BeforeFirstSlash(CaptionOf(title, "StudentName"));
        NameSheet(s, cards.studentPart + u" " + run.sheetNamePart);
    }
    SetUpSheetFont(s, 10, 15);
    SetMargins(s, {0.4, 0.35, 0.14, std::nullopt});
    s.column(2).setColumnWidth(5);
    for (int c = 4; c <= kLastColumn; ++c) s.column(c).setColumnWidth(2);
    WriteHeaderRow(s, title, kLastColumn);
    // Each entry fills one row: label in columns 1 to 2, value in 3 to 17, second label in 18 to
    // 21, second value in 22 to 39.
    const struct {
        const char *label1, *value1, *label2, *value2;
    } rows[] = {{"StaticText1", "ExamName", "StaticText3", "ExamDate"},
                {"StaticText2", "SchoolClassName", "StaticText4", "TeacherName"},
                {"StaticText9", "StudentName", "StudentSetLbl", "StudentSet"}};
    int r = 3;
    for (const auto& row : rows) {
        MergedBlock(s, r, 1, r, 2).setBold(true);
        s.cell(r, 1).setText(CaptionOf(title, row.label1));
        WriteMergedText(s, r, 3, 17, CaptionOf(title, row.value1));
        MergedBlock(s, r, 18, r, 21).setBold(true).setHorizontalAlignment(kAlignRight);
        s.cell(r, 18).setText(CaptionOf(title, row.label2));
        WriteMergedText(s, r, 22, kLastColumn, CaptionOf(title, row.value2));
        ++r;
    }
    run.row = 7;
}

} // namespace

void WriteStudentReports(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    CardRun cards;
    for (const FrameModel* f : frames) {
        // Counted before the class is looked at, so frames that no writer takes still move the
        // progress on.
        run.frameStep();
        const std::string& cls = f->className;
        if (cls == frame_class::kStReportsHdrFrm)
            OpenCardSheet(run, cards, *f);
        else if (cls == frame_class::kShowTopicResultsFrm || cls == frame_class::kShowSubsectResultsFrm)
            WriteResultTreeSheet(run, *f, cards.studentPart);
        else if (run.sheet == nullptr)
            continue; // a card needs its title block's sheet
        else if (cls == frame_class::kShowResultsSectionedFrm)
            WriteCard(run, *f, CardLook{false}, cards.chartCanvas);
        else if (cls == frame_class::kShowResultsSectionedYGSFrm)
            WriteCard(run, *f, CardLook{true}, cards.chartCanvas);
    }
}

// Only this entry point asks for sheets to be written out as they are added. A caller that uses
// WriteStudentReports directly keeps its own way of saving.
ExcelExportOutcome ExportStudentReportToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, kTitleEntry, frames, [](ExcelRun& run, const std::vector<const FrameModel*>& cards) {
        // Sheets per pupil: held to the end, they took 9 GB at 10,000 pupils.
        run.writeSheetsAsAdded();
        WriteStudentReports(run, cards);
    });
}

} // namespace zembrik
