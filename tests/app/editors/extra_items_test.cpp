/*
 * Checks that the per-question records for fill-in and open-ended items follow booklet A's key,
 * and that typed answers and credits are accepted or refused properly. The sync functions compare
 * the key with the exam's lists, drop items whose question is no longer of their kind, add missing
 * ones and keep those that still match, answers included. Their result tells whether items remain.
 * The check functions work on text alone and return what to show, what to store and whether the
 * text was refused.
 */
#include "editors/extra_items.h"

#include "editor_fixtures.h"
#include "model/exam_lookups.h"
#include "model/utf.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::MakeExam;

// The fields that identify an item, without its answer. The defaulted comparison lets EXPECT_EQ
// compare whole vectors of them.
struct Pair {
    int section, index, type;
    friend bool operator==(const Pair&, const Pair&) = default;
};

// Collects the items in list order, so the comparisons below also fix where a new item ends up.
std::vector<Pair> Fibs(const Exam* exam)
{
    std::vector<Pair> out;
    for (const Fib* f = exam->fibs.head; f != nullptr; f = f->next) out.push_back({f->Section, f->Index, f->Type});
    return out;
}

TEST(ExtraItemsSync, FillInItemsFollowBookletAsKeyWithTheSharedPairing)
{
    // Sections of 3 and 2: position 3 (the first of section 2) is keyed as
    // section 2's number 1, as the engines look it up; position 4 as number 2.
    auto exam = MakeExam({3, 2}, u"1A221");
    ASSERT_TRUE(SyncFibQuestions(exam.get()));
    EXPECT_EQ(Fibs(exam.get()), (std::vector<Pair>{{1, 1, 1}, {1, 3, 2}, {2, 1, 2}, {2, 2, 1}}));
    EXPECT_EQ(exam->fibs.head->Numblanks, 1);

    // Both items get an answer so that the next sync can show which one survives.
    exam->fibs.head->Answer = u"42";
    exam->fibs.head->next->Answer = u"EV";
    // "1" at position 0 stays; the "2" at position 2 becomes a "1"; position 3 a choice.
    WriteBookletAKey(exam.get(), u"1A1C1");
    ASSERT_TRUE(SyncFibQuestions(exam.get()));
    // The item at (1, 3) changed from type 2 to type 1 and was replaced, which puts it at the end
    // of the list, after (2, 2). List order is therefore not key order. The answer "EV" went with
    // the old item, while "42" stayed with the unchanged one.
    EXPECT_EQ(Fibs(exam.get()), (std::vector<Pair>{{1, 1, 1}, {2, 2, 1}, {1, 3, 1}}));
    EXPECT_EQ(exam->fibs.head->Answer.view(), u"42");
    EXPECT_TRUE(FindFibQuestionByNumber(exam.get(), 2)->Answer.empty());

    WriteBookletAKey(exam.get(), u"ABCDE");
    EXPECT_FALSE(SyncFibQuestions(exam.get()));
    EXPECT_TRUE(exam->fibs.empty());
}

TEST(ExtraItemsSync, AnItemOfAnEarlierFileIsRekeyedAndKeepsItsAnswer)
{
    // Earlier versions stored the first question of section 2 as section 1's
    // number 4.
    auto exam = MakeExam({3, 2}, u"AAA2A");
    // Section 1 has three questions, so its number 4 runs over into section 2 and is that
    // section's first question, the "2" in the key.
    Fib* earlier = NewFib();
    earlier->Section = 1;
    earlier->Index = 4;
    earlier->Type = 2;
    earlier->Answer = u"EV";
    AppendFibQuestion(exam.get(), earlier);
    ASSERT_TRUE(SyncFibQuestions(exam.get()));
    EXPECT_EQ(Fibs(exam.get()), (std::vector<Pair>{{2, 1, 2}}));
    EXPECT_EQ(exam->fibs.head->Answer.view(), u"EV");
}

