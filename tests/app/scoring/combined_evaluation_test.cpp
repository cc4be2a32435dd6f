/*
 * Checks how several national exams combine into final scores: the YGS+LYS and TYT+AYT
 * evaluations, the bounds of the weighted sums and the ranking. A fixture puts exams, students and
 * answer sheets into one registry; an evaluation reads them and writes student, class, school and
 * general records into a separate combined instance, from which the tests read back. Score types
 * are plain indexes, 0 to 11 for YGS+LYS and 12 to 15 for TYT+AYT. Exams, students and sheets must
 * be in place before an evaluation runs, and the first-stage exam acts as a gate that leaves zeros
 * behind it.
 */
#include "scoring/combined_evaluation.h"

#include "datagen/datagen.h"
#include "scoring/coefficient_files.h"
#include "scoring/national_scores.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace zembrik {
namespace {

// Several national exams of one grade sharing a roster and the shipped
// coefficient tables; the combined instance belongs to none of them.
struct Combined {
    ListRegistry lists;
    CoefficientTables tables;
    // Holds the addresses of the two members above, so a copied fixture would still point into the
    // one it was copied from.
    ScoringContext context;
    // Appended to no exam, so the fixture owns it and its destructor has to free it.
    ExamInstance* combined = NewExamInstance();

    Combined()
    {
        lists.followsUseMySchoolInfo = false;
        // The lys() helper takes its section lengths from these tables, so they must be loaded
        // before it is called.
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
        context.lists = &lists;
        context.tables = &tables;
        // A fixed time keeps the results independent of when the test runs.
        context.clock = [] { return std::int64_t{1'700'000'000}; };
    }
    ~Combined() { FreeExamInstance(combined); }

    // Makes one section per entry of `lengths` and a single key over them: {40, 20} gives sections
    // 1 and 2 and a key of 60 letters. An empty list gives an exam without sections and with an
    // empty key.
    Exam* exam(int kind, const std::vector<int>& lengths, bool withInstance = true)
    {
        Exam* e = NewExam();
        // Read before the exam is appended, so the first exam gets 1. The ids stay unique while
        // exams are only added.
        e->EID = lists.Exams.count + 1;
        e->GradeID = 12;
        e->Evaluation = static_cast<std::int8_t>(kind);
        int total = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            Section* s = NewSection();
            s->SectionID = static_cast<int>(i) + 1;
            s->NumQS = lengths[i];
            AppendSection(e, s);
            total += lengths[i];
        }
        AnswerKey* k = NewAnswerKey();
        // Every right answer is A, which lets the sheet helpers build any result from A for right,
        // B for wrong and _ for blank.
        k->Answers.setUtf8(std::string(total, 'A'));
        k->Len = total;
        k->Set = 1;
        AppendAnswerKey(e, k);
        // An exam without an instance is a mere definition: it can still bound the scores, but
        // nobody can have sat it. The sheet helpers append to the first instance and so need one.
        if (withInstance) AppendExamInstance(e, NewExamInstance());
        AppendExam(lists, e);
        return e;
    }

    // Maps LYS 1 to 5 onto the kinds 3 to 7, so LYS-4 is kind 6. The length of each test comes
    // from its table row, which must exist because the result of the lookup is used unchecked.
    Exam* lys(int number, bool withInstance = true)
    {
        std::vector<int> lengths;
        for (int t = 1; t <= LysTestCount(number); ++t) lengths.push_back(FindLysCoefficient(tables, number, t)->NR_QS);
        return exam(2 + number, lengths, withInstance);
    }

    void student(int sid, int cid, int scid)
    {
        // The class is made by the first student who names it. A later call with the same class
        // but another school changes only the student's own school.
        if (FindClass(lists, cid) == nullptr) {
            Class* c = NewClass();
            c->CID = cid;
            c->ScID = scid;
            c->GradeID = 12;
            AppendClass(lists, c);
        }
        Student* s = NewStudent();
        s->SID = sid;
        s->CID = cid;
        s->ScID = scid;
        AppendStudent(lists, s);
    }

    // A sheet with `fraction` of each section right and the rest blank.
    static void sheet(Exam* exam, int sid, double fraction)
    {
        // Rounding is done per section, and the right answers come first. With 0.6 of a
        // 40-question section that is 24 right, then 16 blank, so in a split section the leading
        // sub-tests fill up before the later ones get anything.
        std::string answers;
        for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
            const int right = static_cast<int>(std::lround(fraction * s->NumQS));
            answers += std::string(right, 'A') + std::string(s->NumQS - right, '_');
        }
        Scan* scan = NewScan();
        scan->SID = sid;
        scan->Set = 1;
        scan->Answers.setUtf8(answers);
        AppendScan(exam->instances.head, scan);
    }

