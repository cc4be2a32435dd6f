// The coordinator comparison sheets and the combined YGS+LYS workbook's
// frames.

#include "sheet_fixtures.h"

#include "exports/excel_institution/combined_frames.h"
#include "exports/excel_institution/coord_frames.h"
#include "exports/excel_institution/report_workbooks.h"

#include "model/language_file.h"
#include "model/ui_text_tables.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::IntAt;
using test::IsEmpty;
using test::Merged;
using test::RealAt;
using test::TextAt;

// Checks the coordinator comparison sheets and the combined YGS+LYS workbook from hand-built
// frames, without a report run or a saved file. Comparison() turns a short node list into a frame
// with a tree and a grid, which WriteCoordComparison writes to a sheet of its own. The combined
// tests pass a sequence of frames to WalkCombinedFrames, which opens a sheet at a title and lets
// the later frames continue at the shared row. This fixture installs numbered captions, so an
// expected text such as "Misc 24" shows which caption was picked; the combined tests take their
// texts from the frames and need no tables.
struct Texts : ::testing::Test {
    void SetUp() override
    {
        std::string xml = "<Zembrik><Language><Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/>"
                          "<Object><Name>MiscItems</Name>";
        // Each caption carries its own index, so a wrong lookup shows up as a wrong number. The
        // tests read entries 24 and 36.
        for (int n = 0; n < 40; ++n) xml += "<Caption>Misc " + std::to_string(n) + "</Caption>";
        xml += "</Object></Form>";
        for (const char* form : {"ShowTopicResultsFrm", "ShowSubsectResultsFrm"}) {
            xml += std::string("<Form><Encoding>utf-8</Encoding><Name>") + form + "</Name><Caption/>" +
                   "<Object><Name>ListColumn</Name>";
            // Ten captions for each form, numbered 0 to 9. The form name in the text shows that a
            // topic sheet did not take its headings from the subsection form.
            for (int n = 0; n < 10; ++n)
                xml += std::string("<Caption>") + form + " " + std::to_string(n) + "</Caption>";
            xml += "</Object></Form>";
        }
        xml += "</Language></Zembrik>";
        std::shared_ptr<TextTableSet> set;
        ASSERT_TRUE(ParseLanguageText(xml, set));
        InstallTextTables(set);
    }
    // The tables are shared by the whole process, so they are cleared for tests that expect none.
    void TearDown() override { ClearTextTables(); }
};

// One tree node in short form. Nodes are listed parent first, with level 0 as the root, an icon of
// -1 meaning no picture and expanded telling whether the nodes below it are visible.
struct Node {
    int level;
    std::u16string text;
    int icon;
    bool expanded;
};

// Grid rows belong to the visible nodes in order, as the frame fills them.
FrameModel Comparison(const char* cls, const std::vector<Node>& nodes, int schools)
{
    FrameModel f = test::MakeFrame(cls);
    // The writer reads the grid by name, and the name differs between the two kinds of frame, so
    // it is chosen from the class name.
    const char* grid =
        std::string_view(cls).find("Topic") != std::string_view::npos ? "TopicResultsGrid" : "SubsectResultsGrid";
    for (const Node& n : nodes) {
        TreeNodeModel m;
        m.level = n.level;
        m.text = n.text;
        m.icon = n.icon;
        m.expanded = n.expanded;
        f.tree.push_back(std::move(m));
    }
    test::SetCell(f, grid, 0, 0, u"Soru");
    // '@' is the character before 'A', so c = 1 gives "Okul A" and c = 2 gives "Okul B".
    for (int c = 1; c <= schools; ++c)
        test::SetCell(f, grid, c, 0, u"Okul " + std::u16string(1, static_cast<char16_t>(u'@' + c)));
    // The overall column follows the last school: grid column 3 for two schools, and column 1
    // directly after the count when there are none.
    test::SetCell(f, grid, schools + 1, 0, u"Genel");
    return f;
}

