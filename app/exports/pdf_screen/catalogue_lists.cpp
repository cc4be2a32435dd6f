/*
 * Writes report rows into a PDF as plain lists, either in a one-column table or as loose
 * paragraphs. BeginCatalogue leaves its table and the next free row in the shared state, and
 * AddCatalogueRow fills them, so the first must run before the second. The selection list keeps no
 * table: its rows go straight into the current section.
 */
#include "exports/pdf_screen/catalogue_lists.h"

#include "exports/pdf_screen/frame_pictures.h"
#include "exports/pdf_screen/title_block.h"

namespace zembrik {

void BeginCatalogue(const FrameModel&, PdfExportState& state)
{
    auto table = MmTable({190});
    table->padding = MmPadding(0.5, 2, 0.5, 2);
    table->border = -1;
    table->hasHeader = true;
    CellAt(*table, 0, 0).AddText("", state.fonts.PdfTextFont, pdf::Align::Left);
    // A section, not the page header, so that a long catalogue runs on to
    // further pages.
    state.section = 0;
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, table);
    state.listTable = table;
    // Row 0 holds the empty header cell, so entries start at row 1.
    state.studentRow = 1;
}

void AddCatalogueRow(const FrameModel& frame, PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("A catalogue row without its table");
    pdf::RenderTable& t = *state.listTable;
    // An entry takes two rows: the first report fills rows 1 and 2, the second rows 3 and 4.
    CellAt(t, 0, state.studentRow++).AddText(Caption(frame, "ReportNameText"), state.fonts.PdfBoldFont);
    pdf::RenderCell& explanation = CellAt(t, 0, state.studentRow++);
    explanation.indent = Mm(8);
    explanation.AddText(Caption(frame, "ReportExpText"), state.fonts.PdfTextFont);
}

void SkipFrame(const FrameModel&, PdfExportState&) {}

void BeginSelectList(const FrameModel&, PdfExportState& state)
{
    state.section = 0;
    state.Section();
}

void AddSelectRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    const FrameItem* name = frame.item("ReportNameText");
    // The empty line is already written here, so a frame without the label still leaves a gap.
    if (name == nullptr) return;
    // The screen's pixels at 96 dots an inch, in points.
    section.AddParagraph().AddText(Utf8(name->caption), LabelFont(*name, name->font.pixelSize * 72.0 / 96.0),
                                   pdf::Align::Left);
}

} // namespace zembrik