    // Nets of exactly a fifth of each section: with five wrong answers
    // cancelling a right one, r right and 5r - n wrong, r = n / 5 rounded up.
    static void fifthSheet(Exam* exam, int sid)
    {
        // This changes the penalty of the whole exam, so it applies to the other students' sheets
        // as well.
        exam->NumWPT = 5;
        std::string answers;
        for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
            // For n = 13 this gives r = 3 and 2 wrong, a net of 3 - 2/5 = 2.6, which is 13/5; for
            // n = 40 it gives 8 right and none wrong. A section needs at least 3 questions (or
            // none), since with 2 the one right and three wrong answers would not fit.
            const int right = (s->NumQS + 4) / 5;
            const int wrong = 5 * right - s->NumQS;
            answers += std::string(right, 'A') + std::string(wrong, 'B') + std::string(s->NumQS - right - wrong, '_');
        }
        Scan* scan = NewScan();
        scan->SID = sid;
        scan->Set = 1;
        scan->Answers.setUtf8(answers);
        AppendScan(exam->instances.head, scan);
    }

    // Splits each section of a single-key exam into sub-tests of the given
    // lengths, ids section x 100 + k, linked from the key.
    static void split(Exam* exam, const std::vector<std::vector<int>>& lengths)
    {
        AnswerKey* key = exam->answerKeys.head;
        key->SEs = 1;
        // Runs on over the whole exam and is not reset per section, so the sub-test lengths must
        // add up to the section's length or the links of the following sections shift.
        int p = 0;
        std::size_t t = 0;
        for (Section* s = exam->sections.head; s != nullptr && t < lengths.size(); s = s->next, ++t) {
            int k = 0;
            for (int n : lengths[t]) {
                SubSect* sub = NewSubSect();
                sub->ID = s->SectionID * 100 + ++k;
                sub->NumQS = n;
                AppendSubSect(s, sub);
                // For the first AYT section, {24, 10, 6}, positions 0 to 23 get id 101, 24 to 33
                // get 102 and 34 to 39 get 103; position 40 then starts the second section with
                // 201.
                for (int q = 0; q < n; ++q) key->Subsects[p++] = sub->ID;
            }
        }
    }

    // TYT, AYT (split into the standard sub-tests when asked) and AYT
    // language, and students 1 and 2 of one class.
    std::array<Exam*, 3> tytAyt(bool splitAyt)
    {
        Exam* tyt = exam(9, {40, 20, 40, 20});
        Exam* ayt = exam(10, {40, 40, 40, 40});
        // Each inner list adds up to 40, the length of its section, as the running position in
        // split() requires.
        if (splitAyt) split(ayt, {{24, 10, 6}, {11, 11, 12, 6}, {30, 10}, {14, 13, 13}});
        Exam* language = exam(11, {80});
        student(1, 10, 1);
        student(2, 10, 1);
        return {tyt, ayt, language};
    }

    // The combined figures hang from the first section record of a student's result. The lookup is
    // not checked, so ask only for students who have a record in the combined instance.
    const CombinedFigures& figures(int sid) const { return *FindEval(combined, sid)->sections.head->combined; }
};