TEST_F(Texts, ComparisonSheetIndentsVisibleNodesByLevel)
{
    // The tree goes one level past the deepest that has a text column, has nodes with and without
    // an icon, and has a collapsed node whose child must disappear.
    FrameModel f = Comparison("TShowCoordCompTopicResultsFrm",
                              {{0, u"Kök [10]", 3, true},
                               {1, u"Alt [6]", -1, true},
                               {2, u"İki [5]", 0, true},
                               {3, u"Derin [4]", 0, true},
                               {4, u"Dört [3]", 0, true},
                               {5, u"Beş [2]", 0, true},
                               {6, u"Altıncı [1]", 2, true},
                               {7, u"Yedinci [1]", 5, false},
                               {1, u"Kapalı [4]", 4, false},
                               {2, u"Görünmez [4]", 0, false},
                               {0, u"İkinci [3]", 2, false}},
                              2);
    GridModel& g = f.grids.front();
    // Ten counts for eleven nodes, because the hidden node has no grid row. The count for "İkinci"
    // is therefore in grid row 10, not 11.
    const char16_t* counts[] = {u"12", u"6", u"5", u"4", u"3", u"2", u"1", u"", u"4", u"3"};
    for (int row = 1; row <= 10; ++row) {
        g.cell(0, row).text = counts[row - 1];
        if (row == 8) continue; // a visible node without results
        g.cell(1, row).text = u"45.50";
        g.cell(2, row).text = u"60.00";
        g.cell(3, row).text = u"52.75";
    }
    // One coloured cell has a value and the other, in the row without results, is empty. The
    // second shows that the colour is applied even where nothing is written.
    g.cell(1, 1).hasColor = true;
    g.cell(1, 1).color = colours::kRed;
    g.cell(1, 8).hasColor = true;
    g.cell(1, 8).color = colours::kRed;
    Workbook book;
    SheetExport x = test::ExportInto(book, false);
    // Supplies a small picture for any index, so the test needs no image files.
    x.listImage = [](int index) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(index * 20, 0, 0));
        return image;
    };
    // A leftover row from an earlier sheet. The comparison must start at the top of its new sheet
    // and ignore it.
    x.row = 40;
    WriteCoordComparison(x, f);
    ASSERT_EQ(book.sheetCount(), 1u);
    const Worksheet& s = book.sheet(0);
    EXPECT_EQ(x.sheet, &s);
    EXPECT_EQ(s.name(), u"Misc 24");
    // Title: two merged rows, the count title, one column per school and the general one.
    EXPECT_TRUE(Merged(s, 1, 1, 2, 8));
    EXPECT_EQ(TextAt(s, 1, 1), u"ShowTopicResultsFrm 7");
    EXPECT_EQ(TextAt(s, 1, 9), u"ShowTopicResultsFrm 0");
    // Sheet columns are the grid columns plus 9: the count in 9, the schools in 10 and 11, the
    // overall column in 12.
    EXPECT_TRUE(Merged(s, 1, 10, 2, 10));
    EXPECT_EQ(TextAt(s, 1, 10), u"Okul A");
    EXPECT_EQ(TextAt(s, 1, 12), u"Genel");
    EXPECT_TRUE(s.style(1, 12).wrap);
    EXPECT_TRUE(s.style(1, 11).bold);
    // Column 13 lies just past the overall column, so the heading style must stop before it.
    EXPECT_FALSE(s.style(1, 13).bold);
    // Ten visible nodes from row 3; the child of the collapsed node takes no row.
    EXPECT_EQ(x.row, 13);
    // A node's text starts at column level + 2 and is merged up to column 8. Level 0 spans 2 to 8
    // and level 3 spans 5 to 8.
    EXPECT_TRUE(Merged(s, 3, 2, 3, 8));
    EXPECT_EQ(TextAt(s, 3, 2), u"Kök [10]");
    EXPECT_EQ(TextAt(s, 4, 3), u"Alt [6]");
    EXPECT_EQ(TextAt(s, 6, 5), u"Derin [4]");
    EXPECT_TRUE(Merged(s, 6, 5, 6, 8));
    // Level 6 starts at 6 + 2 = 8 and fits in that one column. The next level would start at 9,
    // which holds the counts.
    EXPECT_EQ(TextAt(s, 9, 8), u"Altıncı [1]");
    // Deeper than six: no text.
    for (int c = 1; c <= 8; ++c) EXPECT_TRUE(IsEmpty(s, 10, c)) << c;
    // "Kapalı" is the ninth visible node, so it stands in row 2 + 9 = 11. Its child is skipped and
    // "İkinci" follows directly in row 12.
    EXPECT_EQ(TextAt(s, 11, 3), u"Kapalı [4]");
    EXPECT_EQ(TextAt(s, 12, 2), u"İkinci [3]");
    // Values: counts as integers, shares as reals in the grid's colour.
    EXPECT_EQ(IntAt(s, 3, 9), 12);
    EXPECT_EQ(RealAt(s, 3, 10), 45.5);
    EXPECT_EQ(s.style(3, 10).fontColor, 0xFF0000u);
    EXPECT_EQ(s.style(3, 9).fontColor, 0u);
    EXPECT_EQ(s.style(3, 10).horizontal, HorizontalAlignment::Right);
    EXPECT_EQ(RealAt(s, 12, 12), 52.75);
    // Grid row 10 lands in sheet row 12, next to the text of the same node. Counting the hidden
    // node would put the two out of step.
    EXPECT_EQ(IntAt(s, 12, 9), 3);
    // A node without results: no values, still aligned and coloured.
    for (int c = 9; c <= 12; ++c) EXPECT_TRUE(IsEmpty(s, 10, c)) << c;
    EXPECT_EQ(s.style(10, 10).horizontal, HorizontalAlignment::Right);
    EXPECT_EQ(s.style(10, 10).fontColor, 0xFF0000u);
    EXPECT_TRUE(IsEmpty(s, 13, 9));
    // Pictures in the column before the text (column 1 past level six); none
    // for a node without one.
    std::vector<std::pair<int, int>> at;
    // Row 4 is absent because its icon is -1, while row 5 has a picture although its icon is 0, so
    // zero is a real index. The column is level + 1, for example 7 for level 6 in row 9.
    for (const SheetPicture& p : s.pictures()) at.emplace_back(p.row, p.col);
    EXPECT_EQ(at, (std::vector<std::pair<int, int>>{
                      {3, 1}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 1}, {11, 2}, {12, 1}}));
    // Set-up: fonts, widths, margins and the top alignment of every used cell.
    EXPECT_EQ(s.columnWidth(1), 2.1);
    EXPECT_EQ(s.columnWidth(7), 2.1);
    EXPECT_EQ(s.columnWidth(8), 33);
    EXPECT_FALSE(s.columnWidth(9).has_value());
    EXPECT_EQ(s.defaultRowHeight(), 14);
    EXPECT_EQ(s.style(3, 2).fontSize, 8);
    EXPECT_EQ(s.style(1, 10).vertical, VerticalAlignment::Top);
    EXPECT_EQ(s.style(3, 1).vertical, VerticalAlignment::Top);
    EXPECT_EQ(s.style(12, 12).vertical, VerticalAlignment::Top);
    EXPECT_DOUBLE_EQ(s.margins().left, 0.45);
    EXPECT_DOUBLE_EQ(s.margins().top, 0.8);
    EXPECT_DOUBLE_EQ(s.margins().right, 0.1);
}

