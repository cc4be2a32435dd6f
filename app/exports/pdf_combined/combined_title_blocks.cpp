/*
 * Writes the title frames that open document sections, in three layouts that share the same exam,
 * date, school and teacher rows. Each public block advances the section number first and then
 * places its tables in that section. The title table block also leaves its table and next free row
 * in the export state, where later blocks continue. Anchors built here join list rows with report
 * cards and the parts of the full report with each other.
 */
#include "exports/pdf_combined/combined_title_blocks.h"

#include "exports/pdf_screen/title_block.h"

#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

// Changes the table it is given and returns the same pointer, so it can wrap the call that creates
// the table.
std::shared_ptr<pdf::RenderTable> Bare(std::shared_ptr<pdf::RenderTable> t)
{
    t->border = -1;
    return t;
}

// The four widths are label, value, label, value, as FillInfoRows expects.
std::shared_ptr<pdf::RenderTable> InfoTable(std::initializer_list<double> widthsMm, double topMm)
{
    auto t = Bare(MmTable(widthsMm));
    t->padding = MmPadding(0.5, topMm, 0.5, 2);
    return t;
}

// Exam, date, school and class, teacher: the two rows every title shows.
void FillInfoRows(pdf::RenderTable& t, const FrameModel& frame, const PdfExportState& state, std::string_view examLabel,
                  const pdf::Font& examFont, std::string_view examLink)
{
    // Labels stand in columns 0 and 2 and values in 1 and 3. Rows 0 and 1 are taken here, so
    // callers that add a student line start at row 2.
    const pdf::PdfFontSet& f = state.fonts;
    CellAt(t, 0, 0).AddText(Caption(frame, examLabel), f.PdfCaptionFont);
    CellAt(t, 1, 0).AddText(Caption(frame, "ExamName"), examFont, pdf::Align::Left, examLink);
    CellAt(t, 2, 0).AddText(Caption(frame, "StaticText3"), f.PdfCaptionFont);
    CellAt(t, 3, 0).AddText(Caption(frame, "ExamDate"), f.PdfTextFont);
    CellAt(t, 0, 1).AddText(Caption(frame, "StaticText2"), f.PdfCaptionFont);
    CellAt(t, 1, 1).AddText(Caption(frame, "SchoolClassName"), f.PdfTextFont);
    CellAt(t, 2, 1).AddText(Caption(frame, "StaticText4"), f.PdfCaptionFont);
    CellAt(t, 3, 1).AddText(Caption(frame, "TeacherName"), f.PdfTextFont);
}

void AddTitleLines(pdf::RenderCell& cell, const FrameModel& frame, const PdfExportState& state, bool scoreType)
{
    cell.AddText(Caption(frame, "Header"), state.fonts.PdfTitleFont, pdf::Align::Center);
    if (scoreType && ItemVisible(frame, "ScoreTypeText"))
        cell.AddParagraph().AddText(Caption(frame, "ScoreTypeText"), state.fonts.PdfCaptionFont, pdf::Align::Center);
}

// Compares the whole header text with the entry in the text table. A frame without a header
// matches nothing and so gets neither anchor nor link.
bool HeaderIs(const FrameModel& frame, int entry)
{
    const FrameItem* header = frame.item("Header");
    return header != nullptr && header->caption == GetText("NoForm", "ReportItems", entry);
}

// Kind 15: the exam statistics and the institution scores lead to each
// other, the question difficulty back to the statistics.
std::string FullReportAnchor(const FrameModel& frame)
{
    // The anchor is the header's own text, and FullReportExamLink builds its targets from the same
    // entries. Entry 16 has a link but no anchor from here.
    for (int entry : {4, 24})
        if (HeaderIs(frame, entry)) return Utf8(GetText("NoForm", "ReportItems", entry));
    return {};
}

std::string FullReportExamLink(const FrameModel& frame)
{
    // Entry 4 leads to 24, while 24 and 16 lead to 4; other headers get an empty link.
    if (HeaderIs(frame, 4)) return Utf8(GetText("NoForm", "ReportItems", 24));
    if (HeaderIs(frame, 24) || HeaderIs(frame, 16)) return Utf8(GetText("NoForm", "ReportItems", 4));
    return {};
}

// A card's header keeps its student as the title's id.
int CardStudent(const FrameModel& frame)
{
    // A StudentId of 0 counts as absent. With StudentId 0 and TitleId 42 the card's anchor is
    // "grade_report_42".
    return frame.fields.StudentId != 0 ? frame.fields.StudentId : frame.fields.TitleId;
}

} // namespace

// The two names form a pair: the list row carries the second and leads to the first, and the card
// does the reverse. Changing either text here changes both ends, since both sides call these
// functions.
std::string CardAnchor(int studentId) { return Joined({"grade_report_", std::to_string(studentId)}); }
std::string ListRowAnchor(int studentId) { return Joined({"school_report_", std::to_string(studentId)}); }