// Pins the top of the scale: full sheets everywhere must give exactly 500, whatever the table
// weights, while half-right sheets stay strictly between 180 and 500 and rank second.
TEST(CombinedYgsLys, FullMarksGive500InEveryType)
{
    Combined c;
    Exam* ygs = c.exam(2, {40, 40, 40, 40});
    std::array<Exam*, 5> lys{};
    // Index k holds LYS number k + 1; the evaluation takes the five exams by position.
    for (int k = 0; k < 5; ++k) lys[k] = c.lys(k + 1);
    c.student(1, 10, 1);
    c.student(2, 10, 1);
    for (Exam* e : {ygs, lys[0], lys[1], lys[2], lys[3], lys[4]}) {
        Combined::sheet(e, 1, 1.0);
        Combined::sheet(e, 2, 0.5);
    }
    ASSERT_EQ(EvaluateCombinedYgsLys(c.combined, ygs, lys, c.context), 1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(c.figures(1).CombScore[i], 500.0, 1e-9) << i;
        EXPECT_GT(c.figures(2).CombScore[i], 180.0) << i;
        EXPECT_LT(c.figures(2).CombScore[i], 500.0) << i;
        EXPECT_EQ(c.figures(1).CombGeneralOrder[i], 1);
        EXPECT_EQ(c.figures(2).CombGeneralOrder[i], 2);
        EXPECT_EQ(c.figures(2).CombClassOrder[i], 2);
    }
    // The national statistics of every exam were made on the way.
    EXPECT_EQ(lys[4]->instances.head->evals.count, 2);
    // Both students share class 10 of school 1, hence two participants but one class and one
    // school.
    const EvalGeneral* g = FindEvalGeneral(c.combined, 1, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->TotalParts, 2);
    EXPECT_EQ(g->TotalClassParts, 1);
    EXPECT_EQ(g->TotalSchoolParts, 1);
    // Both scores are positive, so the average divides by two.
    EXPECT_NEAR(g->combined->CombAvr[0], (500.0 + c.figures(2).CombScore[0]) / 2, 1e-9);
}

// A fifth of every test right is the lower bound: 180 where the first stage
// lets the student through, and a sum below it falls under 180.
TEST(CombinedYgsLys, AFifthOfEveryTestIsTheLowerBound)
{
    Combined c;
    Exam* ygs = c.exam(2, {40, 40, 40, 40});
    std::array<Exam*, 5> lys{};
    for (int k = 0; k < 5; ++k) lys[k] = c.lys(k + 1);
    c.student(1, 10, 1);
    c.student(2, 10, 1);
    for (Exam* e : {ygs, lys[0], lys[1], lys[2], lys[3], lys[4]}) Combined::fifthSheet(e, 1);
    // The same but one right answer on LYS-5: its sum falls below the lower
    // bound of the language types.
    for (Exam* e : {ygs, lys[0], lys[1], lys[2], lys[3]}) Combined::fifthSheet(e, 2);
    {
        // One right answer and the rest blank give a net of 1. The gate is the YGS exam's matter,
        // so this student still passes it and gets a low score, not a zero.
        const int n = lys[4]->sections.head->NumQS;
        Scan* scan = NewScan();
        scan->SID = 2;
        scan->Set = 1;
        scan->Answers.setUtf8(std::string(1, 'A') + std::string(n - 1, '_'));
        AppendScan(lys[4]->instances.head, scan);
    }
    ASSERT_EQ(EvaluateCombinedYgsLys(c.combined, ygs, lys, c.context), 1);
    // Recomputed here from the same exams, so the expected values follow the shipped tables and
    // need no fixed numbers.
    CombinedBounds u{};
    CombinedBounds l{};
    ASSERT_EQ(ComputeCombinedYgsLysBounds(c.tables, ygs, lys, u, l), 1);
    // Reads the YGS result the combined evaluation has just made; the first section record carries
    // the scores of the whole exam, one per score type.
    const EvalSect* whole = FindEval(ygs->instances.head, 1)->sections.head;
    bool through = false;
    // Reaching 180 in a single type is enough to pass. Had none been reached, the sums and scores
    // expected below would be 0 instead of the bound and 180.
    for (int t = 0; t < kScoreTypes; ++t) through = through || whole->Score[t] >= 180.0;
    EXPECT_TRUE(through) << "a fifth of YGS passes some type's gate with the shipped tables";
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(c.figures(1).CombWeightedSum[i], through ? l[i] : 0.0, 1e-9) << i;
        EXPECT_NEAR(c.figures(1).CombScore[i], through ? 180.0 : 0.0, 1e-9) << i;
    }
    const CombinedFigures& f = c.figures(2);
    for (int i = 9; i < 12; ++i) {
        EXPECT_LT(f.CombWeightedSum[i], l[i]) << i;
        // A straight line through (l, 180) and (u, 500), 320 being the distance between the two.
        // It is not cut off at the bottom: with l = 100, u = 500 and a sum of 50 the score is -50
        // * 320 / 400 + 180 = 140.
        const double expected = (f.CombWeightedSum[i] - l[i]) * 320.0 / (u[i] - l[i]) + 180.0;
        EXPECT_NEAR(f.CombScore[i], expected, 1e-9) << i;
        EXPECT_LT(f.CombScore[i], 180.0) << i;
    }
    // The first nine types take nothing from LYS-5, so the weak sheet leaves them exactly on the
    // lower bound.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(f.CombScore[i], 180.0, 1e-9) << i;
}

