/*
 * Checks the scoring of exams whose Evaluation is 12, from raw answer strings to nets, standard
 * scores, composite and ranks. The GradeLevel tests build an exam through ScoringFixture, run
 * EvaluateExamInstance or RebuildSbs700Norms, and read the results back from each student's linked
 * list of records, where position 0 is the whole exam and the sections follow. The GradeLevelRanks
 * tests skip scoring: Ranked takes hand-written scores and drives GroupStatistics directly, so
 * rank and tie rules can be checked with exact values. Setup order matters there, since students
 * must be added before rank is called.
 */
#include "scoring/grade_level_engine.h"
#include "scoring/group_statistics.h"
#include "scoring/instance_evaluation.h"
#include "scoring/statistics_formulas.h"

#include "scoring_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zembrik {
namespace {

using testing::Answers;
using testing::ScoringFixture;

// Walks the student's section list: position 0 is the whole-exam record, 1 the first section.
// Returns null when the student has no Eval or the list is shorter than position, so tests assert
// on the result before reading it where a missing record is a plausible failure.
EvalSect* Record(ExamInstance* instance, int sid, int position)
{
    Eval* e = FindEval(instance, sid);
    if (e == nullptr) return nullptr;
    EvalSect* r = e->sections.head;
    for (int k = 0; k < position && r != nullptr; ++k) r = r->next;
    return r;
}

// Makes one question open-ended. Index counts from 1 within the section, so 15 is the last
// question of a 15-question section. credits lists the percentage earned by each marked letter,
// starting at A: with "100,50,0,0,0" a marked B earns half a point.
Essay* AddEssay(Exam* exam, int section, int index, const char* credits)
{
    Essay* e = NewEssay();
    e->Section = section;
    e->Index = index;
    e->Answer.setUtf8(credits);
    AppendEssayQuestion(exam, e);
    return e;
}

// Works through the net by hand: 10 correct, minus 4 wrong / NumWPT 4 = 1, plus 0.5 for the essay,
// gives 9.5. The essay mark stays out of Correct, Wrong and Empty, which therefore add up to 14 of
// the 15 questions.
TEST(GradeLevel, NetCountsEssayPointsAndPenalty)
{
    ScoringFixture f;
    f.exam->Evaluation = 12;
    f.exam->NumWPT = 4;
    f.section(1, 15)->ScholarshipWeight = 1;
    f.key(std::string(15, 'A'));
    AddEssay(f.exam, 1, 15, "100,50,0,0,0");
    f.addClass(10, 1);
    f.sitter(1, 10, Answers(10, 4, 0) + "B");
    EXPECT_EQ(EvaluateExamInstance(f.exam, f.instance, 0, f.context), 1);
    const EvalSect* s = Record(f.instance, 1, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->Net, 9.5);
    EXPECT_EQ(s->Correct, 10);
    EXPECT_EQ(s->Wrong, 4);
    EXPECT_EQ(s->Empty, 0);
    EXPECT_EQ(s->OpenCount, 1);
    EXPECT_DOUBLE_EQ(s->OpenPoints, 0.5);
    EXPECT_DOUBLE_EQ(Record(f.instance, 1, 0)->Net, 9.5);
}

// Question by question against the key "A*AAA": A is correct, the second is cancelled by * and
// enters no count, ? is an invalid mark and counts as wrong, _ is blank, and C is wrong. The three
// counts add up to 4, not 5.
TEST(GradeLevel, CancelledBlankAndInvalidMarksCountAsTheyShould)
{
    ScoringFixture f;
    f.exam->Evaluation = 12;
    f.section(1, 5)->ScholarshipWeight = 1;
    f.key("A*AAA");
    f.addClass(10, 1);
    f.sitter(1, 10, "AA?_C");
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    const EvalSect* s = Record(f.instance, 1, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Correct, 1);
    EXPECT_EQ(s->Wrong, 2);
    EXPECT_EQ(s->Empty, 1);
}

// Three sections of different weights, an essay and a cancelled question:
// the best possible nets give 500 and every section's smallest net 100. The
// norms read an open-ended item as a letter, so the lowest sheet leaves it
// blank, where both readings agree.
TEST(GradeLevel, CompositeRunsFrom100To500)
{
    ScoringFixture f;
    f.exam->Evaluation = 12;
    f.exam->NumWPT = 3;
    f.section(1, 4)->ScholarshipWeight = 4;
    f.section(2, 3)->ScholarshipWeight = 2;
    f.section(3, 3)->ScholarshipWeight = 1;
    f.key("AAAA"
          "A*A"
          "AAA");
    // B is the full-credit letter here while the key string holds A at this place, so a sheet
    // marking B gets the whole point from the essay but would be wrong if read as an ordinary
    // letter.
    AddEssay(f.exam, 3, 3, "0,100,50,0,0");
    f.addClass(10, 1);
    f.addClass(11, 2);
    // Best possible sheet: nets 4, 2 and 3. The second section tops out at 2 because its middle
    // question is cancelled.
    f.sitter(1, 10,
             "AAAA"
             "AAA"
             "AAB");
    f.sitter(2, 10,
             "ABBB"
             "A_B"
             "ABC");
    // Lowest net in every section at once: 4, 2 and 2 wrong answers with nothing correct. That is
    // what puts this sheet exactly at the 100 end; a sheet that is lowest in only some sections
    // would land above it.
    f.sitter(3, 11,
             "BBBB"
             "BBB"
             "BB_");
    f.sitter(4, 11,
             "AA__"
             "_A_"
             "___");
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    EXPECT_NEAR(Record(f.instance, 1, 0)->SBS, 500.0, 1e-9);
    EXPECT_NEAR(Record(f.instance, 3, 0)->SBS, 100.0, 1e-9);
    const double mid = Record(f.instance, 2, 0)->SBS;
    EXPECT_GT(mid, 100.0);
    EXPECT_LT(mid, 500.0);
    EXPECT_DOUBLE_EQ(Record(f.instance, 1, 0)->Score, Record(f.instance, 1, 0)->SBS);
    EXPECT_EQ(Record(f.instance, 1, 0)->GeneralOrder, 1);
    EXPECT_EQ(Record(f.instance, 3, 0)->GeneralOrder, 4);
    // Section records score their weighted standard score.
    const EvalSect* s1 = Record(f.instance, 1, 1);
    // The factor 4 is the ScholarshipWeight of section 1.
    EXPECT_DOUBLE_EQ(s1->Score, 4 * s1->SP);
    EXPECT_DOUBLE_EQ(s1->HP, s1->Net);
}

// Two identical sheets make the mean equal to each net and the deviation 0. Dividing by that
// deviation, or by the empty range between the bounds, would give NaN or infinity, and these exact
// comparisons would fail.
TEST(GradeLevel, SameNetEverywhereLeavesTheCompositeAtZero)
{
    ScoringFixture f;
    f.exam->Evaluation = 12;
    f.section(1, 2)->ScholarshipWeight = 1;
    f.key("AA");
    f.addClass(10, 1);
    f.sitter(1, 10, "AB");
    f.sitter(2, 10, "AB");
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    // Deviation 0 reads as z = 0: bounds 50 and 50, nothing to scale.
    EXPECT_DOUBLE_EQ(Record(f.instance, 1, 1)->SP, 50.0);
    EXPECT_DOUBLE_EQ(Record(f.instance, 1, 0)->SBS, 0.0);
}

// Without course weights there is no scale to form: each sheet scores by
// its own net as a percentage (as the student list shows it) and ranks by
// it, instead of 0 for everyone, ranked first together.
TEST(GradeLevel, WithoutCourseWeightsTheSheetsOwnScoreCountsAndRanks)
{
    ScoringFixture f;
    f.exam->Evaluation = 12;
    f.exam->NumWPT = 4;
    f.section(1, 4);
    f.section(2, 4);
    f.key("AAAAAAAA");
    f.addClass(10, 1);
    f.sitter(1, 10, "AAAAAAAA");
    f.sitter(2, 10, "AAAABBBB");
    f.sitter(3, 10, "AAAAAA__");
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    struct Case {
        int sid;
        double score;
        int order;
    } cases[] = {{1, 100.0, 1}, {2, 37.5, 3}, {3, 75.0, 2}};
    for (const Case& c : cases) {
        const EvalSect* whole = Record(f.instance, c.sid, 0);
        ASSERT_NE(whole, nullptr) << c.sid;
        EXPECT_DOUBLE_EQ(whole->Score, c.score) << c.sid;
        EXPECT_DOUBLE_EQ(whole->Score, NetPercentScore(whole->Net, 8)) << c.sid;
        EXPECT_EQ(whole->ClassOrder, c.order) << c.sid;
        EXPECT_EQ(whole->GeneralOrder, c.order) << c.sid;
    }
}

// With no sheets there is nothing to average, so mean, deviation and smallest net must come out as
// 0 rather than as the result of a division by zero. Each section still gets its row, in section
// order and carrying its weight, and evaluating the empty instance succeeds without creating any
// records.
TEST(GradeLevel, NormsOfAnInstanceWithoutSheets)
{
    ScoringFixture f;
    f.exam->Evaluation = 12;
    f.section(3, 5)->ScholarshipWeight = 2;
    f.section(9, 5)->ScholarshipWeight = 1;
    f.key("AAAAAAAAAA");
    CoefficientTables norms;
    std::unordered_map<int, double> smallest;
    RebuildSbs700Norms(f.exam, f.instance, norms, smallest);
    ASSERT_EQ(norms.Sbs700Coefficients.count, 2);
    for (const SbsCoefficientRow* r = norms.Sbs700Coefficients.head; r != nullptr; r = r->next) {
        EXPECT_DOUBLE_EQ(r->ACCEPTED_MEAN, 0.0);
        EXPECT_DOUBLE_EQ(r->ACCEPTED_STD, 0.0);
    }
    EXPECT_EQ(norms.Sbs700Coefficients.head->CRS_ID, 3);
    EXPECT_EQ(norms.Sbs700Coefficients.head->CRS_WEIGHT, 2);
    EXPECT_EQ(smallest.at(9), 0.0);

    EXPECT_EQ(EvaluateExamInstance(f.exam, f.instance, 0, f.context), 1);
    EXPECT_TRUE(f.instance->evals.empty());
    EXPECT_TRUE(f.instance->evalGenerals.empty());
    EXPECT_TRUE(f.instance->evalClasses.empty());
}

TEST(GradeLevel, NormsCountEverySheetKeyedBySectionId)
{
    ScoringFixture f;
    f.exam->Evaluation = 12;
    f.exam->GradeID = 7;
    f.section(12, 4)->ScholarshipWeight = 3;
    f.key("AAAA");
    f.addClass(10, 1); // another grade: no Eval, still in the norms
    f.sitter(1, 10, "AAAA");
    f.sitter(2, 10, "AA__");
    f.sheet(77, "____"); // unknown student
    CoefficientTables norms;
    std::unordered_map<int, double> smallest;
    RebuildSbs700Norms(f.exam, f.instance, norms, smallest);
    ASSERT_EQ(norms.Sbs700Coefficients.count, 1);
    // The row is looked up by the exam's GradeID 7 and the section id 12, not by the section's
    // position, which would be 1.
    const SbsCoefficientRow* r = FindSbs700Coefficient(norms, 7, 12);
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->ACCEPTED_MEAN, 2.0);
    // The nets are 4, 2 and 0, so the mean is 2 and the squared deviations sum to 8. Dividing by
    // all 3 sheets gives the population deviation; dividing by 2 would give 2.0 instead.
    EXPECT_NEAR(r->ACCEPTED_STD, std::sqrt(8.0 / 3.0), 1e-12);
    EXPECT_DOUBLE_EQ(smallest.at(12), 0.0);
}

