// The comparison (kind 22) and topic detail (23) pages of the report cards'
// generated data, exported and read back: one worksheet per result frame
// with exactly the shown tree nodes, the grid's values and colours in
// their rows, and the detail page's lines, groups and students.

#include "export_readback.h"

#include "app/support/card_fixture.h"

#include "exports/excel_combined/combined_excel_exports.h"

#include "report_model/comparison_reports.h"
#include "report_model/detail_reports.h"
#include "report_model/result_trees.h"

#include "model/number_text.h"
#include "model/topic_maps.h"
#include "model/utf.h"

#include <cmath>

namespace zembrik::combined_excel {
namespace {

struct CardExports : CardData {
    ExportHarness harness;
    void SetUp() override
    {
        CardData::SetUp();
        InstallExportMarkers();
    }

    StackedPage comparison(int schoolSel, int classSel)
    {
        ReportRequest request{};
        request.Kind = 22;
        request.SchoolSel = schoolSel;
        request.ClassSel = classSel;
        return BuildComparisonReport(inputs(twice), twice, twice->instances.head, request, 0);
    }
};

// Checks one comparison worksheet against its frame as it stands: a row per
// shown node from `firstRow`, the n-th shown node with grid row n.
void ExpectTreeRows(Readback& file, int sheetIndex, const Worksheet& sheet, const FrameModel& frame, int firstRow)
{
    const GridModel& grid = frame.grids.front();
    const std::vector<bool> shown = VisibleTreeNodes(frame);
    int r = firstRow, g = 1, rows = 0;
    for (std::size_t i = 0; i < frame.tree.size(); ++i) {
        if (!shown[i]) continue;
        const TreeNodeModel& node = frame.tree[i];
        SCOPED_TRACE("row " + std::to_string(r));
        if (node.level <= 6) {
            EXPECT_EQ(file.text(sheetIndex, r, node.level + 2), node.text);
            EXPECT_TRUE(Merged(sheet, r, node.level + 2, r, 8) || node.level == 6);
        }
        if (grid.text(0, g).empty())
            EXPECT_TRUE(file.empty(sheetIndex, r, 9));
        else
            EXPECT_EQ(file.number(sheetIndex, r, 9), std::stoi(Utf16ToUtf8(grid.text(0, g))));
        for (int c = 1; c < grid.colCount(); ++c) {
            const std::u16string_view t = grid.text(c, g);
            if (t.empty())
                EXPECT_TRUE(file.empty(sheetIndex, r, c + 9));
            else
                EXPECT_NEAR(file.number(sheetIndex, r, c + 9), ParseDoubleLenient(t), 1e-9);
            EXPECT_EQ(sheet.style(r, c + 9).fontColor, SheetColour(grid.colorOf(c, g)));
            EXPECT_EQ(sheet.style(r, c + 9).horizontal, HorizontalAlignment::Right);
        }
        ++r;
        ++g;
        ++rows;
    }
    EXPECT_EQ(sheet.usedArea().lastRow, firstRow + rows - 1);
    // One picture per shown node with a picture.
    int pictures = 0;
    for (std::size_t i = 0; i < frame.tree.size(); ++i) pictures += shown[i] && frame.tree[i].icon >= 0 ? 1 : 0;
    EXPECT_EQ(static_cast<int>(sheet.pictures().size()), pictures);
}

TEST_F(CardExports, ClassAgainstSchoolFramesGetSheetsNamedWithTheClass)
{
    const Student* st = sitter(twice);
    const Class* cls = FindClass(Lists(), st->CID);
    StackedPage page = comparison(cls->ScID, cls->CID);
    ASSERT_EQ(page.frames.size(), 3U);
    const std::u16string schoolClass = page.frames[0].frame.item("SchoolClassName")->caption;
    const std::size_t slash = schoolClass.find(u'/');
    ASSERT_NE(slash, std::u16string::npos);
    // "School / 10A": the class without the blank before it.
    const std::u16string prefix = cls->ClassName.str();
    ASSERT_EQ(schoolClass.substr(slash + 1), u" " + prefix);
    // The user opens the topic tree one level deeper than it came up, so
    // hidden nodes lie between the shown ones.
    PageFrame& topics = page.frames[2];
    ASSERT_EQ(topics.frame.className, "TShowCSTopicResultsFrm");
    topics.tree->TrackBarChange(topics.frame, 1);

    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page.frames), harness.host());
    ASSERT_FALSE(r.failed);
    Readback file(r.path);
    ASSERT_EQ(file.sheets(), 3);
    EXPECT_EQ(file.name(0), prefix);
    EXPECT_EQ(file.name(1), prefix + Mark("NoForm", "MiscItems", 36));
    EXPECT_EQ(file.name(2), prefix + Mark("NoForm", "MiscItems", 24));
    for (int s : {1, 2}) {
        SCOPED_TRACE(s);
        const FrameModel& frame = page.frames[static_cast<std::size_t>(s)].frame;
        const char* form = s == 1 ? "ShowSubsectResultsFrm" : "ShowTopicResultsFrm";
        EXPECT_EQ(file.text(s, 1, 1), Mark(form, "ListColumn", 7));
        EXPECT_EQ(file.text(s, 1, 9), Mark(form, "ListColumn", 0));
        EXPECT_EQ(file.text(s, 1, 10), Mark(form, "ListColumn", 5));
        EXPECT_EQ(file.text(s, 1, 11), Mark(form, "ListColumn", 6));
        EXPECT_TRUE(file.empty(s, 1, 12)); // no general column for this user
        const Worksheet& sheet = r.book->sheet(static_cast<std::size_t>(s));
        EXPECT_TRUE(sheet.style(1, 11).bold);
        EXPECT_FALSE(sheet.style(1, 12).bold);
        EXPECT_EQ(sheet.style(2, 9).vertical, VerticalAlignment::Top);
        ExpectTreeRows(file, s, sheet, frame, 2);
    }
    // The topic frame shows more than its roots and hides some nodes.
    const std::vector<bool> shown = VisibleTreeNodes(topics.frame);
    EXPECT_GT(std::count(shown.begin(), shown.end(), true), 1);
    EXPECT_GT(std::count(shown.begin(), shown.end(), false), 0);
}