TEST(CombinedYgsLys, GatesAndUntickedGroups)
{
    Combined c;
    Exam* ygs = c.exam(2, {40, 40, 40, 40});
    // An entry left null is an exam that is not part of the combination, here LYS-2 and LYS-5.
    std::array<Exam*, 5> lys{};
    lys[0] = c.lys(1);
    lys[2] = c.lys(3);
    lys[3] = c.lys(4, false); // given without an instance
    c.student(1, 10, 1);
    // A class of his own, so that one class holds nothing but a zero.
    c.student(2, 11, 1);
    for (Exam* e : {ygs, lys[0], lys[2]}) {
        Combined::sheet(e, 1, 1.0);
        Combined::sheet(e, 2, 0.0); // below 180 in every YGS type
    }
    ASSERT_EQ(EvaluateCombinedYgsLys(c.combined, ygs, lys, c.context), 1);
    for (int i : {4, 5, 6}) EXPECT_NEAR(c.figures(1).CombScore[i], 500.0, 1e-9) << i;
    // Full marks in the exams that were sat do not give a part score in these types: they stay at
    // exactly 0.
    for (int i : {0, 1, 2, 3, 7, 8, 9, 10, 11}) EXPECT_EQ(c.figures(1).CombScore[i], 0.0) << i;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(c.figures(2).CombScore[i], 0.0) << i;
    EXPECT_EQ(c.figures(2).CombWeightedSum[4], 0.0);
    // The zero still ranks, after the positive value, and counts in the sums
    // but not in the positives.
    EXPECT_EQ(c.figures(2).CombGeneralOrder[4], 2);
    // Only the positive score enters the divisor: 500 / 1, where counting the stopped student
    // would give 250. He still counts as a participant.
    const EvalGeneral* g = FindEvalGeneral(c.combined, 1, 0);
    EXPECT_NEAR(g->combined->CombAvr[4], 500.0, 1e-9);
    EXPECT_EQ(g->TotalParts, 2);
    // A class without a positive score gets an average of 0 instead of a division by zero, and
    // ranks behind the class with 500.
    const EvalClass* zeros = FindEvalClass(c.combined, 11, 0);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(zeros->combined->CombAvr[4], 0.0);
    EXPECT_EQ(zeros->combined->CombGeneralOrder[4], 2);
    EXPECT_EQ(FindEvalClass(c.combined, 10, 0)->combined->CombGeneralOrder[4], 1);
    EXPECT_EQ(FindEvalSchool(c.combined, 1, 0)->TotalClassParts, 2);
}

TEST(CombinedBounds, DefinitionsOnly)
{
    Combined c;
    // A YGS exam without sections is accepted, but it leaves the upper bound of each type at 0.
    Exam* ygs = c.exam(2, {});
    std::array<Exam*, 5> none{};
    CombinedBounds u{};
    CombinedBounds l{};
    ASSERT_EQ(ComputeCombinedYgsLysBounds(c.tables, ygs, none, u, l), 1);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(u[i], 0.0);

    std::array<Exam*, 5> one{};
    // No instance is needed for bounds, only the definition. The arrays are reused from the call
    // before, so the zeros expected for types 0 to 8 also hold for a second call.
    one[4] = c.lys(5, false);
    ASSERT_EQ(ComputeCombinedYgsLysBounds(c.tables, ygs, one, u, l), 1);
    for (int i = 9; i < 12; ++i) EXPECT_GT(u[i], l[i]) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(u[i], 0.0) << i;

    // Five sections are one more than the YGS exams above have, and both the bounds and the
    // evaluation answer 0.
    Exam* odd = c.exam(2, {40, 40, 40, 40, 40});
    EXPECT_EQ(ComputeCombinedYgsLysBounds(c.tables, odd, none, u, l), 0);
    EXPECT_EQ(EvaluateCombinedYgsLys(c.combined, odd, none, c.context), 0);
    EXPECT_EQ(EvaluateCombinedYgsLys(c.combined, nullptr, none, c.context), 0);
    // The first stage must have an instance, unlike an LYS exam, which may come without one.
    EXPECT_EQ(EvaluateCombinedYgsLys(c.combined, c.exam(2, {40}, false), none, c.context), 0);
}

