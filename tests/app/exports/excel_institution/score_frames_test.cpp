// The score list writers: the statistics table on fixed columns and the
// student table packed by the columns its frames show.

#include "sheet_fixtures.h"

#include "exports/excel_institution/score_frames.h"

#include "model/utf.h"

#include <gtest/gtest.h>

#include <optional>

namespace zembrik {
namespace {

using test::IntAt;
using test::IsEmpty;
using test::Merged;
using test::RealAt;
using test::TextAt;

// A plan of two lessons and the whole exam: n = 2.
struct ScoreSheet : ::testing::Test {
    // Declaration order matters here: the export holds a pointer to the book and the sheet
    // reference is read from the export, so each member needs the one above it already built.
    Workbook book;
    SheetExport x = test::ExportInto(book);
    Worksheet& s = *x.sheet;

    void SetUp() override
    {
        // No section title is written in these tests, so its results are set by hand. With n = 2
        // the score takes columns 9 and 10 and the n + 1 = 3 lesson columns run from 11, which
        // makes 10 + 3 = 13 the last.
        x.lessonCols = 2;
        x.lastCol = 13;
    }
};

// Grid column 0 holds the score and columns 1 to 3 the lessons. Grid row 0 has the figures, row 1
// the text under them and row 2 the percentages. A hidden school or class keeps its caption, so a
// test that hides one shows that placement goes by visibility and not by an empty text.
FrameModel Student(bool school, bool cls)
{
    FrameModel f = test::MakeFrame("TScoresFrame", {{"SchoolNameText", u"Okul A"},
                                                    {"ClassNameText", u"7A"},
                                                    {"StNoText", u"0042"},
                                                    {"StudentNameText", u"Ali Veli"}});
    f.item("SchoolNameText")->visible = school;
    f.item("ClassNameText")->visible = cls;
    // One shape of figure per column: leading zeros, a plain net, a net with a leading blank and
    // bracketed points, and a word that is no number.
    const char16_t* top[] = {u"061.500", u"12.50", u" 7.25 [3.40]", u"abc"};
    const char16_t* counts[] = {u"3-2-1", u"13-2-5", u"8-1-1", u"21-3-6"};
    const char16_t* pct[] = {u"", u"%62.50", u"%72.50", u"%70.00"};
    for (int c = 0; c < 4; ++c) {
        test::SetCell(f, "ScoresGrid", c, 0, top[c]);
        test::SetCell(f, "ScoresGrid", c, 1, counts[c]);
        test::SetCell(f, "ScoresGrid", c, 2, pct[c]);
    }
    // The grid exists only once SetCell has made it, so it is looked up after the loop. Only the
    // first lesson's figure is coloured, which lands in column 11.
    GridModel& g = *f.grid("ScoresGrid");
    g.cell(1, 0).hasColor = true;
    g.cell(1, 0).color = colours::kRed;
    return f;
}

TEST_F(ScoreSheet, AStudentTakesTwoRowsOrThreeWithPercentages)
{
    // Two rows from 7 fill rows 7 and 8 and leave the export at 9, the first free row.
    x.row = 7;
    WriteScoresRow(x, Student(true, true));
    EXPECT_EQ(x.row, 9);
    // School, class, number and name each have one block, merged down over all the rows the
    // student takes.
    EXPECT_TRUE(Merged(s, 7, 1, 8, 4));
    EXPECT_TRUE(Merged(s, 7, 5, 8, 5));
    EXPECT_TRUE(Merged(s, 7, 6, 8, 6));
    EXPECT_TRUE(Merged(s, 7, 7, 8, 8));
    EXPECT_EQ(TextAt(s, 7, 1), u"Okul A");
    EXPECT_EQ(TextAt(s, 7, 5), u"7A");
    // The number loses its zeros and stands right.
    EXPECT_EQ(IntAt(s, 7, 6), 42);
    EXPECT_EQ(s.style(7, 6).horizontal, HorizontalAlignment::Right);
    EXPECT_EQ(s.style(7, 6).vertical, VerticalAlignment::Center);
    EXPECT_EQ(TextAt(s, 7, 7), u"Ali Veli");
    // The score over its ranks in two merged pairs.
    EXPECT_TRUE(Merged(s, 7, 9, 7, 10));
    EXPECT_TRUE(Merged(s, 8, 9, 8, 10));
    EXPECT_EQ(RealAt(s, 7, 9), 61.5);
    EXPECT_EQ(TextAt(s, 8, 9), u"3-2-1");
    EXPECT_EQ(s.style(8, 9).fontSize, 8);
    // Lessons from column 11: a number as a real in its colour, a net with
    // its open-ended points as the net showing the points, anything else as
    // 0.0.
    EXPECT_EQ(RealAt(s, 7, 11), 12.5);
    EXPECT_EQ(s.style(7, 11).fontColor, 0xFF0000u);
    EXPECT_EQ(RealAt(s, 7, 12), 7.25);
    // The points sit in the number format as quoted text, so the cell's value stays 7.25 and can
    // still be reckoned with.
    EXPECT_EQ(s.style(7, 12).numberFormat, "0.00\" [3.40]\"");
    EXPECT_EQ(RealAt(s, 7, 13), 0.0);
    EXPECT_EQ(TextAt(s, 8, 13), u"21-3-6");
    EXPECT_EQ(s.style(8, 13).horizontal, HorizontalAlignment::Center);
    // The grid does have percentages, but they are not written until the option is on; column 14
    // lies past the last lesson.
    EXPECT_TRUE(IsEmpty(s, 9, 11));
    EXPECT_TRUE(IsEmpty(s, 7, 14));
    // One row wraps, unbolded.
    EXPECT_TRUE(s.style(7, 13).wrap);
    EXPECT_FALSE(s.style(7, 13).bold);

    // The second student goes on from row 9 and takes a third row for the percentages, so the
    // blocks span 9 to 11 and the next free row is 12.
    x.allowPercentageNets = 1;
    WriteScoresRow(x, Student(true, true));
    EXPECT_EQ(x.row, 12);
    EXPECT_TRUE(Merged(s, 9, 1, 11, 4));
    EXPECT_TRUE(Merged(s, 9, 6, 11, 6));
    EXPECT_TRUE(Merged(s, 11, 9, 11, 10));
    // The score has no percentage in the grid, so its third pair is merged but left without a
    // value.
    EXPECT_TRUE(IsEmpty(s, 11, 9));
    EXPECT_EQ(TextAt(s, 11, 11), u"%62.50");
    EXPECT_EQ(s.style(11, 11).fontSize, 8);
}

// The score goes in as the number the list shows, whatever its sign; the
// words a score that was not computed shows go in as they are, and a row
// with no figures leaves the cell empty, never 0.
TEST_F(ScoreSheet, TheScoreIsItsNumberOrTheListsWords)
{
    // No number means that the cell must hold no real at all, and an empty text that it must hold
    // no text. The last case expects neither.
    struct Case {
        const char16_t* shown;
        std::optional<double> number;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"061.500", 61.5, u""},
        {u"-5.822", -5.822, u""},
        {u"00.000", 0.0, u""},
        {u"Puan yok", std::nullopt, u"Puan yok"},
        {u"No score", std::nullopt, u"No score"},
        {u"", std::nullopt, u""},
    };
    x.row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.shown));
        FrameModel f = Student(true, true);
        test::SetCell(f, "ScoresGrid", 0, 0, c.shown);
        // The row is kept before the call because the writer moves it on: the cases start at rows
        // 1, 3, 5 and so on.
        const int r = x.row;
        WriteScoresRow(x, f);
        // This tells a score of zero from a missing one: "00.000" must read back as 0.0, while the
        // empty string must give no number.
        EXPECT_EQ(RealAt(s, r, 9), c.number);
        EXPECT_EQ(TextAt(s, r, 9), c.text);
        EXPECT_EQ(IsEmpty(s, r, 9), *c.shown == u'\0');
    }
}

