/*
 * Runs EvaluateNationalInstance on small exams built in memory and checks the records it leaves in
 * the instance. A test sets the Evaluation kind, adds sections, key, classes and sheets to a
 * ScoringFixture, runs the engine, then reads the student, class, school or general records. The
 * order matters because the engine works on what the fixture holds at the moment of the call.
 * Expected values are worked out by hand or taken from the one-sheet functions such as
 * ComputeYgsScore, so the run and those functions are held to the same result.
 */
#include "scoring/national_engine.h"

#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"
#include "scoring/national_scores.h"
#include "scoring/statistics_formulas.h"
#include "scoring_fixture.h"

#include <gtest/gtest.h>

#include <tuple>

namespace zembrik {
namespace {

using testing::Answers;
using testing::ScoringFixture;

// The head of an Eval's section list is the whole-exam record; next leads to section 1, then
// section 2 and so on. An id without an Eval gives null, so a test that dereferences the result
// relies on that sheet having been accepted.
const EvalSect* Whole(const ExamInstance* instance, int sid)
{
    const Eval* e = FindEval(instance, sid);
    return e != nullptr ? e->sections.head : nullptr;
}

// Reads the project's own data files, so tests that call this depend on their contents as well as
// on the code. Without the call the fixture's tables stay empty, which some tests below rely on.
void LoadShipped(CoefficientTables& t)
{
    LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", t);
}

// Four 40-question sections with an all-'A' key.
void FourTests(ScoringFixture& f, int kind, const std::vector<int>& lengths)
{
    // Makes one section per entry of lengths, numbered from 1, so a caller may pass a single test
    // or unequal ones. The key is as long as their sum: {40, 20, 40, 20} gives 120 letters.
    f.exam->Evaluation = static_cast<std::int8_t>(kind);
    int total = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        f.section(static_cast<int>(i) + 1, lengths[i]);
        total += lengths[i];
    }
    f.key(std::string(total, 'A'));
}

TEST(NationalEngine, NetCountsFillInAnswersAndTheCancelledQuestions)
{
    ScoringFixture f;
    f.exam->Evaluation = 9;
    f.exam->NumWPT = 4;
    f.section(1, 18);
    f.key("AAAAAAAAAAAAAAA*AA");
    // Questions 17 and 18 become fill-in items worth a right answer each; their letters in the key
    // no longer decide the result.
    for (int q : {17, 18}) {
        Fib* fib = NewFib();
        fib->Section = 1;
        fib->Index = q;
        fib->Type = 1;
        fib->Answer.setUtf8("12");
        AppendFibQuestion(f.exam, fib);
    }
    f.addClass(10, 1);
    // Questions 1 to 15 give ten right, four wrong and one blank. The three underscores cover the
    // cancelled question 16 and the two fill-in items, whose answers are held in Fib records and
    // not in the letter string.
    Scan* s = f.sitter(1, 10, Answers(10, 4, 1) + "___");
    Fib* answer = NewFib();
    answer->Section = 1;
    answer->Index = 17;
    answer->Type = 1;
    // The item has Type 1 and its answer is "12", so "012" matches only if the two are compared as
    // numbers.
    answer->Answer.setUtf8("012");
    AppendScanFib(s, answer);
    EXPECT_EQ(EvaluateNationalInstance(f.exam, f.instance, f.context), 1);

    const EvalSect* w = Whole(f.instance, 1);
    EXPECT_EQ(w->Correct, 11) << "a cancelled question is right for everybody";
    EXPECT_EQ(w->Wrong, 4);
    EXPECT_EQ(w->Empty, 1);
    EXPECT_EQ(w->FibCorrect, 1);
    EXPECT_EQ(w->FibEmpty, 1) << "no answer for the second item";
    // Eleven right less 4 / 4 for the wrong ones is 10, and the right fill-in answer adds 1. The
    // blank fill-in item costs nothing.
    EXPECT_DOUBLE_EQ(w->Net, 11.0);
    EXPECT_DOUBLE_EQ(w->next->Net, 11.0);
}

// The net is 10 - 4 / 4 + 2 = 11, checked on the section record. Type is left as NewFib sets it
// here, and "ANKARA" has to match "Ankara", so letter case must not count for these items.
TEST(NationalEngine, TenRightFourWrongTwoFillInRightIsANetOfEleven)
{
    ScoringFixture f;
    f.exam->Evaluation = 3;
    f.exam->NumWPT = 4;
    f.section(1, 16);
    f.key(std::string(16, 'A'));
    f.addClass(10, 1);
    Scan* sheet = f.sitter(1, 10, Answers(10, 4, 0) + "__");
    for (int q : {15, 16}) {
        Fib* question = NewFib();
        question->Section = 1;
        question->Index = q;
        question->Answer.setUtf8("Ankara");
        AppendFibQuestion(f.exam, question);
        Fib* answer = NewFib();
        answer->Section = 1;
        answer->Index = q;
        answer->Answer.setUtf8("ANKARA");
        AppendScanFib(sheet, answer);
    }
    EvaluateNationalInstance(f.exam, f.instance, f.context);
    EXPECT_DOUBLE_EQ(Whole(f.instance, 1)->next->Net, 11.0);
}

TEST(NationalEngine, FullMarksAndFloorsWithTheShippedTables)
{
    struct Case {
        int kind;
        std::vector<int> lengths;
        double top;
    };
    const Case cases[] = {
        {2, {40, 40, 40, 40}, 500}, {9, {40, 20, 40, 20}, 500}, {10, {40, 40, 40, 40}, 500}, {11, {80}, 500}};
    for (const Case& c : cases) {
        ScoringFixture f;
        LoadShipped(f.tables);
        FourTests(f, c.kind, c.lengths);
        f.addClass(10, 1);
        int total = 0;
        for (int n : c.lengths) total += n;
        f.sitter(1, 10, std::string(total, 'A'));
        f.sitter(2, 10, std::string(total, 'B'));
        EvaluateNationalInstance(f.exam, f.instance, f.context);
        const EvalSect* best = Whole(f.instance, 1);
        // Kind 2 yields six scores per student, one for each score type; for the other kinds here
        // only the first entry is checked.
        const int types = c.kind == 2 ? 6 : 1;
        for (int t = 0; t < types; ++t) EXPECT_NEAR(best->Score[t], c.top, 1e-9) << c.kind << " type " << t;
        // All wrong: no section reaches a net of 0.5.
        for (int t = 0; t < types; ++t) EXPECT_EQ(Whole(f.instance, 2)->Score[t], -1.0) << c.kind;
        // A sheet without a score is still ranked, after the one that has a score.
        EXPECT_EQ(Whole(f.instance, 2)->GeneralOrder, 2);
    }
}

// The section is given exactly the length stored in the coefficient row, so a full sheet reaches
// the top of 500. A shorter test would stay below it even with every answer right, since the top
// is tied to NR_QS.
TEST(NationalEngine, LysScoresAgainstTheNationalLength)
{
    ScoringFixture f;
    LoadShipped(f.tables);
    const LysCoefficientRow* math = FindLysCoefficient(f.tables, 1, 1);
    FourTests(f, 3, {math->NR_QS});
    f.addClass(10, 1);
    f.sitter(1, 10, std::string(math->NR_QS, 'A'));
    EvaluateNationalInstance(f.exam, f.instance, f.context);
    const EvalSect* w = Whole(f.instance, 1);
    EXPECT_NEAR(w->LysScore, 500.0, 1e-9);
    EXPECT_DOUBLE_EQ(w->Score, w->LysScore);
    EXPECT_DOUBLE_EQ(w->HP, math->NR_QS);
}

// Holds the engine and ComputeYgsScore to the same result for all six types. If only one of them
// is changed, this test fails.
TEST(NationalEngine, AgreesWithTheSingleSheetComposite)
{
    ScoringFixture f;
    LoadShipped(f.tables);
    FourTests(f, 2, {40, 40, 40, 40});
    f.exam->NumWPT = 4;
    f.addClass(10, 1);
    f.sitter(1, 10, Answers(25, 10, 5) + Answers(12, 20, 8) + Answers(30, 2, 8) + Answers(5, 30, 5));
    EvaluateNationalInstance(f.exam, f.instance, f.context);
    const EvalSect* w = Whole(f.instance, 1);
    // With four wrong answers cancelling one right: 25 - 10 / 4 = 22.5, 12 - 20 / 4 = 7, 30 - 2 /
    // 4 = 29.5 and 5 - 30 / 4 = -2.5. A negative net is kept and not raised to zero.
    const std::vector<double> nets = {22.5, 7.0, 29.5, -2.5};
    int k = 0;
    for (const EvalSect* r = w->next; r != nullptr; r = r->next) EXPECT_DOUBLE_EQ(r->Net, nets[k++]);
    for (int type = 1; type <= 6; ++type) {
        const double expected = ComputeYgsScore(f.tables, nets, {{40, 40, 40, 40}}, type);
        EXPECT_NEAR(w->YgsScores[type - 1], expected, 1e-9) << type;
        EXPECT_NEAR(w->Score[type - 1], expected, 1e-9) << type;
    }
}

// Only test 1 has answers, and a YGS score needs two tests with a net of at least 0.5, so the
// sheet cannot qualify.
TEST(NationalEngine, AYgsSheetWithOneQualifyingTest)
{
    for (bool withTables : {true, false}) {
        ScoringFixture f;
        if (withTables) LoadShipped(f.tables);
        FourTests(f, 2, {40, 40, 40, 40});
        f.addClass(10, 1);
        f.sitter(1, 10, Answers(30, 10, 0) + std::string(120, '_'));
        EvaluateNationalInstance(f.exam, f.instance, f.context);
        const EvalSect* w = Whole(f.instance, 1);
        for (int t = 0; t < 6; ++t) {
            // With tables the engine marks the sheet as not qualifying, -1. With no tables it
            // leaves 0, unlike ComputeYgsScore, which returns -1 for such nets even then.
            EXPECT_EQ(w->YgsScores[t], withTables ? -1.0 : 0.0);
            EXPECT_EQ(w->Score[t], withTables ? -1.0 : 0.0);
        }
        if (!withTables) {
            EXPECT_EQ(w->next->SP, 0.0);
            EXPECT_EQ(w->next->HP, 0.0);
        }
    }
}

// Both nets of 0.5 or more must come from tests 1 and 3, and exactly 0.5 is enough. In the first
// case two tests reach the limit, yet test 1 is at 0 - 2 / 4 = -0.5, so there is no score.
TEST(NationalEngine, ATytSheetCountsWhenTestsOneAndThreeReachHalfANet)
{
    struct Case {
        std::string answers; // four tests of 40, 20, 40 and 20
        std::vector<double> nets;
        bool scored;
    };
    const Case cases[] = {
        // Tests 2 and 3 reach 0.5, test 1 does not: no score.
        {Answers(0, 2, 38) + Answers(1, 1, 18) + Answers(1, 2, 37) + Answers(0, 2, 18), {-0.5, 0.75, 0.5, -0.5}, false},
        // Tests 1 and 3 only: scored.
        {Answers(1, 2, 37) + Answers(0, 0, 20) + Answers(1, 0, 39) + Answers(0, 0, 20), {0.5, 0.0, 1.0, 0.0}, true},
    };
    for (const Case& c : cases) {
        ScoringFixture f;
        LoadShipped(f.tables);
        FourTests(f, 9, {40, 20, 40, 20});
        f.exam->NumWPT = 4;
        f.addClass(10, 1);
        f.sitter(1, 10, c.answers);
        EvaluateNationalInstance(f.exam, f.instance, f.context);
        const EvalSect* w = Whole(f.instance, 1);
        int k = 0;
        for (const EvalSect* r = w->next; r != nullptr; r = r->next) EXPECT_DOUBLE_EQ(r->Net, c.nets[k++]);
        const double single = ComputeTytScore(f.tables, c.nets, {{40, 20, 40, 20}}, 1);
        // The one-sheet function, the engine and TytQualifies must agree on which sheets count, so
        // the same nets go through all three.
        EXPECT_EQ(single == -1.0, !c.scored);
        EXPECT_EQ(w->TytScore == -1.0, !c.scored);
        EXPECT_NEAR(w->TytScore, single, 1e-9);
        EXPECT_EQ(TytQualifies(c.nets[0], c.nets[2]), c.scored);
    }
}

TEST(NationalEngine, ForeignLanguageUsesTheLanguageRowForEverySection)
{
    ScoringFixture f;
    auto* row = new AytCoefficientRow{};
    row->AYT_ID = 1;
    row->CRS_ID = 5;
    // This is the only row in the tables. As it carries the whole weight, a full first section
    // alone brings the score to 500.
    row->CRS_WEIGHT = 100;
    row->ACCEPTED_MEAN = 40;
    row->ACCEPTED_STD = 10;
    AppendAytCoefficient(f.tables, row);
    FourTests(f, 11, {80, 10});
    f.addClass(10, 1);
    f.sitter(1, 10, std::string(90, 'A'));
    EvaluateNationalInstance(f.exam, f.instance, f.context);
    const EvalSect* w = Whole(f.instance, 1);
    // The standard score is 50 plus ten times the distance from the mean in standard deviations:
    // (80 - 40) / 10 = 4, which gives 90.
    EXPECT_DOUBLE_EQ(w->next->SP, 50 + 10 * (80 - 40) / 10.0);
    EXPECT_EQ(w->next->next->SP, 0.0) << "section 2 has no national figures";
    EXPECT_NEAR(w->AytScore, 500.0, 1e-9);
}

// The two sheets mirror each other, with nets of 10 and 40 and no wrong answers, so the order of
// the students must turn round between score types 1 and 3. The overall rank follows type 1.
TEST(NationalEngine, YgsRanksAndAveragesPerScoreType)
{
    ScoringFixture f;
    LoadShipped(f.tables);
    FourTests(f, 2, {40, 40, 40, 40});
    f.addClass(10, 1);
    f.addClass(20, 2);
    // Student 1 is strong in mathematics and science, student 2 in Turkish
    // and social sciences.
    f.sitter(1, 10, Answers(10, 0, 30) + Answers(10, 0, 30) + Answers(40, 0, 0) + Answers(40, 0, 0));
    f.sitter(2, 20, Answers(40, 0, 0) + Answers(40, 0, 0) + Answers(10, 0, 30) + Answers(10, 0, 30));
    EvaluateNationalInstance(f.exam, f.instance, f.context);
    const EvalSect* a = Whole(f.instance, 1);
    const EvalSect* b = Whole(f.instance, 2);
    EXPECT_EQ(a->GeneralTypeOrders[0], 1); // type 1: mathematics and science
    EXPECT_EQ(b->GeneralTypeOrders[0], 2);
    EXPECT_EQ(a->GeneralTypeOrders[2], 2); // type 3: Turkish and social
    EXPECT_EQ(b->GeneralTypeOrders[2], 1);
    EXPECT_EQ(a->GeneralOrder, a->GeneralTypeOrders[0]);

    // Each of the two classes has one record for the whole exam and four for the sections. A pass
    // that added a record instead of looking it up would raise the count above ten.
    EXPECT_EQ(f.instance->evalClasses.count, 2 * 5) << "later passes find the records of the first";
    const EvalClass* c = FindEvalClass(f.instance, 10, 0);
    // Class 10 has a single student, so its averages must equal that student's scores.
    for (int t = 0; t < 6; ++t) EXPECT_DOUBLE_EQ(c->AvrTypeScores[t], a->Score[t]);
    EXPECT_DOUBLE_EQ(c->AvrScore, a->Score[0]);
    EXPECT_EQ(FindEvalSchool(f.instance, 2, 0)->GeneralTypeOrders[2], 1);
    EXPECT_EQ(FindEvalGeneral(f.instance, 1, 0)->TotalParts, 2);
}

TEST(NationalEngine, RatesCountFillInItemsAndNoSheetGivesZero)
{
    ScoringFixture f;
    f.exam->Evaluation = 9;
    f.section(1, 4);
    f.key("AAAA");
    Fib* fib = NewFib();
    fib->Section = 1;
    fib->Index = 4;
    fib->Answer.setUtf8("x");
    AppendFibQuestion(f.exam, fib);
    f.addClass(10, 1);
    // One right, one wrong, one blank, and the last place belongs to the fill-in item. Its answer
    // "X" matches "x", so two of four questions are right: 50, 25 and 25 per cent.
    Scan* s = f.sitter(1, 10, "AB__");
    Fib* a = NewFib();
    a->Section = 1;
    a->Index = 4;
    a->Answer.setUtf8("X");
    AppendScanFib(s, a);
    EvaluateNationalInstance(f.exam, f.instance, f.context);
    const EvalGeneral* g = FindEvalGeneral(f.instance, 1, 1);
    EXPECT_DOUBLE_EQ(g->AvrCorrectPct, 50.0);
    EXPECT_DOUBLE_EQ(g->AvrWrongPct, 25.0);
    EXPECT_DOUBLE_EQ(g->AvrEmptyPct, 25.0);

    ScoringFixture none;
    none.exam->Evaluation = 9;
    none.key("A");
    // No class is added and the sheet does not come from sitter, so the engine has nobody to
    // evaluate and returns 0.
    none.sheet(1, "A");
    EXPECT_EQ(EvaluateNationalInstance(none.exam, none.instance, none.context), 0);
    EXPECT_EQ(none.exam->sections.count, 0) << "no sheet accepted, no section made";
}

// Every section answered right for `percent` of its questions, the rest
// blank: 0 leaves every net at 0, so the sheet does not qualify.
std::string Answered(const std::vector<int>& lengths, int percent)
{
    std::string out;
    // The division drops fractions, and the blanks take up the remainder so that the string always
    // fills the section: 90 per cent of 20 gives 18 right and 2 blank.
    for (int n : lengths) out += Answers(n * percent / 100, 0, n - n * percent / 100);
    return out;
}

TEST(NationalEngine, GroupsAverageAndRankOverTheStudentsWithAScore)
{
    struct Case {
        int kind;
        std::vector<int> lengths;
    };
    const Case cases[] = {{2, {40, 40, 40, 40}}, {9, {40, 20, 40, 20}}, {10, {40, 40, 40, 40}}, {11, {80}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ScoringFixture f;
        LoadShipped(f.tables);
        FourTests(f, c.kind, c.lengths);
        // Class 10: one strong student and two without a score; class 20 one
        // fair student; class 30 only a student without a score. Each class
        // is a school of its own.
        f.addClass(10, 1);
        f.addClass(20, 2);
        f.addClass(30, 3);
        f.sitter(1, 10, Answered(c.lengths, 90));
        f.sitter(2, 10, Answered(c.lengths, 0));
        f.sitter(3, 10, Answered(c.lengths, 0));
        f.sitter(4, 20, Answered(c.lengths, 50));
        f.sitter(5, 30, Answered(c.lengths, 0));
        EvaluateNationalInstance(f.exam, f.instance, f.context);
        const int types = c.kind == 2 ? 6 : 1;
        const EvalSect* strong = Whole(f.instance, 1);
        const EvalSect* fair = Whole(f.instance, 4);
        // The averages and ranks below mean something only if these three sheets really have no
        // score, so the test stops here when one does.
        for (int sid : {2, 3, 5}) ASSERT_FALSE(ScoreComputed(*f.exam, Whole(f.instance, sid)->Score[0])) << sid;
        ASSERT_GT(fair->Score[0], 0.0);

        const EvalClass* c10 = FindEvalClass(f.instance, 10, 0);
        const EvalClass* c20 = FindEvalClass(f.instance, 20, 0);
        const EvalClass* c30 = FindEvalClass(f.instance, 30, 0);
        const EvalGeneral* all = FindEvalGeneral(f.instance, 1, 0);
        EXPECT_EQ(std::tuple(c10->TotalParts, c10->UnscoredParts), std::tuple(3, 2));
        EXPECT_EQ(std::tuple(c30->TotalParts, c30->UnscoredParts), std::tuple(1, 1));
        EXPECT_EQ(std::tuple(all->TotalParts, all->UnscoredParts), std::tuple(5, 3));
        EXPECT_FALSE(ScoreComputed(*f.exam, c30->AvrScore)) << "nobody of the class has a score";
        for (int t = 0; t < types; ++t) {
            SCOPED_TRACE(t);
            // Kind 2 keeps its averages and ranks per type in arrays, the other kinds in a single
            // field. Taking any record type lets one lambda serve classes, schools and the general
            // record.
            auto average = [&](const auto* r) { return types == 1 ? r->AvrScore : r->AvrTypeScores[t]; };
            auto allClasses = [&](const EvalClass* r) {
                return types == 1 ? r->GeneralOrder : r->GeneralTypeOrders[t];
            };
            EXPECT_DOUBLE_EQ(average(c10), strong->Score[t]);
            EXPECT_DOUBLE_EQ(average(c20), fair->Score[t]);
            EXPECT_DOUBLE_EQ(average(FindEvalSchool(f.instance, 1, 0)), strong->Score[t]);
            // The sum is divided by the two students with a score and not by all five; counting
            // the -1 marks would pull the average down.
            EXPECT_DOUBLE_EQ(average(all), (strong->Score[t] + fair->Score[t]) / 2);
            EXPECT_EQ(std::vector({allClasses(c10), allClasses(c20), allClasses(c30)}), std::vector({1, 2, 3}));
            std::vector<int> schools;
            for (int id : {1, 2, 3}) {
                const EvalSchool* r = FindEvalSchool(f.instance, id, 0);
                schools.push_back(types == 1 ? r->GeneralOrder : r->GeneralTypeOrders[t]);
            }
            EXPECT_EQ(schools, std::vector({1, 2, 3}));
            // The students without a score share the last rank.
            std::vector<int> students;
            for (int sid = 1; sid <= 5; ++sid) {
                const EvalSect* r = Whole(f.instance, sid);
                students.push_back(types == 1 ? r->GeneralOrder : r->GeneralTypeOrders[t]);
            }
            // Three students tie behind ranks 1 and 2, so all three get 3. Blank sheets must not
            // be told apart by their order in the list.
            EXPECT_EQ(students, std::vector({1, 3, 3, 2, 3}));
        }
    }
}

} // namespace
} // namespace zembrik
