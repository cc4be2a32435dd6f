/*
 * Lays out a multi-exam summary: a two-row heading, then one block of rows per student frame, each
 * writer starting at ctx.row and leaving it on the next free row. Heading and student block work
 * out their columns separately, through WriteIdentityBands and a chart band of six columns, so
 * they line up only while both frames show the same school and class bands. The chart band's width
 * is set in both writers and has to change in both.
 */
#include "exports/excel_combined/frame_writers.h"

#include "report_render/frame_painter.h"

#include "model/exam_lookups.h"
#include "model/exam_records.h"

namespace zembrik::combined_excel {
namespace {

// 100 mm in points.
constexpr double kChartWidthPoints = 100.0 / 0.35277777777777775;

const GridModel& GridOf(const FrameModel& frame, const char* name)
{
    // Static because a reference to it is returned; a missing grid then reads as a default one and
    // callers need no null check.
    static const GridModel kNoGrid;
    const GridModel* g = frame.grid(name);
    return g != nullptr ? *g : kNoGrid;
}

// The identity bands over `rows` rows from r; returns the first column
// after the name. Hidden school and class bands move the rest left.
int WriteIdentityBands(ExcelExportContext& ctx, const FrameModel& frame, int r, int rows)
{
    const int last = r + rows - 1;
    // With both bands shown, school takes columns 1 to 3, class 4, number 5 and name 6 to 7, so 8
    // is returned; with both hidden the number starts in column 1 and 4 is returned.
    int m = 1;
    if (ItemVisible(frame, "SchoolNameText")) {
        ctx.block(r, m, last, m + 2).merge();
        ctx.cell(r, m).setVerticalAlignment(kAlignCentre);
        ctx.text(r, m, CaptionOf(frame, "SchoolNameText"));
        m += 3;
    }
    if (ItemVisible(frame, "ClassNameText")) {
        ctx.block(r, m, last, m).merge();
        ctx.cell(r, m).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
        ctx.text(r, m, CaptionOf(frame, "ClassNameText"));
        m += 1;
    }
    ctx.block(r, m, last, m).merge();
    ctx.cell(r, m).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
    ctx.text(r, m, CaptionOf(frame, "StNoText"));
    m += 1;
    ctx.block(r, m, last, m + 1).merge();
    ctx.cell(r, m).setVerticalAlignment(kAlignCentre);
    ctx.text(r, m, CaptionOf(frame, "StudentNameText"));
    return m + 2;
}

} // namespace

void WriteExamSummaryHeaderFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    // Leaves a blank row when the heading stays on the current sheet; AddWorksheet puts the cursor
    // back to 1, so on a new sheet the heading starts at the top.
    ctx.row += 1;
    if (frame.fields.SectionId > 0) {
        const Exam* exam = ctx.host.env.exam;
        const Section* section = exam != nullptr ? FindSectionById(exam, frame.fields.SectionId) : nullptr;
        const std::u16string name = section != nullptr ? section->Name.str() : std::u16string();
        ctx.AddWorksheet(std::u16string_view(name));
    }
    const int r = ctx.row;
    ctx.block(r, ctx.firstCol, r + 1, ctx.lastCol).setBold(true).setWrapText(true);
    int m = WriteIdentityBands(ctx, frame, r, 2);
    MarkPrintTitles(*ctx.sheet, {r, r + 1}, {ctx.firstCol, m - 1});
    ctx.block(r, m, r + 1, m + 5).merge();
    ctx.cell(r, m).setVerticalAlignment(kAlignCentre);
    ctx.text(r, m, CaptionOf(frame, "TrendGraphs"));
    m += 6;
    const GridModel& titles = GridOf(frame, "ScoresGrid");
    for (int k = 0; k < titles.colCount(); ++k) {
        // Each title covers three subheadings: with m at 14, title 0 spans columns 14 to 16 and
        // title 1 starts at 17. Grid calls take the column first, sheet calls the row.
        const int c = m + 3 * k;
        ctx.block(r, c, r, c + 2).merge();
        ctx.cell(r, c).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
        ctx.text(r, c, titles.text(k, 0));
    }
    ctx.row += 1;
    const GridModel& sub = GridOf(frame, "SubHeaderGrid");
    for (int j = 0; j < sub.colCount(); ++j) {
        ctx.cell(r + 1, m + j).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
        ctx.text(r + 1, m + j, sub.text(j, 0));
    }
    ctx.row += 1;
}

void WriteExamSummaryFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    const GridModel& grid = GridOf(frame, "ScoresGrid");
    // A frame with no score rows still takes one row, so the merges stay valid and the next frame
    // does not overwrite it.
    const int n = std::max(grid.rowCount(), 1);
    const int r = ctx.row;
    ctx.block(r, ctx.firstCol, r + 1, ctx.lastCol).setWrapText(true);
    int m = WriteIdentityBands(ctx, frame, r, n);
    ctx.block(r, m, r + n - 1, m + 5).merge();
    ctx.cell(r, m).setVerticalAlignment(kAlignCentre);
    if (const ChartModel* chart = frame.chart("Chart1"); chart != nullptr && chart->visible)
        ctx.PlaceBitmapOnSheet(r, m, PaintChart(*chart), false, kChartWidthPoints);
    m += 6;
    for (int i = 0; i < grid.rowCount(); ++i)
        for (int j = 0; j < grid.colCount(); ++j) {
            ctx.cell(r + i, m + j).setFontColor(SheetColour(grid.colorOf(j, i))).setHorizontalAlignment(kAlignCentre);
            // The second grid row is written as small text; other rows become numbers, and a zero
            // is left blank.
            if (i == 1) {
                ctx.cell(r + i, m + j).setFontSize(8);
                ctx.text(r + i, m + j, grid.text(j, i));
            } else if (const double v = LeadingReal(grid.text(j, i)); v != 0) {
                ctx.number(r + i, m + j, v);
            }
        }
    ctx.row += n;
}

} // namespace zembrik::combined_excel