// A tree that shows no row would print its heading alone: no sheet. Without
// schools the overall column stands alone after the count.
TEST_F(Texts, AnEmptyTreeGetsNoSheetAndNoSchoolsLeaveTheOverallColumn)
{
    Workbook book;
    SheetExport x = test::ExportInto(book, false);
    WriteCoordComparison(x, Comparison("TShowCoordCompSubsectResultsFrm", {}, 0));
    EXPECT_EQ(book.sheetCount(), 0u);
    EXPECT_EQ(x.sheet, nullptr);
    // One root without an icon is the smallest tree that gets a sheet.
    const std::vector<Node> one{{0, u"Kök [3]", -1, true}};
    WriteCoordComparison(x, Comparison("TShowCoordCompSubsectResultsFrm", one, 0));
    // The same frame is written twice on purpose: a workbook cannot hold two sheets of one name,
    // so the second must get another.
    WriteCoordComparison(x, Comparison("TShowCoordCompSubsectResultsFrm", one, 0));
    ASSERT_EQ(book.sheetCount(), 2u);
    const Worksheet& s = book.sheet(0);
    EXPECT_EQ(s.name(), u"Misc 36");
    EXPECT_NE(book.sheet(1).name(), u"Misc 36");
    // Two heading rows and one node leave row 4 as the next free one.
    EXPECT_EQ(x.row, 4);
    EXPECT_EQ(TextAt(s, 1, 1), u"ShowSubsectResultsFrm 7");
    EXPECT_EQ(TextAt(s, 1, 10), u"Genel");
    EXPECT_TRUE(s.style(1, 10).bold);
    // With no schools the heading ends at column 10, so the bold range has to follow the number of
    // schools.
    EXPECT_FALSE(s.style(1, 11).bold);
    EXPECT_EQ(s.usedArea().lastRow, 3);
}

