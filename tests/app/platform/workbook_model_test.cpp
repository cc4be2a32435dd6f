/*
 * Drives the in-memory workbook model through its public calls and checks cell limits, values,
 * formats, sheet names, merges, text preparation for saving and column fitting. Each test builds
 * its own Workbook, writes through the objects that cell, range, column and allCells return, and
 * reads the result back from the Worksheet, so no state passes between tests. Rows and columns
 * count from 1. Much of the checking is about order: a format set before or after a cell exists, a
 * name freed and taken again, or a merge that reaches earlier ones. The fitting tests use a
 * fixture because they need a GUI application first.
 */
#include "platform/workbook.h"
#include "platform/workbook_text.h"

#include "workbook_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using zembrik::CellArea;
using zembrik::Workbook;
using zembrik::WorkbookError;
using zembrik::Worksheet;

// Returns a marker instead of throwing when the cell holds a number or nothing, so a wrong type
// shows up as a readable mismatch.
std::string Text(const Worksheet& s, int r, int c)
{
    auto v = s.value(r, c);
    auto* t = std::get_if<std::string>(&v);
    return t ? *t : std::string("<not a text>");
}

TEST(WorkbookCells, CallsOutsideTheSheetFailAndChangeNothing)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    struct Case {
        // Zero on either axis, one past the last row (1048576), one past the last column (16384),
        // and negative on both.
        int row, col;
    } outside[] = {{0, 1}, {1, 0}, {1048577, 1}, {1, 16385}, {-5, -5}};
    for (const auto& c : outside) {
        EXPECT_THROW(s.cell(c.row, c.col).setText(u"x"), WorkbookError) << c.row << "," << c.col;
        EXPECT_THROW(s.range(1, 1, c.row, c.col), WorkbookError) << c.row << "," << c.col;
    }
    EXPECT_THROW(s.column(16385), WorkbookError);
    // A block too large to hold cell by cell.
    EXPECT_THROW(s.range(1, 1, 1048576, 16384).setBold(true), WorkbookError);
    // Both corners are valid here, yet 400,000 rows by 11 columns is 4.4 million cells, so the
    // refusal comes from the size of the block and not from its position.
    EXPECT_THROW(s.range(1, 1, 400000, 11).setInteger(1), WorkbookError);
    // Has to run before the write below: it shows that none of the refused calls left a row
    // behind, not even the large fills.
    EXPECT_TRUE(s.rows().empty());
    s.cell(1048576, 16384).setInteger(7); // the last cell is inside
    EXPECT_EQ(std::get<std::int32_t>(s.value(1048576, 16384)), 7);
}

TEST(WorkbookCells, ValuesAndTheirClearing)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    s.cell(2, 3).setText(u"=1+1");
    // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit an
    // int before the minus sign applies.
    s.cell(2, 4).setInteger(-2147483647 - 1);
    s.cell(2, 5).setNumber(2.5);
    s.cell(2, 6).setNumber(std::numeric_limits<double>::quiet_NaN());
    // The text goes in first to show that a number that isn't finite also removes what the cell
    // already held, instead of leaving the old value in place.
    s.cell(2, 7).setText(u"x").setNumber(std::numeric_limits<double>::infinity());
    EXPECT_EQ(Text(s, 2, 3), "=1+1");
    EXPECT_EQ(std::get<std::int32_t>(s.value(2, 4)), -2147483647 - 1);
    EXPECT_EQ(std::get<double>(s.value(2, 5)), 2.5);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.value(2, 6)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.value(2, 7)));

    s.cell(2, 3).setText(u""); // an empty text clears
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s.value(2, 3)));
    // Columns 3, 6 and 7 of row 2 were written to but ended up empty, so only columns 4 and 5
    // still count.
    EXPECT_EQ(s.usedArea(), (CellArea{2, 4, 2, 5}));
}

TEST(WorkbookCells, UsedRangeCountsValuesAndOwnFormats)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    // An empty sheet reports the single cell at row 1, column 1, so this result alone can't tell
    // an empty sheet from one with only that cell filled.
    EXPECT_EQ(s.usedArea(), (CellArea{1, 1, 1, 1}));
    s.cell(5, 2).setText(u"a");
    s.cell(3, 7).setBold(true); // a format without a value counts
    EXPECT_EQ(s.usedArea(), (CellArea{3, 2, 5, 7}));
    s.cell(3, 7).clearValue(); // keeps its own format
    EXPECT_EQ(s.usedArea(), (CellArea{3, 2, 5, 7}));
    s.column(9).setItalic(true); // a column format is not a cell of its own
    s.cell(5, 2).clearValue();
    // The cell at 5,2 had a value but no format of its own, so clearing it drops it from the area.
    // The bold cell at 3,7 remains, and the format on column 9 adds nothing.
    EXPECT_EQ(s.usedArea(), (CellArea{3, 7, 3, 7}));
    // Corners in either order name the same block.
    EXPECT_EQ(s.range(9, 8, 2, 1).area(), (CellArea{2, 1, 9, 8}));
}