TEST_F(CardExports, CoordinatorFramesHaveTwoTitleRowsWithTheGridsOwnTitles)
{
    StackedPage page = comparison(0, 0);
    ASSERT_EQ(page.frames.size(), 3U);
    ASSERT_EQ(page.frames[1].frame.className, "TShowCoordCompSubsectResultsFrm");
    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page.frames), harness.host());
    ASSERT_FALSE(r.failed);
    Readback file(r.path);
    ASSERT_EQ(file.sheets(), 3);
    // The coordinator sheets carry the texts alone, without the class
    // prefix; "- / -" names no class, so the first takes the report's title.
    const std::u16string schoolClass = page.frames[0].frame.item("SchoolClassName")->caption;
    ASSERT_NE(schoolClass.find(u'/'), std::u16string::npos);
    EXPECT_EQ(schoolClass.substr(schoolClass.find(u'/') + 1), u" -");
    EXPECT_EQ(file.name(0), page.frames[0].frame.item("Header")->caption);
    EXPECT_EQ(file.name(1), Mark("NoForm", "MiscItems", 36));
    EXPECT_EQ(file.name(2), Mark("NoForm", "MiscItems", 24));
    for (int s : {1, 2}) {
        const FrameModel& frame = page.frames[static_cast<std::size_t>(s)].frame;
        const GridModel& grid = frame.grids.front();
        const Worksheet& sheet = r.book->sheet(static_cast<std::size_t>(s));
        EXPECT_TRUE(Merged(sheet, 1, 1, 2, 8));
        ASSERT_GT(grid.colCount(), 2);
        for (int c = 1; c < grid.colCount(); ++c) {
            EXPECT_EQ(file.text(s, 1, c + 9), grid.text(c, 0));
            EXPECT_TRUE(Merged(sheet, 1, c + 9, 2, c + 9));
        }
        EXPECT_EQ(sheet.columnWidth(8), 33.0); // no fitting in this variant
        // A title column is widened for its longest word at most, never
        // fitted to the whole title.
        EXPECT_LT(sheet.columnWidth(10).value_or(0), static_cast<double>(grid.text(1, 0).size()));
        EXPECT_DOUBLE_EQ(sheet.margins().left, 0.45);
        ExpectTreeRows(file, s, sheet, frame, 3);
    }
}

TEST_F(CardExports, SchoolComparisonHasOneTitleRowAndFitsItsColumns)
{
    StackedPage page = comparison(Lists().Schools.head->ScID, 0);
    ASSERT_EQ(page.frames.size(), 3U);
    ASSERT_EQ(page.frames[1].frame.className, "TShowSchoolCompSubsectResultsFrm");
    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page.frames), harness.host());
    ASSERT_FALSE(r.failed);
    Readback file(r.path);
    for (int s : {1, 2}) {
        const FrameModel& frame = page.frames[static_cast<std::size_t>(s)].frame;
        const Worksheet& sheet = r.book->sheet(static_cast<std::size_t>(s));
        EXPECT_TRUE(Merged(sheet, 1, 1, 1, 8));
        EXPECT_EQ(file.text(s, 1, 10), frame.grids.front().text(1, 0));
        EXPECT_TRUE(sheet.columnWidth(10).has_value()); // fitted
        ExpectTreeRows(file, s, sheet, frame, 2);
    }
}

