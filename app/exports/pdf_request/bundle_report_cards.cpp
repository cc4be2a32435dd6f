/*
 * Writes the students' report cards into a bundle, one card after another. ForEachStudentReport
 * hands over a card as a list of frames, and the frame's class name decides the conversion: the
 * header frame moves on to a new section and writes the title there, and the result and tree
 * frames go through the shared converters with the same state. The title is also a link target and
 * holds links back to other parts of the bundle.
 */
#include "exports/pdf_request/bundle_report_cards.h"
#include "platform/export_worker.h"
#include "report_model/frame_classes.h"

#include "exports/pdf_request/report_card_pdf.h"

#include "exports/pdf_screen/report_card_pages.h"
#include "exports/pdf_screen/result_tree_tables.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "model/ui_text_tables.h"

namespace zembrik {

void AddBundleCardTitle(const FrameModel& header, PdfExportState& state)
{
    // The section number moves on before state.Section() is used below, so the title goes to the
    // card's own section and not to the previous one.
    ++state.section;
    pdf::PdfFontSet& f = state.fonts;
    // TitleId wins unless it is 0; with TitleId 0 and StudentId 412, sid is 412. The card's anchor
    // and the link to the student's row both use it, so they name the same student.
    const int sid = header.fields.TitleId != 0 ? header.fields.TitleId : header.fields.StudentId;
    auto title = MmTable({190});
    title->border = -1;
    title->padding = MmPadding(0.5, 2, 0.5, 2);
    pdf::RenderCell& head = CellAt(*title, 0, 0);
    head.AddText(Caption(header, "Header"), f.PdfTitleFont, pdf::Align::Center);
    if (ItemVisible(header, "ScoreTypeText"))
        head.AddParagraph().AddText(Caption(header, "ScoreTypeText"), f.PdfCaptionFont, pdf::Align::Center);
    head.bgColor = kShadeWhite;
    head.linkName = ReportCardAnchor(sid);
    auto student = MmTable({30, 80, 30, 50});
    student->border = -1;
    student->padding = MmPadding(0.5, 0.5, 0.5, 0.5);
    {
        const FontSizes sizes({&f.PdfCaptionFont, &f.PdfTextFont}, 5);
        // The navy font is a copy, so setting its size leaves the shared font set as it was.
        pdf::Font navy = f.PdfNavyFont;
        navy.size = 5;
        struct Cell {
            int col, row;
            const char* item;
            std::string link;
        };
        const Cell cells[] = {
            {0, 0, "StaticText1", {}},
            {1, 0, "ExamName", Utf8(GetText("NoForm", "ReportItems", 4))},
            {2, 0, "StaticText3", {}},
            {3, 0, "ExamDate", {}},
            {0, 1, "StaticText2", {}},
            {1, 1, "SchoolClassName", Utf8(GetText("NoForm", "ReportItems", state.kind == 12 ? 12 : 24))},
            {2, 1, "StaticText4", {}},
            {3, 1, "TeacherName", {}},
            {0, 2, "StaticText9", {}},
            {1, 2, "StudentName", StudentRowAnchor(sid)},
            {2, 2, "StudentSetLbl", {}},
            {3, 2, "StudentSet", {}}};
        // Even columns hold labels in the caption font, odd ones values. A value with a link is
        // written in navy, so StudentName in column 1 becomes a link to the student's row, while
        // ExamDate in column 3 stays plain text.
        for (const Cell& c : cells) {
            pdf::RenderCell& cell = CellAt(*student, c.col, c.row);
            if (c.col % 2 == 0)
                cell.AddText(Caption(header, c.item), f.PdfCaptionFont, pdf::Align::Left);
            else if (!c.link.empty())
                cell.AddText(Caption(header, c.item), navy, pdf::Align::Left, c.link);
            else
                cell.AddText(Caption(header, c.item), f.PdfTextFont, pdf::Align::Left);
        }
    }
    // The details are nested in the second row of the title table, under the heading; their four
    // widths, 30 + 80 + 30 + 50, match its 190 mm.
    PlaceItem(CellAt(*title, 0, 1), student);
    PlaceItem(state.Section(), title);
}

int AddBundleReportCards(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                         bool own, const ReportRequest& request)
{
    ForEachStudentReport(
        context, exam, instance, own, request,
        [&](const std::vector<FrameModel>& card) {
            for (const FrameModel& frame : card) {
                const std::string& cls = frame.className;
                if (cls == frame_class::kStReportsHdrFrm) {
                    AddBundleCardTitle(frame, state);
                } else if (cls == frame_class::kShowResultsSectionedFrm ||
                           cls == frame_class::kShowResultsSectionedYGSFrm) {
                    AddReportCardResults(frame, state);
                } else if (cls == frame_class::kShowSubsectResultsFrm || cls == frame_class::kShowTopicResultsFrm) {
                    // A tree that cannot be laid out leaves only its own block out.
                    try {
                        // Catching here keeps the loop going, so the card's later frames and the
                        // following cards are still written. The title and the results have no
                        // such catch: an exception from them leaves this function.
                        AddTreeResults(frame, state);
                    } catch (const std::exception&) {
                        ShowExportStatus(context.env, GetText("NoForm", "Message", 37));
                    }
                }
            }
        },
        false);
    return state.section;
}

} // namespace zembrik
