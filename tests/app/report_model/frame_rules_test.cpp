// The display rules the report frames share: column scope, colours against
// a parent level, gauges, the overall user's rows, numbers and names.

#include "support/turkish_locale.h"

#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace zembrik {
namespace {

// Sets just the name and the horizontal place, which is what the column rules are tested on. Every
// other field keeps its FrameItem default.
FrameItem At(std::string name, int x, int w)
{
    FrameItem i;
    i.name = std::move(name);
    i.x = x;
    i.w = w;
    return i;
}

// A row: a check box left of the school column, school and class texts,
// then a count, a gauge, a grid and a top-aligned title.
FrameModel Row()
{
    // The columns sit one pixel apart: school covers 30 to 180, class starts at 181 and ends at
    // 241, and the count starts at 242. Closing the school column therefore moves later items by
    // 151, and closing both moves them by 212.
    FrameModel f;
    f.add(At("Box", 4, 17));
    f.add(At("SchoolNameText", 30, 150));
    f.add(At("ClassNameText", 181, 60));
    f.add(At("NCorr", 242, 40));
    FrameItem title = At("Title", 0, 0);
    title.alignTop = true;
    f.add(title);
    GaugeModel g;
    g.x = 300;
    f.gauges.push_back(g);
    GridModel grid;
    grid.x = 400;
    f.grids.push_back(grid);
    return f;
}

// Frame names are written without the C formatter: they must stay what it
// wrote, for every kind of name the frames use and any id.
// A page's vector of items grows by moving them, never by copying.
static_assert(std::is_nothrow_move_constructible_v<FrameItem>);

// Tip and entries must behave as values: changing or clearing one item must not show through in an
// item copied or assigned from it.
TEST(FrameRules, AnItemsTipAndEntriesAreCopiedWholeAndClearedToNothing)
{
    FrameItem combo;
    combo.hint = std::u16string(u"Sırala");
    combo.items = {u"Zordan - Kolaya", u"Kolaydan - Zora"};
    FrameItem copy = combo;
    copy.items.push_back(u"Numara Sırası");
    copy.hint = std::u16string(u"başka");
    ASSERT_EQ(combo.items.size(), 2U);
    EXPECT_EQ(combo.items.back(), u"Kolaydan - Zora");
    EXPECT_EQ(combo.hint.get(), u"Sırala");
    ASSERT_EQ(copy.items.size(), 3U);
    EXPECT_EQ(copy.items[2], u"Numara Sırası");

    FrameItem assigned;
    assigned = copy;
    // Clearing the source after the assignment shows that the assigned item holds its own three
    // entries and tip.
    copy.items.clear();
    copy.hint = std::u16string();
    EXPECT_EQ(assigned.items.size(), 3U);
    EXPECT_EQ(assigned.hint.get(), u"başka");
    EXPECT_EQ(copy.items.size(), 0U);
    EXPECT_TRUE(copy.hint.empty());
    // get() must still give an empty string once the tip is cleared, so callers can read it
    // without asking empty() first.
    EXPECT_EQ(copy.hint.get(), u"");

    // A plain item carries neither.
    const FrameItem plain;
    EXPECT_TRUE(plain.items.begin() == plain.items.end());
    EXPECT_TRUE(plain.hint.empty());
}

TEST(FrameRules, FrameNamesAreThePrintfNames)
{
    // The formats take from one to five numbers, yet each gets the same five arguments. printf
    // ignores the surplus, and NameOf has to do the same. For 7, "C%d_%d_%d_%d" gives C7_2_2_42.
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    for (const char* format : {"C%d", "C%d_%d_%d_%d", "CT%d_%d_%d_%d_%d", "H_%d_%d", "TopiDetait%d_%d%d", "R_%d",
                               "Serial_%d", "StS%d_%d_%d_%d"})
        for (const int v : {0, 7, -3, 2147483647, -2147483647 - 1, 1001}) {
            char expected[96];
            std::snprintf(expected, sizeof expected, format, v, v / 3, v % 5, 42, v / 2);
            EXPECT_EQ(NameOf(format, v, v / 3, v % 5, 42, v / 2), expected) << format << " " << v;
        }
}

// Scope 0 hides the school and class columns, 1 hides the school alone, and the other values
// tried, -1 included, leave the row as it was. The return value is the distance the later columns
// moved left.
TEST(FrameRules, ListScopeHidesAndShiftsColumns)
{
    struct Case {
        int scope;
        bool schoolShown, classShown;
        int classX, countX, gaugeX, gridX, shift;
    };
    // In scope 0 the class text keeps x 181, since it is hidden along with the school and not
    // moved. In scope 1 it stays visible and slides to 30, the place the school text had.
    const Case cases[] = {
        {0, false, false, 181, 242 - 212, 300 - 212, 400 - 212, 212}, // 150 + 60 + 2
        {1, false, true, 181 - 151, 242 - 151, 300 - 151, 400 - 151, 151},
        {2, true, true, 181, 242, 300, 400, 0},
        {3, true, true, 181, 242, 300, 400, 0},
        {-1, true, true, 181, 242, 300, 400, 0},
    };
    for (const Case& c : cases) {
        FrameModel f = Row();
        // The class column is passed in lower case on purpose: item names must match whatever
        // their case.
        EXPECT_EQ(ApplyListScope(f, c.scope, "SchoolNameText", "classnametext"), c.shift) << c.scope;
        EXPECT_EQ(f.item("SchoolNameText")->visible, c.schoolShown) << c.scope;
        EXPECT_EQ(f.item("ClassNameText")->visible, c.classShown) << c.scope;
        EXPECT_EQ(f.item("ClassNameText")->x, c.classX) << c.scope;
        EXPECT_EQ(f.item("NCorr")->x, c.countX) << c.scope;
        EXPECT_EQ(f.gauges[0].x, c.gaugeX) << c.scope;
        EXPECT_EQ(f.grids[0].x, c.gridX) << c.scope;
        // The school text itself and whatever lies left of it must stay put, or the check box at 4
        // would slide off the row.
        EXPECT_EQ(f.item("SchoolNameText")->x, 30) << c.scope;
        EXPECT_EQ(f.item("Box")->x, 4) << c.scope;
        EXPECT_EQ(f.item("Title")->x, 0) << c.scope;
    }
}

TEST(FrameRules, ListScopeKeepsHeaderTitlesOverTheirValues)
{
    // A header whose titles are narrower than the row's values.
    FrameModel header;
    header.add(At("SchoolTitle", 30, 150));
    header.add(At("ClassTitle", 181, 60));
    header.add(At("CountTitle", 242, 40));
    for (int scope : {0, 1, 2}) {
        FrameModel row = Row();
        // ApplyListScope changes the frame in place, so each scope starts from a fresh copy of the
        // header.
        FrameModel h = header;
        ApplyListScope(row, scope, "SchoolNameText", "ClassNameText");
        ApplyListScope(h, scope, "SchoolTitle", "ClassTitle");
        // Header and row are shifted by separate calls and line up only because both use the same
        // column places and widths. In scope 1 both counts land on 91.
        EXPECT_EQ(h.item("CountTitle")->x, row.item("NCorr")->x) << scope;
        EXPECT_EQ(h.item("ClassTitle")->x, row.item("ClassNameText")->x) << scope;
        EXPECT_EQ(h.item("ClassTitle")->visible, row.item("ClassNameText")->visible) << scope;
    }
}

// The school column is found but the class column is not. Nothing may be hidden or moved then,
// even in scope 0, so a frame never ends up half changed.
TEST(FrameRules, ListScopeWithoutTheColumnsChangesNothing)
{
    FrameModel f = Row();
    EXPECT_EQ(ApplyListScope(f, 0, "SchoolNameText", "Missing"), 0);
    EXPECT_TRUE(f.item("SchoolNameText")->visible);
    EXPECT_EQ(f.item("NCorr")->x, 242);
}

TEST(FrameRules, ListScopeOfAPage)
{
    struct Case {
        bool oneClass, oneSchool;
        int scope;
    };
    // One class decides before one school does, so a single class gives 0 even when oneSchool is
    // false.
    const Case cases[] = {{true, true, 0}, {true, false, 0}, {false, true, 1}, {false, false, 2}};
    for (const Case& c : cases) EXPECT_EQ(ListScopeFor(c.oneClass, c.oneSchool), c.scope);
}

TEST(FrameRules, BelowParentIsStrictlyLess)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value, parent;
        bool below;
    };
    // Equal values are not below, and neither is 0 against -0.0. A NaN compares false with
    // everything, so it keeps the normal colour.
    const Case cases[] = {{49.99, 50, true}, {50, 50, false},  {50.01, 50, false},
                          {-1, 0, true},     {0, -0.0, false}, {nan, 50, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(BelowParent(c.value, c.parent), c.below) << c.value << " " << c.parent;
        EXPECT_EQ(ComparisonTextColour(c.value, c.parent), c.below ? colours::kRed : colours::kBlack) << c.value;
        for (FrameColor own : {colours::kLime, colours::kGreen})
            EXPECT_EQ(ComparisonGaugeColour(c.value, c.parent, own), c.below ? colours::kRed : own) << c.value;
    }
}

