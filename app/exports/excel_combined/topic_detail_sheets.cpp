/*
 * Writes topic pages: text lines, a heading, and rows for topics or students. Columns are counted
 * back from lastCol so that heading and rows line up: the leading columns end at lastCol - 5, then
 * come three counts, the success column and the difference. A heading or text line steps over a
 * blank row first, while rows follow one another directly.
 */
#include "exports/excel_combined/frame_writers.h"

#include "report_model/frame_classes.h"
#include "report_render/frame_painter.h"

namespace zembrik::combined_excel {
namespace {

// Rounds to the nearest point at 96 pixels per inch, halves up: 18 pixels are 13.5 points and give
// (1296 + 48) / 96 = 14.
int PixelsToPoints(int pixels) { return (pixels * 72 + 48) / 96; }

bool IsGroupFrame(const FrameModel& frame) { return frame.className.rfind("TTopicItemDetail", 0) == 0; }

// School, class, number and name of a student frame by which of school
// and class it shows; the name runs to column L-5.
void WriteStudentColumns(ExcelExportContext& ctx, const FrameModel& frame, int r)
{
    // With 12 columns the name ends at 7 and the counts take 8 to 10; the name starts further left
    // when fewer columns stand before it.
    const int nameLast = ctx.lastCol - 5;
    const bool school = ItemVisible(frame, "SchoolNameText");
    const bool cls = ItemVisible(frame, "ClassNameText");
    if (school && cls) {
        ctx.mergedText(r, 1, r, 3, CaptionOf(frame, "SchoolNameText"));
        ctx.text(r, 4, CaptionOf(frame, "ClassNameText"));
        ctx.text(r, 5, CaptionOf(frame, "StNoText"));
        ctx.mergedText(r, 6, r, nameLast, CaptionOf(frame, "StudentNameText"));
    } else if (cls) {
        ctx.mergedText(r, 1, r, 2, CaptionOf(frame, "ClassNameText"));
        ctx.mergedText(r, 3, r, 4, CaptionOf(frame, "StNoText"));
        ctx.mergedText(r, 5, r, nameLast, CaptionOf(frame, "StudentNameText"));
    } else {
        ctx.mergedText(r, 1, r, 2, CaptionOf(frame, "StNoText"));
        ctx.mergedText(r, 3, r, nameLast, CaptionOf(frame, "StudentNameText"));
    }
}

void WriteLeadingColumns(ExcelExportContext& ctx, const FrameModel& frame, int r)
{
    if (IsGroupFrame(frame))
        ctx.mergedText(r, 1, r, ctx.lastCol - 5, CaptionOf(frame, "ItemNameText"));
    else
        WriteStudentColumns(ctx, frame, r);
}

// The gauge as the frame paints it: the whole frame, then its rectangle.
QImage GaugeSnapshot(const FrameModel& frame)
{
    // The gauge's rectangle is in the painted frame's pixels. Without a TSuccess gauge the image
    // is null and the cell gets no picture.
    for (const GaugeModel& g : frame.gauges)
        if (g.name == "TSuccess") return FrameImage(frame).copy(g.x, g.y, g.w, g.h);
    return {};
}

} // namespace

int TopicDetailLastColumn(const std::vector<const FrameModel*>& frames)
{
    // One frame of that class anywhere in the list gives 12 columns for the whole list.
    for (const FrameModel* f : frames)
        if (f->className == frame_class::kTopicDetailFrame) return 12;
    return 10;
}

void WriteTextItemFrame(ExcelExportContext& ctx, const FrameModel& frame)
{
    ctx.row += 1;
    const FrameItem* text = frame.item("FrameText");
    const FontSpec font = text != nullptr ? text->font : FontSpec{};
    const int size = PixelsToPoints(font.pixelSize);
    // Larger text gets a second blank row: 16 pixels become 12 points and do, 15 become 11 and do
    // not.
    if (size > 11) ctx.row += 1;
    const int r = ctx.row;
    ctx.block(r, 1, r, ctx.lastCol).merge();
    // Bold italic text is written without bold.
    ctx.cell(r, 1).setBold(font.bold && !font.italic).setFontSize(size);
    ctx.text(r, 1, CaptionOf(frame, "FrameText"));
    ctx.row += 1;
}

void WriteTopicDetailHeader(ExcelExportContext& ctx, const FrameModel& frame)
{
    ctx.row += 1;
    const int r = ctx.row;
    const int last = ctx.lastCol;
    ctx.block(r, 1, r, last).setBold(true);
    WriteLeadingColumns(ctx, frame, r);
    const char* values[] = {"NCorr", "NIncorr", "NEmpty"};
    for (int k = 0; k < 3; ++k) {
        // Same order and offsets as in WriteTopicDetailRow, so the captions stand over their
        // counts.
        const int c = last - 4 + k;
        ctx.cell(r, c).setHorizontalAlignment(kAlignCentre).setFontColor(SheetColour(ItemColour(frame, values[k])));
        ctx.text(r, c, CaptionOf(frame, values[k]));
    }
    ctx.cell(r, last - 1).setHorizontalAlignment(kAlignCentre);
    ctx.text(r, last - 1, CaptionOf(frame, "TSuccess"));
    ctx.cell(r, last).setHorizontalAlignment(kAlignCentre).setFontColor(SheetColour(ItemColour(frame, "TDiffTxt")));
    ctx.text(r, last, CaptionOf(frame, "TDiffTxt"));
    ctx.row += 1;
}

void WriteTopicDetailRow(ExcelExportContext& ctx, const FrameModel& frame)
{
    const int r = ctx.row;
    const int last = ctx.lastCol;
    WriteLeadingColumns(ctx, frame, r);
    const char* values[] = {"NCorr", "NIncorr", "NEmpty"};
    for (int k = 0; k < 3; ++k) {
        const int c = last - 4 + k;
        ctx.cell(r, c).setHorizontalAlignment(kAlignCentre).setFontColor(SheetColour(ItemColour(frame, values[k])));
        // Stored as numbers, not as the captions' text; a zero is written too.
        ctx.number(r, c, LeadingReal(CaptionOf(frame, values[k])));
    }
    ctx.cell(r, last - 1).setHorizontalAlignment(kAlignCentre);
    ctx.cell(r, last).setHorizontalAlignment(kAlignCentre).setFontColor(SheetColour(ItemColour(frame, "TDiffTxt")));
    ctx.number(r, last, LeadingReal(CaptionOf(frame, "TDiffTxt")));
    // The picture stands in for the success value, which the heading labels in this column.
    ctx.PlaceBitmapOnSheet(r, last - 1, GaugeSnapshot(frame), true);
    ctx.row += 1;
}

} // namespace zembrik::combined_excel