TEST(GradeLevel, LeavesTheLoadedSbs700TableAndKind8ScoresAlone)
{
    ScoringFixture f;
    f.exam->Evaluation = 8;
    f.section(1, 4)->ScholarshipWeight = 1;
    f.key("AAAA");
    f.addClass(10, 1);
    f.sitter(1, 10, "AAB_");
    f.sitter(2, 10, "BBBB");
    auto* row = new SbsCoefficientRow{};
    row->GRADE_ID = 10;
    row->CRS_ID = 1;
    row->CRS_WEIGHT = 4;
    // A section of 4 questions cannot have a mean net of 7.5, so norms computed from these sheets
    // and written over this row would show up in the last check.
    row->ACCEPTED_MEAN = 7.5;
    row->ACCEPTED_STD = 3.25;
    AppendSbs700Coefficient(f.tables, row);

    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    const double before = Record(f.instance, 1, 0)->Score;
    ASSERT_GT(before, 0.0);
    // The same instance is evaluated under 8, 12 and 8 again. The middle run must change the
    // score, otherwise the final comparison would prove nothing; the last run must restore it,
    // which fails if 12 leaves its own norms behind in the shared tables.
    f.exam->Evaluation = 12;
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    EXPECT_NE(Record(f.instance, 1, 0)->Score, before);
    f.exam->Evaluation = 8;
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    EXPECT_DOUBLE_EQ(Record(f.instance, 1, 0)->Score, before);
    ASSERT_EQ(f.tables.Sbs700Coefficients.count, 1);
    EXPECT_DOUBLE_EQ(f.tables.Sbs700Coefficients.head->ACCEPTED_MEAN, 7.5);
}