// Only the school and class text varies, because the sheet name depends on it; "-" means that no
// school was chosen.
FrameModel CombinedTitle(std::u16string schoolClass)
{
    return test::MakeFrame("TCombinedYGSLYSReportsHdrFrm", {{"Header", u"YGS-LYS"},
                                                            {"ExamNameLbl", u"Sınav"},
                                                            {"ExamName", u"Deneme"},
                                                            {"StaticText3", u"Tarih"},
                                                            {"ExamDate", u"01.02.2024"},
                                                            {"StaticText2", u"Okul/Şube"},
                                                            {"SchoolClassName", schoolClass},
                                                            {"StaticText4", u"Öğretmen"},
                                                            {"TeacherName", u"-"}});
}

// The twelve score types in column order. Index i belongs to sheet column 6 + i in the averages
// and 9 + i in the student rows.
const char* const kTypes[] = {"MF_1", "MF_2", "MF_3", "MF_4",  "TM_1",  "TM_2",
                              "TM_3", "TS_1", "TS_2", "DIL_1", "DIL_2", "DIL_3"};

// The result only borrows the frames, so the vector passed in must outlive it and must not be
// changed while the pointers are in use.
std::vector<const FrameModel*> Pointers(const std::vector<FrameModel>& frames)
{
    std::vector<const FrameModel*> out;
    out.reserve(frames.size());
    for (const FrameModel& f : frames) out.push_back(&f);
    return out;
}

