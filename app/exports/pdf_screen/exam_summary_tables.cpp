/*
 * Builds a student's exam summary in three steps: the title opens a new section, the caption
 * creates the exam table, and each row call adds one exam to it. The table and its next free row
 * travel in the shared state. Caption and rows each look at their own frame's GeneralOrder item to
 * choose nine or ten columns, so the frames of one table have to agree on it.
 */
#include "exports/pdf_screen/exam_summary_tables.h"

#include "exports/pdf_screen/title_block.h"

namespace zembrik {

namespace {

// Column order of the table, shared by caption and rows. GeneralOrder stands last so that the
// nine-column form can simply stop before it.
constexpr const char* kColumns[] = {"ExamNameText", "ExamDate", "NumCorr",    "NumWrong",    "NumEmpty",
                                    "Net",          "Score",    "ClassOrder", "SchoolOrder", "GeneralOrder"};

} // namespace

void AddStudentSummaryTitle(const FrameModel& frame, PdfExportState& state)
{
    ++state.section;
    // The header belongs to the document, not to a student, so its title is written for section 0
    // only.
    pdf::RenderCell& header = state.document->Header();
    if (state.section == 0)
        header.AddParagraph().AddText(Caption(frame, "Header"), state.fonts.PdfTitleFont, pdf::Align::Center);
    header.padding = MmPadding(0.5, 12.5, 0.5, 3);
    auto t = MmTable({30, 80, 30, 50});
    t->padding = MmPadding(0.5, 2, 0.5, 2);
    t->border = -1;
    const pdf::PdfFontSet& f = state.fonts;
    const char* cells[2][4] = {{"StaticText2", "SchoolClassName", "StaticText4", "TeacherName"},
                               {"StaticText9", "StudentName", "StaticText12", "StudentNumber"}};
    // Labels and values alternate: even columns hold labels in the caption font, odd ones the
    // values.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            CellAt(*t, c, r).AddText(Caption(frame, cells[r][c]), c % 2 == 0 ? f.PdfCaptionFont : f.PdfTextFont,
                                     pdf::Align::Left);
    PlaceItem(state.Section(), t);
    // Drops the previous student's table, so a row that comes before the new captions throws
    // instead of landing there.
    state.listTable = nullptr;
}

void AddStudentSummaryCaption(const FrameModel& frame, PdfExportState& state)
{
    const bool general = ItemVisible(frame, "GeneralOrder");
    // Both layouts add up to 195 mm; without the last column the others share its room.
    auto t =
        general ? MmTable({50, 25, 15, 15, 15, 15, 15, 15, 15, 15}) : MmTable({55, 28, 16, 16, 16, 16, 16, 16, 16});
    t->border = -1;
    t->hasHeader = true;
    t->padding = MmPadding(0.5, 1.5, 0.5, 1.5);
    const int columns = general ? 10 : 9;
    for (int c = 0; c < columns; ++c)
        CellAt(*t, c, 0).AddText(Caption(frame, kColumns[c]), state.fonts.PdfCaptionFont,
                                 c == 0 ? pdf::Align::Left : pdf::Align::Center);
    RowAt(*t, 0).bgColor = kShadeCaption;
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, t);
    state.listTable = t;
    state.studentRow = 1;
}

void AddStudentSummaryRow(const FrameModel& frame, PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("An exam row without its captions");
    pdf::RenderTable& t = *state.listTable;
    const int r = state.studentRow;
    const pdf::PdfFontSet& f = state.fonts;
    const int columns = ItemVisible(frame, "GeneralOrder") ? 10 : 9;
    for (int c = 0; c < columns; ++c) {
        // Columns 0 to 5 are plain, 6 to 8 (the score, class and school orders) bold, and 9 takes
        // the caption font.
        const pdf::Font& font = c < 6 ? f.PdfTextFont : c < 9 ? f.PdfBoldFont : f.PdfCaptionFont;
        CellAt(t, c, r).AddText(Caption(frame, kColumns[c]), font, c == 0 ? pdf::Align::Left : pdf::Align::Center);
    }
    RowAt(t, r).bgColor = r % 2 == 1 ? kShadeGrey : kShadeWhite;
    ++state.studentRow;
}

} // namespace zembrik
