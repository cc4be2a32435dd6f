// The YGS-format score list tables of the class full report, from frames
// filled over the generated data.

#include "app/support/pdf_probe.h"

#include "app/support/report_fixture.h"

#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"
#include "exports/pdf_screen/ygs_score_tables.h"

#include "report_model/ygs_lists.h"

#include "model/list_registry.h"
#include "model/utf.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// Members initialise in the order they are declared, so the marker texts are in place before the
// report data is generated. The export state keeps a plain pointer to doc, which the fixture owns
// for the length of a test.
struct YgsPdf : ::testing::Test {
    std::shared_ptr<TextTableSet> texts = InstallMarkerTexts();
    ReportData data = GenerateReportData();
    pdf::PdfDocument doc{pdf::PageSetup{297, 210}};
    PdfExportState state;

    void SetUp() override
    {
        state.kind = 12;
        state.bundle = true;
        state.landscape = true;
        state.document = &doc;
        state.fonts = pdf::CreatePdfFonts();
        pdf::SetSmallPdfFontSizes(state.fonts);
        state.section = 0;
    }
    void TearDown() override
    {
        // The generated lists are reached through the global Lists(), and the text tables are
        // installed globally too, so both are emptied here to keep one test's data out of the
        // next.
        FreeReportData();
        ClearTextTables();
    }
};

TEST_F(YgsPdf, AveragesCarryTheChosenTypeTheirColoursAndTheClassLinks)
{
    PageSerials serials;
    const Class* cls = Lists().Classes.head;
    const School* school = FindSchool(Lists(), cls->ScID);
    ReportRequest request{};
    FrameModel footer = FillYGSFooterFrame(12, 2, 0, 0, request, colours::kWhite, nullptr, school, data.reportExam);
    footer.item("YGSScoreType")->items = {u"YGS-1", u"YGS-2", u"YGS-3"};
    // Index 2 picks the third item, so the caption expected below reads " : YGS-3" after its
    // label.
    footer.item("YGSScoreType")->itemIndex = 2;
    FrameModel row =
        FillYGSAvrgFrame(serials, 0, 0, request, colours::kBtnFace, cls, school, data.instance, data.reportExam, 3);
    row.item("YGS_2_Text")->caption = u"41.250";
    row.item("YGS_2_Text")->color = colours::kRed;
    // This red must not reach the PDF. Sect_0_Text stands last among the five lessons (index 4),
    // which after the six score types is value column 6 + 4 = 10, and that column is expected in
    // the default colour below.
    row.item("Sect_0_Text")->color = colours::kRed;
    // The caption goes in before the row, since both land in state.listTable: the caption is its
    // row 0 and the class its row 1. The probe helpers take the column first and the row second.
    AddYgsAveragesCaption(footer, state);
    AddYgsAveragesRow(row, state);
    const pdf::RenderTable& t = *state.listTable;
    EXPECT_EQ(test::Text(t, 0, 0),
              Joined({Caption(footer, "SelectScoreTypeLbl"), " : YGS-3 \n", Caption(footer, "StudentNameText")}));
    EXPECT_EQ(t.rows()[0].bgColor, kShadeCaption);
    const auto group = test::Nested(t, 2, 0);
    ASSERT_NE(group, nullptr);
    // The score types' captions, then the lessons' over their own columns.
    const auto types = test::Nested(*group, 0, 2);
    const auto lessons = test::Nested(*group, 1, 2);
    ASSERT_NE(types, nullptr);
    ASSERT_NE(lessons, nullptr);
    ASSERT_EQ(types->widths().size(), 6u);
    ASSERT_EQ(lessons->widths().size(), 5u);
    EXPECT_EQ(types->widths()[0], Mm(17));
    EXPECT_EQ(lessons->widths()[4], Mm(22));
    EXPECT_EQ(test::Text(*lessons, 4, 0), Caption(footer, "Sect_0_Text"));
    // The class's row leads to its analysis and keeps the screen's shade.
    const pdf::TextRun* name = test::FirstRun(t, 0, 1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->link, ClassAnalysisLink(cls->ClassName.view()));
    EXPECT_EQ(t.rows()[1].bgColor, kShadeGrey);
    const auto values = test::Nested(t, 2, 1);
    ASSERT_NE(values, nullptr);
    const pdf::TextRun* red = test::FirstRun(*values, 1, 0);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->text, "41.250");
    EXPECT_EQ(red->font.color, (pdf::Rgb{255, 0, 0}));
    // A total without text has no run to look at, so the colour is compared just where one was
    // printed.
    if (const pdf::TextRun* total = test::FirstRun(*values, 10, 0)) {
        EXPECT_EQ(total->font.color, (pdf::Rgb{}));
    }
    // One caption and one class row leave the counter at 2.
    EXPECT_EQ(state.averagesRow, 2);
}

