// The score and net the student list shows for a sheet are the ones the
// reports read from the evaluated instance, on every sheet of the generated
// data sets.

#include "datagen/datagen.h"
#include "lists/row_scoring.h"
#include "model/list_registry.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace zembrik {
namespace {

// Compare adds to these counters and does not reset them, so one object can take the catalogue
// exams and the own exams of a preset together.
struct Agreement {
    int compared = 0;
    int differ = 0;
    int withItems = 0; // sheets of exams with fill-in or open-ended items
    int gradeLevel = 0;
};

// Both sides start from the same sheet: EvaluateExamInstance leaves the result the reports read,
// and ScoreSheet works out the list's result directly. The evaluation has to run first, because
// FindEval looks in what it stored on the instance.
void Compare(RecordList<Exam>& exams, int ownFlag, const ScoringContext& context, const RowScoringInputs& inputs,
             const char* preset, Agreement& out)
{
    for (Exam* exam = exams.head; exam != nullptr; exam = exam->next) {
        for (ExamInstance* instance = exam->instances.head; instance != nullptr; instance = instance->next) {
            if (instance->scans.head == nullptr) continue;
            EvaluateExamInstance(exam, instance, ownFlag, context);
            for (Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
                const Eval* eval = FindEval(instance, sheet->SID);
                // The reports hold one sheet per pupil: the first.
                if (eval == nullptr || FindScan(instance, sheet->SID) != sheet) continue;
                // The head section is taken as the result of the whole exam, and its Score and Net
                // are set against the tally.
                const EvalSect* whole = eval->sections.head;
                const SheetTally t = ScoreSheet(exam, sheet, inputs);
                ++out.compared;
                if (exam->fibs.head != nullptr || exam->essays.head != nullptr) ++out.withItems;
                if (exam->Evaluation == 12) ++out.gradeLevel;
                const double reports = whole->Score;
                // The two results are doubles reached by separate calculations, so they are
                // compared within 1e-9 and not for equality.
                if (std::abs(t.score - reports) > 1e-9 || std::abs(t.net - whole->Net) > 1e-9) {
                    // The increment sits inside the condition, so an eleventh difference is still
                    // counted, though its details are not printed.
                    if (++out.differ <= 10)
                        ADD_FAILURE() << preset << ": exam " << exam->EID << " kind " << int(exam->Evaluation)
                                      << " pupil " << sheet->SID << ": list " << t.score << " / net " << t.net
                                      << ", reports " << reports << " / net " << whole->Net;
                }
            }
        }
    }
}

TEST(ListReportAgreement, EverySheetOfTheGeneratedSetsShowsTheReportsScore)
{
    CoefficientTables tables;
    LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
    Agreement total;
    const struct {
        datagen::Preset preset;
        const char* name;
    } presets[] = {{datagen::Preset::Reports, "reports"},
                   {datagen::Preset::Answers, "answer-reports"},
                   {datagen::Preset::National, "national"},
                   {datagen::Preset::Small, "small"}};
    for (const auto& p : presets) {
        // A fresh registry for each preset keeps the counts and the failure messages tied to one
        // data set.
        ListRegistry lists;
        lists.followsUseMySchoolInfo = false;
        datagen::Generate(lists, {p.preset, 11});
        ScoringContext context;
        context.lists = &lists;
        context.tables = &tables;
        context.defaultSectionText = u"Bölüm";
        // A fixed clock gives the evaluation the same time on every run.
        context.clock = [] { return std::int64_t{1'700'000'000}; };
        RowScoringInputs inputs;
        inputs.tables = &tables;
        inputs.defaultSectionText = context.defaultSectionText;
        Agreement one;
        // The flag goes with the list: 0 for Exams, 1 for MyExams.
        Compare(lists.Exams, 0, context, inputs, p.name, one);
        Compare(lists.MyExams, 1, context, inputs, p.name, one);
        // Without this, a preset that yields no comparable sheet would pass with zero differences.
        EXPECT_GT(one.compared, 0) << p.name;
        EXPECT_EQ(one.differ, 0) << p.name << ": " << one.differ << " of " << one.compared << " sheets differ";
        total.compared += one.compared;
        total.withItems += one.withItems;
        total.gradeLevel += one.gradeLevel;
    }
    // The sets hold what the rule is about.
    EXPECT_GT(total.withItems, 0);
    // Checked on the totals, since a single preset need not hold exams of this kind.
    EXPECT_GT(total.gradeLevel, 0);
}

} // namespace
} // namespace zembrik
