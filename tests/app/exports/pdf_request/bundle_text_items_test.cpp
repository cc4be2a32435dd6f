// The bundle's text items: one section per school under its anchored title,
// question cells that are anchors and lead to their difficulty rows, and
// student names that lead to the cards.

#include "app/support/request_pdf_fixture.h"

#include "exports/pdf_request/bundle_text_items.h"

#include "report_model/answer_list_frames.h"
#include "report_model/frame_rules.h"

#include "model/list_registry.h"
#include "model/utf.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using BundleTextItems = test::BundleDocumentTab;

TEST_F(BundleTextItems, EachSchoolWithStudentsGetsALinkedSection)
{
    std::vector<const School*> schools;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
        if (!CollectReportStudentIds(Context().population, s->ScID, 0).empty()) schools.push_back(s);
    ASSERT_FALSE(schools.empty());
    const Section* first = data.reportExam->sections.head;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    int blocks = 0;
    for (const Section* s = first; s != nullptr; s = s->next)
        blocks += static_cast<int>(QuestionChunks(s->NumQS).size());
    for (bool landscape : {false, true}) {
        Start(landscape);
        ReportRequest request{};
        request.SchoolSel = 0;
        const int start = state.section;
        const int index = AddBundleTextItems(state, Context(), data.reportExam, data.instance, request);
        EXPECT_EQ(index, start + static_cast<int>(schools.size()));
        const School& school = *schools.front();
        auto outer = Outer(start + 1);
        ASSERT_NE(outer, nullptr);
        const auto head = test::Tables(outer->rows()[0].cells[0]);
        ASSERT_EQ(head.size(), 2u);
        EXPECT_EQ(head[0]->rows()[0].cells[0].linkName,
                  Utf8(Marker("NoForm", "ReportItems", 26)) + Utf8(SchoolDisplayName(school.Name.view())));
        ASSERT_EQ(outer->rows().size(), static_cast<std::size_t>(1 + blocks));
        const auto block = test::Tables(outer->rows()[1].cells[0]);
        ASSERT_EQ(block.size(), 2u);
        const pdf::RenderTable& answers = *block[1];
        double width = 0;
        for (double w : answers.widths()) width += w;
        EXPECT_EQ(width, landscape ? 660 : 34 + 34 + 130 + 25 * 13) << landscape;
        const pdf::RenderCell& q1 = answers.rows()[0].cells[3];
        EXPECT_EQ(q1.linkName, "cItems_1");
        EXPECT_EQ(q1.linkTarget, "qDiff_1");
        ASSERT_GE(answers.rows().size(), 2u);
        EXPECT_EQ(answers.rows()[1].bgColor, kShadeGrey);
        EXPECT_TRUE(test::FirstRun(answers, 2, 1)->link.starts_with("grade_report_"));
        // The second section's first question runs on from the first section.
        const int secondBlock = static_cast<int>(QuestionChunks(first->NumQS).size()) + 1;
        const auto later = test::Tables(outer->rows()[static_cast<std::size_t>(secondBlock)].cells[0]);
        const pdf::RenderCell& q = later[1]->rows()[0].cells[3];
        const std::string running = std::to_string(first->NumQS + 1);
        EXPECT_EQ(q.linkName, "cItems_" + running);
        EXPECT_EQ(q.linkTarget, "qDiff_" + running);
        EXPECT_TRUE(test::Text(*later[1], 3, 0).starts_with("1\r"));
        EXPECT_EQ(state.fonts.PdfCaptionFont.size, 5);
    }
}

TEST_F(BundleTextItems, ASetWithoutAKeyKeepsOnlyItsTitle)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    data.reportExam->SUC = 1;
    const int keys = data.reportExam->answerKeys.count;
    const int keep = data.reportExam->answerKeys.tail->Set;
    data.reportExam->answerKeys.tail->Set = 9;
    Start(false);
    ReportRequest request{};
    request.SchoolSel = school->ScID;
    const int index = AddBundleTextItems(state, Context(), data.reportExam, data.instance, request);
    data.reportExam->answerKeys.tail->Set = keep;
    data.reportExam->SUC = 0;
    EXPECT_EQ(index, -2 + keys);
    auto last = Outer(index);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->rows().size(), 1u);
    EXPECT_GT(Outer(index - 1)->rows().size(), 1u);
}

} // namespace
} // namespace zembrik
