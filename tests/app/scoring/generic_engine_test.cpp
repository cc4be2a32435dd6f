/*
 * Checks the evaluation of a single exam from answer sheets to statistics. Each test builds an
 * exam, keys, classes and sheets in a fixture, runs the evaluation and reads the instance: per
 * student a record for the whole exam (section 0) followed by one per section, then class, school
 * and general records with averages, ranks and topic or sub-test cells. The tests cover ranking
 * rules, penalties, weights, open-ended credits, booklets, sheets that are left out and repeated
 * runs. Keys, sections and students must be set up before the evaluation, and a second run
 * replaces the figures of the first.
 */
#include "scoring/generic_engine.h"

#include "scoring/group_statistics.h"
#include "scoring/instance_evaluation.h"
#include "scoring/sheet_scoring.h"
#include "scoring_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zembrik {
namespace {

using testing::Answers;
using testing::ScoringFixture;

// The whole exam's record comes first in the list and its sections follow through `next`. Null
// means the student has no result, which some tests check for.
const EvalSect* Whole(const ExamInstance* instance, int sid)
{
    const Eval* e = FindEval(instance, sid);
    return e != nullptr ? e->sections.head : nullptr;
}

// Method 0 leaves a gap after a tie (1, 1, 3), method 1 does not (1, 1, 2).
TEST(RankRule, TiesWithinAThousandthShareTheRank)
{
    struct Case {
        // The rule sees one score at a time and compares it with what came before, so the input
        // has to be in descending order.
        std::vector<double> scores; // descending
        int method;
        std::vector<int> ranks;
    };
    const Case cases[] = {
        {{90, 90, 80}, 0, {1, 1, 3}},
        {{90, 90, 80}, 1, {1, 1, 2}},
        {{80, 75, 75, 70}, 0, {1, 2, 2, 4}},
        {{80, 75, 75, 70}, 1, {1, 2, 2, 3}},
        {{90.0004, 90.0}, 0, {1, 1}},
        {{10.0004, 10.0, 9.9997, 9.998}, 0, {1, 1, 1, 4}},
        {{10.0004, 10.0, 9.9997, 9.998}, 1, {1, 1, 1, 2}},
        {{0, 0}, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        // A new rule for each case, because it carries the running rank from one call to the next.
        RankRule rule;
        std::vector<int> ranks;
        // In 10.0004, 10.0, 9.9997, 9.998 the first three lie within 0.0007 and share rank 1. The
        // last is 0.0017 below its neighbour and gets 4 or 2, depending on the method.
        for (double s : c.scores) ranks.push_back(rule.next(s, c.method));
        EXPECT_EQ(ranks, c.ranks) << c.scores.size() << " scores, method " << c.method;
    }
}

TEST(GenericEngine, RanksStudentsUnderBothMethods)
{
    for (int method : {0, 1}) {
        ScoringFixture f;
        f.context.orderCalcMethod = method;
        f.section(1, 20);
        f.key(std::string(20, 'A'));
        f.addClass(10, 1);
        // The arguments are right, wrong and blank answers. Without a penalty 15 right of 20 make
        // 75, so students 1 and 4 tie although one answered wrongly where the other left blanks.
        f.sitter(1, 10, Answers(15, 5, 0));
        f.sitter(2, 10, Answers(16, 0, 4));
        f.sitter(3, 10, Answers(14, 6, 0));
        f.sitter(4, 10, Answers(15, 0, 5));
        ASSERT_EQ(EvaluateGenericInstance(f.exam, f.instance, 0, f.context), 1);

        const std::vector<double> scores = {75, 80, 70, 75};
        // The scores in order are 80, 75, 75, 70; the last is fourth when the tie uses up a rank
        // and third when it does not.
        const std::vector<int> ranks = method == 0 ? std::vector<int>{2, 1, 4, 2} : std::vector<int>{2, 1, 3, 2};
        for (int sid = 1; sid <= 4; ++sid) {
            const EvalSect* w = Whole(f.instance, sid);
            ASSERT_NE(w, nullptr);
            EXPECT_DOUBLE_EQ(w->Score, scores[sid - 1]);
            // With a single class the three rankings cover the same students and must agree.
            EXPECT_EQ(w->GeneralOrder, ranks[sid - 1]) << sid;
            EXPECT_EQ(w->SchoolOrder, ranks[sid - 1]) << sid;
            EXPECT_EQ(w->ClassOrder, ranks[sid - 1]) << sid;
        }
    }
}

TEST(GenericEngine, NetAndScoreOfAnUnweightedExam)
{
    ScoringFixture f;
    f.section(1, 40);
    f.key(std::string(40, 'A'));
    // Four wrong answers cancel a right one: 30 - 8 / 4 = 28, and 28 of 40 is 70.
    f.exam->NumWPT = 4;
    f.addClass(10, 1);
    f.sitter(1, 10, Answers(30, 8, 2));
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
    const Eval* e = FindEval(f.instance, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->EvaluatedAt, f.clockValue);
    // One record for the whole exam and one for its only section, so both hold the same figures.
    ASSERT_EQ(e->sections.count, 2);
    for (const EvalSect* r = e->sections.head; r != nullptr; r = r->next) {
        EXPECT_DOUBLE_EQ(r->Net, 28.0);
        EXPECT_DOUBLE_EQ(r->Score, 70.0);
        EXPECT_EQ(r->Correct, 30);
        EXPECT_EQ(r->Wrong, 8);
        EXPECT_EQ(r->Empty, 2);
    }
    EXPECT_EQ(e->sections.head->SectionID, 0);
    EXPECT_EQ(e->sections.tail->SectionID, 1);

    // Zero means no penalty, not a division by zero: the wrong answers cost nothing and 30 of 40
    // give 75.
    f.exam->NumWPT = 0;
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
    EXPECT_DOUBLE_EQ(Whole(f.instance, 1)->Score, 75.0);
    EXPECT_EQ(f.instance->evals.count, 1) << "the previous run's statistics are freed";
}

TEST(GenericEngine, CancelledUnresolvedAndLowerCaseAnswers)
{
    ScoringFixture f;
    f.section(1, 5, 1.0); // a Weight of exactly 1 stays 1
    // The star cancels the third question, so only four of the five are valid.
    f.key("AB*CD");
    f.exam->NumWPT = 1;
    f.addClass(10, 1);
    // The first answer is right. The unresolved ? and the lower-case c both count as wrong, the
    // last is blank, and the B on the cancelled question counts nowhere.
    f.sitter(1, 10, "A?Bc_");
    EXPECT_EQ(EvaluateExamInstance(f.exam, f.instance, 0, f.context), 1);
    EXPECT_EQ(f.exam->sections.head->ValidQS, 4);
    const EvalSect* w = Whole(f.instance, 1);
    EXPECT_EQ(w->Correct, 1);
    EXPECT_EQ(w->Wrong, 2);
    EXPECT_EQ(w->Empty, 1);
    // One wrong answer cancels one right one, so the net is 1 - 2 = -1. It is not raised to 0, and
    // the score below is -25.
    EXPECT_DOUBLE_EQ(w->Net, -1.0);
    // Weight 1, no question weights: each valid question is worth 1/4.
    EXPECT_DOUBLE_EQ(w->Score, 100.0 * 0.25 * (1 - 2));
}

TEST(GenericEngine, SectionWeightsAndQuestionWeights)
{
    ScoringFixture f;
    // A weight of 25 works as 25 percent, a factor of 0.25, whereas a weight of 1 is taken as the
    // factor 1.
    f.section(1, 2, 25);
    f.section(2, 2);
    AnswerKey* k = f.key("AAAA");
    // Switches on the question weights set below. Position 3 gets none.
    k->QWs = 1;
    k->Qweights[0] = 1.0;
    k->Qweights[1] = 3.0;
    k->Qweights[2] = 2.0;
    f.exam->NumWPT = 2;
    f.addClass(10, 1);
    f.sitter(1, 10, "ABAB");
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
    const Eval* e = FindEval(f.instance, 1);
    const EvalSect* s1 = e->sections.head->next;
    const EvalSect* s2 = s1->next;
    // The right answer brings 25 and the wrong one costs half of its own 75, so the section ends
    // at -12.5. The penalty follows the weight of the question that was missed.
    EXPECT_DOUBLE_EQ(s1->Score, 100 * 0.25 * 1.0 - 100 * 0.25 * 3.0 / 2);
    // No section weight with question weights: one over the section count;
    // the last question has no weight and counts for nothing.
    EXPECT_DOUBLE_EQ(s2->Score, 100 * 0.5 * 2.0);
    // -12.5 + 100 = 87.5: the whole is the sum of its sections, negative ones included.
    EXPECT_DOUBLE_EQ(e->sections.head->Score, s1->Score + s2->Score);
}

TEST(GenericEngine, OpenEndedQuestionsAddTheirCreditOnly)
{
    ScoringFixture f;
    f.section(1, 4);
    AnswerKey* k = f.key("AAAA");
    // Switches on the topic links, so the two open-ended questions share a cell under topic 9.
    k->TEs = 1;
    k->Topics[2] = 9;
    k->Topics[3] = 9;
    for (int index : {3, 4}) {
        Essay* q = NewEssay();
        q->Section = 1;
        // Counts from 1, while the key's arrays count from 0: questions 3 and 4 are positions 2
        // and 3.
        q->Index = index;
        // One percentage for each of the letters A to E. B is worth half a question and C a
        // quarter.
        q->Answer.setUtf8("100,50,25,0,0");
        AppendEssayQuestion(f.exam, q);
    }
    f.exam->NumWPT = 4;
    f.addClass(10, 1);
    // One right, one wrong, then B and C on the open-ended questions, which bring 0.5 + 0.25.
    f.sitter(1, 10, "ABBC");
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
    const EvalSect* w = Whole(f.instance, 1);
    EXPECT_EQ(w->Correct, 1);
    EXPECT_EQ(w->Wrong, 1);
    // Open-ended questions are counted apart and are neither right, wrong nor blank.
    EXPECT_EQ(w->Empty, 0);
    EXPECT_EQ(w->OpenCount, 2);
    EXPECT_DOUBLE_EQ(w->OpenPoints, 0.75);
    // The wrong answer costs a quarter, so the net is 1.5 and the score 37.5.
    EXPECT_DOUBLE_EQ(w->Net, 1 + 0.75 - 0.25);
    EXPECT_DOUBLE_EQ(w->Score, (1 + 0.75 - 0.25) * 100 / 4) << "an unweighted exam scores its net, credits included";
    const EvalTopic* cell = FindEvalSectTopic(w->next, 9);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->NOpen, 2);
    EXPECT_DOUBLE_EQ(cell->Points, 0.75);
    // Open-ended questions are not in the question count of the rates.
    const EvalGeneral* g = FindEvalGeneral(f.instance, 1, 0);
    // One right answer out of the two ordinary questions; over all four it would be 25.
    EXPECT_DOUBLE_EQ(g->AvrCorrectPct, 50.0);
}

// Whether the weighted sum or the net share stands is the exam's matter, not
// the sum's: a credit counts once, like a right answer of that fraction, and a
// weighted sum of 0 stays 0.
TEST(GenericEngine, TheExamDecidesBetweenWeightsAndTheNetShare)
{
    // One exam layout runs through different weightings; a weight of 0 means that none is given.
    struct Case {
        const char* what;
        double weight1;
        double weight2;
        double questionWeight;
        const char* answers;
        double whole;
        double section1;
        double section2;
    };
    // Two sections of 2 questions; key "AA" + "A" and an open-ended question
    // (credits 100,50,25,0,0); no penalty.
    const Case cases[] = {
        {"a quarter credit and no right answer", 0, 0, 0, "___C", 0.25 * 100 / 4, 0, 0.25 * 100 / 4},
        {"a quarter credit beside three right answers", 0, 0, 0, "AAAC", 3.25 * 100 / 4, 200 / 4.0, 1.25 * 100 / 4},
        {"no credit", 0, 0, 0, "AA_D", 50, 50, 0},
        {"a weighted sum of 0 stays 0", 100, 0, 0, "__AB", 0, 0, 0},
        {"the credit weighs as its question", 50, 50, 0, "A_AB", 25 + 25 * 1.5, 25, 25 * 1.5},
        {"question weights alone", 0, 0, 1, "A_AC", 50 * 1 + 50 * 1.25, 50, 62.5},
    };
    // The key's last place is a dash and the question is entered as open-ended, so its letter is
    // never compared with a right answer.
    for (const Case& c : cases) {
        ScoringFixture f;
        f.section(1, 2, c.weight1);
        f.section(2, 2, c.weight2);
        AnswerKey* k = f.key("AAA-");
        // Question weights stay switched off for the cases that test section weights or none at
        // all.
        if (c.questionWeight > 0) {
            k->QWs = 1;
            std::fill_n(k->Qweights, 4, c.questionWeight);
        }
        Essay* q = NewEssay();
        q->Section = 2;
        q->Index = 2;
        q->Answer.setUtf8("100,50,25,0,0");
        AppendEssayQuestion(f.exam, q);
        f.addClass(10, 1);
        f.sitter(1, 10, c.answers);
        EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
        const EvalSect* w = Whole(f.instance, 1);
        ASSERT_NE(w, nullptr) << c.what;
        // In the case with weight 100 on section 1 only, the right answer and the half credit in
        // section 2 are worth nothing. The result stays 0 and does not fall back to a net share.
        // With question weights alone the whole comes to 50 + 62.5 = 112.5, so it is not capped at
        // 100.
        EXPECT_NEAR(w->Score, c.whole, 1e-9) << c.what;
        // Follows the record order: whole exam, section 1, section 2.
        EXPECT_NEAR(w->next->Score, c.section1, 1e-9) << c.what;
        EXPECT_NEAR(w->next->next->Score, c.section2, 1e-9) << c.what;
    }
}

// Booklet B holds booklet A's four questions in reverse, the open-ended one
// (A's second) at its third place.
struct ReversedBooklet : ScoringFixture {
    // The kind sets how the exam is scored, and kind 12 also takes grade 8 instead of 10.
    explicit ReversedBooklet(int kind)
    {
        exam->Evaluation = static_cast<std::int8_t>(kind);
        exam->NumWPT = 4;
        section(1, 4);
        // Question 2 is the open-ended one and has a dash for an answer.
        key("A-CD");
        AnswerKey* b = key("DC-A");
        // Position p of booklet B holds question 3 - p of booklet A, counted from 0, so B's third
        // place (p = 2) leads to A's second question.
        for (int p = 0; p < 4; ++p) b->Order[p] = 3 - p;
        b->OEs = 1;
        Essay* q = NewEssay();
        q->Section = 1;
        // Stated in booklet A's numbering; for booklet B it has to be found through the order
        // above.
        q->Index = 2;
        q->Answer.setUtf8("100,50,25,0,0");
        AppendEssayQuestion(exam, q);
        addClass(10, 1, kind == 12 ? 8 : 10);
        // Must agree with the grade given to the class, because sheets from a class of another
        // grade are left out.
        exam->GradeID = kind == 12 ? 8 : 10;
        // The same answers: right, half credit, wrong, blank.
        sitter(1, 10, "ABE_");
        // The first student's answers read backwards. In booklet B the E meets the key's C and is
        // wrong, and the B falls on the open-ended question for half credit.
        sitter(2, 10, "_EBA")->Set = 2;
        sitter(3, 10, "AD__"); // a different student, so the norms spread
    }
};

TEST(GenericEngine, TheOpenEndedQuestionIsFoundInEveryBooklet)
{
    // Run for a plain exam and for kind 12, so both ways of scoring have to translate booklet
    // positions.
    for (const int kind : {0, 12}) {
        ReversedBooklet f(kind);
        EvaluateExamInstance(f.exam, f.instance, 0, f.context);
        const EvalSect* a = Whole(f.instance, 1);
        const EvalSect* b = Whole(f.instance, 2);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->Correct, 1) << kind;
        EXPECT_EQ(a->Wrong, 1) << kind;
        EXPECT_EQ(a->Empty, 1) << kind;
        EXPECT_EQ(a->OpenCount, 1) << kind;
        EXPECT_DOUBLE_EQ(a->OpenPoints, 0.5) << kind;
        // Walks both students' records in step, whole exam first, then the section, and compares
        // them figure by figure.
        for (const EvalSect *x = a, *y = b; x != nullptr && y != nullptr; x = x->next, y = y->next) {
            EXPECT_EQ(y->Correct, x->Correct) << kind;
            EXPECT_EQ(y->Wrong, x->Wrong) << kind;
            EXPECT_EQ(y->Empty, x->Empty) << kind;
            EXPECT_EQ(y->OpenCount, x->OpenCount) << kind;
            EXPECT_DOUBLE_EQ(y->OpenPoints, x->OpenPoints) << kind;
            EXPECT_DOUBLE_EQ(y->Net, x->Net) << kind;
            EXPECT_DOUBLE_EQ(y->Score, x->Score) << kind;
        }
    }
    ReversedBooklet f(0);
    // The score of a single sheet, computed on its own from the second and the first scan, must
    // not depend on the booklet either.
    EXPECT_DOUBLE_EQ(ComputeStudentScore(f.exam, f.instance->scans.head->next, u"S"),
                     ComputeStudentScore(f.exam, f.instance->scans.head, u"S"));
}