TEST(WorkbookFormats, ColumnAndSheetSettingsReachExistingAndNewCells)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    s.cell(1, 1).setText(u"old a");
    s.cell(4, 2).setText(u"old b").setItalic(true);
    s.column(2).setBold(true).setFontColor(0xFF0000);
    EXPECT_TRUE(s.style(4, 2).bold);
    EXPECT_TRUE(s.style(4, 2).italic); // what the cell had stays
    EXPECT_EQ(s.style(4, 2).fontColor, 0xFF0000u);
    EXPECT_FALSE(s.style(1, 1).bold);
    s.cell(9, 2).setText(u"new b");
    EXPECT_TRUE(s.style(9, 2).bold);

    s.allCells().setFontName(u"Verdana").setFontSize(9);
    // The cell at 100,100 was never written, so its style has to come from the sheet-wide setting.
    for (auto [r, c] : {std::pair{1, 1}, {4, 2}, {9, 2}, {100, 100}}) {
        EXPECT_EQ(s.style(r, c).fontName, "Verdana") << r << "," << c;
        EXPECT_EQ(s.style(r, c).fontSize, 9) << r << "," << c;
    }
    EXPECT_TRUE(s.style(9, 2).bold); // the column's own setting survives

    // The codes -4108 and -4160 map to Center and Top. The unknown code 12345 is ignored without
    // an error, so the earlier Center stays.
    s.range(1, 1, 2, 2).setHorizontalAlignment(-4108).setVerticalAlignment(-4160).setHorizontalAlignment(12345);
    EXPECT_EQ(s.style(2, 2).horizontal, zembrik::HorizontalAlignment::Center);
    EXPECT_EQ(s.style(2, 2).vertical, zembrik::VerticalAlignment::Top);
}

TEST(WorkbookSheetNames, RefusedNamesLeaveTheNameAsItWas)
{
    Workbook book;
    Worksheet& first = book.addWorksheet();
    Worksheet& second = book.addWorksheet();
    EXPECT_EQ(first.name(), u"Sheet1");
    EXPECT_EQ(second.name(), u"Sheet2");
    ASSERT_TRUE(first.setName(u"şube"));

    // Covers empty, one unit over the 31 limit, each forbidden character, an apostrophe at either
    // end, and the first sheet's name in other cases. The last two need case matching beyond
    // ASCII.
    const std::u16string refused[] = {
        u"",     std::u16string(32, u'a'), u"a[b", u"a]b", u"a:b", u"a*b", u"a?b", u"a/b", u"a\\b", u"'ab", u"ab'",
        u"ŞUBE", // the same name to a spreadsheet program
        u"ŞuBe",
    };
    for (const auto& name : refused) {
        EXPECT_FALSE(second.setName(name)) << std::string(name.begin(), name.end());
        EXPECT_EQ(second.name(), u"Sheet2");
    }
    // Applied in turn to the same sheet, which therefore ends as "sheet2"; the default name checks
    // below rely on that.
    const std::u16string accepted[] = {std::u16string(31, u'ğ'), u"a'b", u"Şube 2", u"sheet2"};
    for (const auto& name : accepted) EXPECT_TRUE(second.setName(name));

    // A new sheet takes the first free default name.
    ASSERT_TRUE(first.setName(u"Sheet3"));
    // The sheets are now "Sheet3" and "sheet2", so 1 is free. After it is taken, 2 is still
    // blocked despite its lower case, and the next free number is 4.
    EXPECT_EQ(book.addWorksheet().name(), u"Sheet1");
    EXPECT_EQ(book.addWorksheet().name(), u"Sheet4");
}

// Default names follow the user's language, as the spreadsheet's own do.
TEST(WorkbookSheetNames, DefaultNamesTakeTheGivenWordAsAPlainName)
{
    Workbook turkish(u"Sayfa");
    Worksheet& first = turkish.addWorksheet();
    EXPECT_EQ(first.name(), u"Sayfa1");
    EXPECT_EQ(turkish.addWorksheet().name(), u"Sayfa2");
    ASSERT_TRUE(first.setName(u"Liste"));
    EXPECT_EQ(turkish.addWorksheet().name(), u"Sayfa1") << "a freed default name is taken again";

    // Forbidden characters in the given word become underscores before the number is added, and an
    // empty word falls back to "Sheet".
    EXPECT_EQ(Workbook(u"a/b:c").addWorksheet().name(), u"a_b_c1");
    EXPECT_EQ(Workbook(u"").addWorksheet().name(), u"Sheet1");
}

