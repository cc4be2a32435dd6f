/*
 * Turns the answer counters of a statistics cell into question counts, nets, ratios and scores.
 * The templates in the unnamed namespace hold the arithmetic once, for records that share the same
 * counter fields, and the topic, sub-section and summed sub-section functions pass their cell
 * straight to them. A section record has other counters and a stored net, so it goes through
 * functions of its own that end in NetPercentScore.
 */
#include "scoring/statistics_formulas.h"

#include "model/exam_links.h"
#include "model/number_text.h"

namespace zembrik {

namespace {

template <class Cell>
int Count(const Cell& c)
{
    return c.NCorr + c.NWrong + c.NEmpty + c.NFibCorr + c.NFibWrong + c.NFibEmpty + c.NOpen;
}

template <class Cell>
double Net(const Cell& c, int d)
{
    // The cast keeps the penalty fractional: with d = 4, 10 right and 3 wrong give 10 - 0.75 =
    // 9.25. Testing d first also keeps a zero from being divided by.
    const double multipleChoice = d <= 0 ? c.NCorr : c.NCorr - static_cast<double>(c.NWrong) / d;
    // Only wrong multiple-choice answers cost anything; a wrong fill-in answer just earns nothing.
    return c.Points + multipleChoice + c.NFibCorr;
}

template <class Cell>
double Ratio(const Cell& c, double value)
{
    const int n = Count(c);
    return n == 0 ? 0.0 : value / n;
}

template <class Cell>
double Right(const Cell& c)
{
    return Ratio(c, c.NCorr + c.NFibCorr + c.Points);
}

template <class Cell>
double Wrong(const Cell& c)
{
    // Open-ended items add the credit they missed: 3 items with 2.25 points add 0.75 here and 2.25
    // in Right. Right, wrong and blank therefore sum to 1, within rounding, for a cell that has
    // questions.
    return Ratio(c, c.NWrong + c.NFibWrong + (c.NOpen - c.Points));
}

template <class Cell>
double Blank(const Cell& c)
{
    return Ratio(c, c.NEmpty + c.NFibEmpty);
}

} // namespace

double StandardScore(double x, double mean, double std, double base, double scale)
{
    const double z = std > 0.0 ? (x - mean) / std : 0.0;
    return base + scale * z;
}

int EvalTopicQuestionCount(const EvalTopic& cell) { return Count(cell); }
double EvalTopicSuccessRatio(const EvalTopic& cell, int d) { return Ratio(cell, Net(cell, d)); }
double EvalTopicRightRatio(const EvalTopic& cell) { return Right(cell); }
double EvalTopicWrongRatio(const EvalTopic& cell) { return Wrong(cell); }
double EvalTopicBlankRatio(const EvalTopic& cell) { return Blank(cell); }

int EvalSubSectQuestionCount(const EvalSubSect& cell) { return Count(cell); }
double EvalSubSectSuccessRatio(const EvalSubSect& cell, int d) { return Ratio(cell, Net(cell, d)); }
double EvalSubSectNet(const EvalSubSect& cell, int d) { return Net(cell, d); }
double EvalSubSectStandardScore(const EvalSubSect& cell, int d, double mean, double std)
{
    // The mean and deviation must come from nets taken with the same d. A net of 12 against mean
    // 10 and deviation 4 gives 50 + 10 * 0.5 = 55.
    return StandardScore(Net(cell, d), mean, std, 50.0, 10.0);
}

int EvalSubSectSumQuestionCount(const EvalSubSectSum& cell) { return Count(cell); }
double EvalSubSectSumSuccessRatio(const EvalSubSectSum& cell, int d) { return Ratio(cell, Net(cell, d)); }
double EvalSubSectSumScaledSuccess(const EvalSubSectSum& cell, int d, int factor)
{
    return Ratio(cell, Net(cell, d)) * factor;
}
double EvalSubSectSumRightRatio(const EvalSubSectSum& cell) { return Right(cell); }
double EvalSubSectSumWrongRatio(const EvalSubSectSum& cell) { return Wrong(cell); }
double EvalSubSectSumBlankRatio(const EvalSubSectSum& cell) { return Blank(cell); }

// A negative net stays negative: -1 over 20 questions gives -5.
double NetPercentScore(double net, int questions) { return questions > 0 ? net * 100.0 / questions : 0.0; }

int EvalSectRight(const EvalSect& r) { return r.Correct + r.FibCorrect; }
int EvalSectWrong(const EvalSect& r) { return r.Wrong + r.FibWrong; }
int EvalSectBlank(const EvalSect& r) { return r.Empty + r.FibEmpty; }

std::u16string SheetNetText(double net) { return FormatFixedU(net, kNetDecimals); }

int EvalSectQuestionCount(const EvalSect& r)
{
    return EvalSectRight(r) + EvalSectWrong(r) + EvalSectBlank(r) + r.OpenCount;
}

double EvalSectSuccessPercent(const EvalSect& r) { return NetPercentScore(r.Net, EvalSectQuestionCount(r)); }

bool ScoreComputed(const Exam& exam, double score)
{
    // Under any other evaluation -1 is an ordinary score and counts as computed.
    return !(IsNationalEvaluation(exam.Evaluation) && score == kNoScore);
}

} // namespace zembrik
