/*
 * Lays the statistics out as a two-column outer table, with a smaller table of labels and values
 * on the left and the chart's picture on the right. BuildExamStatsTable makes the whole table
 * without placing it, and AddExamStats then decides where in the document it goes.
 */
#include "exports/pdf_screen/exam_stats_table.h"

#include "exports/pdf_screen/frame_pictures.h"
#include "exports/pdf_screen/title_block.h"

#include "report_render/frame_painter.h"

namespace zembrik {

std::shared_ptr<pdf::RenderTable> BuildExamStatsTable(const FrameModel& frame, const pdf::PdfFontSet& fonts)
{
    auto outer = MmTable({95, 95});
    outer->border = -1;
    outer->hasHeader = true;
    outer->padding = MmPadding(1, 1.5, 1, 1.5);
    CellAt(*outer, 0, 0).AddText("", fonts.PdfCaptionFont, pdf::Align::Left);
    CellAt(*outer, 1, 0).AddText(Caption(frame, "StaticText1"), fonts.PdfCaptionFont, pdf::Align::Center);

    // The inner table takes 90 mm, which fits the 95 mm outer column.
    auto figures = MmTable({60, 30});
    figures->border = 0;
    figures->hasHeader = true;
    figures->padding = MmPadding(1, 1.5, 1, 1.5);
    // Holds the names of two frame items, not their texts; the captions are looked up later, so
    // figures appear just as the frame words them.
    struct Row {
        const char* label;
        const char* value;
        pdf::PlatformColor shade;
    };
    const Row rows[] = {{"StatsLabel", "ValueLabel", kShadeCaption},  {"NumScanLbl", "NumScan", kShadeGrey},
                        {"AvrScoreLbl", "AverageScore", kShadeWhite}, {"StdDevLbl", "StdDev", kShadeGrey},
                        {"LeastLbl", "MinScore", kShadeWhite},        {"HighestLbl", "MaxScore", kShadeGrey}};
    for (int r = 0; r < 6; ++r) {
        const Row& row = rows[r];
        // Row 0 is the inner heading, so its label takes the caption font; the values use that
        // font in all six rows.
        CellAt(*figures, 0, r)
            .AddText(Caption(frame, row.label), r == 0 ? fonts.PdfCaptionFont : fonts.PdfTextFont, pdf::Align::Left);
        CellAt(*figures, 1, r).AddText(Caption(frame, row.value), fonts.PdfCaptionFont, pdf::Align::Center);
        RowAt(*figures, r).bgColor = row.shade;
    }
    CellAt(*outer, 0, 1).AddItem(0, Mm(4.5), figures);
    // The chart area as designed: 284 by 175 pixels from (426, 35).
    CellAt(*outer, 1, 1).AddItem(0, 0, FramePicture(frame, 426, 35, 284, 175, Mm(95), kPaperPictureScale));
    return outer;
}

void AddExamStats(const FrameModel& frame, PdfExportState& state)
{
    auto table = BuildExamStatsTable(frame, state.fonts);
    // In the bundle the layout row provides the place, so the two empty lines are left out.
    if (state.bundle) {
        PlaceItem(state.NextLayoutRow(), table);
        return;
    }
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, table);
}

} // namespace zembrik
