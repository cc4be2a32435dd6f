/*
 * Builds the top of a student's card in one of two layouts. In a bundle the header becomes a
 * complete title table, named as a link destination and placed at once in a new section. Otherwise
 * the previous card's table is placed, a new section begins, and a new table stays open in the
 * state until FinishReportCard places it. The open table, its row counter and the last header pass
 * between calls in PdfExportState.
 */
#include "exports/pdf_screen/report_card_pages.h"

#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

// The card header keeps its student's id as its title's id.
int CardStudent(const FrameModel& header)
{
    return header.fields.TitleId != 0 ? header.fields.TitleId : header.fields.StudentId;
}

// Lays out three rows of caption and value pairs. The state's caption and text fonts stand at 5
// points only until this returns, when FontSizes restores them; the navy font is not in that list
// and keeps its own size.
std::shared_ptr<pdf::RenderTable> StudentHeaderTable(const FrameModel& frame, PdfExportState& state)
{
    auto t = MmTable({30, 80, 30, 50});
    t->border = -1;
    t->padding = state.bundle ? MmPadding(0.5, 0.5, 0.5, 0.5) : MmPadding(0.5, 0.5, 0.5, 1.5);
    pdf::PdfFontSet& f = state.fonts;
    FontSizes sizes({&f.PdfCaptionFont, &f.PdfTextFont}, 5);
    pdf::Font navy = f.PdfNavyFont;
    const int id = CardStudent(frame);
    struct Cell {
        int col, row;
        const char* item;
        std::string link; // the bundle's
    };
    const Cell cells[] = {
        {0, 0, "StaticText1", {}},   {1, 0, "ExamName", Utf8(GetText("NoForm", "ReportItems", 4))},
        {2, 0, "StaticText3", {}},   {3, 0, "ExamDate", {}},
        {0, 1, "StaticText2", {}},   {1, 1, "SchoolClassName", Utf8(GetText("NoForm", "ReportItems", 12))},
        {2, 1, "StaticText4", {}},   {3, 1, "TeacherName", {}},
        {0, 2, "StaticText9", {}},   {1, 2, "StudentName", StudentRowAnchor(id)},
        {2, 2, "StudentSetLbl", {}}, {3, 2, "StudentSet", {}}};
    for (const Cell& c : cells) {
        pdf::RenderCell& cell = CellAt(*t, c.col, c.row);
        if (c.col % 2 == 0)
            cell.AddText(Caption(frame, c.item), f.PdfCaptionFont, pdf::Align::Left);
        else if (state.bundle && !c.link.empty())
            cell.AddText(Caption(frame, c.item), navy, pdf::Align::Left, c.link);
        else
            cell.AddText(Caption(frame, c.item), f.PdfTextFont, pdf::Align::Left);
    }
    return t;
}

} // namespace

void FinishReportCard(const FrameModel&, PdfExportState& state)
{
    // No card is open before the first header or once the last one has been placed. Clearing the
    // pointer below keeps a table from being placed twice.
    if (state.studentTable == nullptr) return;
    PlaceItem(state.Section(), state.studentTable);
    state.studentTable = nullptr;
}

void AddReportCardHeader(const FrameModel& frame, PdfExportState& state)
{
    if (state.bundle) {
        ++state.section;
        auto title = MmTable({190});
        title->border = -1;
        title->padding = MmPadding(0.5, 2, 0.5, 2);
        pdf::RenderCell& head = CellAt(*title, 0, 0);
        head.linkName = ReportCardAnchor(CardStudent(frame));
        head.AddText(Caption(frame, "Header"), state.fonts.PdfTitleFont, pdf::Align::Center);
        if (ItemVisible(frame, "ScoreTypeText"))
            head.AddParagraph().AddText(Caption(frame, "ScoreTypeText"), state.fonts.PdfCaptionFont,
                                        pdf::Align::Center);
        head.bgColor = kShadeWhite;
        PlaceItem(CellAt(*title, 0, 1), StudentHeaderTable(frame, state));
        PlaceItem(state.Section(), title);
        return;
    }
    // The old table must be placed before the section advances, or it would land in the new card's
    // section.
    FinishReportCard(frame, state);
    ++state.section;
    pdf::RenderCell& header = state.document->Header();
    // The document's header serves all the cards, so its title is added only when the counter has
    // just reached 0; later cards would add it again.
    if (state.section == 0) {
        header.AddParagraph().AddText(Caption(frame, "Header"), state.fonts.PdfTitleFont, pdf::Align::Center);
        if (ItemVisible(frame, "ScoreTypeText"))
            header.AddParagraph().AddText(Caption(frame, "ScoreTypeText"), state.fonts.PdfCaptionFont,
                                          pdf::Align::Center);
    }
    header.padding = MmPadding(0.5, 5, 0.5, 0.5);
    OpenCardTable(frame, state);
    // Only the address is kept, so the frame must outlive the last result tree that reopens a card
    // from it.
    state.lastCardHeader = &frame;
}

void OpenCardTable(const FrameModel& header, PdfExportState& state)
{
    auto table = MmTable({200});
    table->border = -1;
    table->hasHeader = true;
    PlaceItem(CellAt(*table, 0, 0), StudentHeaderTable(header, state));
    state.studentTable = table;
    // Row 0 holds the student's header.
    state.cardRow = 1;
}

} // namespace zembrik
