#pragma once
// The numbers reports print for one statistics cell, and the standard score
// every engine uses. A ratio of an empty cell is 0; d is the exam's wrong
// answers per right answer (0 or less: no penalty).

#include "model/exam_records.h"

#include <string>

namespace zembrik {

// base + scale * (x - mean) / std; with std 0 or less the deviation carries
// no information and z is 0, so the result is the base.
double StandardScore(double x, double mean, double std, double base, double scale);

// A sheet's own score: its net as a percentage of its counted questions
// (0 when every question is cancelled). The kinds without a scale of their
// own show it, and a grade-level exam whose scale cannot be formed (no
// course weights) scores by it.
double NetPercentScore(double net, int questions);

// A record's answers counted right, wrong and blank the way every screen
// shows them: a fill-in item counts with the multiple-choice ones.
int EvalSectRight(const EvalSect& r);
int EvalSectWrong(const EvalSect& r);
int EvalSectBlank(const EvalSect& r);

// A net as the lists and the reports show it: kNetDecimals decimals, in
// every locale.
inline constexpr int kNetDecimals = 2;
std::u16string SheetNetText(double net);

// The questions of a sheet's section (or whole-exam) record that can earn
// credit: multiple-choice and fill-in items answered right, wrong or left
// blank, and open-ended items. Cancelled questions count in none of them, so
// this is not the exam's question count (its booklet's length, `KeyLength`).
int EvalSectQuestionCount(const EvalSect& r);
// The record's net as a percentage of those questions: its success rate
// (0 when none counts).
double EvalSectSuccessPercent(const EvalSect& r);

// What a national composite holds for a student whose nets do not qualify.
inline constexpr double kNoScore = -1.0;
// False for a whole-exam score that was not computed: it shows as such and
// takes no rank.
bool ScoreComputed(const Exam& exam, double score);

// The mean score of a group of students, or of one student over several
// exams: only scores count (ScoreComputed for a whole-exam score; a
// section's score always is one), the others are counted apart.
struct ScoreMean {
    double sum = 0.0;
    int scored = 0;
    int unscored = 0;

    void add(double score, bool isScore)
    {
        if (!isScore) {
            ++unscored;
            return;
        }
        sum += score;
        ++scored;
    }
    bool any() const { return scored > 0; }
    // kNoScore when nobody has a score.
    double mean() const { return scored > 0 ? sum / scored : kNoScore; }
};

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
