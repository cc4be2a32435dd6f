/*
 * Accumulates camera read intervals from the shared LastCameraReadTime. Zero means no result yet,
 * so the first read only sets it, and reads at 100 and then 106 count one interval of 6.
 */
#include "reading/camera_counters.h"

namespace zembrik {

void CountCameraThreadStart(ReadingCounters& counters, long long now) { CountThreadStart(counters.camera, now); }

void CountCameraRead(ReadingCounters& counters, long long now)
{
    CounterGroup& c = counters.camera;
    if (counters.LastCameraReadTime > 0) {
        ++c.ReadCount;
        c.TotalReadTime += static_cast<double>(now - counters.LastCameraReadTime);
        c.AverageReadTime = c.TotalReadTime / c.ReadCount;
    }
    counters.LastCameraReadTime = static_cast<int>(now);
}

void MarkCameraResult(ReadingCounters& counters, long long now) { counters.LastCameraReadTime = static_cast<int>(now); }

} // namespace zembrik