// Hiding the school frees columns 1 to 4, so the class moves to 1 and the number from 6 to 2;
// hiding the class too brings the number to 1. The name, score and first lesson keep their
// distance of 1, 3 and 5 columns from the number.
TEST_F(ScoreSheet, HiddenSchoolAndClassColumnsMoveTheStudentTableLeft)
{
    struct Case {
        bool school, cls;
        int number, name, score, firstLesson;
    };
    for (const Case& c :
         {Case{true, true, 6, 7, 9, 11}, Case{false, true, 2, 3, 5, 7}, Case{false, false, 1, 2, 4, 6}}) {
        // A new book for each case keeps merges, widths and texts of the case before from meeting
        // its checks.
        Workbook fresh;
        SheetExport y = test::ExportInto(fresh);
        y.lessonCols = 2;
        // The last column stays 13 even where the packed table ends sooner, at 9 or 8. The bold
        // check on column 13 below relies on it.
        y.lastCol = 13;
        FrameModel header = test::MakeFrame("TScoresHeaderFrame", {{"SchoolNameText", u"Okul"},
                                                                   {"ClassNameText", u"Şube"},
                                                                   {"StNoText", u"No"},
                                                                   {"StudentNameText", u"Ad"},
                                                                   {"ScoreTypeHeaderText", u"PUAN"},
                                                                   {"ScoreTypeExp", u"Sıra"},
                                                                   {"Score_Text", u"MF-1"},
                                                                   {"BasicLessonsText", u"DERSLER"},
                                                                   {"BasicLessonsExp", u"D-Y-B"}});
        // The student row further down gets the same two flags, so that its figures stand under
        // these titles.
        header.item("SchoolNameText")->visible = c.school;
        header.item("ClassNameText")->visible = c.cls;
        // In the header's grid the lessons start at column 0, as the score's title is a static
        // text; in the student's grid column 0 is the score.
        for (int j = 0; j < 3; ++j)
            test::SetCell(header, "ScoresGrid", j, 0, u"L" + std::u16string(1, static_cast<char16_t>(u'1' + j)));
        y.row = 10;
        WriteScoresHeader(y, header);
        const Worksheet& t = *y.sheet;
        // One empty row, then three title rows.
        EXPECT_EQ(y.row, 14);
        EXPECT_TRUE(IsEmpty(t, 10, 1));
        EXPECT_EQ(TextAt(t, 11, c.number), u"No");
        EXPECT_TRUE(Merged(t, 11, c.number, 13, c.number));
        EXPECT_EQ(TextAt(t, 11, c.name), u"Ad");
        EXPECT_TRUE(Merged(t, 11, c.score, 11, c.score + 1));
        EXPECT_EQ(TextAt(t, 13, c.score), u"MF-1");
        EXPECT_TRUE(Merged(t, 11, c.firstLesson, 11, c.firstLesson + 2));
        EXPECT_EQ(TextAt(t, 11, c.firstLesson), u"DERSLER");
        EXPECT_EQ(TextAt(t, 12, c.firstLesson), u"D-Y-B");
        EXPECT_EQ(TextAt(t, 13, c.firstLesson + 2), u"L3");
        EXPECT_TRUE(t.style(11, 1).bold);
        EXPECT_TRUE(t.style(13, 13).bold);
        // The lesson columns were fitted.
        EXPECT_TRUE(t.columnWidth(c.firstLesson).has_value());
        // Column 1 shows the title of the leftmost column still visible: school, else class, else
        // number.
        EXPECT_EQ(TextAt(t, 11, 1), c.school ? u"Okul" : c.cls ? u"Şube" : u"No");

        WriteScoresRow(y, Student(c.school, c.cls));
        EXPECT_EQ(IntAt(t, 14, c.number), 42);
        EXPECT_EQ(RealAt(t, 14, c.score), 61.5);
        EXPECT_EQ(RealAt(t, 14, c.firstLesson), 12.5);
    }
}