TEST(CombinedSheets, ASectionRunsFromTheTitleBlockThroughTheStudents)
{
    std::vector<FrameModel> frames;
    frames.push_back(CombinedTitle(u"-"));
    FrameModel footer = test::MakeFrame("TCombinedYGSLYSFooterFrame", {{"StudentNameText", u"Okul/Şube"},
                                                                       {"Participants", u"Katılan"},
                                                                       {"ScoreTypeHeaderText", u"PUANLAR"},
                                                                       {"SelectScoreTypeLbl", u"Puan Türü"}});
    FrameItem combo = test::Named("LYSScoreType");
    combo.type = ControlType::ComboBox;
    for (const char* t : kTypes) {
        std::string name = t;
        for (char& ch : name)
            if (ch == '_') ch = '-';
        // Widening character by character is enough because the type names are plain ASCII.
        combo.items.push_back(std::u16string(name.begin(), name.end()));
        footer.add(test::Named(std::string(t) + "_Text", combo.items.back()));
    }
    // Index 5 is "TM-2", the type that the averages heading must name.
    combo.itemIndex = 5;
    footer.add(combo);
    frames.push_back(footer);
    for (int level = 0; level < 2; ++level) {
        FrameModel avg = test::MakeFrame("TCombinedYGSLYSAvrgFrame",
                                         {{"ItemNameTxt", level == 0 ? u"Genel" : u"Okul A"}, {"Participants", u""}});
        // Three types stand apart from the rest: index 0 is empty, index 3 is negative and index 4
        // is coloured. They land in columns 6, 9 and 10.
        for (int i = 0; i < 12; ++i) {
            FrameItem v = test::Named(std::string(kTypes[i]) + "_Text", i == 0 ? u"" : u"250.125");
            if (i == 3) v.caption = u"-1.500";
            if (i == 4) v.color = colours::kRed;
            avg.add(v);
            avg.add(test::Named(std::string(kTypes[i]) + "_Order", u"2 / 7"));
        }
        if (level == 1) avg.item("Participants")->caption = u"7";
        frames.push_back(avg);
    }
    FrameModel header = test::MakeFrame("TCombinedYGSLYSHeaderFrame", {{"SchoolNameText", u"Okul"},
                                                                       {"ClassNameText", u"Şube"},
                                                                       {"StNoText", u"No"},
                                                                       {"StudentNameText", u"Ad"},
                                                                       {"ScoreTypeHeaderText", u"PUANLAR"}});
    for (const char* t : kTypes) header.add(test::Named(std::string(t) + "_Text", u"C"));
    frames.push_back(header);
    for (int k = 0; k < 3; ++k) {
        FrameModel row = test::MakeFrame("TCombinedYGSLYSFrame", {{"SchoolNameText", u"Okul A"},
                                                                  {"ClassNameText", u"12A"},
                                                                  {"StNoText", u"0105"},
                                                                  {"StudentNameText", u"Ayşe Kaya"}});
        // Thirteen cells for twelve types. The last one would fall in column 9 + 12 = 21, past the
        // table, and must not be written.
        for (int i = 0; i < 13; ++i) {
            // "-" and "000.000" both mean no score here, so columns 9 + 2 = 11 and 9 + 7 = 16 must
            // stay blank, together with the text beneath them in column 11.
            test::SetCell(row, "ScoresGrid", i, 0, i == 2 ? u"-" : i == 7 ? u"000.000" : u"301.500");
            test::SetCell(row, "ScoresGrid", i, 1, u"1-4");
        }
        frames.push_back(row);
    }
    // A component of no known class leaves no trace.
    frames.push_back(test::MakeFrame("TStReportsHdrFrm", {{"Header", u"Karne"}}));

    Workbook book;
    SheetExport x = test::ExportInto(book, false);
    // The last column of the section. The title is merged up to it and the bold style reaches it.
    x.lastCol = 20;
    WalkCombinedFrames(x, Pointers(frames));
    ASSERT_EQ(book.sheetCount(), 1u);
    const Worksheet& s = book.sheet(0);
    // The title block takes rows 1 to 5, the averages heading 2, two averages 4, the blank row 1,
    // the captions 2 and three students 6. That is 20 rows, so the next free one is 21.
    EXPECT_EQ(x.row, 21);
    // No school ("-"): the sheet is named after the report.
    EXPECT_EQ(s.name(), u"YGS-LYS");
    EXPECT_TRUE(Merged(s, 1, 1, 1, 20));
    EXPECT_EQ(TextAt(s, 1, 1), u"YGS-LYS");
    EXPECT_TRUE(Merged(s, 3, 14, 3, 16));
    EXPECT_TRUE(Merged(s, 4, 14, 4, 20));
    EXPECT_EQ(TextAt(s, 3, 12), u"Tarih");
    EXPECT_EQ(s.style(4, 12).horizontal, HorizontalAlignment::Right);
    EXPECT_TRUE(IsEmpty(s, 5, 1));
    // Averages heading at 6-7.
    EXPECT_TRUE(Merged(s, 6, 6, 6, 20));
    // The heading joins the score caption with the label and the chosen entry of the combo box,
    // blank before the closing bracket included.
    EXPECT_EQ(TextAt(s, 6, 6), u"PUANLAR [Puan Türü : TM-2 ]");
    EXPECT_EQ(TextAt(s, 7, 6), u"MF-1");
    EXPECT_EQ(TextAt(s, 7, 17), u"DIL-3");
    // The captions end at 6 + 11 = 17, although the heading above them is merged up to column 20.
    EXPECT_TRUE(IsEmpty(s, 7, 18));
    // Averages at 8-9 and 10-11: an empty count is 0; only scores above 0.
    EXPECT_EQ(IntAt(s, 8, 5), 0);
    EXPECT_EQ(IntAt(s, 10, 5), 7);
    EXPECT_TRUE(IsEmpty(s, 8, 6));
    // When a score is blank, the order text below it is left out too, although the frame has one.
    EXPECT_TRUE(IsEmpty(s, 9, 6));
    EXPECT_EQ(s.style(8, 6).horizontal, HorizontalAlignment::Center);
    EXPECT_TRUE(IsEmpty(s, 8, 9));
    EXPECT_EQ(RealAt(s, 8, 7), 250.125);
    EXPECT_EQ(TextAt(s, 9, 7), u"2 / 7");
    EXPECT_EQ(s.style(9, 7).fontSize, 8);
    EXPECT_EQ(s.style(8, 10).fontColor, 0xFF0000u);
    EXPECT_TRUE(s.style(11, 20).bold);
    // Row 12 empty, captions at 13-14, students from 15.
    EXPECT_TRUE(IsEmpty(s, 12, 1));
    EXPECT_TRUE(Merged(s, 13, 9, 13, 20));
    EXPECT_EQ(TextAt(s, 14, 20), u"C");
    for (int r : {15, 17, 19}) {
        EXPECT_TRUE(Merged(s, r, 1, r + 1, 4));
        // The student number stays text, since as a number "0105" would lose its leading zero.
        EXPECT_EQ(TextAt(s, r, 6), u"0105");
        EXPECT_EQ(RealAt(s, r, 9), 301.5);
        EXPECT_EQ(TextAt(s, r + 1, 9), u"1-4");
        EXPECT_TRUE(IsEmpty(s, r, 11));
        EXPECT_TRUE(IsEmpty(s, r + 1, 11));
        EXPECT_TRUE(IsEmpty(s, r, 16));
        EXPECT_EQ(RealAt(s, r, 20), 301.5);
        EXPECT_TRUE(IsEmpty(s, r, 21));
        EXPECT_FALSE(s.style(r, 1).bold);
    }
    EXPECT_TRUE(IsEmpty(s, 21, 1));

    // A second "-" title keeps the sheet's own name.
    frames = {CombinedTitle(u"-")};
    WalkCombinedFrames(x, Pointers(frames));
    ASSERT_EQ(book.sheetCount(), 2u);
    // "-" says only that there is no school and must not end up as the name of the sheet.
    EXPECT_NE(book.sheet(1).name(), u"-");
    // The second title starts again at row 1 of its own sheet and leaves row at 6, where the first
    // averages heading would go.
    EXPECT_EQ(x.row, 6);
}

// A sheet is opened only by a title frame. Without one these frames must be passed over, with no
// sheet created and nothing written through a null sheet.
TEST(CombinedSheets, FramesBeforeTheFirstTitleHaveNowhereToGo)
{
    std::vector<FrameModel> frames;
    frames.push_back(test::MakeFrame("TCombinedYGSLYSAvrgFrame", {{"ItemNameTxt", u"Genel"}}));
    frames.push_back(test::MakeFrame("TCombinedYGSLYSFrame", {{"SchoolNameText", u"Okul"}}));
    Workbook book;
    SheetExport x = test::ExportInto(book, false);
    x.lastCol = 20;
    WalkCombinedFrames(x, Pointers(frames));
    EXPECT_EQ(book.sheetCount(), 0u);
    // Row stays at its starting value, so a title that came later would still begin at the top.
    EXPECT_EQ(x.row, 1);
}

} // namespace
} // namespace zembrik