// Each sheet but the first fails a different condition, so a single result remains.
TEST(GenericEngine, LeavesOutSheetsItCannotPlace)
{
    ScoringFixture f;
    f.section(1, 2);
    f.key("AB");
    f.addClass(10, 1);
    f.addClass(11, 1, 9);
    f.sitter(1, 10, "AB");
    f.sitter(2, 11, "AB"); // class of another grade
    f.sheet(3, "AB");      // no such student
    f.sitter(4, 10, "AB");
    // Has to come before the next sheet is added, because it changes whichever sheet is last, here
    // student 4's.
    f.instance->scans.tail->Set = 3; // no key of booklet C
    f.sheet(1, "__");                // the student's second sheet
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
    EXPECT_EQ(f.instance->evals.count, 1);
    // Had the empty second sheet counted, this would not be 100.
    EXPECT_DOUBLE_EQ(Whole(f.instance, 1)->Score, 100.0);
    EXPECT_EQ(FindEvalGeneral(f.instance, 1, 0)->TotalParts, 1);

    ScoringFixture none;
    none.section(1, 1);
    none.key("A");
    none.sheet(5, "A");
    // The evaluation still reports success when no sheet can be placed, but it makes no records at
    // all, not even a general one.
    EXPECT_EQ(EvaluateGenericInstance(none.exam, none.instance, 0, none.context), 1);
    EXPECT_TRUE(none.instance->evals.empty());
    EXPECT_TRUE(none.instance->evalGenerals.empty());
    EXPECT_TRUE(none.instance->evalClasses.empty());
}