// Student 1 hands in a full sheet and then a blank one. The first sheet wins, so Correct stays 2
// instead of dropping to 0, and the participant total counts 2 students rather than 3 sheets.
TEST(GradeLevel, SecondSheetOfAStudentCountsOnce)
{
    ScoringFixture f;
    f.exam->Evaluation = 12;
    f.section(1, 2)->ScholarshipWeight = 1;
    f.key("AA");
    f.addClass(10, 1);
    f.sitter(1, 10, "AA");
    f.sheet(1, "__");
    f.sitter(2, 10, "A_");
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    EXPECT_EQ(f.instance->evals.count, 2);
    EXPECT_EQ(Record(f.instance, 1, 1)->Correct, 2);
    EXPECT_EQ(FindEvalGeneral(f.instance, 1, 0)->TotalParts, 2);
}

// The ranking of the grade level, on records made by hand: whole-exam Score
// first, then each section's Score.
struct Ranked {
    ListRegistry lists;
    ExamInstance* instance = NewExamInstance();
    std::vector<EvaluatedStudent> students;

    Ranked() { lists.followsUseMySchoolInfo = false; }
    ~Ranked() { FreeExamInstance(instance); }

    // Appends a student whose first score is the whole exam and whose remaining scores are the
    // sections. The class is created the first time its cid appears, so a given cid should come
    // with the same scid on each call. The order of calls is the order in which the ranking
    // receives the students.
    void add(int sid, int cid, int scid, const std::vector<double>& scores)
    {
        if (FindClass(lists, cid) == nullptr) {
            Class* c = NewClass();
            c->CID = cid;
            c->ScID = scid;
            AppendClass(lists, c);
        }
        Eval* e = NewEval();
        e->SID = sid;
        for (double s : scores) {
            EvalSect* r = NewEvalSect();
            r->Score = s;
            AppendEvalSect(e, r);
        }
        AppendEval(instance, e);
        students.push_back({e, scid, cid});
    }

