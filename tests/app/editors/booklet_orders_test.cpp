/*
 * Exercises BookletOrders from loading an exam, through dragging questions between the master list
 * and the booklets, to writing the orders back with Apply. Booklet indexes 0, 1 and 2 are B, C and
 * D, stored as keys with Set 2, 3 and 4. The master list offers the questions of A that the
 * selected booklet still lacks, so Load and Select have to come before a drop. Rows show question
 * numbers from 1, while a key's Order holds indexes from 0.
 */
#include "editors/booklet_orders.h"

#include "editor_fixtures.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace zembrik {
namespace {

using test::MakeExam;

std::vector<int> Numbers(const std::vector<BookletRow>& rows)
{
    std::vector<int> out;
    out.reserve(rows.size());
    for (const BookletRow& r : rows) out.push_back(r.number);
    return out;
}

std::vector<int> Numbers(const std::vector<MasterRow>& rows)
{
    std::vector<int> out;
    out.reserve(rows.size());
    for (const MasterRow& r : rows) out.push_back(r.number);
    return out;
}

TEST(BookletOrders, AFreshExamSelectsBWithAllOfAsQuestions)
{
    auto exam = MakeExam({3, 2}, u"ABCDE");
    BookletOrders orders;
    orders.Load(exam.get());
    EXPECT_EQ(orders.selected(), 0);
    EXPECT_EQ(Numbers(orders.master()), (std::vector<int>{1, 2, 3, 4, 5}));
    // Row 3 is question 4, the first one after the three questions of section 1.
    EXPECT_EQ(orders.master()[3].section, u"S2");
    EXPECT_EQ(orders.master()[3].numberInSection, 1);
    EXPECT_TRUE(orders.UpdateApplyButton());
}

// Arguments are row indexes, not question numbers. After the first drop the master holds 5 and 6,
// so rows 0 and 1 mean those two. A target of -1 means the end of the list. Returned questions go
// back to their place in number order, as 3 and 6 show.
TEST(BookletOrders, DropsInsertAfterTheTargetRowAndMovesLandBeforeIt)
{
    auto exam = MakeExam({6}, u"ABCDEF");
    BookletOrders orders;
    orders.Load(exam.get());
    orders.DropFromMaster({0, 1, 2, 3}, -1); // 1 2 3 4
    EXPECT_EQ(Numbers(orders.booklet(0)), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Numbers(orders.master()), (std::vector<int>{5, 6}));
    orders.DropFromMaster({0, 1}, 2); // onto the third row
    EXPECT_EQ(Numbers(orders.booklet(0)), (std::vector<int>{1, 2, 3, 5, 6, 4}));
    orders.MoveWithin({4, 5}, 2); // rows "6" and "4" before the third row
    EXPECT_EQ(Numbers(orders.booklet(0)), (std::vector<int>{1, 2, 6, 4, 3, 5}));
    orders.MoveWithin({0}, -1);
    EXPECT_EQ(Numbers(orders.booklet(0)), (std::vector<int>{2, 6, 4, 3, 5, 1}));
    orders.ReturnToMaster({1, 3});
    EXPECT_EQ(Numbers(orders.booklet(0)), (std::vector<int>{2, 4, 5, 1}));
    EXPECT_EQ(Numbers(orders.master()), (std::vector<int>{3, 6}));
    orders.Reset(0);
    EXPECT_TRUE(orders.booklet(0).empty());
    EXPECT_EQ(orders.master().size(), 6u);
}

// -1 stands for the master list. Booklet 0 is selected after Load, so a pair that involves booklet
// 1 or 2 is refused, in whichever place the index stands.
TEST(BookletOrders, DropsAreTakenOnlyByTheSelectedBooklet)
{
    auto exam = MakeExam({2}, u"AB");
    BookletOrders orders;
    orders.Load(exam.get());
    EXPECT_TRUE(orders.AcceptsDrop(0, -1));
    EXPECT_TRUE(orders.AcceptsDrop(0, 0));
    EXPECT_FALSE(orders.AcceptsDrop(1, -1));
    EXPECT_FALSE(orders.AcceptsDrop(0, 1));
    EXPECT_TRUE(orders.AcceptsDrop(-1, 0));
    EXPECT_FALSE(orders.AcceptsDrop(-1, 2));
}

// Booklets may be left empty from the end, but not in between: 3, 0, 3 is refused because C is
// empty before D. A partly filled booklet blocks Apply as well.
TEST(BookletOrders, ApplyIsOfferedOnlyForCompleteBookletsInOrder)
{
    struct Case {
        int b, c, d;
        bool enabled;
    } cases[] = {
        {0, 0, 0, true},  {3, 0, 0, true},  {3, 3, 0, true},  {3, 3, 3, true},
        {2, 0, 0, false}, {0, 3, 0, false}, {3, 0, 3, false}, {3, 3, 1, false},
    };
    for (const Case& c : cases) {
        auto exam = MakeExam({3}, u"ABC");
        BookletOrders orders;
        orders.Load(exam.get());
        const int counts[] = {c.b, c.c, c.d};
        for (int b = 0; b < 3; ++b) {
            // Selecting the booklet refills the master with what that booklet lacks, so rows 0 to
            // n - 1 exist again for the next one.
            orders.Select(b);
            std::vector<int> rows;
            rows.reserve(static_cast<std::size_t>(counts[b]));
            for (int i = 0; i < counts[b]; ++i) rows.push_back(i);
            orders.DropFromMaster(rows, -1);
        }
        EXPECT_EQ(orders.UpdateApplyButton(), c.enabled) << c.b << c.c << c.d;
    }
}

TEST(BookletOrders, ApplyCarriesLettersAndLinksThroughTheOrder)
{
    auto exam = MakeExam({2, 2}, u"AB*D");
    AnswerKey* a = exam->answerKeys.head;
    a->TEs = a->SEs = a->QWs = 1;
    for (int i = 0; i < 4; ++i) {
        a->Topics[i] = 100 + i;
        a->Subsects[i] = 200 + i;
        a->Qweights[i] = 0.1 * (i + 1);
    }
    // A leftover key for C checks two things: Load must still select B, as the drops below rely on
    // it, and Apply must remove the key, since C stays empty.
    AnswerKey* oldC = NewAnswerKey();
    oldC->Set = 3;
    AppendAnswerKey(exam.get(), oldC);

    BookletOrders orders;
    orders.Load(exam.get());
    // Taken from the last row upwards, so that a removal does not shift the rows still to be
    // dropped. B gets the questions 4, 3, 2, 1.
    orders.DropFromMaster({3}, -1);
    orders.DropFromMaster({2}, -1);
    orders.DropFromMaster({1}, -1);
    orders.DropFromMaster({0}, -1);
    ASSERT_TRUE(orders.UpdateApplyButton());
    const auto fields = orders.Apply(exam.get());

    EXPECT_EQ(fields[0], u"D*BA");
    EXPECT_TRUE(fields[1].empty());
    ASSERT_EQ(exam->answerKeys.count, 2); // C's key went
    const AnswerKey* b = exam->answerKeys.tail;
    EXPECT_EQ(b->Set, 2);
    EXPECT_EQ(b->Section, 1);
    EXPECT_EQ(b->Len, 4);
    EXPECT_EQ(b->OEs, 1);
    EXPECT_EQ(b->Answers.view(), u"D*BA");
    const int order[] = {3, 2, 1, 0};
    // Position 0 of B takes question index 3 of A, hence topic 103, subsection 203 and weight 0.4;
    // the letters "AB*D" turn into "D*BA" by the same order.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b->Order[i], order[i]);
        EXPECT_EQ(b->Topics[i], 100 + order[i]);
        EXPECT_EQ(b->Subsects[i], 200 + order[i]);
        EXPECT_DOUBLE_EQ(b->Qweights[i], 0.1 * (order[i] + 1));
    }
    EXPECT_EQ(b->TEs + b->SEs + b->QWs, 3);
}