TEST(WorkbookSheetNames, PlainNamesReplaceForbiddenCharactersAndDropBlanksAtTheEnds)
{
    struct Case {
        std::u16string given, named;
    };
    // Each forbidden character becomes one underscore, so "[Fen]*?\" gets one in front and four
    // behind. Apostrophes and excess length are not repaired: those names are refused.
    const Case cases[] = {
        {u"9/A: Sayısal", u"9_A_ Sayısal"},
        {u"[Fen]*?\\", u"_Fen____"},
        {u" 10-B  Alt Bölümler ", u"10-B  Alt Bölümler"}, // blanks inside stay
        {u" Alt Bölümler", u"Alt Bölümler"},              // a text made to follow a class name
        {u"   ", u"Sheet1"},                              // blanks alone name nothing
        {u"'a'", u"Sheet1"},                              // still refused: the name stays
        {std::u16string(32, u'x'), u"Sheet1"},
    };
    for (const Case& c : cases) {
        Workbook book;
        Worksheet& sheet = book.addWorksheet();
        const bool named = sheet.setPlainName(c.given);
        // An expected "Sheet1" doubles as the mark of a refused name, since a refusal leaves the
        // default in place. A new accepted case must therefore not expect "Sheet1".
        EXPECT_EQ(named, c.named != u"Sheet1");
        EXPECT_EQ(sheet.name(), c.named);
    }
    // Two names that differ only in forbidden characters stay apart as far
    // as their cleaned forms do.
    Workbook book;
    // Both of the first two texts clean to "9_A Konular", so the second is refused as a duplicate.
    // The third cleans to a different name and is accepted.
    ASSERT_TRUE(book.addWorksheet().setPlainName(u"9/A Konular"));
    EXPECT_FALSE(book.addWorksheet().setPlainName(u"9:A Konular"));
    EXPECT_TRUE(book.addWorksheet().setPlainName(u"9:A Alt Bölümler"));
}

TEST(WorkbookSheetNames, RenamingFreesItsDefaultNameForTheNextSheet)
{
    struct Case {
        const char* what;
        std::u16string renameSecondTo; // of Sheet1..Sheet3
        std::vector<std::u16string> next;
    };
    // With Sheet1 and Sheet3 in place, a freed 2 is handed out first, then 4 and 5. When the
    // second sheet becomes "sheet5", 5 is skipped and the order is 2, 4, 6.
    const Case cases[] = {
        {"a free default name", u"Liste", {u"Sheet2", u"Sheet4", u"Sheet5"}},
        {"its own name in another case", u"SHEET2", {u"Sheet4", u"Sheet5", u"Sheet6"}},
        {"a leading zero is another name", u"Sheet02", {u"Sheet2", u"Sheet4", u"Sheet5"}},
        {"taking a later default name", u"sheet5", {u"Sheet2", u"Sheet4", u"Sheet6"}},
    };
    for (const Case& c : cases) {
        Workbook book;
        book.addWorksheet();
        Worksheet& second = book.addWorksheet();
        book.addWorksheet();
        ASSERT_TRUE(second.setName(c.renameSecondTo)) << c.what;
        for (const auto& name : c.next) EXPECT_EQ(book.addWorksheet().name(), name) << c.what;
    }

    // Renamed away and back: the name is taken again.
    Workbook book;
    Worksheet& first = book.addWorksheet();
    ASSERT_TRUE(first.setName(u"Özet"));
    ASSERT_TRUE(first.setName(u"sheet1"));
    EXPECT_EQ(book.addWorksheet().name(), u"Sheet2");
    // Sheet indexes count from 0, so this is the sheet added on the line before, and it may not
    // take the first sheet's name in another case.
    EXPECT_FALSE(book.sheet(1).setName(u"SHEET1"));
    EXPECT_TRUE(first.setName(u"Sheet1")); // its own name in another case
}

