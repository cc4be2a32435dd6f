/*
 * Builds the question difficulty table in two stages: the caption call creates the table, places
 * it and leaves it in the shared state, then each row call fills the next line and moves the
 * counter on. The bundle flag changes where the table goes, its fonts and its shading. In the
 * bundle a row also links to its item analysis column and carries the name that links back to it.
 */
#include "exports/pdf_screen/difficulty_tables.h"

#include "exports/pdf_screen/frame_pictures.h"
#include "exports/pdf_screen/item_analysis_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "model/utf.h"

namespace zembrik {

namespace {

constexpr const char* kChoices[] = {"A", "B", "C", "D", "E"};

// Nine columns: the question, the empty count, five choices, the gauge and the difficulty text.
// They add up to 250 mm in landscape and 191 mm in portrait.
std::shared_ptr<pdf::RenderTable> DifficultyTable(bool landscape)
{
    auto t = landscape ? MmTable({100, 15, 15, 15, 15, 15, 15, 40, 20}) : MmTable({65, 11, 11, 11, 11, 11, 11, 40, 20});
    t->border = -1;
    t->hasHeader = true;
    t->padding = MmPadding(1, 1.5, 1, 1.5);
    return t;
}

// Keeps the label's own colour, bold and italic and replaces its size only. A frame without the
// label leaves the cell untouched.
void WriteLabel(pdf::RenderTable& t, int col, int row, const FrameModel& frame, const std::string& name, double size)
{
    const FrameItem* item = frame.item(name);
    if (item == nullptr) return;
    CellAt(t, col, row).AddText(Utf8(item->caption), LabelFont(*item, size), pdf::Align::Center);
}

} // namespace

void AddDifficultyCaption(const FrameModel& frame, PdfExportState& state)
{
    const pdf::PdfFontSet& f = state.fonts;
    // The wide layout needs both flags: outside the bundle the table keeps its portrait widths
    // even when the state says landscape.
    auto table = DifficultyTable(state.bundle && state.landscape);
    std::string order;
    // The chosen sort order is written in the first heading's brackets; with no valid selection,
    // such as index -1, its text stays empty.
    if (const FrameItem* combo = frame.item("OrderDiff"))
        if (combo->itemIndex >= 0 && combo->itemIndex < static_cast<int>(combo->items.size()))
            order = Utf8(combo->items[static_cast<std::size_t>(combo->itemIndex)]);
    CellAt(*table, 0, 0)
        .AddText(Joined({Caption(frame, "OuestionsText"), "(", order, ")"}), f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "NumEmpty"), f.PdfCaptionFont, pdf::Align::Center);
    const double size = state.bundle ? f.PdfTextFont.size : f.PdfCaptionFont.size;
    for (int c = 0; c < 5; ++c) WriteLabel(*table, c + 2, 0, frame, std::string("Num") + kChoices[c], size);
    CellAt(*table, 7, 0).AddText(Caption(frame, "QDiff"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, 8, 0).AddText(Caption(frame, "QDiffText"), f.PdfCaptionFont, pdf::Align::Center);
    RowAt(*table, 0).bgColor = kShadeCaption;
    if (state.bundle) {
        PlaceItem(state.NextLayoutRow(), table);
    } else {
        pdf::RenderCell& section = state.Section();
        section.AddParagraph().AddText("\r\r", f.PdfCaptionFont, pdf::Align::Left);
        PlaceItem(section, table);
    }
    state.listTable = table;
    state.studentRow = 1;
}

void AddDifficultyRow(const FrameModel& frame, PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("A difficulty row without its heading");
    pdf::RenderTable& t = *state.listTable;
    const pdf::PdfFontSet& f = state.fonts;
    const int r = state.studentRow;
    pdf::RenderCell& label = CellAt(t, 0, r);
    if (state.bundle) {
        // Session carries the question's running number here. It has to equal the number
        // WriteHeaderRow works out for the same question, or the links between the two tables miss
        // each other.
        const int running = frame.request.Session;
        label.AddText(Caption(frame, "QNumText"), f.PdfNavyFont, pdf::Align::Left, ItemColumnAnchor(running));
        label.linkName = DifficultyRowAnchor(running);
    } else {
        label.AddText(Caption(frame, "QNumText"), f.PdfTextFont, pdf::Align::Left);
    }
    CellAt(t, 1, r).AddText(Caption(frame, "NEmpty"), f.PdfTextFont, pdf::Align::Center);
    const double size = state.bundle ? f.PdfTextFont.size : f.PdfCaptionFont.size;
    for (int c = 0; c < 5; ++c) {
        const std::string name = std::string("N") + kChoices[c];
        // A fill-in question hides C to E on screen; the bundle writes them as they stand.
        if (c >= 2 && !state.bundle && !ItemVisible(frame, name)) continue;
        WriteLabel(t, c + 2, r, frame, name, size);
    }
    pdf::RenderCell& gaugeCell = CellAt(t, 7, r);
    gaugeCell.AddText("", f.PdfTextFont, pdf::Align::Center);
    CellAt(t, 8, r).AddText(Caption(frame, "QDiffTxt"), f.PdfTextFont, pdf::Align::Center);
    // The gauge is cut out of the frame's painting at its own place and size; its name is matched
    // without regard to case.
    for (const GaugeModel& g : frame.gauges)
        if (SameNameIgnoringCase(g.name, "QDiff")) gaugeCell.AddItem(0, 0, FramePicture(frame, g.x, g.y, g.w, g.h));
    // The stripes swap with the bundle flag: row 1 is grey in a report of its own and white in the
    // bundle.
    const bool odd = r % 2 == 1;
    RowAt(t, r).bgColor = odd != state.bundle ? kShadeGrey : kShadeWhite;
    ++state.studentRow;
}

} // namespace zembrik