// A pupil's first sheet whose booklet has no key does not hide his next:
// his first sheet that can be scored counts in his result, the averages and
// the ranks.
TEST(GenericEngine, APupilsFirstSheetThatCanBeScoredCounts)
{
    // Two pupils with two sheets each: one whose first cannot be scored and one whose first can.
    ScoringFixture f;
    f.section(1, 2);
    f.key("AB");
    f.addClass(10, 1);
    f.sitter(1, 10, "AB")->Set = 3; // booklet C has no key
    f.sheet(1, "A_");
    f.sitter(2, 10, "AB");
    f.sheet(2, "__"); // a later sheet of a pupil whose first counts stays out
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
    EXPECT_EQ(f.instance->evals.count, 2);
    ASSERT_NE(Whole(f.instance, 1), nullptr);
    // A_ gives one right of two. No result at all would mean that the first sheet had blocked the
    // second.
    EXPECT_DOUBLE_EQ(Whole(f.instance, 1)->Score, 50.0);
    EXPECT_EQ(Whole(f.instance, 1)->GeneralOrder, 2);
    EXPECT_DOUBLE_EQ(Whole(f.instance, 2)->Score, 100.0);
    EXPECT_EQ(FindEvalGeneral(f.instance, 1, 0)->TotalParts, 2);
    // (50 + 100) / 2: each pupil enters once, with the sheet that counted.
    EXPECT_DOUBLE_EQ(FindEvalGeneral(f.instance, 1, 0)->AvrScore, 75.0);
}