void AddTitleTableBlock(const FrameModel& frame, PdfExportState& state)
{
    const bool full = state.kind == 15;
    ++state.section;
    state.layoutRow = 0;
    // Changes the shared fonts, so the tables that follow in the full report are small as well.
    if (full) pdf::SetSmallPdfFontSizes(state.fonts);
    const double width = full ? 275 : (state.landscape ? 290 : 195);
    const double headingWidth = full ? 275 : (state.landscape ? 280 : 190);
    auto title = Bare(MmTable({width}));
    title->padding = MmPadding(0.5, 5, 0.5, 5);
    // Row 0, which holds the heading and the information table, is the part repeated on the
    // section's further pages.
    title->hasHeader = true;

    auto heading = Bare(MmTable({headingWidth}));
    pdf::RenderCell& head = CellAt(*heading, 0, 0);
    AddTitleLines(head, frame, state, full);
    if (full) head.linkName = FullReportAnchor(frame);
    CellAt(*heading, 0, 1).AddText("\r\r", state.fonts.PdfTitleFont, pdf::Align::Center);

    std::shared_ptr<pdf::RenderTable> info;
    if (full) {
        info = InfoTable({30, 140, 30, 90}, 2);
        FillInfoRows(*info, frame, state, "StaticText1", state.fonts.PdfNavyFont, FullReportExamLink(frame));
    } else {
        info = state.landscape ? InfoTable({30, 180, 30, 50}, 2) : InfoTable({30, 90, 30, 50}, 2);
        FillInfoRows(*info, frame, state, "ExamNameLbl", state.fonts.PdfTextFont, {});
    }
    pdf::RenderCell& top = CellAt(*title, 0, 0);
    PlaceItem(top, heading);
    PlaceItem(top, info);
    PlaceItem(state.Section(), title);
    // Later blocks add their tables to this one below the title, so the row count starts at 1,
    // after the title's row 0.
    state.sectionLayout = title;
    state.layoutRow = 1;
}

void AddCardTitleBlock(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    // The block works at size 5 and puts these three sizes back at the end, so list blocks after a
    // card find the fonts as they were.
    const double navy = f.PdfNavyFont.size, label = f.PdfCaptionFont.size, plain = f.PdfTextFont.size;
    f.PdfNavyFont.size = 5;
    ++state.section;
    auto card = Bare(MmTable({190}));
    card->padding = MmPadding(0.5, 2, 0.5, 2);
    pdf::RenderCell& head = CellAt(*card, 0, 0);
    AddTitleLines(head, frame, state, true);
    head.bgColor = kShadeWhite;
    // The destination of the student's name in the score lists.
    head.linkName = CardAnchor(CardStudent(frame));

    // Shrunk after the title lines, so the score type line above is written with the caption font
    // at the size it had on entry.
    f.PdfCaptionFont.size = 5;
    f.PdfTextFont.size = 5;
    auto info = InfoTable({25, 110, 25, 40}, 2);
    FillInfoRows(*info, frame, state, "StaticText1", f.PdfTextFont, {});
    CellAt(*info, 0, 2).AddText(Caption(frame, "StaticText9"), f.PdfCaptionFont);
    // Leads back to the student's row in the list.
    CellAt(*info, 1, 2)
        .AddText(Caption(frame, "StudentName"), f.PdfNavyFont, pdf::Align::Left, ListRowAnchor(CardStudent(frame)));
    CellAt(*info, 2, 2).AddText(Caption(frame, "StudentSetLbl"), f.PdfCaptionFont);
    CellAt(*info, 3, 2).AddText(Caption(frame, "StudentSet"), f.PdfTextFont);
    PlaceItem(CellAt(*card, 0, 1), info);
    PlaceItem(state.Section(), card);
    f.PdfNavyFont.size = navy;
    f.PdfCaptionFont.size = label;
    f.PdfTextFont.size = plain;
}

void AddHeaderTitleBlock(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    const int kind = state.kind;
    const bool card = kind == 20;
    if (kind == 19 || card) {
        // Left small for the rest of the export.
        f.PdfCaptionFont.size = 5;
        f.PdfTextFont.size = 5;
    }
    ++state.section;
    pdf::RenderCell& header = state.document->Header();
    // The header belongs to the whole document, so its title is written for the first section
    // alone; a second call here would otherwise add the title again on every page.
    if (state.section == 0) {
        header.AddParagraph().AddText(Caption(frame, "Header"), f.PdfTitleFont, pdf::Align::Center);
        if (ItemVisible(frame, "ScoreTypeText"))
            header.AddParagraph().AddText(Caption(frame, "ScoreTypeText"), f.PdfCaptionFont, pdf::Align::Center);
    }
    if (card)
        header.padding = MmPadding(0.5, 5, 0.5, 0.5);
    else
        header.padding = MmPadding(kind == 22 ? 3 : 0.5, 12.5, 0.5, 3);

    std::shared_ptr<pdf::RenderTable> info;
    // Kind 22 is the one case that depends on the page's orientation, and it has more space on
    // top. The last branch takes kind 19 and the kinds exported as its list.
    if (kind == 22)
        info = state.landscape ? InfoTable({30, 140, 30, 90}, 4) : InfoTable({30, 90, 30, 50}, 4);
    else if (kind == 23 || kind == 24)
        info = InfoTable({30, 80, 30, 50}, 2);
    else if (card)
        info = InfoTable({30, 100, 30, 30}, 2);
    else
        info = InfoTable({30, 170, 30, 90}, 2);
    FillInfoRows(*info, frame, state, "StaticText1", f.PdfTextFont, {});
    if (card) {
        CellAt(*info, 0, 2).AddText(Caption(frame, "StaticText9"), f.PdfCaptionFont);
        CellAt(*info, 1, 2).AddText(Caption(frame, "StudentName"), f.PdfTextFont);
        CellAt(*info, 2, 2).AddText(Caption(frame, "StudentSetLbl"), f.PdfCaptionFont);
        CellAt(*info, 3, 2).AddText(Caption(frame, "StudentSet"), f.PdfTextFont);
    }
    // Runs for each title frame, not just the first, so every section has its own exam and class
    // details under the shared header.
    PlaceItem(state.Section(), info);
}

} // namespace zembrik
