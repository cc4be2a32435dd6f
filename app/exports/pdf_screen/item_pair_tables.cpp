/*
 * Turns question frames into PDF tables along two separate paths. On the pair path, the parity of
 * `state.itemCount` picks the left or right half of a two-column table: an even count opens a new
 * table in `state.listTable` and the next call fills its other half. On the detail path, the title
 * block clears `state.listTable`, and each following line either opens a table or fills the row at
 * `state.studentRow`. Between calls both paths keep their place only in `PdfExportState`, so
 * frames must come in page order.
 */
#include "exports/pdf_screen/item_pair_tables.h"

#include "exports/pdf_screen/frame_pictures.h"
#include "exports/pdf_screen/title_block.h"

#include "report_model/report_frames.h"

#include <algorithm>
#include <climits>

namespace zembrik {

namespace {

std::shared_ptr<pdf::RenderTable> Table(const std::vector<double>& widthsMm, pdf::Padding padding)
{
    // The pairs' tables repeat no heading row on a new page.
    auto t = HeadedTable(widthsMm, padding);
    t->hasHeader = false;
    return t;
}

// The six answer gauges as the frame paints them, 256 by 89 pixels.
std::shared_ptr<const pdf::RenderImage> GaugePicture(const FrameModel& frame)
{
    int left = INT_MAX, right = INT_MIN, top = INT_MAX;
    for (const GaugeModel& g : frame.gauges) {
        left = std::min(left, g.x);
        right = std::max(right, g.x + g.w);
        top = std::min(top, g.y);
    }
    // Without gauges the start values are still in place, and `right - left` below would overflow
    // an int.
    if (frame.gauges.empty()) left = right = top = 0;
    // Centres the 256-pixel window on the gauges: if they run from 40 to 240, the start is 40 -
    // (256 - 200) / 2 = 12. A start left of the frame is moved to 0.
    const int x = std::max(0, left - (256 - (right - left)) / 2);
    return FramePicture(frame, x, top, 256, 89, Mm(74));
}

} // namespace

void AddItemPairColumn(const FrameModel& frame, PdfExportState& state)
{
    const int c = state.itemCount % 2;
    if (c == 0) {
        auto pair = Table({95, 95}, MmPadding(1, 1.5, 1, 1.5));
        pair->hasHeader = true;
        state.listTable = pair;
    }
    // On an odd count this is the table the call before opened, so nothing else may replace
    // `listTable` between the two halves of a pair.
    pdf::RenderTable& pair = *state.listTable;
    CellAt(pair, c, 0).AddText(Caption(frame, "QNumText"), state.fonts.PdfCaptionFont, pdf::Align::Left);

    auto picture = Table({20, 75}, MmPadding(1, 3, 1, 3));
    CellAt(*picture, 0, 0).AddText("", state.fonts.PdfCaptionFont, pdf::Align::Left);
    CellAt(*picture, 1, 0).AddItem(0, 0, GaugePicture(frame));
    PlaceItem(CellAt(pair, c, 1), picture);

    // The widths fill one 95 mm half of the pair: 20 + 6 x 12.5. A choice that is skipped below
    // leaves its column blank, because `col` still counts it, so the columns after it keep their
    // places.
    auto choices = Table({20, 12.5, 12.5, 12.5, 12.5, 12.5, 12.5}, MmPadding(1, 1.25, 1, 1.25));
    struct Column {
        const char* rows[3];
        bool optional;
    };
    const Column columns[] = {{{"StaticText1", "StaticText3", "StaticText2"}, false},
                              {{"TA", "SA", "PA"}, false},
                              {{"TB", "SB", "PB"}, false},
                              {{"TC", "SC", "PC"}, true},
                              {{"TD", "SD", "PD"}, true},
                              {{"TE", "SE", "PE"}, true},
                              {{"TEmpty", "SEmpty", "PEmpty"}, false}};
    for (int col = 0; col < 7; ++col) {
        const Column& column = columns[col];
        // A true/false question hides C to E; the bundle writes them all.
        if (column.optional && !state.bundle && !ItemVisible(frame, column.rows[0])) continue;
        const FrameItem* source = frame.item(column.rows[0]);
        pdf::Font working = state.fonts.PdfTextFont;
        if (source != nullptr) working = LabelFont(*source, 5);
        // The column takes its font from its top item where the frame has one, but the size is 5
        // in either case, so that the columns match.
        working.size = 5;
        for (int r = 0; r < 3; ++r)
            CellAt(*choices, col, r)
                .AddText(Caption(frame, column.rows[r]), working, col == 0 ? pdf::Align::Left : pdf::Align::Center);
    }
    PlaceItem(CellAt(pair, c, 2), choices);

    // Only the left half places the table. The right half writes into the one already placed;
    // placing it again would print the pair twice.
    if (c == 0) PlaceItem(state.bundle ? state.NextLayoutRow() : state.Section(), state.listTable);
    ++state.itemCount;
    // In the bundle the count simply runs on, as only its parity matters there and each pair takes
    // its own layout row.
    if (state.bundle) return;
    // Page groups: six questions under the first title, eight on later pages.
    if (state.itemCount == (state.section == 0 ? 6 : 8)) {
        // Both limits are even, so a group closes after a complete pair, and the reset count makes
        // the next question open a new table in the next section.
        ++state.section;
        state.itemCount = 0;
    }
}

void AddDetailTitleBlock(const FrameModel& frame, PdfExportState& state)
{
    AddReportTitleBlock(frame, state);
    state.studentRow = 1;
    state.listTable = nullptr;
}

void AddQuestionDetailLine(const FrameModel& frame, PdfExportState& state)
{
    const FrameItem* line = frame.item("FrameText");
    const std::string text = Caption(frame, "FrameText");
    pdf::PdfFontSet& f = state.fonts;
    // A title is told from the other lines only by its font: its pixel size must equal that of 12
    // points. If the frame's title size changes, this test has to change with it, or titles become
    // ordinary rows.
    if (line != nullptr && line->font.pixelSize == PointsToPixels(12)) {
        auto table = MmTable({190});
        table->border = -1;
        table->hasHeader = true;
        table->padding = MmPadding(0.5, 1, 0.5, 1);
        f.PdfCaptionFont.size = 10;
        CellAt(*table, 0, 0).AddText(text, f.PdfCaptionFont, pdf::Align::Left);
        // Later captions of this export stay at 8 points.
        f.PdfCaptionFont.size = 8;
        pdf::RenderCell& section = state.Section();
        section.AddParagraph().AddText("\r\r", f.PdfCaptionFont, pdf::Align::Left);
        PlaceItem(section, table);
        state.listTable = table;
    } else {
        // A line before its question's title opens an untitled table.
        if (state.listTable == nullptr) {
            auto table = MmTable({190});
            table->border = -1;
            table->hasHeader = true;
            table->padding = MmPadding(0.5, 1, 0.5, 1);
            PlaceItem(state.Section(), table);
            state.listTable = table;
        }
        CellAt(*state.listTable, 0, state.studentRow)
            .AddText(text, frame.fields.IsLink != 0 ? f.PdfTextFont : f.PdfCaptionFont, pdf::Align::Left);
    }
    ++state.studentRow;
}

} // namespace zembrik
