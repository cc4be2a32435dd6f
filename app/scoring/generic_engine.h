#pragma once
// Statistics of an instance of a generic kind (0 weighted with penalty, 1
// SBS coefficient scores, 8 SBS-700 weighted percentages, any other value
// but the national kinds and 12 like 0 without weights).

#include "model/exam_records.h"
#include "scoring/scoring_context.h"
#include "scoring/statistics_recycler.h"

#include <string_view>

namespace zembrik {

// Replaces the instance's statistics; returns 1.
int EvaluateGenericInstance(Exam* exam, ExamInstance* instance, int ownExamFlag, const ScoringContext& context);

// One sheet scored exactly as the engine scores it, without statistics: the
// whole exam's score (first slot) and net the reports read. Not scored when
// the sheet's booklet has no key.
struct OneSheetScore {
    bool scored = false;
    double score = 0.0;
    double net = 0.0;
};
// `scoreWith(records)` scores the sheet with records of a scratch instance;
// the whole exam's figures are kept and the records freed.
template <class ScoreWith>
OneSheetScore ScoreWithoutStatistics(ScoreWith scoreWith)
{
    ExamInstance scratch;
    Eval* eval = nullptr;
    {
        StatisticsRecycler records(&scratch);
        eval = scoreWith(records);
    }
    const EvalSect* whole = eval->sections.head;
    const OneSheetScore out{true, whole->Score, whole->Net};
    FreeEval(eval);
    return out;
}
// `weightsPrepared`: the caller ran PrepareScoreWeights on the exam as it
// is now (a list scoring many sheets does it once).
OneSheetScore ScoreGenericSheet(Exam* exam, Scan* sheet, int ownExamFlag, const ScoringContext& context,
                                bool weightsPrepared = false);
// The score the student list shows right after reading.
double ComputeStudentScore(Exam* exam, Scan* sheet, std::u16string_view defaultSectionText);

} // namespace zembrik
