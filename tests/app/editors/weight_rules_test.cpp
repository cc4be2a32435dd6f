/*
 * Checks how section and question weights are set, classified and totalled, and how point texts
 * are read and written. A section's weight is its share of the exam and a question's weight its
 * share of the section, so a question is worth 100 * section weight * question weight points. The
 * weight tests mostly build a small exam from section sizes and an answer key in which "*" cancels
 * a question, apply a policy or typed points, and then read the weights themselves or
 * ArrangeLists, whose apply flag tells whether the totals permit storing.
 */
#include "editors/weight_rules.h"

#include "editor_fixtures.h"
#include "model/exam_links.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zembrik {
namespace {

using test::MakeExam;

std::u16string Letters(int n, char16_t c = u'A') { return std::u16string(static_cast<std::size_t>(n), c); }

// Section weights are fractions, so a correctly weighted exam sums to 1, not to 100.
double SumOfWeights(const Exam* exam)
{
    double sum = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) sum += s->Weight;
    return sum;
}

TEST(WeightPolicies, AllSectionsEqualPassesTheTotalsForAwkwardCounts)
{
    for (int n : {3, 6, 7}) {
        SCOPED_TRACE(n);
        auto exam = MakeExam({}, u"");
        std::u16string key;
        for (int i = 1; i <= n; ++i) {
            Section* s = NewSection();
            s->SectionID = i;
            s->NumQS = i + 2; // 3, 4, ...: shares of 1/3, 1/7 ... never come out even
            AppendSection(exam.get(), s);
            // The key must grow with the sections: for n = 3 they hold 3, 4 and 5 questions, which
            // makes 12 letters.
            key += Letters(i + 2);
        }
        WriteBookletAKey(exam.get(), key);
        ApplyAllSectionsEqual(exam.get());
        EXPECT_NEAR(SumOfWeights(exam.get()), 1.0, 0.001);
        const WeightLists lists = ArrangeLists(exam.get());
        // The last section row is the total row; its flag has to tolerate the rounding left by
        // adding shares such as 1/3 or 1/7.
        EXPECT_TRUE(lists.sections.back().correct);
        EXPECT_TRUE(lists.apply);
        EXPECT_EQ(CheckExamWeightPolicy(exam.get()), kAllSectionsEqual);
    }
}

TEST(WeightPolicies, AllQuestionsEqualGivesEveryValidQuestionTheSamePoints)
{
    // 4 + 2 valid questions: each worth 100/6 points wherever it stands.
    auto exam = MakeExam({5, 2}, u"AB*CDE");
    ApplyAllQuestionsEqual(exam.get());
    const WeightLists lists = ArrangeLists(exam.get());
    for (const WeightRow& r : lists.questions) {
        // Total rows stand among the question rows and have no single question's points to
        // compare.
        if (r.total) {
            EXPECT_TRUE(r.correct);
            continue;
        }
        if (r.number == 3) {
            EXPECT_FALSE(r.shown);
            continue;
        }
        EXPECT_NEAR(r.points, 100.0 / 6, 1e-9) << r.number;
    }
    EXPECT_TRUE(lists.apply);
    EXPECT_EQ(CheckExamWeightPolicy(exam.get()), kAllQuestionsEqual);
}

TEST(WeightPolicies, StoredZeroWeightsClassifyAsAllQuestionsEqual)
{
    auto exam = MakeExam({3, 3}, u"ABCDEA");
    EXPECT_EQ(CheckExamWeightPolicy(exam.get()), kAllQuestionsEqual);
    // Two sections of three questions would get 0.5 each under either equal policy, so 0.7 and 0.3
    // can only be the user's own, even though the questions within a section stay equal at 1/3.
    exam->sections.head->Weight = 0.7;
    exam->sections.tail->Weight = 0.3;
    exam->answerKeys.head->QWs = 1;
    for (int i = 0; i < 6; ++i) exam->answerKeys.head->Qweights[i] = 1.0 / 3;
    EXPECT_EQ(CheckExamWeightPolicy(exam.get()), kUserDefined);
}

TEST(WeightPolicies, ASectionWithEveryQuestionCancelledKeepsApplyOff)
{
    struct Case {
        void (*apply)(Exam*);
        // By questions the second section gets 0 of 2 valid ones, hence 0; by sections it gets 1/2
        // however many of its questions are cancelled.
        double cancelledWeight;
    } cases[] = {{ApplyAllQuestionsEqual, 0.0}, {ApplyAllSectionsEqual, 0.5}};
    for (const Case& c : cases) {
        auto exam = MakeExam({2, 2}, u"AB**");
        c.apply(exam.get());
        EXPECT_DOUBLE_EQ(exam->sections.tail->Weight, c.cancelledWeight);
        EXPECT_EQ(exam->answerKeys.head->Qweights[2], 0.0);
        EXPECT_EQ(exam->answerKeys.head->Qweights[3], 0.0);
        const WeightLists lists = ArrangeLists(exam.get());
        // The last row is the total of the second section. It is wrong under both policies, even
        // where the section weighs 0, because no valid question is left to carry it.
        EXPECT_FALSE(lists.questions.back().correct);
        EXPECT_FALSE(lists.apply);
    }
}