// The footer writes the titles of this table and the averages add two rows for each item. Its
// columns are the name in 1 to 4, the participants in 5, the score in 6 and 7, and the lessons
// from 8.
TEST_F(ScoreSheet, StatisticsTableKeepsItsColumnsWhateverTheScope)
{
    FrameModel footer = test::MakeFrame("TScoresFooterFrame", {{"StudentNameText", u"İstatistik"},
                                                               {"Participants", u"Katılan"},
                                                               {"ScoreTypeHeaderText", u"PUAN"},
                                                               {"ScoreTypeExp", u"Sıra"},
                                                               {"Score_Text", u"MF-1"},
                                                               {"BasicLessonsText", u"DERSLER"},
                                                               {"BasicLessonsExp", u"D-Y-B"}});
    for (int j = 0; j < 3; ++j)
        test::SetCell(footer, "ScoresGrid", j, 0, u"Ders" + std::u16string(1, static_cast<char16_t>(u'1' + j)));
    // Unlike the student header, the footer leaves no empty row first: its titles take rows 6 to
    // 8.
    x.row = 6;
    WriteScoresFooter(x, footer);
    EXPECT_EQ(x.row, 9);
    EXPECT_TRUE(Merged(s, 6, 1, 8, 4));
    EXPECT_TRUE(Merged(s, 6, 5, 8, 5));
    EXPECT_TRUE(Merged(s, 6, 6, 6, 7));
    // The lessons' title spans n + 1 = 3 columns, 8 to 10.
    EXPECT_TRUE(Merged(s, 6, 8, 6, 10));
    EXPECT_TRUE(Merged(s, 7, 8, 7, 10));
    EXPECT_TRUE(Merged(s, 8, 6, 8, 7));
    EXPECT_EQ(TextAt(s, 6, 5), u"Katılan");
    EXPECT_EQ(TextAt(s, 8, 6), u"MF-1");
    EXPECT_EQ(TextAt(s, 8, 8), u"Ders1");
    EXPECT_EQ(TextAt(s, 8, 10), u"Ders3");
    // The style runs on to the export's last column, 13, though the titles end at 10.
    EXPECT_TRUE(s.style(6, 13).bold);
    EXPECT_TRUE(s.style(8, 13).wrap);
    // Fitted from column 8 (the one after the titles holds nothing to fit).
    for (int c = 8; c <= 10; ++c) EXPECT_TRUE(s.columnWidth(c).has_value()) << c;

    FrameModel avg = test::MakeFrame("TScoresAvrgFrame", {{"ItemNameTxt", u"7A"}, {"Participants", u"12"}});
    // The grid has one column more than the score and three lessons need, so "99" must not reach
    // the sheet. The word "abc" in a lesson's place becomes 0.0.
    const char16_t* top[] = {u" 55.250", u"10.25", u"abc", u"30.00", u"99"};
    for (int c = 0; c < 5; ++c) {
        test::SetCell(avg, "ScoresGrid", c, 0, top[c]);
        test::SetCell(avg, "ScoresGrid", c, 1, u"r" + std::u16string(1, static_cast<char16_t>(u'0' + c)));
    }
    // Only the upper cell is coloured; the text under it has to stay black.
    avg.grid("ScoresGrid")->cell(0, 0).hasColor = true;
    avg.grid("ScoresGrid")->cell(0, 0).color = colours::kRed;
    WriteScoresAverages(x, avg);
    EXPECT_EQ(x.row, 11);
    EXPECT_TRUE(Merged(s, 9, 1, 10, 4));
    EXPECT_EQ(IntAt(s, 9, 5), 12);
    EXPECT_TRUE(Merged(s, 9, 6, 9, 7));
    EXPECT_EQ(RealAt(s, 9, 6), 55.25);
    EXPECT_EQ(s.style(9, 6).fontColor, 0xFF0000u);
    EXPECT_EQ(TextAt(s, 10, 6), u"r0");
    EXPECT_EQ(s.style(10, 6).fontColor, 0u);
    // Exactly n + 1 lesson columns, from 8, whatever the grid holds.
    EXPECT_EQ(RealAt(s, 9, 8), 10.25);
    EXPECT_EQ(RealAt(s, 9, 9), 0.0);
    EXPECT_EQ(RealAt(s, 9, 10), 30.0);
    EXPECT_TRUE(IsEmpty(s, 9, 11));
    EXPECT_EQ(TextAt(s, 10, 10), u"r3");
    EXPECT_EQ(s.style(10, 10).fontSize, 8);
    EXPECT_TRUE(s.style(9, 1).bold);
}

} // namespace
} // namespace zembrik
