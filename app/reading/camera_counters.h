#pragma once
// The camera road's share of the usage statistics, in whole seconds: the
// intervals between evaluation starts and between read results, counted
// apart from the counters dialog's (the statistics post empties these).

#include "model/usage_statistics.h"

namespace zembrik {

// An evaluation started at `now`: the interval since the previous start counts.
void CountCameraThreadStart(ReadingCounters& counters, long long now);
// A stored read at `now`: the interval since the previous result counts.
void CountCameraRead(ReadingCounters& counters, long long now);
// A result that stores nothing: later intervals run from `now`.
void MarkCameraResult(ReadingCounters& counters, long long now);

} // namespace zembrik
