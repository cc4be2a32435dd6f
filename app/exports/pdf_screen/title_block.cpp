/*
 * Builds the heading block that opens a report's section from the items of a title frame.
 * AddReportTitleBlock chooses the path by state.bundle: a single export puts the title in the
 * document's page header and a caption table in the section, while the bundle nests both in a
 * one-column layout table that it leaves in the state. Both paths advance state.section before
 * they touch the section and share CaptionTable. The anchor and link helpers build their strings
 * from the same text table entries, because a link reaches its target only when the two are equal.
 */
#include "exports/pdf_screen/title_block.h"

#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

// Millimetres for the single exports' path; the bundle passes its own fixed values instead. The
// defaults hold for kinds that LayoutOf leaves alone.
struct TitleLayout {
    double headerTop = 12.5;
    double captionBottom = 2;
    bool wide = false; // the score lists' wider value columns
};

// Kind 11 is both wide and tight: 3 mm above the header and 0.5 mm under the captions, in place of
// 12.5 and 2.
TitleLayout LayoutOf(int kind)
{
    TitleLayout l;
    l.wide = kind == 4 || kind == 11 || kind == 14;
    if (kind == 11) {
        l.headerTop = 3;
        l.captionBottom = 0.5;
    }
    if (kind == 5) l.captionBottom = 1.5;
    return l;
}

// Two rows of caption, value, caption, value. The value columns take up the difference between the
// cases; a single export that is not wide keeps 190 mm in either orientation.
std::shared_ptr<pdf::RenderTable> CaptionTable(const FrameModel& frame, PdfExportState& state, bool wide,
                                               double bottomMm)
{
    std::shared_ptr<pdf::RenderTable> t;
    if (state.bundle)
        t = state.landscape ? MmTable({30, 180, 30, 50}) : MmTable({30, 90, 30, 50});
    else if (wide)
        t = state.landscape ? MmTable({30, 140, 30, 90}) : MmTable({30, 90, 30, 50});
    else
        t = MmTable({30, 80, 30, 50});
    t->border = -1;
    t->padding = MmPadding(0.5, 2, 0.5, bottomMm);
    const pdf::PdfFontSet& f = state.fonts;
    // Outside the bundle both links stay empty and the values keep the plain text font, as there
    // is no other part to lead to.
    const std::string statsLink = state.bundle ? Utf8(GetText("NoForm", "ReportItems", 4)) : std::string();
    const std::string listLink = state.bundle ? Utf8(GetText("NoForm", "ReportItems", 12)) : std::string();
    const pdf::Font& linked = state.bundle ? f.PdfNavyFont : f.PdfTextFont;
    CellAt(*t, 0, 0).AddText(Caption(frame, "StaticText1"), f.PdfCaptionFont);
    CellAt(*t, 1, 0).AddText(Caption(frame, "ExamName"), linked, pdf::Align::Left, statsLink);
    CellAt(*t, 2, 0).AddText(Caption(frame, "StaticText3"), f.PdfCaptionFont);
    CellAt(*t, 3, 0).AddText(Caption(frame, "ExamDate"), f.PdfTextFont);
    CellAt(*t, 0, 1).AddText(Caption(frame, "StaticText2"), f.PdfCaptionFont);
    CellAt(*t, 1, 1).AddText(Caption(frame, "SchoolClassName"), linked, pdf::Align::Left, listLink);
    CellAt(*t, 2, 1).AddText(Caption(frame, "StaticText4"), f.PdfCaptionFont);
    CellAt(*t, 3, 1).AddText(Caption(frame, "TeacherName"), f.PdfTextFont);
    return t;
}

// Entries 4 and 12 anchor under the bare title, the same text that CaptionTable links to. Entry 2
// needs the class as well, to match ClassAnalysisLink. Any other title gets no anchor.
std::string TitleAnchor(const FrameModel& frame)
{
    const FrameItem* header = frame.item("Header");
    if (header == nullptr) return {};
    const std::u16string& title = header->caption;
    for (int entry : {4, 12})
        if (title == GetText("NoForm", "ReportItems", entry)) return Utf8(title);
    if (title == GetText("NoForm", "ReportItems", 2)) {
        const FrameItem* schoolClass = frame.item("SchoolClassName");
        return schoolClass == nullptr ? std::string() : ClassAnalysisAnchor(title, schoolClass->caption);
    }
    return {};
}