TEST(WorkbookMerges, TouchingMergesGrowIntoOneArea)
{
    // Areas are first row, first column, last row, last column, and the order of the expected list
    // matters. Areas join only when they share a cell: rows 1 and 2 in "apart" are neighbours and
    // stay separate. In "chained", the third range meets the first at 3,1 and grows to 1,1,3,3,
    // which now covers 1,3 of the second, giving 1,1,3,4. A single cell makes no merge.
    struct Case {
        const char* what;
        std::vector<CellArea> merges; // in order
        std::vector<CellArea> expected;
    } cases[] = {
        {"the same range twice", {{1, 1, 2, 2}, {1, 1, 2, 2}}, {{1, 1, 2, 2}}},
        {"apart", {{1, 1, 1, 3}, {2, 1, 2, 3}}, {{1, 1, 1, 3}, {2, 1, 2, 3}}},
        {"overlapping", {{1, 1, 2, 2}, {2, 2, 3, 3}}, {{1, 1, 3, 3}}},
        {"inside", {{1, 1, 5, 5}, {2, 2, 3, 3}}, {{1, 1, 5, 5}}},
        // Taking in the first merge makes the area reach the second, which
        // the new range itself does not touch.
        {"chained", {{1, 1, 3, 1}, {1, 3, 1, 4}, {3, 1, 3, 3}}, {{1, 1, 3, 4}}},
        {"one cell", {{2, 2, 2, 2}}, {}},
        // An area that took others in comes after those it left alone.
        {"taken in last",
         {{1, 1, 1, 2}, {3, 1, 3, 2}, {5, 1, 5, 2}, {1, 2, 2, 3}},
         {{3, 1, 3, 2}, {5, 1, 5, 2}, {1, 1, 2, 3}}},
        {"a row-wide area over a column's", {{2, 3, 6, 3}, {4, 1, 4, 5}}, {{2, 1, 6, 5}}},
    };
    for (const auto& c : cases) {
        Workbook book;
        Worksheet& s = book.addWorksheet();
        for (const auto& m : c.merges) s.range(m.firstRow, m.firstCol, m.lastRow, m.lastCol).merge();
        EXPECT_EQ(s.merges(), c.expected) << c.what;
        // Stored areas must not overlap, otherwise a cell could lie under two of them and the
        // lookup below would have no single answer.
        for (std::size_t i = 0; i < s.merges().size(); ++i) {
            for (std::size_t j = i + 1; j < s.merges().size(); ++j) {
                EXPECT_FALSE(s.merges()[i].intersects(s.merges()[j])) << c.what;
            }
        }
        // Each cell finds the area over it, and a cell under none finds none.
        for (int r = 1; r <= 7; ++r)
            for (int col = 1; col <= 6; ++col) {
                // The grid of 7 rows by 6 columns reaches one past the largest expected area on
                // both axes, so cells just outside are looked up too.
                const CellArea* over = s.mergeAt(r, col);
                const auto it = std::find_if(c.expected.begin(), c.expected.end(),
                                             [&](const CellArea& m) { return m.contains(r, col); });
                // Must stop the test on a mismatch, because the comparison below dereferences the
                // iterator whenever an area was found.
                ASSERT_EQ(over != nullptr, it != c.expected.end()) << c.what << " " << r << "," << col;
                if (over != nullptr) {
                    EXPECT_EQ(*over, *it) << c.what << " " << r << "," << col;
                }
            }
    }
    Workbook book;
    // A whole column can't be merged; the call throws.
    EXPECT_THROW(book.addWorksheet().column(2).merge(), WorkbookError);
}