TEST(GenericEngine, DetectsBookletsAndMakesTheDefaultSection)
{
    // No section is defined here, and the sheet comes without a booklet number (0).
    ScoringFixture f;
    f.key("AAAA");
    f.key("CCCC");
    f.addClass(10, 1);
    f.student(1, 10);
    // Against AAAA this sheet has nothing right, against CCCC three answers, so it is scored with
    // the second key.
    Scan* s = f.sheet(1, "CCC_", 0);
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
    EXPECT_EQ(s->Set, 0) << "the sheet keeps the booklet it was read with";
    ASSERT_EQ(f.exam->sections.count, 1);
    EXPECT_EQ(f.exam->sections.head->SectionID, 1);
    // The section made by default spans the key's four questions.
    EXPECT_EQ(f.exam->sections.head->NumQS, 4);
    EXPECT_EQ(Whole(f.instance, 1)->Correct, 3);
}

TEST(GenericEngine, GroupRecordsAverageRankAndCount)
{
    // Six students in four classes; with 20 questions and no penalty the scores are 100, 50, 80,
    // 60, 10 and 20.
    ScoringFixture f;
    f.section(1, 10);
    f.section(2, 10);
    f.key(std::string(20, 'A'));
    f.addClass(10, 1);
    f.addClass(11, 1);
    f.addClass(20, 2);
    f.addClass(30, 0); // a class without a school
    f.sitter(1, 10, Answers(20, 0, 0));
    f.sitter(2, 10, Answers(10, 10, 0));
    f.sitter(3, 11, Answers(16, 0, 4));
    f.sitter(4, 20, Answers(12, 4, 4));
    f.sitter(5, 30, Answers(2, 0, 18));
    f.sitter(6, 30, Answers(4, 0, 16));
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);

    const EvalClass* c10 = FindEvalClass(f.instance, 10, 0);
    ASSERT_NE(c10, nullptr);
    EXPECT_EQ(c10->TotalParts, 2);
    // (100 + 50) / 2. The percentages go over both students' 40 answers: 30 right and 10 wrong.
    EXPECT_DOUBLE_EQ(c10->AvrScore, 75.0);
    EXPECT_DOUBLE_EQ(c10->AvrNet, 15.0);
    EXPECT_DOUBLE_EQ(c10->AvrCorrectPct, 75.0);
    EXPECT_DOUBLE_EQ(c10->AvrWrongPct, 25.0);
    EXPECT_DOUBLE_EQ(c10->AvrEmptyPct, 0.0);
    // The class averages are 80 for class 11, 75 for 10, 60 for 20 and 15 for 30. Schools rank
    // their own classes, so class 20 is first in school 2 though third overall.
    EXPECT_EQ(c10->GeneralOrder, 2);
    EXPECT_EQ(c10->SchoolOrder, 2);
    EXPECT_EQ(FindEvalClass(f.instance, 11, 0)->GeneralOrder, 1);
    EXPECT_EQ(FindEvalClass(f.instance, 20, 0)->SchoolOrder, 1);

    const EvalSchool* s1 = FindEvalSchool(f.instance, 1, 0);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->TotalParts, 3);
    EXPECT_EQ(s1->TotalClassParts, 2);
    // Averages the three students, not the two class averages, which would give 77.5.
    EXPECT_NEAR(s1->AvrScore, (100 + 50 + 80) / 3.0, 1e-12);
    EXPECT_EQ(s1->GeneralOrder, 1);
    EXPECT_EQ(FindEvalSchool(f.instance, 2, 0)->GeneralOrder, 2);
    EXPECT_EQ(FindEvalSchool(f.instance, 0, 0), nullptr) << "no record for school 0";

    // Students without a school are ranked among themselves.
    EXPECT_EQ(Whole(f.instance, 6)->SchoolOrder, 1);
    // 10 against 20 points: student 5 is second among those without a school and last of the six
    // overall.
    EXPECT_EQ(Whole(f.instance, 5)->SchoolOrder, 2);
    EXPECT_EQ(Whole(f.instance, 5)->GeneralOrder, 6);

    const EvalGeneral* g = FindEvalGeneral(f.instance, 1, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->TotalParts, 6);
    // School 0 is not counted, but its class 30 is, hence two schools and four classes.
    EXPECT_EQ(g->TotalSchoolParts, 2);
    EXPECT_EQ(g->TotalClassParts, 4);
    ASSERT_NE(FindEvalGeneral(f.instance, 1, 2), nullptr);
    // One general record for the whole exam and one for each of the two sections.
    EXPECT_EQ(f.instance->evalGenerals.count, 3);

    // Records run by position, and by descending average within one.
    std::vector<int> order;
    // Stops at the first record of a section, which is enough because the whole-exam records come
    // first.
    for (const EvalClass* c = f.instance->evalClasses.head; c != nullptr && c->SectionID == 0; c = c->next)
        order.push_back(c->CID);
    EXPECT_EQ(order, (std::vector<int>{11, 10, 20, 30}));
    for (const EvalClass* c = f.instance->evalClasses.head; c != nullptr; c = c->next)
        EXPECT_EQ(c->EvaluatedAt, f.clockValue);
}

