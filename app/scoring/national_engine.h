#pragma once
// Statistics of an instance of a national kind: YGS (2), LYS 1-5 (3-7), TYT
// (9), AYT (10) and the AYT foreign-language test (11); any other kind that
// reaches it is scored as LYS exam 1.

#include "model/exam_records.h"
#include "scoring/scoring_context.h"

namespace zembrik {

class RosterIndex;

// Replaces the instance's statistics; 1 when a sheet was accepted, else 0.
int EvaluateNationalInstance(Exam* exam, ExamInstance* instance, const ScoringContext& context);
// The same over a roster index the caller built for several runs.
int EvaluateNationalInstance(Exam* exam, ExamInstance* instance, const ScoringContext& context,
                             const RosterIndex& roster);

} // namespace zembrik