TEST(WorkbookTexts, TextsForTheFile)
{
    const std::string longAscii(40000, 'a');
    std::string pairs; // U+1F600 is two UTF-16 units
    for (int i = 0; i < 16384; ++i) pairs += "\xF0\x9F\x98\x80";
    // An escape is _x, four hex digits of either case and an underscore. Its first underscore is
    // written as _x005F_ so that the text reads back literally. Three digits or letters outside
    // hex don't form one and stay unchanged. The limit is 32,767 UTF-16 units, while the strings
    // here are UTF-8, where each pair takes 4 bytes.
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "Ali Veli", "Ali Veli"},
        {"formula-looking texts stay", "=1+1", "=1+1"},
        {"an escape is escaped", "_x0041_", "_x005F_x0041_"},
        {"two escapes", "a_x000D__x00e9_", "a_x005F_x000D__x005F_x00e9_"},
        {"not an escape", "_x004_ _xZZZZ_ x0041_", "_x004_ _xZZZZ_ x0041_"},
        {"cut at the limit", longAscii, longAscii.substr(0, 32767)},
        // 16,383 pairs fill 32,766 units; the next pair would pass the limit.
        {"a pair is not split", pairs, pairs.substr(0, std::size_t{16383} * 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(zembrik::CellTextForFile(c.in), c.out) << c.what;

    // The escaped form must fit too, or the writer would drop the text.
    std::string escapes;
    while (escapes.size() < 40000) escapes += "_x0041_";
    // Cutting before escaping would not be enough: 32,767 units hold 4,681 of these 7-character
    // escapes, and at 13 characters each they would grow to 60,853.
    std::string out = zembrik::CellTextForFile(escapes);
    std::size_t codePoints = out.size(); // ASCII
    EXPECT_LE(codePoints, zembrik::kMaxCellTextUnits);
    EXPECT_EQ(out.substr(0, 13), "_x005F_x0041_");
}

class WorkbookAutofit : public ::testing::Test {
protected:
    // Runs before each test of this fixture, so the application is in place before a fit measures
    // text.
    void SetUp() override { zembrik::test::EnsureGuiApplication(); }
};

TEST_F(WorkbookAutofit, WidestShownTextDecides)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    s.allCells().setFontName(u"Verdana").setFontSize(10);
    s.cell(1, 1).setText(u"kısa");
    s.cell(2, 1).setText(u"biraz daha uzun bir metin");
    s.cell(1, 2).setText(u"biraz daha uzun bir metin").setBold(true);
    s.cell(1, 3).setNumber(1234567.125);
    s.column(4).setColumnWidth(20); // nothing to measure: keeps its width
    s.allCells().autofitColumns();

    const double a = *s.columnWidth(1);
    EXPECT_GT(a, 15);
    // Same text and font as the widest cell of column 1, so only the bold can make the difference.
    EXPECT_GT(*s.columnWidth(2), a); // bold is wider
    EXPECT_GT(*s.columnWidth(3), 8);
    EXPECT_EQ(*s.columnWidth(4), 20);
    EXPECT_FALSE(s.columnWidth(5).has_value());

    s.cell(2, 1).clearValue(); // the widest cell goes: the column narrows
    // A fit can also shrink a column: with the 25-character text gone, the 4-character one
    // decides.
    s.column(1).autofitColumns();
    EXPECT_LT(*s.columnWidth(1), a / 2);
}

TEST_F(WorkbookAutofit, MergedCellsAndLimits)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    s.cell(1, 1).setText(u"a very long title that spans the merged cells above the table");
    s.range(1, 1, 1, 4).merge();
    s.cell(2, 1).setText(u"no");
    s.cell(3, 5).setText(std::u16string(3000, u'W'));
    s.range(1, 1, 3, 5).autofitColumns();
    // The long title lies under a merge and is left out of the measuring, so the short "no" below
    // it sets the width.
    EXPECT_LT(*s.columnWidth(1), 6);
    // 3,000 wide letters would need far more, so the width stops at the cap of 255.
    EXPECT_EQ(*s.columnWidth(5), 255);
    EXPECT_FALSE(s.columnWidth(2).has_value()); // only a merged cell there
}

TEST_F(WorkbookAutofit, FittingAfterEveryRowEqualsOneFitAtTheEnd)
{
    const std::u16string texts[] = {u"orta uzunlukta", u"x", u"en uzun metin burada duruyor", u"ab", u"kısa"};
    Workbook often;
    Workbook once;
    Worksheet& a = often.addWorksheet();
    Worksheet& b = once.addWorksheet();
    for (int r = 1; r <= 40; ++r) {
        const auto& t = texts[static_cast<std::size_t>(r) % std::size(texts)];
        for (Worksheet* s : {&a, &b}) {
            s->cell(r, 1).setText(t);
            s->cell(r, 2).setInteger(r * 37);
        }
        // The longest text sits in rows 2, 7, 12 and so on up to 27, and is the only one over 20
        // bytes. Replacing it after those rows were already fitted means a width remembered from
        // earlier fits would be too large, while the bigger font in row 7 pushes the other way.
        if (r == 30) {
            // The widest texts shrink late, and a new widest font comes.
            for (Worksheet* s : {&a, &b}) {
                for (int k = 1; k <= r; ++k) {
                    if (std::get<std::string>(s->value(k, 1)).size() > 20) s->cell(k, 1).setText(u"kısaldı");
                }
                s->cell(7, 1).setFontSize(20);
            }
        }
        // Only the current row is named here, and only row 1 in the single fit below. The widths
        // can agree only if a fit looks at the whole column and not just the rows of the range.
        a.range(r, 1, r, 2).autofitColumns();
    }
    b.range(1, 1, 1, 2).autofitColumns();
    EXPECT_EQ(a.columnWidth(1), b.columnWidth(1));
    EXPECT_EQ(a.columnWidth(2), b.columnWidth(2));
}

} // namespace