TEST(GenericEngine, GroupCellsSumTheStudentsCells)
{
    ScoringFixture f;
    f.section(1, 4);
    AnswerKey* k = f.key("AAAA");
    // Both flags are needed for the topic and sub-test links below to produce cells.
    k->TEs = 1;
    k->SEs = 1;
    k->Topics[0] = 5;
    k->Topics[1] = 5;
    k->Topics[2] = 6;
    // Positions 1 and 2 have no sub-test, and position 3 has no topic.
    k->Subsects[0] = 101;
    k->Subsects[3] = 102;
    f.addClass(10, 1);
    f.sitter(1, 10, "AB_A");
    f.sitter(2, 10, "AAAA");
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);

    const EvalSect* section = Whole(f.instance, 1)->next;
    const EvalTopic* five = FindEvalSectTopic(section, 5);
    ASSERT_NE(five, nullptr);
    // AB_A has one right and one wrong answer on the two questions of topic 5.
    EXPECT_EQ(five->NCorr, 1);
    EXPECT_EQ(five->NWrong, 1);
    EXPECT_NE(FindEvalSectTopic(section, 0), nullptr) << "topic id 0 gets a cell too";
    // Id 0 is treated differently here: a question without a sub-test makes no cell, so only 101
    // and 102 remain.
    EXPECT_EQ(FindEvalSectSubSect(section, 0), nullptr);
    EXPECT_EQ(section->subsects.count, 2);

    for (const EvalTopic* cell : {FindEvalGeneralTopic(FindEvalGeneral(f.instance, 1, 1), 5),
                                  FindEvalSchoolTopic(FindEvalSchool(f.instance, 1, 1), 5),
                                  FindEvalClassTopic(FindEvalClass(f.instance, 10, 1), 5)}) {
        ASSERT_NE(cell, nullptr);
        // One right answer from the first student and two from the second; the general, school and
        // class records hold the same sum because there is only one class.
        EXPECT_EQ(cell->NCorr, 3);
        EXPECT_EQ(cell->NWrong, 1);
    }
    const EvalSubSectSum* sub = FindEvalClassSubSect(FindEvalClass(f.instance, 10, 1), 102);
    ASSERT_NE(sub, nullptr);
    // Both students have the fourth question right, the only one linked to 102.
    EXPECT_EQ(sub->NCorr, 2);
    EXPECT_TRUE(FindEvalGeneral(f.instance, 1, 0)->topics.empty()) << "the whole exam gets no cells";
}