TEST(WeightPoints, QuestionPointsWithAndWithoutAutoFill)
{
    struct Case {
        bool autoFill;
        double q3, q4; // weights of the unchosen questions afterwards
        bool apply;
    } cases[] = {{false, 0.25, 0.25, false}, {true, 0.4, 0.4, true}};
    // The 10 points split into 5 for each chosen question, and 5 of the section's 50 points is a
    // weight of 0.1. With auto-fill the remaining 0.8 is split over questions 3 and 4 as 0.4 each;
    // without it they keep 0.25, the section sums to 0.7 and apply stays off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.autoFill);
        // One section of 4 questions worth 50 points; a second one worth 50.
        auto exam = MakeExam({4, 2}, u"ABCDEA");
        ApplyAllSectionsEqual(exam.get());
        ApplyQuestionPoints(exam.get(), 10.0, {1, 2}, c.autoFill); // 5 each
        const AnswerKey* key = exam->answerKeys.head;
        EXPECT_NEAR(key->Qweights[0], 0.1, 1e-12);
        EXPECT_NEAR(key->Qweights[1], 0.1, 1e-12);
        EXPECT_NEAR(key->Qweights[2], c.q3, 1e-12);
        EXPECT_NEAR(key->Qweights[3], c.q4, 1e-12);
        EXPECT_EQ(ArrangeLists(exam.get()).apply, c.apply);
    }
}

TEST(WeightPoints, QuestionsOfSeveralSectionsEachShareTheirOwnRest)
{
    auto exam = MakeExam({2, 3}, u"ABC*D");
    ApplyAllSectionsEqual(exam.get()); // 50 points each; section 2 has 2 valid
    // Questions 1, 3 and the cancelled 4: the cancelled one is ignored.
    ApplyQuestionPoints(exam.get(), 20.0, {1, 3, 4}, true);
    const AnswerKey* key = exam->answerKeys.head;
    // Turns the weights back into points. The 20 points go to two valid questions, 10 each, and
    // the other valid question of each section takes the remaining 40; counting the cancelled one
    // would have given 6.67 each.
    EXPECT_NEAR(100 * 0.5 * key->Qweights[0], 10, 1e-9);
    EXPECT_NEAR(100 * 0.5 * key->Qweights[1], 40, 1e-9);
    EXPECT_NEAR(100 * 0.5 * key->Qweights[2], 10, 1e-9);
    EXPECT_EQ(key->Qweights[3], 0.0);
    EXPECT_NEAR(100 * 0.5 * key->Qweights[4], 40, 1e-9);
    EXPECT_TRUE(ArrangeLists(exam.get()).apply);
}

TEST(WeightPoints, PointsInASectionWorthNothingChangeNothingThere)
{
    auto exam = MakeExam({2, 2}, u"ABCD");
    ApplyAllQuestionsEqual(exam.get());
    // Moves the whole exam into section 1, so that question 1's 15 points become 15/100 = 0.15 and
    // auto-fill gives question 2 the other 0.85.
    ApplySectionPoints(exam.get(), 0.0, {2});
    ApplySectionPoints(exam.get(), 100.0, {1});
    ApplyQuestionPoints(exam.get(), 30.0, {1, 3}, true); // 15 each
    const AnswerKey* key = exam->answerKeys.head;
    EXPECT_NEAR(key->Qweights[0], 0.15, 1e-12);
    EXPECT_NEAR(key->Qweights[1], 0.85, 1e-12);
    // Question 3 was chosen too, but its points would have to be divided by a section weight of 0.
    // The section therefore keeps the 0.5 per question from the equal policy, with no infinity or
    // NaN.
    for (int i = 2; i < 4; ++i) {
        EXPECT_TRUE(std::isfinite(key->Qweights[i]));
        EXPECT_DOUBLE_EQ(key->Qweights[i], 0.5);
    }
}

