// Bundle sections: the section index threaded through them, the section
// title block with its anchor and links, the exam statistics and the
// question difficulty rows with their anchors.

#include "app/support/request_pdf_fixture.h"

#include "exports/pdf_request/bundle_sections.h"

#include "model/list_registry.h"
#include "model/text_helpers.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <set>

namespace zembrik {
namespace {

// Adds single bundle sections to a started document and inspects the tables they produce. Start
// resets the document for an orientation, an Add call appends sections and returns the index of
// the last one, and Outer fetches that section's outer table, whose first cell holds the title
// block and then the content. The running index lives in the shared state, so the order of the Add
// calls decides where each section lands.
struct BundleSections : test::BundleDocumentTab {
    // Order 2 lists the questions by number and 0 by difficulty; the tests below rely on both.
    ReportRequest RequestFor(int schoolSel, int classSel, int order = 2)
    {
        ReportRequest r{};
        r.Kind = 15;
        r.SchoolSel = schoolSel;
        r.ClassSel = classSel;
        r.OrderOption = order;
        return r;
    }
    // Gives the school's first class in list order, or null if it has none.
    const Class* ClassOf(const School& school) const
    {
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
            if (c->ScID == school.ScID) return c;
        return nullptr;
    }
};

TEST_F(BundleSections, ExamStatisticsTitleIsTheAnchorItsTextsLinkTo)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    const Class* cls = ClassOf(*school);
    ASSERT_NE(cls, nullptr);
    struct Case {
        bool landscape;
        int schoolSel, classSel;
        std::string schoolClass;
        int firstSection;
        double outerWidth, examWidth;
    };
    const std::string name = Utf8(StripBracketPrefix(school->Name.view()));
    // Portrait starts counting at -2, so its first section is -1; landscape's first is 0.
    // Landscape is 255 wider (807 against 552) and the exam column takes all of it (510 against
    // 255). A class selection of 0 prints "-", and with school -1 the class prints "-" too, even
    // though one is selected.
    const Case cases[] = {{false, school->ScID, cls->CID, name + " / " + cls->ClassName.utf8(), -1, 552, 255},
                          {true, school->ScID, 0, name + " / -", 0, 807, 510},
                          {false, -1, cls->CID, "- / -", -1, 552, 255}};
    for (const Case& c : cases) {
        Start(c.landscape);
        EXPECT_EQ(doc->hasHeader, c.landscape);
        const int index =
            AddBundleExamStats(state, Context(), data.reportExam, data.instance, RequestFor(c.schoolSel, c.classSel));
        EXPECT_EQ(index, c.firstSection);
        auto outer = Outer(index);
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->widths(), std::vector<double>{c.outerWidth});
        EXPECT_TRUE(outer->hasHeader);
        const auto head = test::Tables(outer->rows()[0].cells[0]);
        ASSERT_EQ(head.size(), 2u);
        // One marker text serves three purposes: the start of the visible title, the anchor name,
        // and the target of the exam link below. The score type line is part of the cell's text
        // but not of the anchor.
        const std::string statsTitle = Utf8(Marker("NoForm", "ReportItems", 4));
        // The title, then the score type line.
        EXPECT_EQ(test::Text(*head[0], 0, 0), statsTitle + Utf8(Marker("NoForm", "MiscItems", 27)));
        EXPECT_EQ(head[0]->rows()[0].cells[0].linkName, statsTitle);
        const pdf::RenderTable& info = *head[1];
        EXPECT_EQ(info.widths()[1], c.examWidth);
        EXPECT_EQ(test::FirstRun(info, 1, 0)->link, statsTitle);
        EXPECT_EQ(test::Text(info, 1, 1), c.schoolClass);
        EXPECT_EQ(test::FirstRun(info, 1, 1)->link, Utf8(Marker("NoForm", "ReportItems", 24)));
        EXPECT_EQ(test::Text(info, 3, 1), "-");
        // The figures and the chart under the title.
        auto stats = test::Nested(*outer, 0, 1);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->widths(), (std::vector<double>{269, 269}));
    }
}

