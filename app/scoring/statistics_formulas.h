#pragma once
// The numbers reports print for one statistics cell, and the standard score
// every engine uses. A ratio of an empty cell is 0; d is the exam's wrong
// answers per right answer (0 or less: no penalty).

#include "model/exam_records.h"

namespace zembrik {

// base + scale * (x - mean) / std; with std 0 or less the deviation carries
// no information and z is 0, so the result is the base.
double StandardScore(double x, double mean, double std, double base, double scale);

int EvalTopicQuestionCount(const EvalTopic& cell);
double EvalTopicSuccessRatio(const EvalTopic& cell, int d);
double EvalTopicRightRatio(const EvalTopic& cell);
double EvalTopicWrongRatio(const EvalTopic& cell);
double EvalTopicBlankRatio(const EvalTopic& cell);

int EvalSubSectQuestionCount(const EvalSubSect& cell);
double EvalSubSectSuccessRatio(const EvalSubSect& cell, int d);
double EvalSubSectNet(const EvalSubSect& cell, int d);
double EvalSubSectStandardScore(const EvalSubSect& cell, int d, double mean, double std);

int EvalSubSectSumQuestionCount(const EvalSubSectSum& cell);
double EvalSubSectSumSuccessRatio(const EvalSubSectSum& cell, int d);
double EvalSubSectSumScaledSuccess(const EvalSubSectSum& cell, int d, int factor);
double EvalSubSectSumRightRatio(const EvalSubSectSum& cell);
double EvalSubSectSumWrongRatio(const EvalSubSectSum& cell);
double EvalSubSectSumBlankRatio(const EvalSubSectSum& cell);

} // namespace zembrik