TEST(CombinedTytAyt, LanguageFullMarksAndNoSheet)
{
    Combined c;
    Exam* tyt = c.exam(9, {40, 20, 40, 20});
    Exam* language = c.exam(11, {80});
    // Nobody has sat anything yet, and still the call succeeds and leaves one general record with
    // no participants, but no student or class records.
    ASSERT_EQ(EvaluateCombinedTytAyt(c.combined, tyt, nullptr, language, c.context), 1);
    EXPECT_TRUE(c.combined->evals.empty());
    EXPECT_TRUE(c.combined->evalClasses.empty());
    ASSERT_EQ(c.combined->evalGenerals.count, 1);
    EXPECT_EQ(c.combined->evalGenerals.head->GroupKey, 0);
    EXPECT_EQ(c.combined->evalGenerals.head->TotalParts, 0);

    c.student(1, 10, 1);
    c.student(2, 10, 1);
    c.student(3, 10, 1);
    for (Exam* e : {tyt, language}) Combined::sheet(e, 1, 1.0);
    Combined::sheet(tyt, 2, 1.0);
    // A first-stage sheet without a key for its booklet: counted, never scored.
    Combined::sheet(tyt, 3, 1.0);
    // Relies on student 3's sheet being the last one appended. The exam has a key for booklet 1
    // only, so booklet 4 matches nothing.
    tyt->instances.head->scans.tail->Set = 4;
    ASSERT_EQ(EvaluateCombinedTytAyt(c.combined, tyt, nullptr, language, c.context), 1);
    EXPECT_NEAR(c.figures(1).CombScore[15], 500.0, 1e-9);
    // These three types need the AYT exam, which was passed as null.
    for (int i : {12, 13, 14}) EXPECT_EQ(c.figures(1).CombScore[i], 0.0);
    // Full marks in TYT do not help without a language sheet.
    EXPECT_EQ(c.figures(2).CombScore[15], 0.0);
    ASSERT_NE(FindEval(c.combined, 3), nullptr);
    // The record exists, so the unscored student appears among the three, with zeros in place of
    // figures.
    EXPECT_EQ(c.figures(3).CombWeightedSum[15], 0.0);
    EXPECT_EQ(c.combined->evals.count, 3);
}

// The AYT tests whole and split into the editor's standard sub-tests
// (literature 24, history-1 10, geography-1 6; history-2 11, geography-2 11,
// philosophy 12, religion 6; mathematics 30, geometry 10; physics 14,
// chemistry 13, biology 13).
TEST(CombinedTytAyt, FullMarksGive500InEveryType)
{
    // The fixture is built anew for each round, so the split of one cannot leak into the other.
    for (const bool split : {false, true}) {
        Combined c;
        auto [tyt, ayt, language] = c.tytAyt(split);
        for (Exam* e : {tyt, ayt, language}) {
            Combined::sheet(e, 1, 1.0);
            // Gives 24 right of 40, which in the split exam fills the first sub-test of section 1
            // and leaves its other two blank; the scores must still land between 180 and 500.
            Combined::sheet(e, 2, 0.6);
        }
        ASSERT_EQ(EvaluateCombinedTytAyt(c.combined, tyt, ayt, language, c.context), 1) << split;
        for (int i = 12; i < 16; ++i) {
            EXPECT_NEAR(c.figures(1).CombScore[i], 500.0, 1e-9) << split << " " << i;
            EXPECT_GT(c.figures(2).CombScore[i], 180.0) << split << " " << i;
            EXPECT_LT(c.figures(2).CombScore[i], 500.0) << split << " " << i;
            EXPECT_EQ(c.figures(2).CombGeneralOrder[i], 2) << split << " " << i;
        }
        // The TYT+AYT evaluation does not touch the YGS+LYS types.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(c.figures(1).CombScore[i], 0.0) << i;
    }
}

