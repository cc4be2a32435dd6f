/*
 * Checks how grade texts from tables, course lists, class names and semicolon texts become grade
 * codes, and how a code is written as text. Plain school years sit two above their number up to 8
 * and three above from 9 to 12, because Hz takes 11 between them; Pre is 16 and U1 to U4 are 17 to
 * 20. Tables of cases go through Check, which takes the reader as a function since the readers
 * differ in their arguments. The readers disagree mainly on zero, on text without a grade and on
 * what may follow a number.
 */
#include "imports/grade_text.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <gtest/gtest.h>

namespace zembrik {
namespace {

const GradeWords kWords{u"Hz", u"Pre", u"U"};

struct Case {
    const char16_t* text;
    int code;
    GradeProblem problem = GradeProblem::None;
};

// The problem is compared for each case, but the code only when no problem is expected, so the 0
// beside a problem is a filler. The narrowed copy of the text serves the failure messages alone.
void Check(const std::vector<Case>& cases, const std::function<GradeRead(std::u16string_view)>& read)
{
    for (const Case& c : cases) {
        const GradeRead g = read(c.text);
        const std::string shown(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(g.problem, c.problem) << shown;
        if (c.problem == GradeProblem::None) {
            EXPECT_EQ(g.code, c.code) << shown;
        }
    }
}

TEST(GradeTextTest, ExamAndTopicTablesRead)
{
    // A word is found inside a longer text, so xPrex gives 16. A text that begins with a number
    // must hold nothing else but blanks: 9a is refused, while plain words give 0 without a
    // problem.
    Check({{u"9", 12},
           {u"0", 0},
           {u"13", 17},
           {u"1", 3},
           {u"8", 10},
           {u"12", 15},
           {u" \t5 \r", 7},
           {u"Lise Hz", 11},
           {u"xPrex", 16},
           {u"U1", 17},
           {u"U4", 20},
           {u"U", 0},
           {u"Ux", 0},
           {u"-1", 0},
           {u"", 0},
           {u"words", 0},
           // The preparatory word is looked for first.
           {u"Hz Pre", 11},
           {u"9. Sınıf", 0, GradeProblem::NotWhole},
           {u"9a", 0, GradeProblem::NotWhole},
           {u"124", 0, GradeProblem::OutOfRange},
           {u"99999999999999999999", 0, GradeProblem::OutOfRange}},
          [](std::u16string_view t) { return GradeFromTableText(t, kWords); });
}

TEST(GradeTextTest, MultiCharacterUniversityWordReadsFromItsSecondCharacter)
{
    // The number is read from the character after the word's first one, so
    // a longer word never yields a university year.
    const GradeWords words{u"Hz", u"Pre", u"Uni"};
    // Read from its second character, Uni2 begins with n, so no year is found.
    EXPECT_EQ(GradeFromTableText(u"Uni2", words).code, 0);
    EXPECT_EQ(GradeFromCourseListText(u"Uni2", words, CourseListForm::Text).code, 0);
}

TEST(GradeTextTest, CourseListsDifferOnZeroAndRefuseEmpty)
{
    auto text = [](std::u16string_view t) { return GradeFromCourseListText(t, kWords, CourseListForm::Text); };
    auto sheet = [](std::u16string_view t) { return GradeFromCourseListText(t, kWords, CourseListForm::Sheet); };
    // Zero becomes 2 here but stays 0 in the sheet form below.
    Check({{u"0", 2},
           {u"5", 7},
           {u"10", 13},
           {u"13", 17},
           {u"Hz", 11},
           {u"U3", 19},
           {u"zz", 0},
           {u"  ", 0, GradeProblem::Empty},
           {u"9 A", 0, GradeProblem::NotWhole}},
          text);
    Check({{u"0", 0}, {u"5", 7}, {u"Pre", 16}, {u"", 0, GradeProblem::Empty}}, sheet);
}

TEST(GradeTextTest, ClassNamesDropTheSectionLetter)
{
    // Letters after the number are dropped, with or without a separator, but a digit after them is
    // refused. U23 has length 3, so 3 - 2 = 1 character is read, and 16 + 2 gives 18. A name
    // without a grade gives 1, not 0.
    Check({{u"9A", 12},
           {u"5B", 7},
           {u"12C", 15},
           {u"10", 13},
           {u"10AB", 13},
           {u"5-A", 7},
           {u"5/A", 7},
           {u"5.A", 7},
           {u"5 A", 7},
           {u"11-FEN", 14},
           {u"13A", 17},
           {u"HzA", 11},
           {u"PreB", 16},
           {u"U2A", 18},
           // At most length - 2 characters after the word's first one.
           {u"U23", 18},
           {u"UxA", 1},
           {u"ABC", 1},
           {u"", 1},
           {u"9", 12},
           {u"9-A", 12},
           {u"9A1", 0, GradeProblem::NotWhole},
           {u"9-1", 0, GradeProblem::NotWhole}},
          [](std::u16string_view t) { return GradeFromClassName(t, kWords); });
}

TEST(GradeTextTest, SemicolonGrades)
{
    // An H wins over a number, so 5H gives 11. Otherwise the leading number counts and the rest is
    // dropped: +3x gives 3 + 2 = 5, and abc counts as 0 and gives 2.
    Check({{u"4", 6},
           {u"12", 15},
           {u"9", 12},
           {u"8", 10},
           {u"Lise H", 11},
           {u"5H", 11},
           {u"abc", 2},
           {u" +3x", 5},
           {u"-1", 1},
           {u"200", 0, GradeProblem::OutOfRange}},
          GradeFromSemicolonText);
}

TEST(GradeTextTest, WrittenTextsReadBack)
{
    const std::vector<std::pair<int, std::u16string>> table{
        {3, u"1"},   {10, u"8"},  {12, u"9"}, {15, u"12"}, {11, u"Hz"}, {16, u"Pre"}, {17, u"U1"},
        {18, u"U2"}, {20, u"U4"}, {1, u"-1"}, {2, u"0"},   {0, u"0"},   {21, u"21"},  {-3, u"-3"}};
    for (const auto& [code, text] : table) {
        // Codes 1 and 2 are written as -1 and 0, which the table reader takes for 0, so they do
        // not come back.
        EXPECT_EQ(GradeText(code, kWords), text) << code;
        // Every code a grade menu gives comes back.
        if ((code >= 3 && code <= 20) || code == 0) {
            EXPECT_EQ(GradeFromTableText(text, kWords).code, code) << code;
        }
    }
}

} // namespace
} // namespace zembrik
