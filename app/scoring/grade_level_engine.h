#pragma once
// Statistics of a grade-level instance (kind 12): each section's net is
// scored against the mean and deviation of that section over the instance's
// own sheets, weighted by the section's ScholarshipWeight, and the weighted
// sum is scaled into SBS, 100 at the sections' smallest nets and 500 at
// their best possible nets.

#include "model/exam_records.h"
#include "scoring/coefficient_tables.h"
#include "scoring/generic_engine.h"
#include "scoring/scoring_context.h"

#include <memory>
#include <unordered_map>

namespace zembrik {

// Fills `norms` (its SBS-700 table, emptied first) with one row per section
// from every sheet of the instance, and gives each section's smallest net by
// SectionID. The process-wide tables are not touched.
void RebuildSbs700Norms(Exam* exam, ExamInstance* instance, CoefficientTables& norms,
                        std::unordered_map<int, double>& smallestNets);

// Replaces the instance's statistics; returns 1.
int EvaluateGradeLevelExam(Exam* exam, ExamInstance* instance, const ScoringContext& context);

// An instance's norms: a row per section and each section's smallest net.
struct GradeLevelNorms {
    CoefficientTables rows;
    std::unordered_map<int, double> smallestNets;
};
void BuildGradeLevelNorms(Exam* exam, ExamInstance* instance, GradeLevelNorms& out);

// One sheet of the instance scored exactly as the run scores it, against the
// norms of the whole instance (built here when `norms` is null), without
// statistics.
OneSheetScore ScoreGradeLevelSheet(Exam* exam, ExamInstance* instance, Scan* sheet, const ScoringContext& context,
                                   const GradeLevelNorms* norms = nullptr);

// The sheets of one list scored as ScoreGradeLevelSheet scores each against
// `norms`, which must stay as they are while this lives, with what the exam
// gives every sheet made once. Made for the exam as it is, after
// PrepareScoreWeights and EnsureDefaultSection.
class GradeLevelSheetScores {
public:
    GradeLevelSheetScores(Exam* exam, const GradeLevelNorms& norms);
    ~GradeLevelSheetScores();
    GradeLevelSheetScores(const GradeLevelSheetScores&) = delete;
    GradeLevelSheetScores& operator=(const GradeLevelSheetScores&) = delete;
    OneSheetScore score(Scan* sheet);

private:
    struct Run;
    std::unique_ptr<Run> run_;
};

} // namespace zembrik
