#pragma once
// The combined admission scores of the two-stage national exams: YGS with
// LYS 1-5 (score types 0-11) and TYT with AYT and the AYT language test
// (12-15). Each run evaluates the exams' first instances, then fills a
// combined instance that belongs to no exam with one record per student of
// the first-stage exam's grade, and class, school and overall averages.

#include "model/exam_records.h"
#include "scoring/coefficient_tables.h"
#include "scoring/scoring_context.h"

#include <array>

namespace zembrik {

using CombinedBounds = std::array<double, kCombinedScores>;

// Missing exams are null. Return 1 when done, 0 when the first-stage exam
// or its instance is missing or a bound cannot be computed.
int EvaluateCombinedYgsLys(ExamInstance* combined, Exam* ygs, const std::array<Exam*, 5>& lys,
                           const ScoringContext& context);
int EvaluateCombinedTytAyt(ExamInstance* combined, Exam* tyt, Exam* ayt, Exam* aytLanguage,
                           const ScoringContext& context);

// Ranks of the combined instance's students (in their order, each record's
// CombScore[index]) in class, school and overall, and the group averages
// with the ranks of classes and schools. Values within 0.001 of the last
// distinct one share its rank (1, 2, 2, 4); a leading run at 0 ranks 0.
void RankCombinedScores(ExamInstance* combined, const ListRegistry& lists, int index, int evaluatedAt, int generalKey);

// The weighted standard scores of full marks (upper) and of a net of a fifth
// of the questions (lower) per score type, from the exams' definitions
// (instances or not). 0 when a section has no coefficient row.
int ComputeCombinedYgsLysBounds(const CoefficientTables& tables, const Exam* ygs, const std::array<Exam*, 5>& lys,
                                CombinedBounds& upper, CombinedBounds& lower);
int ComputeCombinedTytAytBounds(const CoefficientTables& tables, const Exam* tyt, const Exam* ayt,
                                const Exam* aytLanguage, CombinedBounds& upper, CombinedBounds& lower);

} // namespace zembrik