    // Needs at least one student, and the same number of scores for each, because the record count
    // is taken from the first. The roster is built here, after the classes have been added. The
    // recycler gets a separate, fresh instance, while the group records end up in instance, where
    // FindEvalClass can find them.
    void rank(int method)
    {
        RosterIndex roster(lists);
        ExamInstance spare;
        StatisticsRecycler records(&spare);
        GroupRules rules;
        rules.orderCalcMethod = method;
        rules.tieBreakOnLaterRecords = true;
        GroupStatistics groups(instance, roster, students, static_cast<int>(students.front().eval->sections.count),
                               rules, records);
        groups.buildPass(0);
    }

    // Valid only for a sid that was added, since the lookup result is used unchecked.
    int order(int sid) const { return FindEval(instance, sid)->sections.head->GeneralOrder; }
};

TEST(GradeLevelRanks, CompositesShareRanksWithinATolerance)
{
    struct Case {
        int method;
        int expected[4];
    };
    // 450 and 450.0005 share rank 2 under each method. Method 1 continues with the next number, so
    // 430 is 3; methods 0 and 2 skip the places taken by the tie, so it is 4. The equal section
    // scores of 10 keep the tie-break from separating the pair.
    for (const Case c : {Case{1, {1, 2, 2, 3}}, Case{0, {1, 2, 2, 4}}, Case{2, {1, 2, 2, 4}}}) {
        Ranked r;
        r.add(1, 10, 1, {480.0, 10.0});
        r.add(2, 10, 1, {450.0, 10.0});
        r.add(3, 11, 2, {450.0005, 10.0});
        r.add(4, 11, 2, {430.0, 10.0});
        r.rank(c.method);
        for (int sid = 1; sid <= 4; ++sid) EXPECT_EQ(r.order(sid), c.expected[sid - 1]) << c.method << " " << sid;
    }
}

