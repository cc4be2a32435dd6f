#pragma once
// Statistics of an instance of a national kind: YGS (2), LYS 1-5 (3-7), TYT
// (9), AYT (10) and the AYT foreign-language test (11); any other kind that
// reaches it is scored as LYS exam 1.

#include "model/exam_records.h"
#include "scoring/scoring_context.h"

namespace zembrik {

// Replaces the instance's statistics; 1 when a sheet was accepted, else 0.
int EvaluateNationalInstance(Exam* exam, ExamInstance* instance, const ScoringContext& context);

} // namespace zembrik
