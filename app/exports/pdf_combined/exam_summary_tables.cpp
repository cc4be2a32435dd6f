/*
 * Writes one table of students with a chart picture and a nested grid of values in each row. The
 * caption call decides the columns from the scope labels the frame shows, stores the table and
 * sets the row counter to 1; each row call works out the same layout from its own frame and fills
 * the next row. Row frames must therefore show the same scope columns as the caption frame. The
 * nested tables share one width rule, so exam names, subtitles and values line up.
 */
#include "exports/pdf_combined/exam_summary_tables.h"

#include "exports/pdf_screen/frame_pictures.h"
#include "exports/pdf_screen/result_tree_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "report_model/multi_exam_summary.h"

namespace zembrik {

namespace {

// areaColumn is the index of the last width and areaMm repeats that width, so a change to one
// needs the others changed too.
struct Layout {
    std::vector<double> widthsMm;
    int areaColumn = 0;
    double areaMm = 0;
};

// By the scope columns the frame shows: school and class, class, neither.
Layout LayoutOf(const FrameModel& frame)
{
    // Six columns leave room for both school and class, so a frame that shows the school must show
    // the class too; the running column number would otherwise end one short of the area.
    if (ItemVisible(frame, "SchoolNameText")) return {{20, 8, 8, 24, 50, 180}, 5, 180};
    if (ItemVisible(frame, "ClassNameText")) return {{8, 8, 24, 50, 200}, 4, 200};
    return {{8, 24, 50, 206}, 3, 206};
}

std::shared_ptr<pdf::RenderTable> Table(const std::vector<double>& widthsMm) { return HeadedTable(widthsMm); }

// The area's share of one figure column: its `figures` columns and the
// column of the average rows' names before them share it alike.
double FigureShare(int figures, double areaMm) { return areaMm / (std::max(figures, 1) + 1); }

// The names' column, then one column per grid column in the rest of the
// area; `figures` columns of the area's rows lie under it.
std::shared_ptr<pdf::RenderTable> GridShares(const GridModel* grid, int figures, double areaMm)
{
    // A missing grid or one without columns counts as one column, which avoids dividing by zero.
    // With 9 figures in 200 mm the names take 20 mm, so three exams get 60 mm each and nine
    // subtitles 20 mm each: an exam spans three subtitles.
    const int n = std::max(grid != nullptr ? grid->colCount() : 0, 1);
    const double names = FigureShare(figures, areaMm);
    std::vector<double> widths(static_cast<std::size_t>(n) + 1, (areaMm - names) / n);
    widths.front() = names;
    return Table(widths);
}

void CaptionRow(pdf::RenderTable& t, const GridModel* grid, const pdf::Font& font)
{
    // Column 0 stays empty, as the average rows' names stand below it. A missing grid writes
    // nothing.
    for (int c = 0; grid != nullptr && c < grid->colCount(); ++c)
        CellAt(t, c + 1, 0).AddText(Utf8(grid->text(c, 0)), font, pdf::Align::Center);
}

} // namespace

void AddExamSummaryCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfCaptionFont.size = 4;
    f.PdfTextFont.size = 4;
    const Layout layout = LayoutOf(frame);
    auto table = Table(layout.widthsMm);
    table->padding = MmPadding(0.5, 1.5, 0.5, 1.5);
    // Advances with each column written, so the texts after the scope columns move left when those
    // are hidden.
    int col = 0;
    if (ItemVisible(frame, "SchoolNameText"))
        CellAt(*table, col++, 0).AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
    if (ItemVisible(frame, "ClassNameText"))
        CellAt(*table, col++, 0).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
    for (const char* name : {"StNoText", "StudentNameText", "TrendGraphs"})
        CellAt(*table, col++, 0).AddText(Caption(frame, name), f.PdfCaptionFont, pdf::Align::Center);