void AddPageHeaderBlock(const FrameModel& frame, PdfExportState& state)
{
    // The title is written only when the raised counter reads 0, so it has to stand at -1 before
    // the first block.
    ++state.section;
    const TitleLayout layout = LayoutOf(state.kind);
    pdf::RenderCell& header = state.document->Header();
    if (state.section == 0) {
        header.AddParagraph().AddText(Caption(frame, "Header"), state.fonts.PdfTitleFont, pdf::Align::Center);
        if (ItemVisible(frame, "ScoreTypeText"))
            header.AddParagraph().AddText(Caption(frame, "ScoreTypeText"), state.fonts.PdfCaptionFont,
                                          pdf::Align::Center);
    }
    header.padding = MmPadding(0.5, layout.headerTop, 0.5, 3);
    PlaceItem(state.Section(), CaptionTable(frame, state, layout.wide, layout.captionBottom));
}

void AddBundleBlock(const FrameModel& frame, PdfExportState& state)
{
    pdf::SetSmallPdfFontSizes(state.fonts);
    ++state.section;
    state.layoutRow = 0;
    auto layout = MmTable({state.landscape ? 285.0 : 195.0});
    layout->padding = MmPadding(0.5, 5, 0.5, 5);
    layout->border = -1;
    layout->hasHeader = true;
    auto title = MmTable({state.landscape ? 280.0 : 190.0});
    title->border = -1;
    pdf::RenderCell& titleCell = CellAt(*title, 0, 0);
    titleCell.AddText(Caption(frame, "Header"), state.fonts.PdfTitleFont, pdf::Align::Center);
    if (ItemVisible(frame, "ScoreTypeText"))
        titleCell.AddParagraph().AddText(Caption(frame, "ScoreTypeText"), state.fonts.PdfCaptionFont,
                                         pdf::Align::Center);
    titleCell.linkName = TitleAnchor(frame);
    CellAt(*title, 0, 1).AddText("\r\r", state.fonts.PdfTitleFont, pdf::Align::Center);
    pdf::RenderCell& head = CellAt(*layout, 0, 0);
    PlaceItem(head, title);
    PlaceItem(head, CaptionTable(frame, state, false, 2));
    PlaceItem(state.Section(), layout);
    // Row 0 holds the heading, so rows added to this shared table start at 1.
    state.sectionLayout = layout;
    state.layoutRow = 1;
}

} // namespace

pdf::Padding MmPadding(double left, double top, double right, double bottom)
{
    return {static_cast<double>(Mm(left)), static_cast<double>(Mm(top)), static_cast<double>(Mm(right)),
            static_cast<double>(Mm(bottom))};
}

std::string ClassAnalysisAnchor(std::u16string_view title, std::u16string_view schoolClass)
{
    // The whole class name after the last separator, so that the links,
    // which carry the whole name, reach the section.
    const std::size_t slash = schoolClass.rfind(u'/');
    // Without this return npos + 1 would wrap to 0 and the whole text would pass for a class.
    if (slash == std::u16string_view::npos) return {};
    // "North / East / 9-C" gives " 9-C", trimmed to "9-C". Only blanks are trimmed, not tabs.
    std::u16string_view cls = schoolClass.substr(slash + 1);
    while (!cls.empty() && cls.front() == u' ') cls.remove_prefix(1);
    while (!cls.empty() && cls.back() == u' ') cls.remove_suffix(1);
    return Joined({Utf8(title), " ", Utf8(cls)});
}

std::string ClassAnalysisLink(std::u16string_view className)
{
    // Trimmed by the same rule as in ClassAnalysisAnchor; a blank left on one side only would
    // break the match.
    std::u16string_view cls = className;
    while (!cls.empty() && cls.front() == u' ') cls.remove_prefix(1);
    while (!cls.empty() && cls.back() == u' ') cls.remove_suffix(1);
    return Joined({Utf8(GetText("NoForm", "ReportItems", 2)), " ", Utf8(cls)});
}

void AddReportTitleBlock(const FrameModel& frame, PdfExportState& state)
{
    // The questions after a title start a new pair table in its section.
    state.itemCount = 0;
    if (state.bundle)
        AddBundleBlock(frame, state);
    else
        AddPageHeaderBlock(frame, state);
}

} // namespace zembrik
