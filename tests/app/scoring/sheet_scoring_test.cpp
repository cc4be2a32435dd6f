/*
 * Tests the judging of single answers and the score of a whole sheet. Fill-in and essay answers
 * are judged on values built in place, without an exam where none is needed. The score tests use a
 * fresh ScoringFixture, add a section, a key and a sheet, and compare ComputeStudentScore with a
 * figure worked out from net answers and weights.
 */
#include "scoring/sheet_scoring.h"

#include "scoring/generic_engine.h"
#include "scoring_fixture.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using testing::Answers;
using testing::ScoringFixture;

Fib FibOf(const char* text, int type)
{
    Fib f{};
    f.Type = type;
    f.Answer.setUtf8(text);
    return f;
}

// The result is 0 for blank, 1 for right and 2 for wrong. Type 1 compares numbers, so 007 equals
// 7; type 0 compares text without regard to case or outer blanks.
TEST(CheckFibAnswer, JudgesNumericAndTextAnswers)
{
    struct Case {
        const char* answer;
        const char* key;
        int type;
        int expected;
    };
    const Case cases[] = {
        {"007", "7", 1, 1},
        {"  7", "7", 1, 1},
        {"12", "13", 1, 2},
        {"   ", "7", 1, 0},
        {"abc5", "5", 1, 0}, // no digit among the first three
        {"", "5", 1, 0},
        {"Ankara", "ANKARA", 0, 1},
        {"  ankara  ", "Ankara", 0, 1},
        {"Izmir", "Ankara", 0, 2},
        {"          x", "x", 0, 0}, // ten blanks first
        // Blank whatever the number of blanks stored, and never right or
        // wrong against the key.
        {"", "Ankara", 0, 0},
        {"   ", "Ankara", 0, 0},
        {"", "", 0, 0},
        {"   ", "", 0, 0},
        {"  ", "7", 1, 0},
        {"   x", "x", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckFibAnswer(FibOf(c.answer, c.type), FibOf(c.key, c.type)), c.expected) << c.answer;
}

// The list gives credits for A to E in order, and the empty fourth entry counts as 0, as do
// letters outside the list. B and C tie at 100 and the earlier one wins.
TEST(EssayJudges, CreditsBestChoiceAndMaximum)
{
    Essay q{};
    q.Answer.setUtf8("50,100,100,,0");
    EXPECT_EQ(EssayChoiceCredit(q, u'A'), 50);
    EXPECT_EQ(EssayChoiceCredit(q, u'C'), 100);
    EXPECT_EQ(EssayChoiceCredit(q, u'D'), 0);
    EXPECT_EQ(EssayChoiceCredit(q, u'F'), 0);
    EXPECT_EQ(EssayChoiceCredit(q, u'a'), 0);
    EXPECT_EQ(BestEssayChoice(q), u'B');

    Essay shortList{};
    shortList.Answer.setUtf8("10,20");
    EXPECT_EQ(EssayChoiceCredit(shortList, u'E'), 0);

    int index = 7;
    // The search starts from -1000, so values below that never win and the index keeps its earlier
    // 7.
    const int low[] = {-2000, -1500};
    EXPECT_EQ(MaxIntWithIndex(low, 2, index), -1000);
    EXPECT_EQ(index, 7);
    const int values[] = {3, 9, 9};
    EXPECT_EQ(MaxIntWithIndex(values, 3, index), 9);
    EXPECT_EQ(index, 1);
}

// A credit of 40 is the fraction 0.4, and kind 0 gives 100 * 0.5 * 0.1 * 0.4 = 2. With both
// weights off the fraction itself is returned, and kind 2 still returns it after the section
// weight is back at 0.5.
TEST(EssayJudges, AnswerScoreUsesTheWeightsOnlyForKindZero)
{
    ScoringFixture f;
    Section* s = f.section(1, 1, 0.5);
    AnswerKey* k = f.key("A");
    k->QWs = 1;
    k->Qweights[0] = 0.1;
    Essay q{};
    q.Answer.setUtf8("0,0,40,0,0");
    double fraction = 0.0;
    EXPECT_DOUBLE_EQ(EssayAnswerScore(q, *f.exam, *k, *s, 0, u'C', fraction), 2.0);
    EXPECT_DOUBLE_EQ(fraction, 0.4);

    k->QWs = 0;
    s->Weight = 0.0;
    EXPECT_DOUBLE_EQ(EssayAnswerScore(q, *f.exam, *k, *s, 0, u'C', fraction), 0.4);
    f.exam->Evaluation = 2;
    s->Weight = 0.5;
    EXPECT_DOUBLE_EQ(EssayAnswerScore(q, *f.exam, *k, *s, 0, u'C', fraction), 0.4);
}

// With NumWPT 4, four wrong answers cancel a right one: 30 - 8 / 4 = 28, and 28 of 40 is 70. Zero
// or a negative value means no penalty, so 30 of 40 gives 75.
TEST(ComputeStudentScore, UnweightedExamsScoreTheNetShare)
{
    struct Case {
        int numWpt;
        double expected;
    };
    for (const Case c : {Case{4, 70.0}, Case{0, 75.0}, Case{-1, 75.0}}) {
        ScoringFixture f;
        f.section(1, 40);
        f.key(std::string(40, 'A'));
        f.exam->NumWPT = c.numWpt;
        Scan* s = f.sheet(1, Answers(30, 8, 2));
        EXPECT_DOUBLE_EQ(ComputeStudentScore(f.exam, s, u"S"), c.expected) << c.numWpt;
    }
}

TEST(ComputeStudentScore, WeightsPenaltiesAndOtherGenericKinds)
{
    ScoringFixture f;
    f.section(1, 4, 50); // counts as 0.5
    AnswerKey* k = f.key("ABCD");
    k->QWs = 1;
    std::fill_n(k->Qweights, 4, 0.25);
    f.exam->NumWPT = 4;
    Scan* s = f.sheet(1, "AB?a"); // '?' and a lower-case letter are wrong
    // The net is 2 - 2 / 4 = 1.5, so the weighted score is 18.75; the unweighted share below is
    // 1.5 of 4, or 37.5.
    EXPECT_DOUBLE_EQ(ComputeStudentScore(f.exam, s, u"S"), 100 * 0.5 * 0.25 * (2 - 2 / 4.0));

    // Another generic kind ignores the weights: the net share.
    f.exam->Evaluation = 13;
    EXPECT_DOUBLE_EQ(ComputeStudentScore(f.exam, s, u"S"), (2 - 2 / 4.0) * 100 / 4);
}

// BBB_ agrees with the second key in three answers and with the first in none, so the score is 3
// of 4. No section was added, so scoring creates one as long as the key and names it from the text
// passed in.
TEST(ComputeStudentScore, DetectsTheBookletAndMakesTheDefaultSection)
{
    ScoringFixture f;
    f.key("AAAA");
    f.key("BBBB");
    Scan* s = f.sheet(1, "BBB_", 0);
    EXPECT_DOUBLE_EQ(ComputeStudentScore(f.exam, s, u"Bölüm"), 75.0);
    EXPECT_EQ(s->Set, 0) << "the sheet keeps the booklet it was read with";
    ASSERT_EQ(f.exam->sections.count, 1);
    EXPECT_EQ(f.exam->sections.head->NumQS, 4);
    EXPECT_EQ(f.exam->sections.head->Name.view(), u"Bölüm 1");

    // Booklet 3 has no key here, so the score is 0.
    Scan* keyless = f.sheet(2, "AAAA", 3);
    EXPECT_DOUBLE_EQ(ComputeStudentScore(f.exam, keyless, u"Bölüm"), 0.0);
}

} // namespace
} // namespace zembrik
