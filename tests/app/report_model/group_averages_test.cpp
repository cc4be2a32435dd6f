// National group averages on the lists and the exam statistics: the mean of
// the students who have a score, with how many have none, on the generated
// national data scored with the shipped coefficient files.

#include "app/support/report_fixture.h"
#include "report_model/frame_rules.h"
#include "report_model/item_frames.h"
#include "report_model/score_lists.h"
#include "report_model/student_card.h"
#include "report_model/ygs_lists.h"

#include "model/utf.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"
#include "scoring/statistics_formulas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {
namespace {

// GroupScoreTexts takes the group's size first and the number without a score second.
// Participants() below builds its strings in that same wording, so a change to either caption has
// to be made in both places.
const std::string kTexts = "<Zembrik><Language><Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/>"
                           "<Object><Name>SittingScoreTexts</Name><Caption>nothing scored</Caption></Object>"
                           "<Object><Name>GroupScoreTexts</Name><Caption>%d with %d unscored</Caption></Object>"
                           "</Form></Language></Zembrik>";

// The first number is the whole group, those without a score included: 5 and 2 give "5 with 2
// unscored", which means three scores went into the mean.
std::u16string Participants(int parts, int unscored)
{
    return Utf8ToUtf16(std::to_string(parts) + " with " + std::to_string(unscored) + " unscored");
}

// The whole-exam scores of the students of a class in an instance.
std::vector<double> ScoresOfClass(const ExamInstance& instance, int classId)
{
    std::vector<double> out;
    for (const Eval* e = instance.evals.head; e != nullptr; e = e->next) {
        // Evaluations whose student is not in the lists are passed over. The score comes from the
        // first section record, so each evaluation needs at least one, with the whole exam in
        // front.
        const Student* s = FindStudent(Lists(), e->SID);
        if (s != nullptr && s->CID == classId) out.push_back(e->sections.head->Score[0]);
    }
    return out;
}

// Works out the expected mean independently of the engine. 400, kNoScore and 300 give 700 / 2 =
// 350, since the sentinel enters neither the sum nor the divisor. An empty list, or one of
// sentinels alone, gives kNoScore back and avoids a division by zero.
double MeanOfScores(const std::vector<double>& scores)
{
    double sum = 0.0;
    int n = 0;
    for (double v : scores)
        if (v != kNoScore) sum += v, ++n;
    return n > 0 ? sum / n : kNoScore;
}

// The report context keeps a pointer to the tables held here, so both live in the fixture and last
// as long as the test.
struct NationalGroups : ::testing::Test {
    ReportData data;
    CoefficientTables tables;

    void SetUp() override
    {
        InstallTextTables(TextsFromXml(kTexts));
        data = GenerateReportData(datagen::Preset::National, 29);
        const CoefficientFilesResult loaded =
            LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
        // A fatal failure in SetUp keeps the test body from running, so no test scores with
        // half-loaded tables.
        ASSERT_TRUE(loaded.failures.empty());
        data.context.tables = &tables;
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }

    // The first sat exam of the kind, scored with the tables.
    Exam* scored(int kind)
    {
        // Exams of the kind that have no instance are skipped, and just the first instance is
        // scored. ADD_FAILURE does not stop the test, so callers must still check the result for
        // null.
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Evaluation == kind && e->instances.head != nullptr) {
                EvaluateExamInstance(e, e->instances.head, 0, data.context);
                return e;
            }
        ADD_FAILURE() << "no sat exam of kind " << kind;
        return nullptr;
    }
};

TEST_F(NationalGroups, AveragesRowsShowTheMeanOfTheScoresAndHowManyHaveNone)
{
    PageSerials serials;
    // The two kinds are shown by different frames: kind 2 goes through the YGS frame, kind 9
    // through the scores grid.
    for (int kind : {9, 2}) {
        SCOPED_TRACE(kind);
        Exam* exam = scored(kind);
        ASSERT_NE(exam, nullptr);
        const ExamInstance* instance = exam->instances.head;
        int mixed = 0;
        for (const EvalClass* r = instance->evalClasses.head; r != nullptr; r = r->next) {
            // Section 0 is the whole exam, the same level as the scores ScoresOfClass collects.
            if (r->SectionID != 0) continue;
            const Class* cls = FindClass(Lists(), r->CID);
            ASSERT_NE(cls, nullptr);
            const std::vector<double> scores = ScoresOfClass(*instance, r->CID);
            const int unscored = static_cast<int>(std::count(scores.begin(), scores.end(), kNoScore));
            // Only a mixed class tells the right mean from a wrong one. With 400, 300 and one
            // kNoScore the row must show the mean 350 and "3 with 1 unscored". With nobody
            // unscored, a plain mean over everyone would pass too.
            if (unscored == 0 || unscored == static_cast<int>(scores.size())) continue;
            ++mixed;
            const std::u16string average = FixedNumber(MeanOfScores(scores), 6, 3);
            const std::u16string parts = Participants(static_cast<int>(scores.size()), unscored);
            if (kind == 2) {
                const FrameModel f =
                    FillYGSAvrgFrame(serials, 0, 0, {}, colours::kWhite, cls, nullptr, instance, exam, /*userType=*/8);
                EXPECT_EQ(f.item("YGS_1_Text")->caption, average) << cls->ClassName.utf8();
                EXPECT_EQ(f.item("Participants")->caption, parts);
            } else {
                const FrameModel f =
                    FillScoresAvrgFrame(serials, 0, 0, {}, colours::kWhite, cls, nullptr, instance, exam, {8, 0});
                EXPECT_EQ(f.grid("ScoresGrid")->text(0, 0), average) << cls->ClassName.utf8();
                EXPECT_EQ(f.item("Participants")->caption, parts);
            }
        }
        // Without this check the loop could skip each class and the test would pass having
        // compared nothing.
        EXPECT_GT(mixed, 0) << "the data hold no class with students with and without a score";
    }
}