TEST_F(YgsPdf, StudentRowsAnchorTheNumberAndLinkTheNameAndClass)
{
    const Class* cls = Lists().Classes.head;
    const School* school = FindSchool(Lists(), cls->ScID);
    ReportRequest request{};
    FrameModel header = FillYGSHeaderFrame(12, 0, 0, request, colours::kWhite, nullptr, school, data.reportExam);
    FrameModel row;
    row.className = "TYGSFrame";
    for (const char* name : {"SchoolNameText", "ClassNameText", "StNoText", "StudentNameText"}) {
        FrameItem item;
        item.name = name;
        // Each caption is the item's own name, which gives the cells distinct texts; the class
        // name is replaced below because its link is checked.
        item.caption = Utf8ToUtf16(name);
        row.add(item);
    }
    row.item("ClassNameText")->caption = u"11-FEN";
    row.fields.StudentId = 1007;
    GridModel grid;
    grid.name = "ScoresGrid";
    grid.resize(20, 2, 10, 10);
    for (int c = 0; c < 20; ++c) {
        // Every text names its origin: "v" for the upper grid row, "o" for the lower, then the
        // grid column. A wrong column in the PDF therefore shows up as a wrong number.
        grid.cell(c, 0).text = Utf8ToUtf16(Joined({"v", std::to_string(c)}));
        grid.cell(c, 1).text = Utf8ToUtf16(Joined({"o", std::to_string(c)}));
    }
    // Both lines of grid column 12 are red, yet the checks at the end expect red on the upper line
    // alone.
    grid.cell(12, 0).hasColor = true;
    grid.cell(12, 0).color = colours::kRed;
    grid.cell(12, 1).hasColor = true;
    grid.cell(12, 1).color = colours::kRed;
    row.grids.push_back(grid);
    AddYgsStudentCaption(header, state);
    AddYgsStudentRow(row, state);
    // The same row is added twice to see the shades alternate: white for table row 1, grey for row
    // 2.
    AddYgsStudentRow(row, state);
    const pdf::RenderTable& t = *state.listTable;
    EXPECT_EQ(t.widths().size(), 5u); // the key columns, then the scores' band
    EXPECT_EQ(t.rows()[2].cells[2].linkName, "school_report_1007");
    EXPECT_EQ(test::FirstRun(t, 3, 1)->link, "grade_report_1007");
    EXPECT_EQ(test::FirstRun(t, 3, 1)->font.color, (pdf::Rgb{0, 0, 128}));
    EXPECT_EQ(test::FirstRun(t, 1, 1)->link, ClassAnalysisLink(u"11-FEN"));
    EXPECT_EQ(t.rows()[1].bgColor, kShadeWhite);
    EXPECT_EQ(t.rows()[2].bgColor, kShadeGrey);
    const auto scores = test::Nested(t, 4, 1);
    ASSERT_NE(scores, nullptr);
    // Score types, then each section's own column and the total.
    const int expected[11] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 15, 19};
    // Eleven of the twenty grid columns are printed. Grid column 12 is expected[8], so the red set
    // on it above is looked for in printed column 8.
    for (int c = 0; c < 11; ++c) EXPECT_EQ(test::Text(*scores, c, 0), Joined({"v", std::to_string(expected[c])}));
    EXPECT_EQ(test::FirstRun(*scores, 8, 0)->font.color, (pdf::Rgb{255, 0, 0}));
    EXPECT_EQ(test::FirstRun(*scores, 8, 1)->font.color, (pdf::Rgb{}));
    EXPECT_EQ(test::FirstRun(*scores, 8, 1)->font.size, kReadablePoints);
}

} // namespace
} // namespace zembrik