    auto area = Table({layout.areaMm});
    const GridModel* exams = frame.grid("ScoresGrid");
    const GridModel* subtitles = frame.grid("SubHeaderGrid");
    // The subtitle count is used for the exam names as well, since the names' column must be
    // equally wide in both tables.
    const int figures = subtitles != nullptr ? subtitles->colCount() : 0;
    auto names = GridShares(exams, figures, layout.areaMm);
    CaptionRow(*names, exams, f.PdfCaptionFont);
    auto titles = GridShares(subtitles, figures, layout.areaMm);
    CaptionRow(*titles, subtitles, f.PdfCaptionFont);
    pdf::RenderCell& areaCell = CellAt(*area, 0, 0);
    areaCell.AddParagraph().AddItem(0, 0, names);
    areaCell.AddParagraph().AddItem(0, 1, titles);
    CellAt(*table, layout.areaColumn, 0).AddParagraph().AddItem(0, 1, area);
    RowAt(*table, 0).bgColor = kShadeCaption;

    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", f.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, table);
    state.listTable = table;
    state.studentRow = 1;
}

void AddExamSummaryRow(const FrameModel& frame, PdfExportState& state)
{
    // The caption must come first, as it creates the table and sets the row counter.
    if (state.listTable == nullptr) throw PdfExportError("A summary row without its heading");
    pdf::RenderTable& table = *state.listTable;
    pdf::PdfFontSet& f = state.fonts;
    f.PdfBoldFont.size = 4;
    pdf::Font plain = f.PdfTextFont;
    plain.size = 4;
    const int r = state.studentRow;
    int col = 0;
    if (ItemVisible(frame, "SchoolNameText"))
        CellAt(table, col++, r).AddText(Caption(frame, "SchoolNameText"), f.PdfBoldFont, pdf::Align::Left);
    if (ItemVisible(frame, "ClassNameText"))
        CellAt(table, col++, r).AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center);
    CellAt(table, col++, r).AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
    CellAt(table, col++, r).AddText(Caption(frame, "StudentNameText"), plain, pdf::Align::Left);
    // The chart as the row paints it, 50 mm wide.
    pdf::RenderCell& chartCell = CellAt(table, col, r);
    // A chart that is missing or has no area leaves its cell empty.
    if (const ChartModel* chart = frame.chart("Chart1"); chart != nullptr && chart->w > 0 && chart->h > 0)
        PlaceItem(chartCell, FramePicture(frame, chart->x, chart->y, chart->w, chart->h, Mm(50)));

    const Layout layout = LayoutOf(frame);
    const GridModel* grid = frame.grid("ScoresGrid");
    // The grid's own count is both the column count and the figure count, so all columns come out
    // alike: 9 columns in 200 mm give ten of 20 mm. They meet the subtitles when both grids have
    // the same number of columns.
    auto scores = GridShares(grid, grid != nullptr ? grid->colCount() : 0, layout.areaMm);
    // Row 0 of this nested table already holds values, so it must not be treated as a heading.
    scores->hasHeader = false;
    scores->padding = MmPadding(0.2, 0.5, 0.2, 0.5);
    // Belongs to the students' table, not the nested one, and replaces the padding the caption
    // set.
    table.padding = MmPadding(0.5, 0.5, 0.5, 0.5);
    for (int c = 0; grid != nullptr && c < grid->colCount(); ++c)
        for (int g = 0; g < grid->rowCount(); ++g) {
            pdf::Font font = GridCellFont(*grid, c, g);
            // Grid row 1 is printed smaller than the others.
            font.size = g == 1 ? 3 : 4;
            CellAt(*scores, c + 1, g).AddText(Utf8(grid->text(c, g)), font, pdf::Align::Center);
        }
    // Each average row's name on its line, as the row shows it beside them.
    for (const SummaryAverageRow& a : kSummaryAverageRows)
        if (grid != nullptr && a.gridRow < grid->rowCount() && ItemVisible(frame, a.item))
            CellAt(*scores, 0, a.gridRow).AddText(Caption(frame, a.item), plain, pdf::Align::Right);
    PlaceItem(CellAt(table, layout.areaColumn, r), scores);
    // The first student, at row 1, is white; the shades then alternate.
    RowAt(table, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

} // namespace zembrik