TEST_F(NationalGroups, ExamStatisticsAreThoseOfTheStudentsWithAScore)
{
    Exam* exam = scored(9);
    ASSERT_NE(exam, nullptr);
    const ExamInstance& instance = *exam->instances.head;
    std::vector<double> scores;
    for (const Eval* e = instance.evals.head; e != nullptr; e = e->next) scores.push_back(e->sections.head->Score[0]);
    std::vector<double> real;
    std::copy_if(scores.begin(), scores.end(), std::back_inserter(real), [](double v) { return v != kNoScore; });
    // At least one student must lack a score, or count and scored below would be equal and the
    // test could not tell them apart.
    ASSERT_LT(real.size(), scores.size());
    const ExamStatsFigures fig = ComputeExamStats(*exam, instance);
    EXPECT_EQ(fig.count, static_cast<int>(scores.size())) << "every sheet read counts";
    EXPECT_EQ(fig.scored, static_cast<int>(real.size()));
    EXPECT_NEAR(fig.average, MeanOfScores(scores), 1e-9);
    EXPECT_NEAR(fig.average, FindEvalGeneral(&instance, 1, 0)->AvrScore, 1e-9) << "the overall row's average";
    // The minimum is taken over the real scores, so the sentinel can never be the expected lowest.
    EXPECT_DOUBLE_EQ(fig.lowest, *std::min_element(real.begin(), real.end()));
}

TEST_F(NationalGroups, AClassWithoutAnyScoreShowsNoScore)
{
    PageSerials serials;
    Exam* exam = scored(9);
    ASSERT_NE(exam, nullptr);
    const Class* cls = Lists().Classes.head;
    // A hand-made instance with a single class row keeps the case independent of what the
    // generated data hold. Only the instance is freed at the end, not the row by itself.
    ExamInstance* lone = NewExamInstance();
    EvalClass* r = NewEvalClass();
    r->CID = cls->CID;
    r->AvrScore = kNoScore;
    r->TotalParts = 2;
    r->UnscoredParts = 2;
    AppendEvalClass(lone, r);
    const FrameModel f = FillScoresAvrgFrame(serials, 0, 0, {}, colours::kWhite, cls, nullptr, lone, exam, {8, 0});
    EXPECT_EQ(f.grid("ScoresGrid")->text(0, 0), u"nothing scored");
    EXPECT_EQ(f.item("Participants")->caption, Participants(2, 2));
    FreeExamInstance(lone);
}

TEST_F(NationalGroups, TheCardShowsAClassWithoutAnyScoreAsNoScore)
{
    Exam* exam = scored(9);
    ASSERT_NE(exam, nullptr);
    ExamInstance* instance = exam->instances.head;
    const Eval* eval = instance->evals.head;
    const Student* student = FindStudent(Lists(), eval->SID);
    Scan* sheet = FindScan(instance, eval->SID);
    EvalClass* cls = FindEvalClass(instance, student->CID, 0);
    ASSERT_TRUE(student != nullptr && sheet != nullptr && cls != nullptr);
    // Everything is captured by reference, so a second call builds the card from the records as
    // they are by then, including the average changed below.
    auto card = [&] { return FillStudentCard(0, 0, eval, sheet, student, instance, exam, false, {1, 1, 1, 1, 8}, {}); };
    const int col = exam->sections.count + 1;
    const FrameModel before = card();
    const GridModel& g = *before.grid("ItemBreakDownGrid");
    // The row is found by its text, the average formatted as the card formats it, so no row number
    // is fixed here. Reaching rowCount() means that no cell matched.
    int row = 0;
    while (row < g.rowCount() && g.text(col, row) != FrameNumber(cls->AvrScore, 6, 3)) ++row;
    ASSERT_LT(row, g.rowCount()) << "the class average's cell";
    // What the engine leaves for a class of which nobody has a score.
    cls->AvrScore = kNoScore;
    EXPECT_EQ(card().grid("ItemBreakDownGrid")->text(col, row), u"nothing scored");
}

} // namespace
} // namespace zembrik
