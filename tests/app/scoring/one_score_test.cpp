// One rule for every sheet: items found where the editor keys them, fill-in
// answers credited, booklet weights shared, the grade-level norms judged as
// the nets are, and the one-sheet score equal to the run's.

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "scoring/generic_engine.h"
#include "scoring/grade_level_engine.h"
#include "scoring/instance_evaluation.h"
#include "scoring_fixture.h"

#include <gtest/gtest.h>

#include <utility>

namespace zembrik {
namespace {

using testing::ScoringFixture;

const EvalSect* Whole(const ExamInstance* instance, int sid)
{
    const Eval* e = FindEval(instance, sid);
    return e != nullptr ? e->sections.head : nullptr;
}

// Two sections of two questions, key "AA3A": the open-ended item is the
// first question of section 2.
struct SectionStartItem : ScoringFixture {
    SectionStartItem(int kind, SectionNumber at)
    {
        exam->Evaluation = static_cast<std::int8_t>(kind);
        exam->NumWPT = 4;
        exam->GradeID = 8;
        section(1, 2);
        section(2, 2);
        key("AA3A");
        Essay* essay = NewEssay();
        essay->Section = at.sectionId;
        essay->Index = at.number;
        essay->Type = 1;
        essay->Answer.setUtf8("100,75,50,25,0");
        AppendEssayQuestion(exam, essay);
        addClass(10, 1, 8);
        sitter(1, 10, "AAAA");
        sitter(2, 10, "AA_A"); // a second pupil, so the norms spread
    }
};

TEST(OneScore, AnItemOnASectionsFirstQuestionCountsUnderEitherKeying)
{
    // Today's keying, as the editor stores it, and the keying earlier files hold.
    for (const bool earlier : {false, true}) {
        for (const int kind : {0, 12}) {
            SectionStartItem f(kind, SectionNumber{});
            const SectionNumber at = earlier ? SectionNumber{1, 3} : ItemPlaceOfQuestion(f.exam, 2);
            f.exam->essays.head->Section = at.sectionId;
            f.exam->essays.head->Index = at.number;
            EvaluateExamInstance(f.exam, f.instance, 0, f.context);
            const EvalSect* w = Whole(f.instance, 1);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->OpenCount, 1) << kind << earlier;
            EXPECT_EQ(w->Wrong, 0) << kind << earlier;
            EXPECT_DOUBLE_EQ(w->Net, 4.0) << kind << earlier;
            EXPECT_EQ(w->next->next->OpenCount, 1) << "counted in section 2";
            if (kind == 0) {
                EXPECT_DOUBLE_EQ(w->Score, 100.0) << earlier;
                EXPECT_DOUBLE_EQ(ComputeStudentScore(f.exam, f.instance->scans.head, u"S"), 100.0) << earlier;
            }
        }
    }
}

// One section "AA1A" with a numeric fill-in item at the third question.
struct FillInItem : ScoringFixture {
    explicit FillInItem(int kind, double sectionWeight = 0.0)
    {
        exam->Evaluation = static_cast<std::int8_t>(kind);
        exam->NumWPT = 4;
        exam->GradeID = 8;
        section(1, 4, sectionWeight);
        key("AA1A");
        Fib* fib = NewFib();
        const SectionNumber at = ItemPlaceOfQuestion(exam, 2);
        fib->Section = at.sectionId;
        fib->Index = at.number;
        fib->Type = 1;
        fib->Answer.setUtf8("42");
        AppendFibQuestion(exam, fib);
        addClass(10, 1, 8);
        answered(1, "042");
        answered(2, "17");
        answered(3, "   ");
    }
    void answered(int sid, const char* text)
    {
        Scan* s = sitter(sid, 10, "AA_A");
        Fib* answer = NewFib();
        *answer = *exam->fibs.head;
        answer->next = answer->prev = nullptr;
        answer->Answer.setUtf8(text);
        AppendScanFib(s, answer);
    }
};

TEST(OneScore, FillInAnswersAreCreditedByEveryGenericEngine)
{
    struct Case {
        int kind;
        double weight;
        double rightScore, wrongScore;
    };
    // Unweighted: net share of four questions; weighted: a quarter of 100
    // per right question, a wrong fill-in answer costs nothing.
    for (const Case c : {Case{0, 0.0, 100.0, 75.0}, Case{13, 0.0, 100.0, 75.0}, Case{0, 100.0, 100.0, 75.0},
                         Case{12, 0.0, -1.0, -1.0}}) {
        FillInItem f(c.kind, c.weight);
        EvaluateExamInstance(f.exam, f.instance, 0, f.context);
        const EvalSect* right = Whole(f.instance, 1);
        const EvalSect* wrong = Whole(f.instance, 2);
        const EvalSect* blank = Whole(f.instance, 3);
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(right->FibCorrect, 1) << c.kind;
        EXPECT_EQ(right->Wrong, 0) << c.kind;
        EXPECT_EQ(right->Empty, 0) << c.kind;
        EXPECT_DOUBLE_EQ(right->Net, 4.0) << c.kind;
        EXPECT_EQ(wrong->FibWrong, 1) << c.kind;
        EXPECT_DOUBLE_EQ(wrong->Net, 3.0) << c.kind;
        EXPECT_EQ(blank->FibEmpty, 1) << c.kind;
        EXPECT_DOUBLE_EQ(blank->Net, 3.0) << c.kind;
        if (c.rightScore >= 0) {
            EXPECT_DOUBLE_EQ(right->Score, c.rightScore) << c.kind << " " << c.weight;
            EXPECT_DOUBLE_EQ(wrong->Score, c.wrongScore) << c.kind << " " << c.weight;
        }
        // The one-sheet score is the run's, sheet by sheet.
        int sid = 1;
        for (Scan* s = f.instance->scans.head; s != nullptr; s = s->next, ++sid) {
            const OneSheetScore one = c.kind == 12 ? ScoreGradeLevelSheet(f.exam, f.instance, s, f.context)
                                                   : ScoreGenericSheet(f.exam, s, 0, f.context);
            EXPECT_DOUBLE_EQ(one.score, Whole(f.instance, sid)->Score) << c.kind << " " << sid;
            EXPECT_DOUBLE_EQ(one.net, Whole(f.instance, sid)->Net) << c.kind << " " << sid;
        }
    }
}

TEST(OneScore, TheNationalEngineCreditsOpenEndedItemsAsTheOtherEngines)
{
    // TYT, an open-ended item on the first question of test 2: its credit
    // counts in the test's net, as the list counts it.
    ScoringFixture f;
    f.exam->Evaluation = 9;
    f.exam->NumWPT = 4;
    for (const auto& [id, n] : {std::pair{1, 40}, {2, 20}, {3, 40}, {4, 20}}) f.section(id, n);
    std::string key(120, 'A');
    key[40] = '3';
    f.key(key);
    Essay* essay = NewEssay();
    const SectionNumber at = ItemPlaceOfQuestion(f.exam, 40);
    essay->Section = at.sectionId;
    essay->Index = at.number;
    essay->Type = 1;
    essay->Answer.setUtf8("100,75,50,25,0");
    AppendEssayQuestion(f.exam, essay);
    f.addClass(10, 1);
    std::string answers(120, 'A');
    answers[40] = 'B';
    f.sitter(1, 10, answers);
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    const EvalSect* w = Whole(f.instance, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OpenCount, 1);
    EXPECT_EQ(w->Wrong, 0);
    EXPECT_DOUBLE_EQ(w->next->next->Net, 19.75);
    EXPECT_DOUBLE_EQ(w->Net, 119.75);
}

TEST(OneScore, ABookletBTwinScoresAsItsBookletASheet)
{
    // Weights held on booklet A only; booklet B holds A's questions in
    // reverse. The twin gives the same answers in B's order.
    ScoringFixture f;
    f.exam->NumWPT = 4;
    f.section(1, 4, 100);
    AnswerKey* a = f.key("ABCD");
    a->QWs = 1;
    const double weights[] = {0.1, 0.2, 0.3, 0.4};
    std::copy(weights, weights + 4, a->Qweights);
    AnswerKey* b = f.key("DCBA");
    for (int p = 0; p < 4; ++p) b->Order[p] = 3 - p;
    f.addClass(10, 1);
    f.sitter(1, 10, "AB_A");
    f.sitter(2, 10, "A_BA")->Set = 2;
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    const double expected = 100.0 * (0.1 + 0.2) - 100.0 * 0.4 / 4;
    EXPECT_NEAR(Whole(f.instance, 1)->Score, expected, 1e-12);
    EXPECT_NEAR(Whole(f.instance, 2)->Score, expected, 1e-12);
    EXPECT_NEAR(ComputeStudentScore(f.exam, f.instance->scans.head->next, u"S"), expected, 1e-12);
}

TEST(OneScore, ACancelledWeightIsSharedAlikeInEveryBooklet)
{
    // Booklet A's third question is cancelled: its weight goes to the other
    // three in both booklets, from the first run on.
    ScoringFixture f;
    f.section(1, 4, 100);
    AnswerKey* a = f.key("AB*D");
    a->QWs = 1;
    std::fill_n(a->Qweights, 4, 0.25);
    AnswerKey* b = f.key("D*BA");
    for (int p = 0; p < 4; ++p) b->Order[p] = 3 - p;
    f.addClass(10, 1);
    f.sitter(1, 10, "ABCD");
    f.sitter(2, 10, "DCBA")->Set = 2;
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    EXPECT_NEAR(Whole(f.instance, 1)->Score, 100.0, 1e-12);
    EXPECT_NEAR(Whole(f.instance, 2)->Score, 100.0, 1e-12);
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    EXPECT_NEAR(Whole(f.instance, 2)->Score, 100.0, 1e-12) << "a second run changes nothing";
}

TEST(OneScore, GradeLevelNormsJudgeOpenEndedItemsByTheirCredit)
{
    // Every sheet is accepted, so each section's norm mean is the mean of
    // the nets the run gives.
    SectionStartItem f(12, SectionNumber{2, 1});
    f.sitter(3, 10, "ABCB");
    CoefficientTables norms;
    std::unordered_map<int, double> smallest;
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    RebuildSbs700Norms(f.exam, f.instance, norms, smallest);
    int position = 1;
    for (const Section* s = f.exam->sections.head; s != nullptr; s = s->next, ++position) {
        double sum = 0.0;
        double least = 1e9;
        for (const Eval* e = f.instance->evals.head; e != nullptr; e = e->next) {
            const EvalSect* r = e->sections.head;
            for (int k = 0; k < position; ++k) r = r->next;
            sum += r->Net;
            least = std::min(least, r->Net);
        }
        const SbsCoefficientRow* row = FindSbs700Coefficient(norms, f.exam->GradeID, s->SectionID);
        ASSERT_NE(row, nullptr);
        EXPECT_DOUBLE_EQ(row->ACCEPTED_MEAN, sum / f.instance->evals.count) << s->SectionID;
        EXPECT_DOUBLE_EQ(smallest[s->SectionID], least) << s->SectionID;
    }
}

} // namespace
} // namespace zembrik
