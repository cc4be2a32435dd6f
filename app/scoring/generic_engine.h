#pragma once
// Statistics of an instance of a generic kind (0 weighted with penalty, 1
// SBS coefficient scores, 8 SBS-700 weighted percentages, any other value
// but the national kinds and 12 like 0 without weights).

#include "model/exam_records.h"
#include "scoring/scoring_context.h"

namespace zembrik {

// Replaces the instance's statistics; returns 1.
int EvaluateGenericInstance(Exam* exam, ExamInstance* instance, int ownExamFlag, const ScoringContext& context);

} // namespace zembrik