// Order 2, 0, 1 is shown as questions 3, 1, 2. B and C are filled, so D, index 2, is selected and
// the master offers it all three questions.
TEST(BookletOrders, ReopeningShowsStoredOrdersAndSelectsTheNextBooklet)
{
    auto exam = MakeExam({2, 1}, u"ABC");
    for (int set : {2, 3}) {
        AnswerKey* k = NewAnswerKey();
        k->Set = set;
        k->OEs = 1;
        k->Len = 3;
        k->Order[0] = 2;
        k->Order[1] = 0;
        k->Order[2] = 1;
        k->Answers = u"CAB";
        AppendAnswerKey(exam.get(), k);
    }
    BookletOrders orders;
    orders.Load(exam.get());
    EXPECT_EQ(orders.selected(), 2);
    EXPECT_EQ(Numbers(orders.booklet(0)), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(Numbers(orders.booklet(1)), (std::vector<int>{3, 1, 2}));
    // The section shown is that of the position.
    EXPECT_EQ(orders.booklet(0)[2].section, u"S2");
    EXPECT_TRUE(orders.booklet(2).empty());
    EXPECT_EQ(orders.master().size(), 3u);
    EXPECT_TRUE(orders.UpdateApplyButton());
}

// Of the stored order 3, 0, 0, 2, index 3 lies past A's three questions and the second 0 is a
// repeat; both are dropped. Questions 1 and 3 remain, question 2 returns to the master, and Apply
// is refused for the incomplete B.
TEST(BookletOrders, OrdersThatNoLongerFitAreReadOnlyWithinBookletA)
{
    // B was ordered over four questions; A now has three.
    auto exam = MakeExam({3}, u"ABC");
    AnswerKey* b = NewAnswerKey();
    b->Set = 2;
    b->OEs = 1;
    b->Len = 4;
    const int order[] = {3, 0, 0, 2};
    for (int i = 0; i < 4; ++i) b->Order[i] = order[i];
    b->Answers = u"DAAC";
    AppendAnswerKey(exam.get(), b);
    BookletOrders orders;
    orders.Load(exam.get());
    EXPECT_EQ(orders.selected(), 1);
    orders.Select(0);
    EXPECT_EQ(Numbers(orders.booklet(0)), (std::vector<int>{1, 3}));
    EXPECT_EQ(Numbers(orders.master()), (std::vector<int>{2}));
    EXPECT_FALSE(orders.UpdateApplyButton());

    // Sections that count more than A's key never offer questions past it.
    auto longer = MakeExam({5}, u"AB");
    // Loading again replaces the earlier state, so nothing of the first exam's orders is left.
    orders.Load(longer.get());
    EXPECT_EQ(Numbers(orders.master()), (std::vector<int>{1, 2}));
}

// With no questions, an empty booklet is also a complete one, so Apply is offered. It then removes
// the stored key of D, which no longer has anything to refer to.
TEST(BookletOrders, AnExamWithoutQuestionsOffersApplyAndClearsTheOtherKeys)
{
    auto exam = MakeExam({0}, u"");
    AnswerKey* d = NewAnswerKey();
    d->Set = 4;
    d->Len = 1;
    d->Answers = u"A";
    AppendAnswerKey(exam.get(), d);
    BookletOrders orders;
    orders.Load(exam.get());
    EXPECT_TRUE(orders.master().empty());
    EXPECT_TRUE(orders.UpdateApplyButton());
    const auto fields = orders.Apply(exam.get());
    EXPECT_TRUE(exam->answerKeys.empty());
    EXPECT_TRUE(fields[2].empty());
}

} // namespace
} // namespace zembrik