TEST(WeightPoints, SectionPointsAreSharedByTheChosenRowsAndTotalsAreChecked)
{
    auto exam = MakeExam({2, 2, 2}, u"ABCDEA");
    ApplyAllQuestionsEqual(exam.get());
    // The 80 points are split over the chosen rows, 40 each; section 3 keeps its third until it is
    // set to 20 below.
    ApplySectionPoints(exam.get(), 80.0, {1, 2});
    EXPECT_DOUBLE_EQ(exam->sections.head->Weight, 0.4);
    EXPECT_DOUBLE_EQ(exam->sections.head->next->Weight, 0.4);
    EXPECT_FALSE(ArrangeLists(exam.get()).apply); // 80 + 33.3
    ApplySectionPoints(exam.get(), 20.0, {3});
    EXPECT_TRUE(ArrangeLists(exam.get()).apply);
    // Two whole exams' worth is not a right total.
    ApplySectionPoints(exam.get(), 200.0, {1, 2, 3});
    const WeightLists lists = ArrangeLists(exam.get());
    EXPECT_FALSE(lists.sections.back().correct);
    EXPECT_FALSE(lists.apply);
    // No row chosen: nothing changes.
    ApplySectionPoints(exam.get(), 10.0, {});
    // The sum is still 2.0 from the 200 points before, so the empty choice neither divides by zero
    // nor resets anything.
    EXPECT_NEAR(SumOfWeights(exam.get()), 2.0, 1e-12);
}

TEST(WeightPoints, WeightsReachTheOtherBooklets)
{
    auto exam = MakeExam({2}, u"AB", 1);
    AnswerKey* b = NewAnswerKey();
    b->Set = 2;
    b->Section = exam->answerKeys.head->Section;
    b->Len = 2;
    b->Answers = u"BA";
    // The second booklet must be in the exam's list before the weights are applied, since the
    // calls below receive nothing but the exam.
    AppendAnswerKey(exam.get(), b);
    ApplyAllQuestionsEqual(exam.get());
    ApplyQuestionPoints(exam.get(), 30.0, {1}, true);
    EXPECT_NEAR(b->Qweights[0], 0.3, 1e-12);
    EXPECT_NEAR(b->Qweights[1], 0.7, 1e-12);
}

TEST(WeightTexts, FilterAndFormats)
{
    struct Case {
        std::u16string in, out;
    } filters[] = {{u"12.5", u"12.5"}, {u"12a", u"12"}, {u"", u""}, {u"1,", u"1"}, {u"-", u""}};
    for (const Case& c : filters) EXPECT_EQ(FilterPointsText(c.in), c.out);
    // Points have two decimals and are padded to five characters, so 5 gets a leading blank and
    // 112.50 simply runs longer.
    EXPECT_EQ(FormatPoints(5), u" 5.00");
    EXPECT_EQ(FormatPoints(112.5), u"112.50");
    // Fifteen significant digits, with no trailing zeros or bare decimal point for whole values.
    EXPECT_EQ(FormatGeneral(100.0 / 3), u"33.3333333333333");
    EXPECT_EQ(FormatGeneral(25), u"25");
}

TEST(WeightTexts, OnlyAWholeNumberIsReadAsPoints)
{
    // The text must be a number as a whole: blanks around it and a trailing point pass, but a
    // valid beginning such as the 12 of "12a.5" is not enough. Signs, commas, digits of other
    // scripts and "inf" are refused.
    struct Case {
        std::u16string text;
        bool read;
        double value;
    } cases[] = {{u"12.5", true, 12.5}, {u" 7 ", true, 7.0}, {u"0", true, 0.0}, {u"12a.5", false, 0},
                 {u"12.", true, 12.0},  {u"", false, 0},     {u"1e", false, 0}, {u"-5", false, 0},
                 {u"1,5", false, 0},    {u"١٢", false, 0},   {u"inf", false, 0}};
    for (const Case& c : cases) {
        // Starts at a value no case expects, so that reading "0" must really write the result.
        double value = -1.0;
        EXPECT_EQ(ReadPointsText(c.text, value), c.read);
        if (c.read) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
}

TEST(WeightPolicies, AnEmptySectionWorthNothingLetsTheWeightsApply)
{
    // The editor refuses to store an empty section; one that an older file
    // holds must not lock the weights editor for good.
    auto exam = MakeExam({3, 0, 2}, u"ABCDE");
    // The empty section gets 0 of 5 valid questions and so weighs 0, which needs no question to
    // carry it.
    ApplyAllQuestionsEqual(exam.get());
    WeightLists lists = ArrangeLists(exam.get());
    EXPECT_TRUE(lists.apply);
    // An empty section that is worth points loses them: still wrong.
    ApplyAllSectionsEqual(exam.get());
    // The lists are a snapshot and must be arranged again after each change; the empty section now
    // holds 1/3 of the exam.
    lists = ArrangeLists(exam.get());
    EXPECT_FALSE(lists.apply);
}

} // namespace
} // namespace zembrik
