#pragma once
// Statistics of an instance of a generic kind (0 weighted with penalty, 1
// SBS coefficient scores, 8 SBS-700 weighted percentages, any other value
// but the national kinds and 12 like 0 without weights).

#include "model/exam_records.h"
#include "scoring/scoring_context.h"
#include "scoring/statistics_recycler.h"

#include <functional>
#include <memory>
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
// Sheets scored one after another without statistics: each sheet's records
// are read for the whole exam's figures (first slot) and taken back for the
// next sheet.
class ScratchScores {
public:
    ScratchScores() : records_(&scratch_) {}
    StatisticsRecycler& records() { return records_; }
    OneSheetScore keep(Eval* eval);

private:
    ExamInstance scratch_;
    StatisticsRecycler records_;
};
// `weightsPrepared`: the caller ran PrepareScoreWeights on the exam as it
// is now (a list scoring many sheets does it once).
OneSheetScore ScoreGenericSheet(Exam* exam, Scan* sheet, int ownExamFlag, const ScoringContext& context,
                                bool weightsPrepared = false);
// The sheets of one list scored as ScoreGenericSheet scores each, with what
// the exam gives every sheet (its walks, cells and items) made once. Made for
// the exam as it is, after PrepareScoreWeights: make another once it changes.
class GenericSheetScores {
public:
    GenericSheetScores(Exam* exam, int ownExamFlag, const ScoringContext& context);
    ~GenericSheetScores();
    GenericSheetScores(const GenericSheetScores&) = delete;
    GenericSheetScores& operator=(const GenericSheetScores&) = delete;
    // `read` sees the sheet's records (the whole exam's first, then each
    // section's in the exam's order) before they are taken back.
    OneSheetScore score(Scan* sheet, const std::function<void(const Eval&)>& read = {});

private:
    struct Run;
    std::unique_ptr<Run> run_;
};
// The score the student list shows right after reading.
double ComputeStudentScore(Exam* exam, Scan* sheet, std::u16string_view defaultSectionText);

} // namespace zembrik
