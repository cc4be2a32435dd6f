/*
 * Turns the nets of one sheet into a composite score. A score function first tests whether the
 * sheet qualifies, where its format asks for that, then looks up a coefficient row per test and
 * feeds net, top net, floor net, mean and deviation into a Composite, whose scaled() places the
 * sheet between the bottom and the top of the format's scale. The SBS 700 score sums weighted net
 * shares directly instead. Nothing is kept between calls, and a missing coefficient row ends the
 * calculation with 0.
 */
#include "scoring/national_scores.h"

#include "model/exam_records.h"
#include "scoring/statistics_formulas.h"

namespace zembrik {

namespace {

double SS(double x, double mean, double std) { return StandardScore(x, mean, std, 50.0, 10.0); }

template <class T>
T At(std::span<const T> values, int i)
{
    return i >= 0 && i < static_cast<int>(values.size()) ? values[i] : T{};
}

// Sums of one composite: the sheet, the top and the bottom of the scale.
struct Composite {
    double total = 0.0;
    double top = 0.0;
    double bottom = 0.0;

    void add(double weight, double net, double topNet, double floorNet, double mean, double std)
    {
        // Sheet, top and bottom share one weight, mean and deviation per test, so a factor common
        // to the weights of the whole composite cancels in scaled(): percent weights and plain
        // ones give the same score.
        total += weight * SS(net, mean, std);
        top += weight * SS(topNet, mean, std);
        bottom += weight * SS(floorNet, mean, std);
    }

    double scaled(double range, double base) const
    {
        // A total of 50 between bottom 30 and top 70, with range 350 and base 150, gives 20 * 350
        // / 40 + 150 = 325. Nothing is clamped, so a total under the bottom lands below the base.
        // Without a positive spread the division is skipped and the result is 0.
        const double spread = top - bottom;
        return spread > 0.0 ? (total - bottom) * range / spread + base : 0.0;
    }
};

int QualifyingNets(std::span<const double> nets, int n)
{
    int q = 0;
    for (int j = 0; j < n; ++j)
        if (At(nets, j) >= 0.5) ++q;
    return q;
}

// One test of a percent-weighted format with the national length `national`
// and floor `floor`.
template <class Row>
void AddTest(Composite& c, const Row& row, double net, int count, int national, double floor)
{
    // A shorter test shrinks the floor and the mean in proportion while the deviation stays as
    // stored: 20 questions of a national 40 give e = 0.5, so a floor of 5.0 becomes 2.5 and a mean
    // of 12 becomes 6.
    const double e = national > 0 ? static_cast<double>(count) / national : 0.0;
    c.add(row.CRS_WEIGHT * 0.01, net, count, e * floor, e * row.ACCEPTED_MEAN, row.ACCEPTED_STD);
}

} // namespace

bool TytQualifies(double net1, double net3) { return net1 >= 0.5 && net3 >= 0.5; }

bool SbsNationalFigures(int grade, int course, int& questions, double& floorNet)
{
    // Guards the table index below; on false both outputs keep what the caller put there.
    if (course < 1 || course > 6) return false;
    static constexpr int kN10[] = {20, 10, 10, 10, 20, 20};
    static constexpr double kF10[] = {-6.67, -3.33, -3.33, -3.33, -6.67, -6.67};
    static constexpr int kN7[] = {15, 10, 10, 10, 15, 15};
    static constexpr double kF7[] = {-5.0, -3.33, -3.33, -3.33, -5.0, -5.0};
    static constexpr int kN6[] = {15, 10, 5, 5, 15, 15};
    static constexpr double kF6[] = {-5.0, -3.33, -1.67, -1.67, -5.0, -5.0};
    const int i = course - 1;
    if (grade >= 10) {
        questions = kN10[i];
        floorNet = kF10[i];
    } else if (grade >= 7) {
        questions = kN7[i];
        floorNet = kF7[i];
    } else {
        questions = kN6[i];
        floorNet = kF6[i];
    }
    return true;
}

double ComputeSbsScore(const CoefficientTables& t, const Exam* exam, std::span<const double> nets,
                       std::span<const int> counts, int grade)
{
    Composite c;
    for (int j = 1; j <= 6; ++j) {
        const SbsCoefficientRow* row = FindSbsCoefficient(t, grade, CourseOfSection(exam, j, 0));
        if (row == nullptr) return 0.0;
        int national = 0;
        double floor = 0.0;
        SbsNationalFigures(grade, j, national, floor);
        const int count = At(counts, j - 1);
        // j stays within 1..6, so the call above has set a nonzero national count and the division
        // is defined.
        const double e = static_cast<double>(count) / national;
        c.add(row->CRS_WEIGHT, At(nets, j - 1), count, e * floor, e * row->ACCEPTED_MEAN, row->ACCEPTED_STD);
    }
    return c.scaled(400.0, 100.0);
}

double ComputeSbs700WeightedScore(const CoefficientTables& t, const Exam* exam, std::span<const double> nets,
                                  std::span<const int> counts, int grade)
{
    const int courses = exam != nullptr && exam->sections.count == 3 ? 3 : 6;
    double sum = 0.0;
    for (int i = 1; i <= courses; ++i) {
        const SbsCoefficientRow* row = FindSbs700Coefficient(t, grade, CourseOfSection(exam, i, 0));
        if (row == nullptr) return 0.0;
        const int count = At(counts, i - 1);
        // An empty test is skipped to avoid dividing by zero, though its row must exist because
        // the lookup comes first. Weight 4, net 15 and 20 questions add 400 * 15 / 20 = 300.
        if (count != 0) sum += (row->CRS_WEIGHT * 100) * At(nets, i - 1) / count;
    }
    return sum;
}

double ComputeYgsScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                       int scoreType)
{
    // The check comes before the lookups, so a sheet with fewer than two nets of 0.5 gets -1 even
    // when coefficient rows are missing.
    if (QualifyingNets(nets, 4) < 2) return -1.0;
    static constexpr double kFloor[] = {4.5, 3.5, 0.5, 0.5};
    Composite c;
    for (int j = 1; j <= 4; ++j) {
        const YgsCoefficientRow* row = FindYgsCoefficient(t, scoreType, j);
        if (row == nullptr) return 0.0;
        AddTest(c, *row, At(nets, j - 1), At(counts, j - 1), 40, kFloor[j - 1]);
    }
    // Floor nets score 140 and full nets 140 + 360 = 500.
    return c.scaled(360.0, 140.0);
}

double ComputeTytScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                       int scoreType)
{
    if (!TytQualifies(At(nets, 0), At(nets, 2))) return -1.0;
    static constexpr int kNational[] = {40, 20, 40, 20};
    static constexpr double kFloor[] = {5.0, 2.5, 5.0, 2.5};
    Composite c;
    for (int j = 1; j <= 4; ++j) {
        const TytCoefficientRow* row = FindTytCoefficient(t, scoreType, j);
        if (row == nullptr) return 0.0;
        AddTest(c, *row, At(nets, j - 1), At(counts, j - 1), kNational[j - 1], kFloor[j - 1]);
    }
    return c.scaled(350.0, 150.0);
}

double ComputeAytScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                       int scoreType)
{
    if (QualifyingNets(nets, 4) < 2) return -1.0;
    Composite c;
    for (int j = 1; j <= 4; ++j) {
        const AytCoefficientRow* row = FindAytCoefficient(t, scoreType, j, 0);
        if (row == nullptr) return 0.0;
        AddTest(c, *row, At(nets, j - 1), At(counts, j - 1), 40, 5.0);
    }
    return c.scaled(350.0, 150.0);
}

double ComputeAytLanguageScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                               int scoreType)
{
    if (At(nets, 0) < 0.5) return -1.0;
    // The language test is looked up as test 5 but stands first in the arrays, hence index 0 for
    // its net and count.
    const AytCoefficientRow* row = FindAytCoefficient(t, scoreType, 5, 0);
    if (row == nullptr) return 0.0;
    Composite c;
    AddTest(c, *row, At(nets, 0), At(counts, 0), 80, 5.0);
    return c.scaled(350.0, 150.0);
}

int LysTestCount(int lysExam)
{
    static constexpr int kTests[] = {1, 3, 2, 3, 1};
    // A number outside 1..5 counts as an exam of one test, which also keeps the index in range.
    return lysExam >= 1 && lysExam <= 5 ? kTests[lysExam - 1] : 1;
}

double ComputeLysScore(const CoefficientTables& t, std::span<const double> nets, std::span<const int> counts,
                       int lysExam)
{
    Composite c;
    const int tests = LysTestCount(lysExam);
    for (int j = 1; j <= tests; ++j) {
        const LysCoefficientRow* row = FindLysCoefficient(t, lysExam, j);
        if (row == nullptr) return 0.0;
        const int count = At(counts, j - 1);
        // A row without questions gives a share of 0 rather than a division by zero. Otherwise the
        // floor below comes to a fifth of the sheet's own count: NR_QS 80 and count 40 give 0.2 *
        // 80 * 0.5 = 8.
        const double e = row->NR_QS != 0 ? static_cast<double>(count) / row->NR_QS : 0.0;
        c.add(row->CRS_WEIGHT, At(nets, j - 1), row->NR_QS, 0.2 * row->NR_QS * e, e * row->ACCEPTED_MEAN,
              row->ACCEPTED_STD);
    }
    return c.scaled(320.0, 180.0);
}

} // namespace zembrik
