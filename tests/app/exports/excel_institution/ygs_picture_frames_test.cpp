// The YGS-format score frames, the question difficulty rows with their bar
// pictures and the exam statistics with the picture of its score bands.

#include "sheet_fixtures.h"

#include "app/support/report_fixture.h"

#include "exports/excel_institution/picture_frames.h"
#include "exports/excel_institution/ygs_frames.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace zembrik {
namespace {

using test::IntAt;
using test::IsEmpty;
using test::Merged;
using test::RealAt;
using test::TextAt;

// No section title runs in these tests, so the last column is set by hand; row styles reach as far
// as it says.
struct YgsSheet : ::testing::Test {
    Workbook book;
    SheetExport x = test::ExportInto(book);
    Worksheet& s = *x.sheet;
    void SetUp() override { x.lastCol = 19; }
};

// Score type k goes to column 5 + k, so 1 to 6 fill columns 6 to 11. Tests 1 to 4 follow in 12 to
// 15 and Sect_0 comes last, in 16. Each figure has its order text in the row below.
TEST_F(YgsSheet, AverageRowWritesOnlyValuesThatCountWithTheTextUnderThem)
{
    FrameModel avg = test::MakeFrame("TYGSAvrgFrame", {{"ItemNameTxt", u"Okul A"}, {"Participants", u"0"}});
    // The first three do not count as scores: a dash, a zero and an empty text. 0.001 is the
    // smallest that three decimals can show and does count; the last is a word.
    const char16_t* types[] = {u"-", u"0.000", u"", u"0.001", u"245.125", u"abc"};
    for (int k = 1; k <= 6; ++k) {
        FrameItem v;
        v.name = "YGS_" + std::to_string(k) + "_Text";
        v.caption = types[k - 1];
        // Score type 5 alone is red, which must show in column 10 and not in its neighbour 9.
        v.color = k == 5 ? colours::kRed : colours::kBlack;
        avg.add(v);
        FrameItem o;
        o.name = "YGS_" + std::to_string(k) + "_Order";
        o.caption = u"3 / 9";
        avg.add(o);
    }
    const char16_t* tests[] = {u"12.50", u" 9.50", u"-2.25", u"Geometri", u""};
    // The frame names its tests by number, and number 0 stands after the others, so the empty
    // caption belongs to Sect_0 and to column 16.
    const int testNumbers[] = {1, 2, 3, 4, 0};
    for (int t = 0; t < 5; ++t) {
        FrameItem v;
        v.name = "Sect_" + std::to_string(testNumbers[t]) + "_Text";
        v.caption = tests[t];
        avg.add(v);
        FrameItem o;
        o.name = "Sect_" + std::to_string(testNumbers[t]) + "_Order";
        o.caption = u"5.0-2.0-1.0";
        avg.add(o);
    }
    x.row = 9;
    WriteYgsAverages(x, avg);
    EXPECT_EQ(x.row, 11);
    EXPECT_TRUE(Merged(s, 9, 1, 10, 4));
    EXPECT_TRUE(Merged(s, 9, 5, 10, 5));
    // No participants: column 5 stays empty.
    EXPECT_TRUE(IsEmpty(s, 9, 5));
    // A value that does not count takes its order text with it: each of these had "3 / 9" beneath,
    // yet both rows stay empty. The cells are still centred.
    for (int c : {6, 7, 8}) {
        EXPECT_TRUE(IsEmpty(s, 9, c)) << c;
        EXPECT_TRUE(IsEmpty(s, 10, c)) << c;
        EXPECT_EQ(s.style(9, c).horizontal, HorizontalAlignment::Center) << c;
    }
    EXPECT_EQ(TextAt(s, 10, 9), u"3 / 9");
    // Words in a score type's place (no score) stand as the row shows them.
    EXPECT_EQ(TextAt(s, 9, 11), u"abc");
    EXPECT_EQ(s.style(10, 9).fontSize, 8);
    EXPECT_EQ(s.style(9, 10).fontColor, 0xFF0000u);
    EXPECT_EQ(s.style(9, 9).fontColor, 0u);
    // Figures are numbers shown with the decimals they had, whether they
    // stood with a leading blank or a sign; a name stays text, an empty
    // label writes nothing.
    struct Figure {
        int col;
        double value;
        const char* format;
    };
    // The format follows the decimals of the caption: "245.125" gives three and "12.50" two, so
    // the trailing zero still shows although the value is 12.5.
    for (const Figure& f : {Figure{9, 0.001, "0.000"}, Figure{10, 245.125, "0.000"}, Figure{12, 12.5, "0.00"},
                            Figure{13, 9.5, "0.00"}, Figure{14, -2.25, "0.00"}}) {
        EXPECT_EQ(RealAt(s, 9, f.col), f.value) << f.col;
        EXPECT_EQ(s.style(9, f.col).numberFormat, f.format) << f.col;
    }
    EXPECT_EQ(TextAt(s, 9, 15), u"Geometri");
    EXPECT_EQ(TextAt(s, 10, 15), u"5.0-2.0-1.0");
    EXPECT_TRUE(IsEmpty(s, 9, 16));
    // The order text was set for this test as well, but it is dropped along with the empty label.
    EXPECT_TRUE(IsEmpty(s, 10, 16));
    // Bold to the last column, empty ones included.
    EXPECT_TRUE(s.style(9, 19).bold);

    // The same frame is written again at rows 11 and 12 with only the count changed, to show that
    // a count above zero is written as an integer.
    avg.item("Participants")->caption = u"12";
    WriteYgsAverages(x, avg);
    EXPECT_EQ(IntAt(s, 11, 5), 12);
}

// Two layouts are checked. The statistics titles have the score types in columns 6 to 11 and the
// tests in 12 to 16; the student table has both three columns further right, in 9 to 14 and 15 to
// 19.
TEST_F(YgsSheet, HeadingsAndStudentRowsFollowTheFixedColumns)
{
    FrameModel footer = test::MakeFrame("TYGSFooterFrame", {{"SelectScoreTypeLbl", u"Puan Türü"},
                                                            {"ScoreTypeHeaderText", u"PUANLAR"},
                                                            {"BasicLessonsText", u"TESTLER"},
                                                            {"StudentNameText", u"İstatistik"},
                                                            {"Participants", u"Katılan"},
                                                            {"ScoreTypeExp", u"Sıra"},
                                                            {"BasicLessonsExp", u"D-Y-B"}});
    FrameItem combo;
    combo.name = "YGSScoreType";
    combo.type = ControlType::ComboBox;
    combo.items = {u"YGS-1", u"YGS-2"};
    // An index of -1 means that nothing is chosen in the combo, so only its label and the
    // separator can be written.
    combo.itemIndex = -1;
    footer.add(combo);
    for (int k = 1; k <= 6; ++k) footer.add(test::Named("YGS_" + std::to_string(k) + "_Text", u"Y"));
    for (int k = 0; k <= 4; ++k) footer.add(test::Named("Sect_" + std::to_string(k) + "_Text", u"T"));
    // A caption of its own shows that Sect_0 is written after the four tests and not before them.
    footer.item("Sect_0_Text")->caption = u"Toplam";
    // The chosen score type takes row 6 on its own, so the titles below merge over rows 7 and 8
    // only, and the next free row is 9.
    x.row = 6;
    WriteYgsFooter(x, footer);
    EXPECT_EQ(x.row, 9);
    // An empty combo ends the text with the separator.
    EXPECT_EQ(TextAt(s, 6, 1), u"Puan Türü : ");
    EXPECT_TRUE(Merged(s, 6, 1, 6, 4));
    EXPECT_TRUE(IsEmpty(s, 6, 5));
    EXPECT_TRUE(Merged(s, 6, 6, 6, 11));
    EXPECT_TRUE(Merged(s, 6, 12, 6, 16));
    EXPECT_TRUE(Merged(s, 7, 1, 8, 4));
    EXPECT_TRUE(Merged(s, 7, 5, 8, 5));
    EXPECT_EQ(TextAt(s, 8, 6), u"Y");
    EXPECT_EQ(TextAt(s, 8, 15), u"T");
    EXPECT_EQ(TextAt(s, 8, 16), u"Toplam");
    EXPECT_TRUE(s.style(8, 19).bold);
    // Index 1 is the second item, "YGS-2". The second footer starts at row 9, where the first one
    // stopped.
    footer.item("YGSScoreType")->itemIndex = 1;
    WriteYgsFooter(x, footer);
    EXPECT_EQ(TextAt(s, 9, 1), u"Puan Türü : YGS-2");

    FrameModel header = test::MakeFrame("TYGSHeaderFrame", {{"SchoolNameText", u"Okul"},
                                                            {"ClassNameText", u"Şube"},
                                                            {"StNoText", u"No"},
                                                            {"StudentNameText", u"Ad"},
                                                            {"ScoreTypeHeaderText", u"PUANLAR"},
                                                            {"BasicLessonsText", u"TESTLER"}});
    for (int k = 0; k <= 4; ++k) header.add(test::Named("Sect_" + std::to_string(k) + "_Text", u"T"));
    header.item("Sect_0_Text")->caption = u"Toplam";
    // Row 20 is clear of both footers, which end at row 11. The header leaves it empty, puts its
    // titles in 21 to 23 and stops at 24.
    x.row = 20;
    WriteYgsHeader(x, header);
    EXPECT_EQ(x.row, 24);
    EXPECT_TRUE(IsEmpty(s, 20, 1));
    EXPECT_TRUE(Merged(s, 21, 1, 23, 4));
    EXPECT_TRUE(Merged(s, 21, 7, 23, 8));
    EXPECT_TRUE(Merged(s, 21, 9, 21, 14));
    EXPECT_TRUE(Merged(s, 21, 15, 21, 19));
    EXPECT_EQ(TextAt(s, 23, 18), u"T");
    EXPECT_EQ(TextAt(s, 23, 19), u"Toplam");

    FrameModel row = test::MakeFrame("TYGSFrame", {{"SchoolNameText", u"Okul A"},
                                                   {"ClassNameText", u"12A"},
                                                   {"StNoText", u"15"},
                                                   {"StudentNameText", u"Ayşe Kaya"}});
    // Grid columns 0 to 5 go to sheet columns 9 to 14. The dash and "000.000" leave columns 10 and
    // 12 empty, while 0.001 is kept.
    const char16_t* scores[] = {u"301.250", u"-", u"0.001", u"000.000", u"250.500", u"199.990"};
    for (int c = 0; c < 6; ++c) {
        test::SetCell(row, "ScoresGrid", c, 0, scores[c]);
        test::SetCell(row, "ScoresGrid", c, 1, u"1-2-3");
    }
    // The tests and the whole exam stand in their own grid columns among
    // the subsection places, which these eleven columns leave out.
    const struct {
        int grid;
        const char16_t* net;
    } places[] = {{6, u"30.25"}, {7, u" 8.75"}, {12, u"-1.25"}, {15, u"12.00"}, {19, u"60.00"}};
    // Grid columns 6, 7, 12, 15 and 19 go to sheet columns 15 to 19 in that order.
    for (const auto& p : places) {
        test::SetCell(row, "ScoresGrid", p.grid, 0, p.net);
        test::SetCell(row, "ScoresGrid", p.grid, 1, u"31-3-6");
    }
    // The places between are filled with a net of their own, so a writer that took the grid
    // columns one after another would be caught: column 17 would show 0.75 instead of -1.25.
    for (int c : {8, 9, 10, 11, 13, 14, 16, 17, 18}) test::SetCell(row, "ScoresGrid", c, 0, u" 0.75");
    x.row = 24;
    WriteYgsRow(x, row);
    EXPECT_EQ(x.row, 26);
    EXPECT_EQ(TextAt(s, 24, 6), u"15");
    EXPECT_TRUE(Merged(s, 24, 7, 25, 8));
    EXPECT_FALSE(s.style(24, 1).bold);
    EXPECT_TRUE(s.style(24, 19).wrap);
    EXPECT_EQ(RealAt(s, 24, 9), 301.25);
    EXPECT_EQ(TextAt(s, 25, 9), u"1-2-3");
    EXPECT_TRUE(IsEmpty(s, 24, 10));
    // The dash also drops the text beneath it, though the grid has "1-2-3" there.
    EXPECT_TRUE(IsEmpty(s, 25, 10));
    EXPECT_EQ(RealAt(s, 24, 11), 0.001);
    EXPECT_TRUE(IsEmpty(s, 24, 12));
    EXPECT_EQ(RealAt(s, 24, 15), 30.25);
    EXPECT_EQ(RealAt(s, 24, 16), 8.75);
    EXPECT_EQ(RealAt(s, 24, 17), -1.25);
    EXPECT_EQ(RealAt(s, 24, 18), 12.0);
    EXPECT_EQ(RealAt(s, 24, 19), 60.0);
    EXPECT_EQ(s.style(24, 16).numberFormat, "0.00");
    EXPECT_EQ(TextAt(s, 25, 19), u"31-3-6");
    EXPECT_TRUE(IsEmpty(s, 24, 20));
}

// Paints only the gauges, red on white, at the frame's size times the scale. The painter is scaled
// as well, so the gauges keep their coordinates in the frame.
QImage Painted(const FrameModel& frame, int scale)
{
    QImage image(frame.w * scale, frame.h * scale, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(scale, scale);
    for (const GaugeModel& g : frame.gauges) p.fillRect(g.x, g.y, g.w, g.h, Qt::red);
    return image;
}

// The question takes columns 1 and 2, the empty count 3, the options A to E columns 4 to 8, the
// bar 9 and the percentage 10. The header and the row share these columns.
TEST(DifficultySheet, RowsMarkTheCorrectOptionAndPlaceTheirBar)
{
    Workbook book;
    SheetExport x = test::ExportInto(book);
    x.lastCol = 10;
    // The row's bar is a picture, so the export needs a painter before the row is written.
    x.paintFrame = Painted;
    Worksheet& s = *x.sheet;
    FrameModel header = test::MakeFrame("TQuestionDifficultyHeaderFrame", {{"OuestionsText", u"Sıralama"},
                                                                           {"NumEmpty", u"Boş"},
                                                                           {"NumA", u"A"},
                                                                           {"NumB", u"B"},
                                                                           {"NumC", u"C"},
                                                                           {"NumD", u"D"},
                                                                           {"NumE", u"E"},
                                                                           {"QDiff", u"Zorluk"},
                                                                           {"QDiffText", u"(%)"}});
    // D and E have the same grey, yet only E's column 8 takes it over; D's column 7 stays black.
    header.item("NumE")->color = FrameColor{128, 128, 128};
    header.item("NumD")->color = FrameColor{128, 128, 128};
    // Row 5 is left empty and the titles go to row 6, so the first question starts at 7.
    x.row = 5;
    WriteDifficultyHeader(x, header);
    EXPECT_EQ(x.row, 7);
    EXPECT_TRUE(IsEmpty(s, 5, 1));
    EXPECT_TRUE(Merged(s, 6, 1, 6, 2));
    EXPECT_EQ(TextAt(s, 6, 1), u"Sıralama");
    EXPECT_EQ(TextAt(s, 6, 3), u"Boş");
    EXPECT_EQ(TextAt(s, 6, 10), u"(%)");
    EXPECT_EQ(s.style(6, 8).fontColor, 0x808080u);
    EXPECT_EQ(s.style(6, 7).fontColor, 0u);
    EXPECT_TRUE(s.style(6, 10).bold);

    FrameModel q = test::MakeFrame("TQuestionDifficultyFrame", {{"QNumText", u"Soru 1 ( Türkçe 1 )"},
                                                                {"NEmpty", u"*"},
                                                                {"NA", u"12"},
                                                                {"NB", u"3"},
                                                                {"NC", u""},
                                                                {"ND", u"4"},
                                                                {"NE", u"0"},
                                                                {"QDiffTxt", u"35.50"}});
    // The correct option is marked by bold without italic. B has exactly that, D has both and so
    // does not count, and C pairs the mark with an empty count.
    q.item("NB")->font.bold = true;
    q.item("ND")->font.bold = true;
    q.item("ND")->font.italic = true;
    q.item("NC")->font.bold = true;
    // The bar lies inside the 700 x 40 frame that MakeFrame gives, from x 494 to 594 and y 5 to
    // 17.
    GaugeModel bar;
    bar.name = "QDiff";
    bar.x = 494;
    bar.y = 5;
    bar.w = 100;
    bar.h = 12;
    q.gauges.push_back(bar);
    WriteDifficultyRow(x, q);
    EXPECT_EQ(x.row, 8);
    EXPECT_TRUE(Merged(s, 7, 1, 7, 2));
    // A cancelled question's star is written as 0.
    EXPECT_EQ(IntAt(s, 7, 3), 0);
    EXPECT_EQ(IntAt(s, 7, 4), 12);
    EXPECT_TRUE(s.style(7, 5).bold);
    EXPECT_FALSE(s.style(7, 4).bold);
    // Bold and italic is not the correct option's mark.
    EXPECT_FALSE(s.style(7, 7).bold);
    // An empty count: no value, still centred and bold.
    EXPECT_TRUE(IsEmpty(s, 7, 6));
    EXPECT_TRUE(s.style(7, 6).bold);
    EXPECT_EQ(s.style(7, 6).horizontal, HorizontalAlignment::Center);
    EXPECT_EQ(IntAt(s, 7, 8), 0);
    // The bar's cell has no value of its own; the picture is placed over it.
    EXPECT_TRUE(IsEmpty(s, 7, 9));
    // The percentage goes in as text, unlike the counts, which are integers.
    EXPECT_EQ(TextAt(s, 7, 10), u"35.50");
    // A failed size check has to end the test here, as front() on an empty list is undefined.
    ASSERT_EQ(s.pictures().size(), 1u);
    const SheetPicture& pic = s.pictures().front();
    EXPECT_EQ(pic.row, 7);
    EXPECT_EQ(pic.col, 9);
    // The picture is cut to the bar's own 100 x 12 pixels and does not show the whole frame.
    EXPECT_EQ(pic.pixelWidth, 100);
    EXPECT_EQ(pic.pixelHeight, 12);
    EXPECT_EQ(s.style(7, 9).vertical, VerticalAlignment::Center);
}

TEST(StatsSheet, StatisticsSitBesideThePictureOfTheScoreBands)
{
    // The text tables are shared by all tests, so the destructor clears them on every way out,
    // including a failed assertion that returns early. They have to be installed before the
    // statistics are written, since the words for a missing score come from them.
    const struct MarkerTexts {
        MarkerTexts() { InstallMarkerTexts(); }
        ~MarkerTexts() { ClearTextTables(); }
    } texts;
    Workbook book;
    SheetExport x = test::ExportInto(book);
    x.lastCol = 10;
    x.paintFrame = Painted;
    Worksheet& s = *x.sheet;
    FrameModel f = test::MakeFrame("TExamStatsFrame", {{"StaticText1", u"Öğrenci Dağılımı "},
                                                       {"StatsLabel", u" İstatistik"},
                                                       {"ValueLabel", u"Değer"},
                                                       {"NumScanLbl", u" Tarama Sayısı"},
                                                       {"NumScan", u"42"},
                                                       {"AvrScoreLbl", u" Ortalama Puan"},
                                                       {"AverageScore", u"12.50"},
                                                       {"StdDevLbl", u" Standart Sapma"},
                                                       {"StdDev", u" 3.25"},
                                                       {"LeastLbl", u" En Düşük Puan"},
                                                       {"MinScore", u"-"},
                                                       {"HighestLbl", u" En Yüksek Puan"},
                                                       {"MaxScore", u"99.75"}});
    // The default 700 x 40 frame is too low for the score bands, which reach down to y 186.
    f.w = 713;
    f.h = 243;
    FrameItem count = test::Placed("Num0_20", 370, 34, 40, 16);
    f.add(count);
    FrameItem band = test::Placed("StaticText14", 380, 166, 280, 20);
    f.add(band);
    GaugeModel g;
    g.name = "Dist81_100";
    g.x = 622;
    g.y = 52;
    g.w = 17;
    g.h = 89;
    f.gauges.push_back(g);
    // The area is the smallest rectangle around the count, the band text and the gauge. Left is
    // 370 and top 34, both from the count; right is 380 + 280 = 660 and bottom 166 + 20 = 186,
    // both from the band text. That gives 290 x 152.
    EXPECT_EQ(ScoreBandArea(f), QRect(370, 34, 290, 152));
    x.row = 5;
    WriteExamStats(x, f);
    // The row is left on the last line written, 13, and not on the one after it as the other
    // writers here do.
    EXPECT_EQ(x.row, 13);
    // The title stands above the picture, which starts two rows lower in the same column.
    EXPECT_TRUE(Merged(s, 6, 6, 6, 9));
    EXPECT_EQ(TextAt(s, 6, 6), u"Öğrenci Dağılımı ");
    EXPECT_TRUE(s.style(6, 6).bold);
    EXPECT_TRUE(IsEmpty(s, 7, 1));
    EXPECT_EQ(TextAt(s, 8, 1), u" İstatistik");
    EXPECT_EQ(s.style(8, 1).horizontal, HorizontalAlignment::Left);
    EXPECT_EQ(TextAt(s, 8, 3), u"Değer");
    // One title row and five figures make six rows. Each label is merged over columns 1 and 2,
    // with its value in column 3.
    for (int row = 8; row <= 13; ++row) EXPECT_TRUE(Merged(s, row, 1, row, 2)) << row;
    EXPECT_EQ(IntAt(s, 9, 3), 42);
    EXPECT_EQ(RealAt(s, 10, 3), 12.5);
    // The caption has a leading blank, which must not turn the figure into text.
    EXPECT_EQ(RealAt(s, 11, 3), 3.25);
    // Nobody scored: no score, in the lists' words, and no 0.
    EXPECT_EQ(TextAt(s, 12, 3), Marker("NoForm", "SittingScoreTexts", 0));
    EXPECT_EQ(RealAt(s, 13, 3), 99.75);
    EXPECT_TRUE(s.style(13, 3).bold);
    EXPECT_FALSE(s.style(13, 1).bold);
    EXPECT_EQ(TextAt(s, 13, 1), u" En Yüksek Puan");
    ASSERT_EQ(s.pictures().size(), 1u);
    EXPECT_EQ(s.pictures()[0].row, 8);
    EXPECT_EQ(s.pictures()[0].col, 6);
    // Shown at the area's 290 x 152 pixels, with 300 ppi or more for printing.
    const SheetPicture& p = s.pictures()[0];
    EXPECT_DOUBLE_EQ(p.pixelWidth * p.scale, 290);
    EXPECT_DOUBLE_EQ(p.pixelHeight * p.scale, 152);
    // At 96 pixels to the inch on screen the scale has to be 0.32 or less. Painting at three times
    // the size gives only 288, so it takes at least four times, which gives 384 and a picture 1160
    // pixels wide.
    EXPECT_GE(96 / p.scale, 300);
}

} // namespace
} // namespace zembrik
