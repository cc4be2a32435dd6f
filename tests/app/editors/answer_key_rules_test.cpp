/*
 * Checks the rules by which typed answer keys are cleaned, divided over an exam's sections and
 * stored. The text and spreading tests run tables of typed input against the expected result; the
 * writing tests build an exam with MakeExam, call the write functions more than once and look at
 * the key records they leave behind.
 */
#include "editors/answer_key_rules.h"

#include "editor_fixtures.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::MakeExam;

// The caret is the place in the kept text where a character was dropped: "AxB" becomes "AB" with
// caret 1. It is -1 in the rows where nothing is dropped. Text beyond 200 characters is cut off.
TEST(BookletKeyText, BookletAKeepsTheAlphabetAndRaisesLowerCase)
{
    struct Case {
        std::u16string typed, kept;
        int caret;
    } cases[] = {
        {u"ab3*x", u"AB3*", 4}, {u"ABCDE123*", u"ABCDE123*", -1}, {u"AxB", u"AB", 1}, {u"f4-e", u"E", 0},
        {u"", u"", -1},
    };
    for (const Case& c : cases) {
        const CleanedText r = CleanBookletAKey(c.typed);
        EXPECT_EQ(r.text, c.kept);
        EXPECT_EQ(r.caret, c.caret);
    }
    EXPECT_EQ(CleanBookletAKey(std::u16string(230, u'A')).text.size(), 200u);
}

TEST(BookletKeyText, OtherBookletsTestOnlyTheLastCharacter)
{
    struct Case {
        std::u16string typed, kept;
    } cases[] = {
        {u"AB*", u"AB"},  // a cancelled mark is booklet A's only
        {u"A*B", u"A*B"}, // pasted: only the last character is looked at
        {u"ABx*", u"AB"}, // removals repeat until the last one passes
        {u"abc", u"ABC"}, {u"*", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanOtherBookletKey(c.typed).text, c.kept) << c.kept.size();
}

// The typed count of the last section is ignored: with 10, 10, 99 and length 20 it becomes 0.
// Length 15 leaves 5 for the second section and nothing after it. firstSet is the index of the
// first count that differs from the typed one, here 1.
TEST(KeySpreading, LastSectionTakesTheRestAndOverfullSectionsAreCutFromTheFront)
{
    struct Case {
        std::vector<int> typed;
        int length;
        std::vector<int> counts;
        int firstSet;
    } cases[] = {
        {{10, 10, 0}, 25, {10, 10, 5}, 2},
        {{10, 10, 0}, 15, {10, 5, 0}, 1},
        {{10, 10, 0}, 8, {8, 0, 0}, 0},
        {{10, 10, 99}, 20, {10, 10, 0}, 2},
        {{7}, 12, {12}, 0},
        {{5, 5, 5, 5, 5, 5, 5, 0}, 38, {5, 5, 5, 5, 5, 5, 5, 3}, 7},
        {{5, 5, 5, 5, 5, 5, 5, 0}, 33, {5, 5, 5, 5, 5, 5, 3, 0}, 6},
    };
    for (const Case& c : cases) {
        const KeySpread r = SpreadKeyOverSections(c.typed, c.length);
        EXPECT_EQ(r.counts, c.counts) << c.length;
        EXPECT_EQ(r.firstSet, c.firstSet) << c.length;
    }
}

TEST(KeyWriting, BookletAKeyIsCreatedOnceWithIdentityOrder)
{
    auto exam = MakeExam({4}, u"");
    WriteBookletAKey(exam.get(), u"AB3*");
    AnswerKey* key = WriteBookletAKey(exam.get(), u"ABC");
    ASSERT_EQ(exam->answerKeys.count, 1);
    EXPECT_EQ(key->Set, 1);
    EXPECT_EQ(key->OEs, 1);
    EXPECT_EQ(key->Len, 3);
    EXPECT_EQ(key->Answers.view(), u"ABC");
    EXPECT_EQ(key->Order[2], 2);
    // The first key had a fourth question with order 3; the shorter second key must clear that
    // entry.
    EXPECT_EQ(key->Order[3], 0);
}

TEST(KeyWriting, OtherBookletsAreStoredOnlyInIndependentMode)
{
    auto related = MakeExam({3}, u"ABC", 0);
    EXPECT_EQ(WriteOtherBookletKey(related.get(), 2, u"CBA"), nullptr);
    EXPECT_EQ(related->answerKeys.count, 1);

    // Even in independent mode, another booklet's key needs booklet A's key to exist first.
    auto noKey = MakeExam({3}, u"", 1);
    EXPECT_EQ(WriteOtherBookletKey(noKey.get(), 2, u"CBA"), nullptr);

    auto independent = MakeExam({3}, u"ABC", 1);
    AnswerKey* b = WriteOtherBookletKey(independent.get(), 2, u"CBA");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Set, 2);
    EXPECT_EQ(b->OEs, 0);
    EXPECT_EQ(b->Answers.view(), u"CBA");
    EXPECT_EQ(b->Order[1], 1);
    // A second write changes the existing record, so the pointer stays the same and only two
    // answers count.
    EXPECT_EQ(WriteOtherBookletKey(independent.get(), 2, u"AA"), b);
    EXPECT_EQ(b->Len, 2);
}

} // namespace
} // namespace zembrik