// Cell ids of any size, negative ones too, booklets that meet them in other
// orders, and a question cancelled in one booklet only: each record keeps its
// cells in the order its booklet meets them, a group in the order its
// students first brought them; a cancelled question makes no cell.
TEST(GenericEngine, CellsOfAnyIdKeepTheOrderTheyAreMet)
{
    // Such ids rule out using an id directly as a small array index.
    constexpr int kBig = 70000, kMax = 2147483647;
    ScoringFixture f;
    f.section(1, 7);
    // Question 7 is cancelled in booklet A only, so ids 77 and 4 can enter the statistics only
    // through booklet B.
    AnswerKey* a = f.key("ABCDAB*");
    AnswerKey* b = f.key("ABCDABA");
    const int topicsA[] = {kBig, -4, 5, kBig, 0, 5, 77};
    const int topicsB[] = {5, kMax, -4, 5, kBig, 0, 77};
    const int subsectsA[] = {kBig, 3, 0, kBig, 3, 9, 4};
    const int subsectsB[] = {9, 9, kMax, 3, kBig, 0, 4};
    for (AnswerKey* k : {a, b}) {
        k->TEs = 1;
        k->SEs = 1;
    }
    for (int i = 0; i < 7; ++i) {
        a->Topics[i] = topicsA[i];
        b->Topics[i] = topicsB[i];
        a->Subsects[i] = subsectsA[i];
        b->Subsects[i] = subsectsB[i];
    }
    f.addClass(10, 1);
    f.sitter(1, 10, "ABCDABA");
    f.student(2, 10);
    // The last argument is the booklet, so this student is scored with key b and its own order of
    // topics.
    f.sheet(2, "ABCDABA", 2);
    // Blank answers must make cells too, though without a right answer in them.
    f.sitter(3, 10, "_______");
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);

    using Cells = std::vector<std::array<int, 3>>; // id, right, blank
    auto topics = [](const auto& list) {
        Cells out;
        for (const EvalTopic* c = list.head; c != nullptr; c = c->next)
            out.push_back({c->TopicID, c->NCorr, c->NEmpty});
        return out;
    };
    // Takes whichever cell type the list holds, for both student and class records.
    auto subsects = [](const auto& list) {
        Cells out;
        for (const auto* c = list.head; c != nullptr; c = c->next) out.push_back({c->ID, c->NCorr, c->NEmpty});
        return out;
    };
    const EvalSect* first = Whole(f.instance, 1)->next;
    const EvalSect* second = Whole(f.instance, 2)->next;
    const EvalSect* blank = Whole(f.instance, 3)->next;
    // Topic 70000 sits on questions 1 and 4 and topic 5 on 3 and 6, so each has two right answers.
    // The order is that of first appearance, not of size.
    EXPECT_EQ(topics(first->topics), (Cells{{kBig, 2, 0}, {-4, 1, 0}, {5, 2, 0}, {0, 1, 0}}));
    EXPECT_EQ(topics(second->topics),
              (Cells{{5, 2, 0}, {kMax, 1, 0}, {-4, 1, 0}, {kBig, 1, 0}, {0, 1, 0}, {77, 1, 0}}));
    EXPECT_EQ(topics(blank->topics), (Cells{{kBig, 0, 2}, {-4, 0, 1}, {5, 0, 2}, {0, 0, 1}}));
    // The 0 at the third position makes no cell, while topic 0 does.
    EXPECT_EQ(subsects(first->subsects), (Cells{{kBig, 2, 0}, {3, 2, 0}, {9, 1, 0}}));
    EXPECT_EQ(subsects(second->subsects), (Cells{{9, 2, 0}, {kMax, 1, 0}, {3, 1, 0}, {kBig, 1, 0}, {4, 1, 0}}));

    const EvalClass* cls = FindEvalClass(f.instance, 10, 1);
    ASSERT_NE(cls, nullptr);
    // The first student sets the order; the second adds the two topics that booklet A did not
    // bring. For topic 5 that is 2 + 2 right answers and 2 blanks from the third student.
    EXPECT_EQ(topics(cls->topics), (Cells{{kBig, 3, 2}, {-4, 2, 1}, {5, 4, 2}, {0, 2, 1}, {kMax, 1, 0}, {77, 1, 0}}));
    EXPECT_EQ(subsects(cls->subsects), (Cells{{kBig, 3, 2}, {3, 3, 2}, {9, 3, 1}, {kMax, 1, 0}, {4, 1, 0}}));
}