TEST_F(BundleSections, DifficultyRowsAreAnchorsLinkingToTheItemColumns)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    Start(false);
    const ReportRequest request = RequestFor(school->ScID, 0);
    int index = AddBundleExamStats(state, Context(), data.reportExam, data.instance, request);
    // The first index is overwritten on purpose: the statistics took section -1, and the state
    // carries the count on, so the difficulty section becomes 0.
    index = AddBundleQuestionDifficulty(state, Context(), data.reportExam, data.instance, request);
    EXPECT_EQ(index, 0);
    auto outer = Outer(index);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(test::Text(*test::Tables(outer->rows()[0].cells[0])[0], 0, 0), Utf8(Marker("NoForm", "ReportItems", 16)));
    // This title carries no anchor of its own; here the question rows are the link targets.
    EXPECT_TRUE(test::Tables(outer->rows()[0].cells[0])[0]->rows()[0].cells[0].linkName.empty());
    auto table = test::Nested(*outer, 0, 1);
    ASSERT_NE(table, nullptr);
    const int len = data.reportExam->answerKeys.head->Len;
    // One caption row plus one row per question of the first answer key, so a key of length 20
    // gives 21 rows.
    ASSERT_EQ(table->rows().size(), static_cast<std::size_t>(len + 1));
    EXPECT_EQ(table->rows()[0].bgColor, kShadeCaption);
    // By number: row r is question r.
    for (int r = 1; r <= len; ++r) {
        const pdf::RenderCell& cell = table->rows()[static_cast<std::size_t>(r)].cells[0];
        EXPECT_EQ(cell.linkName, "qDiff_" + std::to_string(r));
        EXPECT_EQ(test::FirstRun(*table, 0, r)->link, "cItems_" + std::to_string(r));
        // Shading alternates from the caption down: question 1 is white, question 2 grey.
        EXPECT_EQ(table->rows()[static_cast<std::size_t>(r)].bgColor, r % 2 == 0 ? kShadeGrey : kShadeWhite);
    }
}

TEST_F(BundleSections, SeparateSetsEachGetASectionAndEmptySelectionsNone)
{
    const School* school = SchoolWithStudents();
    ASSERT_NE(school, nullptr);
    const int keys = data.reportExam->answerKeys.count;
    ASSERT_GE(keys, 2);
    // With this set and order 0, each answer key gets its own difficulty section.
    data.reportExam->SUC = 1;
    Start(false);
    const int index =
        AddBundleQuestionDifficulty(state, Context(), data.reportExam, data.instance, RequestFor(school->ScID, 0, 0));
    // Two keys fill sections -1 and 0, and the call returns 0, which is -2 + 2.
    EXPECT_EQ(index, -2 + keys);
    for (int set = 1; set <= keys; ++set) {
        auto outer = Outer(-2 + set);
        ASSERT_NE(outer, nullptr);
        const auto head = test::Tables(outer->rows()[0].cells[0]);
        const std::string exam = test::Text(*head[1], 1, 0);
        // Set 1 must show "A)" in the exam text, set 2 "B)", and so on.
        EXPECT_NE(exam.find(std::string(1, static_cast<char>('A' + set - 1)).append(")")), std::string::npos) << exam;
        // Every question once, hardest first.
        auto table = test::Nested(*outer, 0, 1);
        ASSERT_NE(table, nullptr);
        std::set<std::string> anchors;
        for (std::size_t r = 1; r < table->rows().size(); ++r) anchors.insert(table->rows()[r].cells[0].linkName);
        // The set drops duplicates, so a size equal to the row count without the caption means no
        // question's anchor repeats.
        EXPECT_EQ(anchors.size(), table->rows().size() - 1);
    }
    // The exam belongs to the fixture, so the flag is put back before the next build uses it.
    data.reportExam->SUC = 0;
    // A school without students adds nothing.
    Start(false);
    // The untouched starting index of -2 comes back, which tells a caller that no section was
    // added.
    EXPECT_EQ(AddBundleQuestionDifficulty(state, Context(), data.reportExam, data.instance, RequestFor(987654, 0)), -2);
    EXPECT_TRUE(doc->sections().empty());
}

} // namespace
} // namespace zembrik
