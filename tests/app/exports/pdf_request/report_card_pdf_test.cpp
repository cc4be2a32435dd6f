// Report cards straight to PDF: one file of the selected students' cards in
// the selection's order, each card on pages of its own.

#include "app/support/request_pdf_fixture.h"

#include "exports/pdf_request/report_card_pdf.h"

#include "exports/pdf_screen/pdf_exports.h"

#include "model/list_registry.h"
#include "model/utf.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::RequestPdfTab;

// Picks students that can really have a card: a sheet, an evaluation and an entry in the student
// list. They come in the order of the sheets, and fewer than n are returned when the exam has no
// more, so callers check the size before indexing.
struct ReportCardPdf : RequestPdfTab {
    std::vector<int> StudentsWithResults(std::size_t n) const
    {
        std::vector<int> ids;
        for (const Scan* s = data.instance->scans.head; s != nullptr && ids.size() < n; s = s->next)
            if (FindEval(data.instance, s->SID) != nullptr && FindStudent(Lists(), s->SID) != nullptr)
                ids.push_back(s->SID);
        return ids;
    }
};

TEST_F(ReportCardPdf, OneStudentsCardIsWrittenAndOpened)
{
    const std::vector<int> ids = StudentsWithResults(1);
    ASSERT_EQ(ids.size(), 1u);
    // A positive StudentSel names one student by SID, whereas the printed card is recognised below
    // by the student's ZembrikID.
    BuildPdf(3, [&](ReportRequest& r) { r.StudentSel = ids[0]; });
    const auto files = Written();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().starts_with("NoForm_ReportItems_8_2")) << files[0];
    EXPECT_EQ(opener.opened.size(), 1u);
    // The request goes straight to the file, so no model is left on the page.
    EXPECT_TRUE(Models().empty());
    const std::string text = test::PdfText(files[0]);
    EXPECT_NE(text.find(std::to_string(FindStudent(Lists(), ids[0])->ZembrikID)), std::string::npos);
    EXPECT_NE(text.find(Utf8(Marker("NoForm", "ReportItems", 8))), std::string::npos);
}

TEST_F(ReportCardPdf, TickedStudentsComeInTheirOrderAndTheMissingAreSkipped)
{
    std::vector<int> ids = StudentsWithResults(3);
    ASSERT_EQ(ids.size(), 3u);
    // The third student comes before the first, with an unknown id between them. A result in sheet
    // order, or one that stops at the unknown id, would fail the comparison below.
    reports->spine.tickedIds = {{ids[2], 0, 0}, {987654, 0, 0}, {ids[0], 0, 0}};
    ReportRequest request{};
    request.Kind = 3;
    // Minus one takes the ticked ids in place of a single student.
    request.StudentSel = -1;
    const std::vector<FrameModel> frames =
        StudentReportFrames(Context(), data.reportExam, data.instance, false, request);
    std::vector<int> cards;
    // Holds pointers into frames, which therefore must stay alive and unchanged until the document
    // is built.
    std::vector<const FrameModel*> walk;
    for (const FrameModel& f : frames) {
        walk.push_back(&f);
        // One header frame opens each card and carries the student's id in TitleId, so these ids
        // give the order of the cards.
        if (f.className == "TStReportsHdrFrm") cards.push_back(f.fields.TitleId);
    }
    EXPECT_EQ(cards, (std::vector<int>{ids[2], ids[0]}));
    PdfExportContext pc;
    pc.env.exam = data.reportExam;
    pc.env.options = ReadReportOptions(adjustments);
    const BuiltPdf built = BuildReportPdf(*ReportPdfExporter(3), walk, pc);
    // The title once in the repeated header; each card opens a section.
    EXPECT_TRUE(test::Text(built.document->header()).starts_with(Utf8(Marker("NoForm", "ReportItems", 8))));
    ASSERT_TRUE(built.document->header().padding.has_value());
    EXPECT_EQ(built.document->header().padding->top, Mm(5));
    // Besides each header, a results frame with a filled tree opens a section, except the
    // sectioned one. Two cards with one such frame each would make 4 sections.
    std::size_t sections = 0;
    for (const FrameModel& f : frames)
        if (f.className == "TStReportsHdrFrm" || (f.className.find("ResultsFrm") != std::string::npos &&
                                                  f.className != "TShowResultsSectionedFrm" && !f.tree.empty()))
            ++sections;
    EXPECT_EQ(built.document->sections().size(), sections);
}

TEST_F(ReportCardPdf, AStudentWithoutASheetGivesAnEmptyFile)
{
    const Student* without = nullptr;
    // Stops at the first listed student for whom the exam has no sheet.
    for (const Student* s = Lists().Students.head; s != nullptr && without == nullptr; s = s->next)
        if (FindScan(data.instance, s->SID) == nullptr) without = s;
    ASSERT_NE(without, nullptr);
    BuildPdf(3, [&](ReportRequest& r) { r.StudentSel = without->SID; });
    ASSERT_EQ(Written().size(), 1u);
    EXPECT_EQ(opener.opened.size(), 1u);
    // The file is still written and opened, with a single page.
    EXPECT_EQ(test::PdfPages(Written()[0]), 1);
}

} // namespace
} // namespace zembrik
