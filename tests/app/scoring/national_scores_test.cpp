/*
 * Checks the one-sheet score functions directly, without an instance or sheets: nets and question
 * counts go in, a score comes out. Most checks fix the two ends of a scale, full marks and the
 * floor nets, with the shipped tables; the others cover qualifying limits, missing rows and short
 * tests with tables built on the spot. A result of -1 means the nets do not qualify, while 0 means
 * they do but the coefficients are missing.
 */
#include "scoring/national_scores.h"

#include "model/exam_records.h"
#include "scoring/coefficient_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrik {
namespace {

// The files are read on the first call and the same tables serve the later ones. They are handed
// out as const, so no test can alter what another one sees; tests that need other rows build their
// own tables.
const CoefficientTables& Shipped()
{
    static CoefficientTables tables;
    static bool loaded = false;
    if (!loaded) {
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
        loaded = true;
    }
    return tables;
}

// With no wrong answers the net equals the number of questions, so the counts themselves serve as
// the nets of a perfect sheet.
std::vector<double> Nets(const std::vector<int>& counts) { return std::vector<double>(counts.begin(), counts.end()); }

TEST(NationalScores, FullMarksReachTheTopAndFloorNetsTheBottom)
{
    const CoefficientTables& t = Shipped();
    Exam* exam = NewExam();
    // Six sections make the weighted score take in all six courses; with three it would use only
    // the first three and miss the top of 700.
    for (int i = 0; i < 6; ++i) AppendSection(exam, NewSection());

    for (int grade : {8, 9, 10}) {
        std::vector<int> counts;
        std::vector<double> floors;
        for (int course = 1; course <= 6; ++course) {
            int n = 0;
            double f = 0.0;
            ASSERT_TRUE(SbsNationalFigures(grade, course, n, f));
            counts.push_back(n);
            floors.push_back(f);
        }
        EXPECT_NEAR(ComputeSbsScore(t, exam, Nets(counts), counts, grade), 500.0, 1e-9) << grade;
        EXPECT_NEAR(ComputeSbsScore(t, exam, floors, counts, grade), 100.0, 1e-9) << grade;
        EXPECT_NEAR(ComputeSbs700WeightedScore(t, exam, Nets(counts), counts, grade), 700.0, 1e-9) << grade;
    }

    const std::vector<int> ygs = {40, 40, 40, 40};
    for (int type = 1; type <= 6; ++type) {
        EXPECT_NEAR(ComputeYgsScore(t, Nets(ygs), ygs, type), 500.0, 1e-9) << type;
        // These floor nets also meet the qualifying rule, as no test is below 0.5; otherwise the
        // result would be -1 and not 140.
        EXPECT_NEAR(ComputeYgsScore(t, {{4.5, 3.5, 0.5, 0.5}}, ygs, type), 140.0, 1e-9) << type;
    }
    const std::vector<int> tyt = {40, 20, 40, 20};
    EXPECT_NEAR(ComputeTytScore(t, Nets(tyt), tyt, 1), 500.0, 1e-9);
    EXPECT_NEAR(ComputeTytScore(t, {{5, 2.5, 5, 2.5}}, tyt, 1), 150.0, 1e-9);
    EXPECT_NEAR(ComputeAytScore(t, Nets(ygs), ygs, 1), 500.0, 1e-9);
    EXPECT_NEAR(ComputeAytScore(t, {{5, 5, 5, 5}}, ygs, 1), 150.0, 1e-9);
    EXPECT_NEAR(ComputeAytLanguageScore(t, {{80.0}}, {{80}}, 1), 500.0, 1e-9);
    EXPECT_NEAR(ComputeAytLanguageScore(t, {{5.0}}, {{80}}, 1), 150.0, 1e-9);

    for (int lys = 1; lys <= 5; ++lys) {
        std::vector<int> counts;
        std::vector<double> floors;
        for (int j = 1; j <= LysTestCount(lys); ++j) {
            const LysCoefficientRow* row = FindLysCoefficient(t, lys, j);
            ASSERT_NE(row, nullptr) << lys << "/" << j;
            counts.push_back(row->NR_QS);
            // The LYS floor is a fifth of each test's national length, so a test of 50 questions
            // would have a floor net of 10.
            floors.push_back(0.2 * row->NR_QS);
        }
        EXPECT_NEAR(ComputeLysScore(t, Nets(counts), counts, lys), 500.0, 1e-9) << lys;
        EXPECT_NEAR(ComputeLysScore(t, floors, counts, lys), 180.0, 1e-9) << lys;
    }
    FreeExam(exam);
}

TEST(NationalScores, QualifyingRulesComeBeforeTheTables)
{
    const CoefficientTables& t = Shipped();
    const CoefficientTables empty;
    const std::vector<int> ygs = {40, 40, 40, 40};
    EXPECT_GT(ComputeYgsScore(t, {{0.5, 0.5, 0, 0}}, ygs, 1), 0.0);
    // The second test misses the limit by 0.01, which leaves only one qualifying test.
    EXPECT_EQ(ComputeYgsScore(t, {{0.5, 0.49, 0, 0}}, ygs, 1), -1.0);
    // The limit is judged before the rows are looked up, so empty tables still give -1 here. The
    // next line shows the other outcome, 0, for nets that qualify.
    EXPECT_EQ(ComputeYgsScore(empty, {{0.5, 0.49, 0, 0}}, ygs, 1), -1.0);
    EXPECT_EQ(ComputeYgsScore(empty, {{10, 10, 0, 0}}, ygs, 1), 0.0);

    const std::vector<int> tyt = {40, 20, 40, 20};
    // High nets in tests 2 and 4 do not help, because only tests 1 and 3 are judged.
    EXPECT_EQ(ComputeTytScore(t, {{0, 30, 0, 30}}, tyt, 1), -1.0);
    EXPECT_GT(ComputeTytScore(t, {{0.5, 0, 0.5, 0}}, tyt, 1), 0.0);
    EXPECT_EQ(ComputeAytScore(t, {{20, 0.4, 0, 0}}, ygs, 1), -1.0);
    EXPECT_EQ(ComputeAytLanguageScore(t, {{0.25}}, {{80}}, 1), -1.0);
}

TEST(NationalScores, MissingRowsAndShortTests)
{
    CoefficientTables t;
    // Course 3 is left out on purpose. One missing row makes the whole score 0, rather than a sum
    // over the three courses that have one.
    for (int course : {1, 2, 4}) {
        auto* row = new YgsCoefficientRow{};
        row->YGS_ID = 1;
        row->CRS_ID = course;
        row->CRS_WEIGHT = 25;
        row->ACCEPTED_STD = 5.0;
        AppendYgsCoefficient(t, row);
    }
    const std::vector<int> ygs = {40, 40, 40, 40};
    EXPECT_EQ(ComputeYgsScore(t, {{10, 10, 10, 10}}, ygs, 1), 0.0) << "test 3 has no row";

    const CoefficientTables& shipped = Shipped();
    const LysCoefficientRow* math = FindLysCoefficient(shipped, 1, 1);
    const int half = math->NR_QS / 2;
    EXPECT_LT(ComputeLysScore(shipped, {{static_cast<double>(half)}}, {{half}}, 1), 500.0)
        << "the top is taken at the national length";

    // Scores are not clamped.
    EXPECT_LT(ComputeYgsScore(shipped, {{4.5, 3.5, 0.5, -5}}, ygs, 1), 140.0);
}

TEST(NationalScores, WeightedPercentagesOverThreeOrSixCourses)
{
    CoefficientTables t;
    for (int course = 1; course <= 6; ++course) {
        auto* row = new SbsCoefficientRow{};
        row->GRADE_ID = 9;
        row->CRS_ID = course;
        // Each weight equals the course number, so the sum shows which courses were counted: 6 for
        // the first three, 21 for all six.
        row->CRS_WEIGHT = course;
        AppendSbs700Coefficient(t, row);
    }
    Exam* exam = NewExam();
    for (int i = 0; i < 3; ++i) AppendSection(exam, NewSection());
    const std::vector<double> nets = {5, 5, 5, 5, 5, 5};
    const std::vector<int> counts = {10, 10, 10, 10, 10, 10};
    EXPECT_DOUBLE_EQ(ComputeSbs700WeightedScore(t, exam, nets, counts, 9), 100.0 * (1 + 2 + 3) * 0.5);
    // The fourth section switches the score from three courses to six although nets and counts
    // stay the same: 300 becomes 1050. The result is not divided by the sum of the weights.
    AppendSection(exam, NewSection());
    EXPECT_DOUBLE_EQ(ComputeSbs700WeightedScore(t, exam, nets, counts, 9), 100.0 * 21 * 0.5);
    // Courses beyond the arrays and courses of no questions add nothing.
    EXPECT_DOUBLE_EQ(ComputeSbs700WeightedScore(t, exam, {{5.0, 5.0}}, {{10, 0}}, 9), 50.0);
    FreeExam(exam);
}

} // namespace
} // namespace zembrik
