/*
 * Adds a combined card's three grids to the PDF section that is already open: breakdown, rankings,
 * then history, with empty lines between. Each grid is copied into a fresh table whose top left
 * cell takes a label's caption in place of the grid's own text.
 */
#include "exports/pdf_combined/combined_card_tables.h"

#include "exports/pdf_screen/result_tree_tables.h"
#include "exports/pdf_screen/title_block.h"
#include "report_model/frame_classes.h"

namespace zembrik {

namespace {

// Wide gives 13 columns, 25 + 12 x 14.5 = 199 mm; otherwise five of 35 mm make 175 mm.
std::shared_ptr<pdf::RenderTable> CardTable(bool wide)
{
    std::vector<double> points;
    if (wide) {
        points.push_back(Mm(25));
        points.insert(points.end(), 12, Mm(14.5));
    } else {
        points.assign(5, Mm(35));
    }
    auto t = std::make_shared<pdf::RenderTable>(std::move(points));
    t->border = -1;
    t->hasHeader = true;
    t->padding = MmPadding(1, 1.5, 1, 1.5);
    return t;
}

// The grid under the label's caption, which takes the grid's corner. Every
// grid, shown or not, is copied.
void CopyGrid(pdf::RenderTable& t, const FrameModel& frame, std::string_view gridName, std::string_view label)
{
    const GridModel* g = frame.grid(gridName);
    // A missing grid still gets one row, so its caption is shown.
    const int rows = g != nullptr ? g->rowCount() : 1;
    for (int m = 0; m < rows; ++m) {
        for (int p = 0; g != nullptr && p < g->colCount(); ++p) {
            // Left out because the label's caption goes into this cell after the loop, in the
            // corner's font.
            if (m == 0 && p == 0) continue;
            const std::u16string_view text = g->text(p, m);
            if (text.empty()) continue;
            CellAt(t, p, m).AddText(Utf8(text), GridCellFont(*g, p, m), p == 0 ? pdf::Align::Left : pdf::Align::Center);
        }
        // Row 0 has the caption shade, then odd rows are white and even rows grey.
        RowAt(t, m).bgColor = m == 0 ? kShadeCaption : (m % 2 == 0 ? kShadeGrey : kShadeWhite);
    }
    pdf::Font corner;
    corner.size = 5;
    if (g != nullptr) corner = GridCellFont(*g, 0, 0);
    CellAt(t, 0, 0).AddText(Caption(frame, label), corner, pdf::Align::Left);
}

} // namespace

void AddCombinedCard(const FrameModel& frame, PdfExportState& state)
{
    const bool ygsLys = frame.className == frame_class::kShowResultsSectionedCombinedFrm;
    pdf::RenderCell& section = state.Section();
    auto emptyLine = [&] { section.AddParagraph().AddText("\r", state.fonts.PdfCaptionFont, pdf::Align::Left); };
    emptyLine();
    auto breakdown = CardTable(ygsLys);
    CopyGrid(*breakdown, frame, "ItemBreakDownGrid", "Label2");
    emptyLine();
    PlaceItem(section, breakdown);
    emptyLine();
    emptyLine();
    auto ranks = CardTable(ygsLys);
    CopyGrid(*ranks, frame, "SuccessOrderGrid", "Label3");
    PlaceItem(section, ranks);
    emptyLine();
    emptyLine();
    // The history keeps the five-column layout for both card kinds.
    auto history = CardTable(false);
    CopyGrid(*history, frame, "ExamHistoryGrid", "Label1");
    emptyLine();
    PlaceItem(section, history);
}

} // namespace zembrik