// The first section is equal too, so only the second, 7.0 against 7.5, can separate the pair. Just
// the split into ranks 1 and 2 is checked here, not which student leads.
TEST(GradeLevelRanks, ATieIsBrokenByALaterSection)
{
    for (int method : {0, 1}) {
        Ranked r;
        r.add(1, 10, 1, {450.0, 3.0, 7.0});
        r.add(2, 10, 1, {450.0, 3.0, 7.5});
        r.rank(method);
        const int a = r.order(1);
        const int b = r.order(2);
        EXPECT_NE(a, b);
        EXPECT_EQ(std::min(a, b), 1);
        EXPECT_EQ(std::max(a, b), 2);
        // The class level is broken by the same partner.
        EXPECT_NE(FindEval(r.instance, 1)->sections.head->ClassOrder,
                  FindEval(r.instance, 2)->sections.head->ClassOrder);
    }
}

// Equal composites are ordered by the later sections, the better first,
// whatever order the list holds them in; only students equal on every section
// share a rank.
TEST(GradeLevelRanks, TiesFollowTheLaterSectionsInAnyListOrder)
{
    struct Student {
        int sid;
        std::vector<double> scores;
    };
    // Student 4 has the best second section of the 450 group but still comes last in it, because
    // the first section, 2.0 against 3.0, is compared before it.
    const std::vector<Student> students = {
        {1, {450.0, 3.0, 7.0}}, {2, {450.0, 3.0, 7.5}}, {3, {450.0, 3.0005, 7.0}}, {4, {450.0, 2.0, 9.0}},
        {5, {500.0, 1.0, 1.0}}, {6, {430.0, 9.0, 9.0}}, {7, {450.0005, 3.0, 7.5}},
    };
    struct Case {
        int method;
        std::vector<int> listOrder; // indexes into students
        int expected[7];            // by sid 1..7
    };
    // 500 first; then 450 with section 1 of 3 (2 and 7 ahead on section 2,
    // 1 and 3 equal within the tolerance), then 450 with section 1 of 2.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6}, {4, 2, 4, 6, 1, 7, 2}}, {0, {6, 5, 4, 3, 2, 1, 0}, {4, 2, 4, 6, 1, 7, 2}},
        {0, {2, 0, 6, 4, 1, 3, 5}, {4, 2, 4, 6, 1, 7, 2}}, {1, {0, 1, 2, 3, 4, 5, 6}, {3, 2, 3, 4, 1, 5, 2}},
        {1, {3, 6, 1, 0, 5, 2, 4}, {3, 2, 3, 4, 1, 5, 2}},
    };
    for (const Case& c : cases) {
        Ranked r;
        for (int k : c.listOrder) {
            const Student& st = students[static_cast<std::size_t>(k)];
            // All seven share one class and one school, so the class, school and general orders
            // must agree.
            r.add(st.sid, 10, 1, st.scores);
        }
        r.rank(c.method);
        for (int sid = 1; sid <= 7; ++sid) {
            const EvalSect* whole = FindEval(r.instance, sid)->sections.head;
            EXPECT_EQ(whole->GeneralOrder, c.expected[sid - 1]) << c.method << " sid " << sid;
            EXPECT_EQ(whole->ClassOrder, c.expected[sid - 1]) << c.method << " sid " << sid;
            EXPECT_EQ(whole->SchoolOrder, c.expected[sid - 1]) << c.method << " sid " << sid;
        }
    }
}

// The gap of 0.0005 in a section counts as equal just as it does for the composite, so the
// later-section comparison finds no winner and both students keep rank 1.
TEST(GradeLevelRanks, ATieWithinTheToleranceInEverySectionStays)
{
    Ranked r;
    r.add(1, 10, 1, {450.0, 3.0, 7.0});
    r.add(2, 10, 1, {450.0, 3.0005, 7.0});
    r.rank(0);
    EXPECT_EQ(r.order(1), 1);
    EXPECT_EQ(r.order(2), 1);
}

// A score of 0 equals a zero starting value: a ranking that compared the first member with such a
// value would see a tie and never open rank 1. The second student is alone in another school, so
// the school-level ranks of student and class must open at 1 as well.
TEST(GradeLevelRanks, TheFirstMemberOpensRankOneAtZero)
{
    Ranked r;
    r.add(1, 10, 1, {0.0, 0.0});
    r.add(2, 11, 2, {0.0, 0.0});
    r.rank(0);
    EXPECT_EQ(r.order(1), 1);
    EXPECT_EQ(r.order(2), 1);
    EXPECT_EQ(FindEval(r.instance, 2)->sections.head->SchoolOrder, 1);
    EXPECT_EQ(FindEvalClass(r.instance, 11, 0)->SchoolOrder, 1);
}

} // namespace
} // namespace zembrik
