// The bundle's report cards: each card's title is the anchor its score-list
// row leads to, and its student name, exam and school lead back.

#include "app/support/request_pdf_fixture.h"

#include "exports/pdf_request/bundle_report_cards.h"

#include "model/list_registry.h"
#include "model/utf.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::RequestPdfTab;

// Builds report cards for two students on a fresh bundle document, portrait and then landscape,
// and walks the added sections to check titles, widths and links. Start must run before each
// build, because the section count and the checks both depend on the document and state it sets
// up. The exam, scans and report page come from the fixture and are shared by both passes.
struct BundleReportCards : RequestPdfTab {
    std::unique_ptr<pdf::PdfDocument> doc;
    PdfExportState state;

    void Start(bool landscape)
    {
        pdf::PageSetup page;
        if (landscape) std::swap(page.widthMm, page.heightMm);
        doc = std::make_unique<pdf::PdfDocument>(page);
        state = PdfExportState{};
        // The state holds a bare pointer while doc keeps ownership, so the two are always renewed
        // together here.
        state.document = doc.get();
        state.fonts = pdf::CreatePdfFonts();
        state.landscape = landscape;
        state.options = ReadReportOptions(adjustments);
        BeginBundleDocument(state);
    }
};

TEST_F(BundleReportCards, CardsAreAnchorsAndLeadBack)
{
    std::vector<int> ids;
    // A scan counts only if its student has both an evaluation and a record; the walk ends at two.
    for (const Scan* s = data.instance->scans.head; s != nullptr && ids.size() < 2; s = s->next)
        if (FindEval(data.instance, s->SID) != nullptr && FindStudent(Lists(), s->SID) != nullptr)
            ids.push_back(s->SID);
    ASSERT_EQ(ids.size(), 2u);
    // Ticked in the reverse of scan order, so cards laid out in scan order would fail the final
    // comparison.
    reports->spine.tickedIds = {{ids[1], 0, 0}, {ids[0], 0, 0}};
    for (bool landscape : {false, true}) {
        Start(landscape);
        const int start = state.section;
        ReportRequest request{};
        request.StudentSel = -1;
        const int index = AddBundleReportCards(state, Context(), data.reportExam, data.instance, false, request);
        EXPECT_GT(index, start + 1);
        // The cards' titles in section order: the ticked order.
        std::vector<std::string> anchors;
        for (int s = start + 1; s <= index; ++s) {
            const pdf::CellLookup cell = doc->Section(s);
            ASSERT_TRUE(cell);
            const auto tables = test::Tables(*cell.cell);
            // Sections whose first cell carries no anchor are passed over; a card lost this way
            // still shows up in the final comparison.
            if (tables.empty() || tables[0]->rows()[0].cells[0].linkName.empty()) continue;
            const pdf::RenderTable& title = *tables[0];
            anchors.push_back(title.rows()[0].cells[0].linkName);
            EXPECT_EQ(title.widths(), std::vector<double>{538});
            EXPECT_EQ(title.rows()[0].cells[0].bgColor, kShadeWhite);
            auto student = test::Nested(title, 0, 1);
            ASSERT_NE(student, nullptr);
            EXPECT_EQ(test::FirstRun(*student, 1, 0)->link, Utf8(Marker("NoForm", "ReportItems", 4)));
            EXPECT_EQ(test::FirstRun(*student, 1, 1)->link, Utf8(Marker("NoForm", "ReportItems", 24)));
            const std::string back = test::FirstRun(*student, 1, 2)->link;
            EXPECT_EQ(back.substr(0, 14), "school_report_");
            // The prefixes are 14 and 13 characters long, so "school_report_7" and
            // "grade_report_7" both leave "7": the link names the same student as the card.
            EXPECT_EQ(back.substr(14), anchors.back().substr(13));
        }
        EXPECT_EQ(anchors, (std::vector<std::string>{"grade_report_" + std::to_string(ids[1]),
                                                     "grade_report_" + std::to_string(ids[0])}));
    }
}

} // namespace
} // namespace zembrik