// Split tests weigh as the whole test: the same answers give the same
// combined scores, and a better split test raises the score it feeds.
TEST(CombinedTytAyt, SplitTestsCountAsTheWholeTest)
{
    // First index 0 for whole tests and 1 for split ones, second index the score type minus 12.
    std::array<std::array<double, 4>, 2> scores{};
    for (const bool split : {false, true}) {
        Combined c;
        auto [tyt, ayt, language] = c.tytAyt(split);
        for (Exam* e : {tyt, language}) {
            Combined::sheet(e, 1, 1.0);
            Combined::sheet(e, 2, 1.0);
        }
        // Every question right against one right answer in each test.
        Combined::sheet(ayt, 1, 1.0);
        // The single right answer opens each section, so in the split exam it falls into the first
        // sub-test, 101, 201, 301 or 401.
        std::string one;
        for (const Section* s = ayt->sections.head; s != nullptr; s = s->next)
            one.append(1, 'A').append(static_cast<std::size_t>(s->NumQS - 1), '_');
        Scan* scan = NewScan();
        scan->SID = 2;
        scan->Set = 1;
        scan->Answers.setUtf8(one);
        AppendScan(ayt->instances.head, scan);
        ASSERT_EQ(EvaluateCombinedTytAyt(c.combined, tyt, ayt, language, c.context), 1) << split;
        // Type 15 is left out because both students handed in the same TYT and language sheets.
        for (int i = 12; i < 15; ++i)
            EXPECT_GT(c.figures(1).CombScore[i], c.figures(2).CombScore[i] + 1.0) << split << " " << i;
        for (int i = 12; i < 16; ++i)
            scores[split ? 1 : 0][static_cast<std::size_t>(i - 12)] = c.figures(2).CombScore[i];
    }
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(scores[0][i], scores[1][i], 1e-9) << i;
}

TEST(CombinedRanks, ToleranceAndZeros)
{
    // Ranks hand-made results without running an evaluation, so the scores can sit within and
    // outside the tolerance. Students 1 to 3 are in class 10, 4 in class 11, and 5 alone in class
    // 12 and school 2.
    Combined c;
    const double scores[] = {455.0, 450.0004, 450.0, 430.0, 0.0};
    for (int sid = 1; sid <= 5; ++sid) {
        c.student(sid, sid <= 3 ? 10 : (sid == 4 ? 11 : 12), sid <= 4 ? 1 : 2);
        Eval* e = NewEval();
        e->SID = sid;
        EvalSect* r = AppendEvalSect(e, NewEvalSect());
        r->combined = std::make_unique<CombinedFigures>();
        r->combined->CombScore[7] = scores[sid - 1];
        AppendEval(c.combined, e);
    }
    RankCombinedScores(c.combined, c.lists, 7, 0, 1);
    // 450.0004 and 450.0 differ by less than a thousandth and share rank 2, so the next score is
    // fourth. The 0 ranks fifth because positive scores come before it.
    const int expected[] = {1, 2, 2, 4, 5};
    for (int sid = 1; sid <= 5; ++sid) EXPECT_EQ(c.figures(sid).CombGeneralOrder[7], expected[sid - 1]) << sid;
    // Within school 2 the same zero stands first, with no positive score ahead of it.
    EXPECT_EQ(c.figures(5).CombSchoolOrder[7], 0) << "a leading run at 0 ranks 0";
    const EvalClass* zero = FindEvalClass(c.combined, 12, 0);
    // The class averages are about 451.67, 430 and 0.
    EXPECT_EQ(zero->combined->CombGeneralOrder[7], 3);
    EXPECT_EQ(FindEvalClass(c.combined, 11, 0)->combined->CombSchoolOrder[7], 2);
    EXPECT_EQ(FindEvalSchool(c.combined, 2, 0)->combined->CombGeneralOrder[7], 2);
    // Four positive scores are averaged; the zero of student 5 is not in the divisor.
    EXPECT_NEAR(FindEvalGeneral(c.combined, 1, 0)->combined->CombAvr[7], (455.0 + 450.0004 + 450.0 + 430.0) / 4, 1e-9);
}

// Gives the first exam of a kind that has an instance, or with `sat` false the first that has
// none; null if there is no such exam.
Exam* OfKind(const ListRegistry& lists, int kind, bool sat = true)
{
    for (Exam* e = lists.Exams.head; e != nullptr; e = e->next)
        if (e->Evaluation == kind && (e->instances.head != nullptr) == sat) return e;
    return nullptr;
}

