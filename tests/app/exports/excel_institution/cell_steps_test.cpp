// The text conversions, the shown text of an item, the file name and the
// cell steps' looks.

#include "sheet_fixtures.h"

#include "exports/excel_institution/cell_steps.h"
#include "exports/excel_institution/report_workbooks.h"
#include "model/utf.h"
#include "platform/text_measurer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zembrik {
namespace {

TEST(ShownText, IsTheChosenItemOfAComboAndTheCaptionOfAnythingElse)
{
    FrameModel f = test::MakeFrame("T", {{"Label", u"Puan"}});
    FrameItem combo;
    combo.name = "Types";
    combo.type = ControlType::ComboBox;
    combo.items = {u"MF-1", u"TM-2"};
    combo.caption = u"not shown";
    combo.itemIndex = 1;
    f.add(combo);
    EXPECT_EQ(ShownText(f, "Label"), u"Puan");
    EXPECT_EQ(ShownText(f, "types"), u"TM-2");
    f.item("Types")->itemIndex = -1;
    EXPECT_EQ(ShownText(f, "Types"), u"not shown");
    f.item("Types")->itemIndex = 5;
    EXPECT_EQ(ShownText(f, "Types"), u"not shown");
    EXPECT_EQ(ShownText(f, "Missing"), u"");
    f.item("Label")->color = colours::kRed;
    EXPECT_EQ(ItemSheetColour(f, "Label"), 0xFF0000u);
    EXPECT_EQ(ItemSheetColour(f, "Missing"), 0u);
    EXPECT_EQ(SheetColour(FrameColor{0x12, 0x34, 0x56}), 0x123456u);
}

TEST(ReportWorkbookPath, IsTheTitleAndTheTimeToTheSecondInTheLogFolder)
{
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    const std::filesystem::path log = "/work/log";
    EXPECT_EQ(ReportFilePath(log, u"Rapor", t, ".xlsx"), log / "Rapor_20240305_090703.xlsx");
    EXPECT_EQ(ReportFilePath(log, u"", t, ".xlsx"), log / "_20240305_090703.xlsx");
    // A title from a language file never leaves the folder or names a folder.
    const std::filesystem::path odd = ReportFilePath(log, u"../Kurum/Raporu", t, ".xlsx");
    EXPECT_EQ(odd.parent_path(), log);
    EXPECT_EQ(odd.filename().string().find('/'), std::string::npos);
    EXPECT_FALSE(odd.filename().string().starts_with("."));
}

TEST(CellSteps, MergedBlocksCarryTheirLookAndValueOnTheTopLeftCell)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    CellLook look;
    look.bold = true;
    look.horizontal = kAlignRight;
    look.vertical = kAlignCentre;
    look.size = 8;
    look.colour = 0xFF0000;
    MergedLabelBlock(s, 2, 3, 4, 5, u"007", CellAs::Integer, look);
    EXPECT_TRUE(test::Merged(s, 2, 3, 4, 5));
    EXPECT_EQ(test::IntAt(s, 2, 3), 7);
    const CellStyle st = s.style(2, 3);
    EXPECT_TRUE(st.bold);
    EXPECT_EQ(st.horizontal, HorizontalAlignment::Right);
    EXPECT_EQ(st.vertical, VerticalAlignment::Center);
    EXPECT_EQ(st.fontSize, 8);
    EXPECT_EQ(st.fontColor, 0xFF0000u);

    SetUpSheetFont(s, 10, 15);
    LabelCell(s, 6, 1, u"x", CellAs::Text);
    EXPECT_EQ(s.style(6, 1).fontName, "Verdana");
    EXPECT_EQ(s.style(6, 1).fontSize, 10);
    EXPECT_EQ(s.defaultRowHeight(), 15);
    LabelCell(s, 7, 1, u"abc", CellAs::Real);
    EXPECT_EQ(test::RealAt(s, 7, 1), 0.0);

    GridModel g;
    g.cell(1, 0).text = u"45.50";
    g.cell(1, 0).hasColor = true;
    g.cell(1, 0).color = colours::kRed;
    StyledGridCell(s, 8, 2, g, 1, 0, CellAs::Real);
    EXPECT_EQ(test::RealAt(s, 8, 2), 45.5);
    EXPECT_EQ(s.style(8, 2).fontColor, 0xFF0000u);
    StyledGridCell(s, 8, 3, g, 2, 0, CellAs::Real, true);
    EXPECT_TRUE(test::IsEmpty(s, 8, 3));
    StyledGridCell(s, 8, 4, g, 2, 0, CellAs::Real, false);
    EXPECT_EQ(test::RealAt(s, 8, 4), 0.0);
}

// A net with its open-ended items' points goes in as the net, a number, the
// points shown after it by the cell's format; the shown text is what the
// list shows, and a column fitted to it is as wide as that text.
TEST(CellSteps, ANetWithItsOpenPointsIsTheNetShowingThePoints)
{
    struct Case {
        std::u16string text;
        CellAs as;
        double value;
        std::string format, shown;
    };
    const Case cases[] = {
        {u"49.00 [0.25]", CellAs::Real, 49, "0.00\" [0.25]\"", "49.00 [0.25]"},
        {u" 7.25 [3.40]", CellAs::Figure, 7.25, "0.00\" [3.40]\"", "7.25 [3.40]"},
        {u"-2.5 [1]", CellAs::Real, -2.5, "0.0\" [1]\"", "-2.5 [1]"},
        {u"2984.12 [12.00]", CellAs::Figure, 2984.12, "0.00\" [12.00]\"", "2984.12 [12.00]"},
    };
    Workbook book;
    Worksheet& s = book.addWorksheet();
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        LabelCell(s, row, 1, c.text, c.as);
        EXPECT_EQ(test::RealAt(s, row, 1), c.value);
        EXPECT_EQ(s.style(row, 1).numberFormat, c.format);
        EXPECT_EQ(ShownNumber(c.value, c.format), c.shown);
        ++row;
    }
    // Texts that are no such pair keep their ways.
    LabelCell(s, row, 1, u"%45.00 [%25.00]", CellAs::Figure);
    EXPECT_EQ(test::TextAt(s, row, 1), u"%45.00 [%25.00]");
    LabelCell(s, row + 1, 1, u"12.50", CellAs::Figure);
    EXPECT_EQ(s.style(row + 1, 1).numberFormat, "");
    // The fitted column holds the widest shown text, the note included.
    TextMeasurer measure;
    const CellStyle& style = s.style(4, 1);
    const double widest = measure.widthPx(0, style, "2984.12 [12.00]");
    s.column(1).autofitColumns();
    ASSERT_TRUE(s.columnWidth(1).has_value());
    EXPECT_GE(*s.columnWidth(1), ColumnWidthForTextPx(widest) - 0.01);
}

} // namespace
} // namespace zembrik
