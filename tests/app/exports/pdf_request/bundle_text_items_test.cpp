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

// Runs the same request in portrait and in landscape and reads the sections back from the state.
// The expected schools are gathered first, in list order and only those with reported students, so
// that schools.front() can be matched with the first section added.
TEST_F(BundleTextItems, EachSchoolWithStudentsGetsALinkedSection)
{
    std::vector<const School*> schools;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
        if (!CollectReportStudentIds(Context().population, s->ScID, 0).empty()) schools.push_back(s);
    ASSERT_FALSE(schools.empty());
    const Section* first = data.reportExam->sections.head;
    ASSERT_NE(first, nullptr);
    // A second section is needed further down, where its first question has to run on from the
    // first section's count.
    ASSERT_NE(first->next, nullptr);
    int blocks = 0;
    // Each section is cut into blocks on its own, so the total is the sum over the sections and
    // not a cut of the whole question count.
    for (const Section* s = first; s != nullptr; s = s->next)
        blocks += static_cast<int>(QuestionChunks(s->NumQS).size());
    for (bool landscape : {false, true}) {
        Start(landscape);
        ReportRequest request{};
        request.SchoolSel = 0;
        // The call returns the index of the last item it added. Three schools after start give
        // start + 3, and the first school stands at start + 1.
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
        // A row a column band of each block: its caption, then its questions.
        std::vector<std::shared_ptr<pdf::RenderTable>> flat;
        // Row 0 is the title. Each later row gives a caption and a question table, so flat holds
        // them in pairs for ItemBlock to walk.
        for (std::size_t r = 1; r < outer->rows().size(); ++r) {
            const auto row = test::Tables(outer->rows()[r].cells[0]);
            ASSERT_EQ(row.size(), 2u);
            flat.insert(flat.end(), row.begin(), row.end());
        }
        std::vector<test::BandedBlock> banded;
        // Carries the place where one block ended to the start of the next. Ending exactly at
        // flat.size() shows that no table was left over or read twice.
        std::size_t next = 0;
        for (const Section* s = first; s != nullptr; s = s->next)
            for (const auto& [from, to] : QuestionChunks(s->NumQS)) {
                // Both ends of a chunk are included: 0 to 24 is 24 - 0 + 1 = 25 questions. The 3
                // is the number of pupil columns that lead each band.
                banded.push_back(test::ItemBlock(flat, next, 3, to - from + 1));
                next = banded.back().next;
            }
        EXPECT_EQ(next, flat.size());
        ASSERT_EQ(banded.size(), static_cast<std::size_t>(blocks));
        for (const auto& answers : banded[0].questions) {
            // Every band of the block has to fit, since a wide block is split into several tables.
            double width = 0;
            for (double w : answers->widths()) width += w;
            EXPECT_LE(width, Mm(landscape ? 287 : 200)) << landscape;
            ASSERT_GE(answers->rows().size(), 2u);
            // Row 0 holds the question numbers, so row 1 is the first student. The name in column
            // 2 carries the link to the card.
            EXPECT_EQ(answers->rows()[1].bgColor, kShadeGrey);
            EXPECT_TRUE(test::FirstRun(*answers, 2, 1)->link.starts_with("grade_report_"));
        }
        const pdf::RenderCell* q1 = banded[0].cell(3, 0, 0);
        ASSERT_NE(q1, nullptr);
        EXPECT_EQ(q1->linkName, "cItems_1");
        EXPECT_EQ(q1->linkTarget, "qDiff_1");
        // The second section's first question runs on from the first section.
        const test::BandedBlock& later = banded[QuestionChunks(first->NumQS).size()];
        const pdf::RenderCell* q = later.cell(3, 0, 0);
        ASSERT_NE(q, nullptr);
        // Anchors count through the whole exam while the printed number starts again in each
        // section. With 20 questions in the first section, the next question is anchored as
        // cItems_21 but still reads 1.
        const std::string running = std::to_string(first->NumQS + 1);
        EXPECT_EQ(q->linkName, "cItems_" + running);
        EXPECT_EQ(q->linkTarget, "qDiff_" + running);
        EXPECT_TRUE(later.text(3, 0, 0).starts_with("1\r"));
        EXPECT_EQ(state.fonts.PdfCaptionFont.size, kReadablePoints);
    }
}

// With separate sets the chosen school gets one item per answer key. The last key is renumbered so
// that its set finds no key.
TEST_F(BundleTextItems, ASetWithoutAKeyKeepsOnlyItsTitle)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    data.reportExam->SUC = 1;
    const int keys = data.reportExam->answerKeys.count;
    // Kept for putting back before the first assertion after the call, as a failing ASSERT leaves
    // the test at once.
    const int keep = data.reportExam->answerKeys.tail->Set;
    data.reportExam->answerKeys.tail->Set = 9;
    Start(false);
    ReportRequest request{};
    request.SchoolSel = school->ScID;
    const int index = AddBundleTextItems(state, Context(), data.reportExam, data.instance, request);
    data.reportExam->answerKeys.tail->Set = keep;
    data.reportExam->SUC = 0;
    // The index counts on from -2 by one per key, the keyless set included: two keys end at 0.
    EXPECT_EQ(index, -2 + keys);
    auto last = Outer(index);
    ASSERT_NE(last, nullptr);
    // Only the title row is left, while the set before it still has question rows.
    EXPECT_EQ(last->rows().size(), 1u);
    EXPECT_GT(Outer(index - 1)->rows().size(), 1u);
}

} // namespace
} // namespace zembrik
