// The camera road's share of the usage statistics: intervals between
// evaluation starts and between a result and the next stored read.

#include "reading/camera_counters.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrik {
namespace {

// Each case replays its steps in order on a fresh ReadingCounters and compares only the end state.
// The times are plain numbers handed in by the case.
TEST(CameraCounters, IntervalsRunFromThePreviousStartAndThePreviousResult)
{
    enum Kind { Start, Read, Empty };
    struct Step {
        Kind kind;
        long long at;
    };
    // `starts` and `reads` count closed intervals, not events, so the first start or read leaves
    // them at 0.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int starts;
        double startTotal;
        int lastStart;
        int reads;
        double readTotal, readAverage;
        int lastResult;
    };
    // In the third case the starts at 100 and 103 give one interval of 3 and the reads at 102 and
    // 107 one of 5; the start at 103 leaves the read clock alone. In the last case the empty
    // result at 110 moves that clock, so the reads add 112 - 110 = 2 and 116 - 112 = 4: total 6,
    // average 3.
    const Case cases[] = {
        {"nothing yet", {}, 0, 0, 0, 0, 0, 0, 0},
        {"the first start and read only set the clocks", {{Start, 100}, {Read, 102}}, 0, 0, 100, 0, 0, 0, 102},
        {"two starts, two reads", {{Start, 100}, {Read, 102}, {Start, 103}, {Read, 107}}, 1, 3, 103, 1, 5, 5, 107},
        // A result that stores nothing restarts the read interval.
        {"an empty result in between",
         {{Start, 100}, {Read, 101}, {Empty, 110}, {Read, 112}, {Read, 116}},
         0,
         0,
         100,
         2,
         6,
         3,
         116},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingCounters r;
        for (const Step& s : c.steps) {
            if (s.kind == Start) CountCameraThreadStart(r, s.at);
            if (s.kind == Read) CountCameraRead(r, s.at);
            if (s.kind == Empty) MarkCameraResult(r, s.at);
        }
        EXPECT_EQ(r.camera.ThreadCreateCount, c.starts);
        EXPECT_DOUBLE_EQ(r.camera.TotalThreadServiceTime, c.startTotal);
        // Before the first interval closes the average has to be 0, not a division by zero.
        EXPECT_DOUBLE_EQ(r.camera.AverageThreadServiceTime, c.starts > 0 ? c.startTotal / c.starts : 0);
        EXPECT_EQ(r.camera.LastThreadTime, c.lastStart);
        EXPECT_EQ(r.camera.ReadCount, c.reads);
        EXPECT_DOUBLE_EQ(r.camera.TotalReadTime, c.readTotal);
        EXPECT_DOUBLE_EQ(r.camera.AverageReadTime, c.readAverage);
        EXPECT_EQ(r.LastCameraReadTime, c.lastResult);
        // The scanner's group is not the camera's.
        EXPECT_EQ(r.scanner.ThreadCreateCount, 0);
        EXPECT_EQ(r.scanner.ReadCount, 0);
    }
}

} // namespace
} // namespace zembrik
