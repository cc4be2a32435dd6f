/*
 * Feeds hand-made counts to the score formulas and compares the results with values worked out
 * beforehand. One table of cases is copied into three record types, so a formula changed for one
 * type but not for the others shows up as a mismatch. The other tests pin the net and the standard
 * score, down to a spread of zero or less.
 */
#include "scoring/statistics_formulas.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

EvalTopic Cell(int right, int wrong, int empty, int open = 0, double points = 0.0)
{
    EvalTopic c{};
    c.NCorr = right;
    c.NWrong = wrong;
    c.NEmpty = empty;
    c.NOpen = open;
    c.Points = points;
    return c;
}

// The record types share these field names but are separate types, so the copy goes field by
// field; a count left out here would arrive as 0.
template <class To>
To As(const EvalTopic& c)
{
    To t{};
    t.NCorr = c.NCorr;
    t.NWrong = c.NWrong;
    t.NEmpty = c.NEmpty;
    t.NFibCorr = c.NFibCorr;
    t.NFibWrong = c.NFibWrong;
    t.NFibEmpty = c.NFibEmpty;
    t.NOpen = c.NOpen;
    t.Points = c.Points;
    return t;
}

TEST(StatisticsFormulas, CellRatiosOfEveryKindAgree)
{
    struct Case {
        const char* name;
        EvalTopic cell;
        int d;
        int count;
        double success, right, wrong, blank;
    };
    // With divisor 4, four wrongs cost one right: (8 - 4/4) / 14 = 0.5. A divisor of 0 or below
    // takes nothing off and leaves 8/14. An open question that earned 0.25 counts 0.25 as right
    // and the other 0.75 as wrong.
    const Case cases[] = {
        {"penalised", Cell(8, 4, 2), 4, 14, 0.5, 8.0 / 14, 4.0 / 14, 2.0 / 14},
        {"no penalty", Cell(8, 4, 2), 0, 14, 8.0 / 14, 8.0 / 14, 4.0 / 14, 2.0 / 14},
        {"negative divisor", Cell(8, 4, 2), -3, 14, 8.0 / 14, 8.0 / 14, 4.0 / 14, 2.0 / 14},
        {"one open question", Cell(0, 0, 0, 1, 0.25), 4, 1, 0.25, 0.25, 0.75, 0.0},
        {"empty", Cell(0, 0, 0), 4, 0, 0.0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EvalTopicQuestionCount(c.cell), c.count) << c.name;
        EXPECT_DOUBLE_EQ(EvalTopicSuccessRatio(c.cell, c.d), c.success) << c.name;
        EXPECT_DOUBLE_EQ(EvalTopicRightRatio(c.cell), c.right) << c.name;
        EXPECT_DOUBLE_EQ(EvalTopicWrongRatio(c.cell), c.wrong) << c.name;
        EXPECT_DOUBLE_EQ(EvalTopicBlankRatio(c.cell), c.blank) << c.name;

        const EvalSubSect sub = As<EvalSubSect>(c.cell);
        EXPECT_EQ(EvalSubSectQuestionCount(sub), c.count) << c.name;
        EXPECT_DOUBLE_EQ(EvalSubSectSuccessRatio(sub, c.d), c.success) << c.name;

        const EvalSubSectSum sum = As<EvalSubSectSum>(c.cell);
        EXPECT_EQ(EvalSubSectSumQuestionCount(sum), c.count) << c.name;
        EXPECT_DOUBLE_EQ(EvalSubSectSumSuccessRatio(sum, c.d), c.success) << c.name;
        EXPECT_DOUBLE_EQ(EvalSubSectSumScaledSuccess(sum, c.d, 100), c.success * 100) << c.name;
        EXPECT_DOUBLE_EQ(EvalSubSectSumRightRatio(sum), c.right) << c.name;
        EXPECT_DOUBLE_EQ(EvalSubSectSumWrongRatio(sum), c.wrong) << c.name;
        EXPECT_DOUBLE_EQ(EvalSubSectSumBlankRatio(sum), c.blank) << c.name;
    }
}

TEST(StatisticsFormulas, NetCountsFillInRightsAndOpenPoints)
{
    EvalSubSect cell{};
    EXPECT_DOUBLE_EQ(EvalSubSectNet(cell, 4), 0.0);
    cell.NCorr = 10;
    cell.NWrong = 4;
    cell.NFibCorr = 2;
    cell.NFibWrong = 3; // carries no penalty
    cell.Points = 0.5;
    // 10 rights + 2 fill-in rights + 0.5 points - 4/4 = 11.5.
    EXPECT_DOUBLE_EQ(EvalSubSectNet(cell, 4), 11.5);
    // (11.5 - 10.5) / 2.0 is half a spread above the mean; on a scale of mean 50 and spread 10
    // that is 55.
    EXPECT_DOUBLE_EQ(EvalSubSectStandardScore(cell, 4, 10.5, 2.0), 55.0);
}

TEST(StatisticsFormulas, StandardScore)
{
    EXPECT_DOUBLE_EQ(StandardScore(60, 50, 10, 50, 10), 60.0);
    // (40 - 50) / 5 = -2 spreads, so 50 - 2 * 10 = 30.
    EXPECT_DOUBLE_EQ(StandardScore(40, 50, 5, 50, 10), 30.0);
    // Without a spread there is no distance from the mean to measure.
    EXPECT_DOUBLE_EQ(StandardScore(60, 50, 0, 50, 10), 50.0);
    EXPECT_DOUBLE_EQ(StandardScore(60, 50, -2, 50, 10), 50.0);
}

} // namespace
} // namespace zembrik