TEST(ExtraItemsSync, OpenEndedItemsAreTypeOneAndKeepTheirCredits)
{
    auto exam = MakeExam({2, 2}, u"3A33");
    // The key "3A33" holds three open-ended questions and one choice, hence three items.
    ASSERT_TRUE(SyncEssayQuestions(exam.get()));
    ASSERT_EQ(exam->essays.count, 3);
    exam->essays.head->Answer = u"0,10,20,30,40";
    exam->essays.tail->Type = 2; // a downloaded item of another kind is replaced
    ASSERT_TRUE(SyncEssayQuestions(exam.get()));
    EXPECT_EQ(exam->essays.count, 3);
    EXPECT_EQ(exam->essays.head->Answer.view(), u"0,10,20,30,40");
    EXPECT_EQ(exam->essays.tail->Type, 1);
    EXPECT_EQ(exam->essays.tail->NumRubrikItems, 1);
    WriteBookletAKey(exam.get(), u"A1BC");
    EXPECT_FALSE(SyncEssayQuestions(exam.get()));
    EXPECT_TRUE(exam->essays.empty());
}

TEST(FillInAnswers, NumericAndVerbalChecks)
{
    // A text that is no answer of its kind stays as typed and stores nothing.
    struct Case {
        std::u16string typed;
        bool numeric;
        std::u16string shown;
        std::optional<std::u16string> stored;
        bool refused;
    } cases[] = {
        {u"007", true, u"7", u"7", false},
        {u"999", true, u"999", u"999", false},
        {u"", true, u"", std::nullopt, false},
        {u"-4.2a7", true, u"-4.2a7", std::nullopt, true},
        {u"-", true, u"-", std::nullopt, true},
        {u"12a", true, u"12a", std::nullopt, true},
        {u"1234", true, u"1234", std::nullopt, true},
        {u"x", true, u"x", std::nullopt, true},
        {u"ÇİĞ", false, u"ÇİĞ", u"ÇİĞ", false},
        {u"ABCDEFGHIJ", false, u"ABCDEFGHIJ", u"ABCDEFGHIJ", false},
        {u"ABa", false, u"ABa", std::nullopt, true},
        {u"AB1", false, u"AB1", std::nullopt, true},
        {u"AB ", false, u"AB ", std::nullopt, true},
        {u"QWX", false, u"QWX", std::nullopt, true},
        {u"aBC", false, u"aBC", std::nullopt, true},
        {u"ABCDEFGHIJK", false, u"ABCDEFGHIJK", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const AnswerCheck r = CheckFibAnswer(c.typed, c.numeric);
        EXPECT_EQ(r.shown, c.shown);
        EXPECT_EQ(r.stored, c.stored);
        EXPECT_EQ(r.refused, c.refused) << Utf16ToUtf8(c.typed);
    }
}

TEST(OpenEndedCredits, ChecksAndTheFiveValues)
{
    // Credits are whole numbers from 0 to 100, with 100 accepted and 101 refused. An empty text
    // gives no credit at all, which must stay distinct from a typed 0.
    struct Case {
        std::u16string typed, shown;
        std::optional<int> credit;
        bool refused;
    } cases[] = {
        {u"05", u"5", 5, false},
        {u"100", u"100", 100, false},
        {u"0", u"0", 0, false},
        {u"", u"", std::nullopt, false},
        {u"150", u"150", std::nullopt, true},
        {u"101", u"101", std::nullopt, true},
        {u"-5", u"-5", std::nullopt, true},
        {u"1234", u"1234", std::nullopt, true},
        {u"7a", u"7a", std::nullopt, true},
        {u"a", u"a", std::nullopt, true},
        {u"4.5", u"4.5", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const CreditCheck r = CheckEssayCredit(c.typed);
        EXPECT_EQ(r.shown, c.shown);
        EXPECT_EQ(r.credit, c.credit);
        EXPECT_EQ(r.refused, c.refused) << Utf16ToUtf8(c.typed);
    }
    // Values that are left out read as zero, so two numbers still fill all five places.
    EXPECT_EQ(ReadEssayCredits(u"10,20"), (EssayCredits{10, 20, 0, 0, 0}));
    // Values past the fifth are not read.
    EXPECT_EQ(ReadEssayCredits(u"1,2,3,4,5,6,7"), (EssayCredits{1, 2, 3, 4, 5}));
    EXPECT_EQ(WriteEssayCredits({0, 25, 50, 75, 100}), kDefaultEssayCredits);
}

} // namespace
} // namespace zembrik