TEST(GenericEngine, GradeLevelCoefficientKindsScoreAgainstTheTables)
{
    // One student with full marks and one with nothing right, scored against a mean and spread set
    // per course instead of a plain share of right answers.
    ScoringFixture f;
    f.exam->Evaluation = 1;
    // The coefficient rows are entered per grade, so exam, rows and class use the same one.
    f.exam->GradeID = 8;
    for (int id = 1; id <= 6; ++id) {
        f.section(id, 10);
        auto* row = new SbsCoefficientRow{};
        row->GRADE_ID = 8;
        row->CRS_ID = id;
        row->CRS_WEIGHT = 2;
        row->ACCEPTED_MEAN = 5.0;
        row->ACCEPTED_STD = 2.0;
        AppendSbsCoefficient(f.tables, row);
    }
    f.key(std::string(60, 'A'));
    f.addClass(10, 1, 8);
    f.sitter(1, 10, std::string(60, 'A'));
    f.sitter(2, 10, std::string(60, 'B'));
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);

    // Course 1 of grade 8: 15 national questions, floor -5; course 2: 10, -3.33.
    const EvalSect* best = Whole(f.instance, 1);
    const EvalSect* c1 = best->next;
    // The section has 10 questions where the national test has 15, so the accepted mean of 5
    // shrinks to about 3.33.
    const double e1 = 10.0 / 15;
    // 50 + 10 * (10 - 3.33) / 2 is about 83.33. The course weight of 2 then makes 166.67.
    const double sp1 = 50 + 10 * (10 - e1 * 5.0) / 2.0;
    EXPECT_DOUBLE_EQ(c1->HP, 10.0);
    EXPECT_DOUBLE_EQ(c1->SP, sp1);
    EXPECT_DOUBLE_EQ(c1->ASP, 2 * sp1);
    EXPECT_DOUBLE_EQ(c1->Score, 2 * sp1);
    EXPECT_NEAR(best->Score, 500.0, 1e-9) << "full marks reach the top";
    EXPECT_DOUBLE_EQ(best->SBS, best->Score);
    EXPECT_DOUBLE_EQ(best->HP, 60.0);
    // No penalty: all wrong is a net of 0, above the negative floor.
    const EvalSect* worst = Whole(f.instance, 2);
    // The bottom of the scale, 100, belongs to the negative floor, so a net of 0 must come out
    // above it.
    EXPECT_GT(worst->Score, 100.0);
    EXPECT_LT(worst->Score, 500.0);
    EXPECT_EQ(worst->GeneralOrder, 2);
}

TEST(GenericEngine, WeightedPercentagesSurviveASectionWithoutValidQuestions)
{
    ScoringFixture f;
    f.exam->Evaluation = 8;
    f.exam->GradeID = 8;
    f.section(1, 2);
    f.section(2, 2);
    for (int id : {1, 2}) {
        auto* row = new SbsCoefficientRow{};
        row->GRADE_ID = 8;
        row->CRS_ID = id;
        row->CRS_WEIGHT = 3;
        row->ACCEPTED_STD = 1.0;
        AppendSbs700Coefficient(f.tables, row);
    }
    // Both questions of section 2 are cancelled, so it has no valid question to divide by.
    f.key("AB**");
    f.addClass(10, 1, 8);
    f.sitter(1, 10, "A___");
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
    const EvalSect* w = Whole(f.instance, 1);
    // One right of two is 50 percent, times the course weight of 3.
    EXPECT_DOUBLE_EQ(w->next->ASP, 3 * 100.0 * 1 / 2);
    EXPECT_DOUBLE_EQ(w->next->next->ASP, 0.0);
    EXPECT_DOUBLE_EQ(w->Score, 150.0);
    // A division by zero would show up as infinity or NaN in one of the three records.
    for (const EvalSect* r = w; r != nullptr; r = r->next) EXPECT_TRUE(std::isfinite(r->Score));
}