TEST(FrameRules, SuccessGaugeTruncatesAndWritesTheRatio)
{
    struct Case {
        double ratio;
        int progress;
        const char16_t* text;
    };
    // The bar drops the fraction and is held within 0 to 100, while the text is rounded to two
    // decimals and not limited. So 0.12345 gives a bar of 12 beside 12.35, and 1.5 gives a full
    // bar beside 150.00.
    const Case cases[] = {
        {0, 0, u"0.00"},     {-0.25, 0, u"-25.00"}, {0.004, 0, u"0.40"}, {0.12345, 12, u"12.35"}, {0.999, 99, u"99.90"},
        {1, 100, u"100.00"}, {1.5, 100, u"150.00"}, {0.5, 50, u"50.00"}, {-0.999, 0, u"-99.90"},  {0.0999, 9, u"9.99"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GaugeProgress(c.ratio), c.progress) << c.ratio;
        EXPECT_EQ(GaugeText(c.ratio), c.text) << c.ratio;
        GaugeModel g;
        FrameItem text;
        SetSuccessGauge(g, &text, c.ratio, colours::kGreen);
        EXPECT_EQ(g.progress, c.progress) << c.ratio;
        EXPECT_EQ(g.color, colours::kGreen) << c.ratio;
        EXPECT_EQ(text.caption, c.text) << c.ratio;
    }
    // Converting NaN or infinity to int is undefined in C++, so both need a settled result before
    // any cast.
    EXPECT_EQ(GaugeProgress(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(GaugeProgress(std::numeric_limits<double>::infinity()), 100);
    GaugeModel g;
    // The text item is optional; with a null pointer the gauge is still set.
    SetSuccessGauge(g, nullptr, 0.3, colours::kRed);
    EXPECT_EQ(g.color, colours::kRed);
}

TEST(FrameRules, FrameNumberPadsLikePrintf)
{
    struct Case {
        double value;
        int width, decimals;
        const char16_t* text;
    };
    // Width is a minimum: 3.1416 gets one leading space at width 7, while 123456.50 is not cut to
    // 4. 2.675 prints as 2.67 because the nearest double lies just below it.
    const Case cases[] = {
        {3.14159, 4, 2, u"3.14"}, {3.14159, 7, 4, u" 3.1416"}, {12.5, 6, 3, u"12.500"},        {1.5, 6, 3, u" 1.500"},
        {-1, 4, 2, u"-1.00"},     {2.675, 4, 2, u"2.67"},      {123456.5, 4, 2, u"123456.50"}, {0.25, 1, 2, u"0.25"},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameNumber(c.value, c.width, c.decimals), c.text) << c.value;
}

using TurkishDesktop = test::TurkishLocale;

// Turkish writes a decimal comma, so a formatter that followed the locale would give 12,500 here.
TEST_F(TurkishDesktop, NumbersKeepADecimalPoint)
{
    EXPECT_EQ(FrameNumber(12.5, 6, 3), u"12.500");
    EXPECT_EQ(GaugeText(0.675), u"67.50");
}

TEST(FrameRules, GeneralResultsOnlyForTheOverallUser)
{
    // The neighbours 7 and 9, and 80, would expose a range check or a match on the first digit.
    for (int userType : {-1, 0, 1, 2, 7, 9, 80}) EXPECT_FALSE(ShowsGeneralResults(userType)) << userType;
    EXPECT_TRUE(ShowsGeneralResults(8));
}

TEST(FrameRules, DisplayNames)
{
    // Only the first bracketed group goes, with the space after it if there is one. A name that is
    // nothing but a group becomes empty.
    const std::pair<const char16_t*, const char16_t*> schools[] = {
        {u"[123] Atatürk Ortaokulu", u"Atatürk Ortaokulu"},
        {u"Atatürk Ortaokulu", u"Atatürk Ortaokulu"},
        {u"[1][2] Okul", u"[2] Okul"},
        {u"[9]", u""},
    };
    for (const auto& [name, shown] : schools) EXPECT_EQ(SchoolDisplayName(name), shown);

    struct Case {
        const char* first;
        const char* last;
        const char16_t* shown;
    };
    // The joining space is written even when the first name is empty, hence the leading space
    // before Kaya.
    const Case cases[] = {{"Ayşe", "Yılmaz", u"Ayşe Yılmaz"}, {"Ali Can", "Öz", u"Ali Can Öz"}, {"", "Kaya", u" Kaya"}};
    for (const Case& c : cases) {
        Student s{};
        s.Name.setUtf8(c.first);
        s.Last.setUtf8(c.last);
        EXPECT_EQ(StudentDisplayName(s), c.shown) << c.first;
    }
}

} // namespace
} // namespace zembrik