// A tree that shows no row (its exam's topic tree is not at hand) gets no
// sheet of its headings alone, at every scope; the export goes on with the
// next tree.
TEST_F(CardExports, AnEmptyTreeGetsNoSheetAndTheExportGoesOn)
{
    const Class* cls = FindClass(Lists(), sitter(twice)->CID);
    const std::pair<int, int> scopes[] = {{0, cls->CID}, {cls->ScID, cls->CID}, {cls->ScID, 0}, {0, 0}};
    for (const auto& [school, classId] : scopes) {
        SCOPED_TRACE(std::to_string(school) + " " + std::to_string(classId));
        StackedPage page = comparison(school, classId);
        ASSERT_EQ(page.frames.size(), 3U);
        page.frames[1].frame.tree.clear();
        const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page.frames), harness.host());
        ASSERT_FALSE(r.failed);
        Readback file(r.path);
        ASSERT_EQ(file.sheets(), 2);
        const std::u16string topics = Mark("NoForm", "MiscItems", 24);
        ASSERT_GE(file.name(1).size(), topics.size());
        EXPECT_EQ(file.name(1).substr(file.name(1).size() - topics.size()), topics);
        EXPECT_GT(file.extent(1).rows, 1);
    }
}

TEST_F(CardExports, TopicDetailWritesLinesGroupsAndStudentsWithGauges)
{
    if (twice->topicMap == nullptr) twice->topicMap = BuildExamTopicMap(Lists(), twice);
    const Topic* node = nullptr;
    for (const Topic* t = twice->topicMap->firstRoot; t != nullptr && node == nullptr; t = t->next)
        if (t->QuestionCount > 0) node = t;
    ASSERT_NE(node, nullptr);
    const Class* cls = FindClass(Lists(), sitter(twice)->CID);
    struct Case {
        int classSel;
        int firstNumberColumn; // of the student rows: layout B (class shown) or C
    };
    for (const Case& c : {Case{cls->CID, 1}, Case{0, 3}}) {
        SCOPED_TRACE(c.classSel);
        ReportRequest request{};
        request.Kind = 23;
        request.NodeID = node->ID;
        request.SchoolSel = cls->ScID;
        request.ClassSel = c.classSel;
        const StackedPage page =
            BuildDetailReport(inputs(twice), TreeMapKind::Topics, twice, twice->instances.head, request, 0);
        const CombinedExcelResult r = ExportTopicDetailToExcel(Pointers(page.frames), harness.host());
        ASSERT_FALSE(r.failed);
        Readback file(r.path);
        ASSERT_EQ(file.sheets(), 1);
        const Worksheet& sheet = r.book->sheet(0);
        EXPECT_EQ(sheet.columnWidth(11), 16.71);
        EXPECT_TRUE(Merged(sheet, 1, 1, 1, 12));
        // Rows in page order: title rows 1-4, then each frame where the
        // writers put it.
        int row = 5;
        int gauges = 0;
        for (const PageFrame& pf : page.frames) {
            const FrameModel& f = pf.frame;
            if (f.className == "TTextItemFrm") {
                row += f.item("FrameText")->font.pixelSize >= 16 ? 2 : 1;
                EXPECT_EQ(file.text(0, row, 1), f.item("FrameText")->caption);
                EXPECT_TRUE(Merged(sheet, row, 1, row, 12));
                EXPECT_EQ(sheet.style(row, 1).bold,
                          f.item("FrameText")->font.bold && !f.item("FrameText")->font.italic);
                ++row;
            } else if (f.className == "TTopicItemDetailHeaderFrame" || f.className == "TTopicDetailHeaderFrame") {
                ++row;
                EXPECT_TRUE(sheet.style(row, 12).bold);
                EXPECT_EQ(file.text(0, row, 8), f.item("NCorr")->caption);
                EXPECT_EQ(file.text(0, row, 11), f.item("TSuccess")->caption);
                ++row;
            } else if (f.className == "TTopicItemDetailFrame") {
                EXPECT_EQ(file.text(0, row, 1), f.item("ItemNameText")->caption);
                EXPECT_TRUE(Merged(sheet, row, 1, row, 7));
                EXPECT_NEAR(file.number(0, row, 8), ParseDoubleLenient(f.item("NCorr")->caption), 1e-9);
                EXPECT_NEAR(file.number(0, row, 12), ParseDoubleLenient(f.item("TDiffTxt")->caption), 1e-9);
                ++gauges;
                ++row;
            } else if (f.className == "TTopicDetailFrame") {
                EXPECT_EQ(file.text(0, row, c.firstNumberColumn), f.item("StNoText")->caption);
                EXPECT_EQ(file.text(0, row, c.firstNumberColumn + 2), f.item("StudentNameText")->caption);
                EXPECT_EQ(file.number(0, row, 10), std::stoi(Utf16ToUtf8(f.item("NEmpty")->caption)));
                EXPECT_EQ(sheet.style(row, 12).fontColor, SheetColour(f.item("TDiffTxt")->color));
                ++gauges;
                ++row;
            }
        }
        EXPECT_GT(gauges, 2);
        ASSERT_EQ(static_cast<int>(sheet.pictures().size()), gauges);
        EXPECT_EQ(sheet.pictures().front().col, 11);
        EXPECT_EQ(file.extent(0).rows, row - 1);
    }
}

} // namespace
} // namespace zembrik::combined_excel