// Generated students below a first-stage gate keep zeros and rank after
// every positive score (0 when nobody has one); an LYS exam never sat still bounds the types it
// feeds while nobody gets them.
TEST(CombinedOnGeneratedExams, GatesStopStudentsWhoStillRank)
{
    Combined c;
    datagen::Generate(c.lists, {datagen::Preset::National, 3});
    Exam* ygs = OfKind(c.lists, 2);
    // LYS-4 is asked for without an instance on purpose, so the types it feeds have bounds but no
    // results.
    const std::array<Exam*, 5> lys{OfKind(c.lists, 3), OfKind(c.lists, 4), OfKind(c.lists, 5),
                                   OfKind(c.lists, 6, false), OfKind(c.lists, 7)};
    ASSERT_NE(lys[3], nullptr);
    Exam* tyt = OfKind(c.lists, 9);

    // One row per combination: the exam that acts as gate, the score needed there and the range of
    // score types the run fills.
    struct Run {
        const char* name;
        Exam* firstStage;
        double gate;
        int from;
        int to;
    };
    // Both runs write into the same combined instance, so each is checked before the next one
    // starts.
    for (const Run& run : {Run{"YGS+LYS", ygs, 180.0, 0, 11}, Run{"TYT+AYT", tyt, 150.0, 12, 15}}) {
        const int done = run.from == 0 ? EvaluateCombinedYgsLys(c.combined, ygs, lys, c.context)
                                       : EvaluateCombinedTytAyt(c.combined, tyt, OfKind(c.lists, 10),
                                                                OfKind(c.lists, 11), c.context);
        ASSERT_EQ(done, 1) << run.name;
        int stopped = 0;
        for (const Eval* e = c.combined->evals.head; e != nullptr; e = e->next) {
            const Eval* first = FindEval(run.firstStage->instances.head, e->SID);
            bool passes = false;
            // In YGS any one score type at 180 opens the gate; in TYT only the first score counts,
            // against 150. A student without a first-stage result skips the loop and counts as
            // stopped.
            for (int t = 0; first != nullptr && t < (run.from == 0 ? kScoreTypes : 1); ++t)
                passes = passes || first->sections.head->Score[t] >= run.gate;
            if (passes) continue;
            ++stopped;
            const CombinedFigures& f = c.figures(e->SID);
            for (int i = run.from; i <= run.to; ++i) {
                EXPECT_EQ(f.CombScore[i], 0.0) << run.name << " " << e->SID << " " << i;
                EXPECT_EQ(f.CombWeightedSum[i], 0.0) << run.name << " " << e->SID << " " << i;
                // Zeros share the place after the last positive score: with 7 students above, each
                // of them ranks 8.
                int above = 0;
                for (const Eval* o = c.combined->evals.head; o != nullptr; o = o->next)
                    above += c.figures(o->SID).CombScore[i] > 0.001 ? 1 : 0;
                // A leading run at 0 ranks 0.
                EXPECT_EQ(f.CombGeneralOrder[i], above > 0 ? above + 1 : 0) << run.name << " " << e->SID << " " << i;
            }
        }
        // Both limits matter: with nobody stopped the checks above would never have run, and with
        // everybody stopped no positive score would stand ahead of the zeros.
        EXPECT_GT(stopped, 0) << run.name;
        EXPECT_LT(stopped, c.combined->evals.count) << run.name;
    }

    // Nobody sat LYS-4: the TS types stay 0, bounded all the same.
    ASSERT_EQ(EvaluateCombinedYgsLys(c.combined, ygs, lys, c.context), 1);
    for (const Eval* e = c.combined->evals.head; e != nullptr; e = e->next)
        for (int i : {7, 8}) EXPECT_EQ(c.figures(e->SID).CombScore[i], 0.0) << e->SID;
    CombinedBounds u{};
    CombinedBounds l{};
    CombinedBounds uWithout{};
    CombinedBounds lWithout{};
    ASSERT_EQ(ComputeCombinedYgsLysBounds(c.tables, ygs, lys, u, l), 1);
    // Copies the pointers only, so both calls see the same exams except for LYS-4.
    std::array<Exam*, 5> without = lys;
    without[3] = nullptr;
    ASSERT_EQ(ComputeCombinedYgsLysBounds(c.tables, ygs, without, uWithout, lWithout), 1);
    // LYS-4 widens the span between the bounds of types 7 and 8, although nobody sat it.
    for (int i : {7, 8}) EXPECT_GT(u[i] - l[i], uWithout[i] - lWithout[i]) << i;
    for (int i : {0, 1, 2, 3, 9, 10, 11}) EXPECT_EQ(u[i], uWithout[i]) << i;
}

} // namespace
} // namespace zembrik