TEST(GenericEngine, AllCancelledGivesNoDivisionByZero)
{
    // No question is left, so each share would have a divisor of 0; scores and rates must come out
    // as 0.
    ScoringFixture f;
    f.section(1, 2);
    f.key("**");
    f.addClass(10, 1);
    f.sitter(1, 10, "AB");
    EvaluateGenericInstance(f.exam, f.instance, 0, f.context);
    const EvalSect* w = Whole(f.instance, 1);
    EXPECT_DOUBLE_EQ(w->Score, 0.0);
    EXPECT_DOUBLE_EQ(FindEvalGeneral(f.instance, 1, 0)->AvrCorrectPct, 0.0);
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// Every figure of an instance's statistics, in list order.
std::vector<double> Flatten(const ExamInstance* instance)
{
    // Lists are walked in their own order, so two instances match only if their records and cells
    // also stand in the same sequence. The counts and ids in between keep figures from sliding
    // into a neighbour's place unnoticed.
    std::vector<double> out;
    for (const Eval* e = instance->evals.head; e != nullptr; e = e->next) {
        out.push_back(e->SID);
        for (const EvalSect* r = e->sections.head; r != nullptr; r = r->next) {
            out.insert(out.end(), {double(r->Score), r->Net, double(r->Correct), double(r->GeneralOrder),
                                   double(r->ClassOrder), double(r->topics.count), double(r->subsects.count)});
            for (const EvalTopic* c = r->topics.head; c != nullptr; c = c->next)
                out.insert(out.end(), {double(c->TopicID), double(c->NCorr), double(c->NWrong)});
        }
    }
    for (const EvalClass* c = instance->evalClasses.head; c != nullptr; c = c->next) {
        out.insert(out.end(), {double(c->CID), c->AvrScore, double(c->GeneralOrder), double(c->topics.count)});
        for (const EvalTopic* t = c->topics.head; t != nullptr; t = t->next) out.push_back(t->NCorr);
    }
    for (const EvalSchool* s = instance->evalSchools.head; s != nullptr; s = s->next)
        out.insert(out.end(), {double(s->ScID), s->AvrScore, double(s->subsects.count)});
    for (const EvalGeneral* g = instance->evalGenerals.head; g != nullptr; g = g->next)
        out.insert(out.end(), {double(g->SectionID), g->AvrNet, double(g->topics.count)});
    return out;
}

void Build(ScoringFixture& f, int students)
{
    f.section(1, 4);
    f.section(2, 4);
    AnswerKey* k = f.key("ABCDABCD");
    k->TEs = 1;
    k->SEs = 1;
    for (int i = 0; i < 8; ++i) {
        // Topics run 10, 11, 12, 10 and so on across both sections, while the sub-tests are 101
        // and 102 in the first and 201 and 202 in the second.
        k->Topics[i] = 10 + i % 3;
        k->Subsects[i] = (i < 4 ? 100 : 200) + 1 + i % 2;
    }
    f.addClass(10, 1);
    f.addClass(20, 2);
    const char* answers[] = {"ABCDABCD", "AB__ABCA", "DCBA____", "ABCDDCBA", "A_C_A_C_"};
    // Students 1, 3 and 5 go to class 10, 2 and 4 to class 20. The answers depend only on the
    // number, so a build of 3 students equals the first 3 of a build of 5.
    for (int s = 0; s < students; ++s) f.sitter(s + 1, s % 2 == 0 ? 10 : 20, answers[s % 5]);
}

TEST(GenericEngine, AnotherRunGivesWhatAFreshRunGives)
{
    // Compares repeated runs with runs on a new fixture, once with fewer sheets and once with
    // more.
    ScoringFixture again;
    Build(again, 5);
    EvaluateExamInstance(again.exam, again.instance, 0, again.context);
    // Fewer sheets the second time: the records left over are freed.
    RemoveScan(again.instance, again.instance->scans.tail);
    // Taken from the end, so that sheets 1 to 3 remain, as in the fresh build.
    RemoveScan(again.instance, again.instance->scans.tail);
    EvaluateExamInstance(again.exam, again.instance, 0, again.context);

    ScoringFixture fresh;
    Build(fresh, 3);
    EvaluateExamInstance(fresh.exam, fresh.instance, 0, fresh.context);
    // Exact equality is meant: the same steps on the same sheets must leave no trace of the
    // earlier run.
    EXPECT_EQ(Flatten(again.instance), Flatten(fresh.instance));
    // Keeps the comparison above from passing on two nearly empty results.
    EXPECT_GT(Flatten(fresh.instance).size(), 50u);

    // More sheets the second time: new records are made where none are left.
    ScoringFixture grown;
    Build(grown, 3);
    EvaluateExamInstance(grown.exam, grown.instance, 0, grown.context);
    // The same class and answers that Build would give students 4 and 5, so the grown exam must
    // end up like one built with five.
    grown.sitter(4, 20, "ABCDDCBA");
    grown.sitter(5, 10, "A_C_A_C_");
    EvaluateExamInstance(grown.exam, grown.instance, 0, grown.context);
    ScoringFixture five;
    Build(five, 5);
    EvaluateExamInstance(five.exam, five.instance, 0, five.context);
    EXPECT_EQ(Flatten(grown.instance), Flatten(five.instance));
}

// The students' records of an instance with their cells, then the group
// records, in list order.
std::vector<const void*> Records(const ExamInstance* instance)
{
    // Gathers addresses, not contents, so equal lists mean the same objects in the same places.
    // The cells of the group records are not included.
    std::vector<const void*> out;
    auto cells = [&](const auto& list) {
        for (const auto* c = list.head; c != nullptr; c = c->next) out.push_back(c);
    };
    for (const Eval* e = instance->evals.head; e != nullptr; e = e->next) {
        out.push_back(e);
        for (const EvalSect* r = e->sections.head; r != nullptr; r = r->next) {
            out.push_back(r);
            cells(r->topics);
            cells(r->subsects);
        }
    }
    auto groups = [&](const auto& list) {
        for (const auto* g = list.head; g != nullptr; g = g->next) out.push_back(g);
    };
    groups(instance->evalClasses);
    groups(instance->evalSchools);
    groups(instance->evalGenerals);
    return out;
}

// A run over the same sheets takes back each record of the run before for
// the same place, so the statistics keep the memory layout the first run
// gave them rather than being shuffled by every run.
TEST(GenericEngine, AnotherRunOverTheSameSheetsKeepsEachRecordInItsPlace)
{
    ScoringFixture f;
    Build(f, 5);
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    const std::vector<const void*> first = Records(f.instance);
    // Kept beside the addresses because a reused record must also be reset: counts added on top of
    // the old ones would change the figures but not the addresses.
    const std::vector<double> figures = Flatten(f.instance);
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    EXPECT_EQ(Records(f.instance), first);
    EXPECT_EQ(Flatten(f.instance), figures);
    EXPECT_GT(first.size(), 50u);
}

} // namespace
} // namespace zembrik
