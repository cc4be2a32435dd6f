#pragma once
// The scanner road's counters (thread starts and good reads, in whole
// seconds) and the batch run's progress line with its estimate of the time
// left.

#include "model/usage_statistics.h"

#include <string>

namespace zembrik {

// A thread start at `now`: the interval since the previous start counts.
void CountScannerThreadStart(CounterGroup& counters, long long now);
// A good read at `now`: the time since the last thread start counts.
void CountScannerRead(CounterGroup& counters, long long now);

// "%d files - (%4.1f percent), approx. %02d:%02d:%02d left[, %4.1f, %4.1f]"
// with a decimal point in every locale; the final line leaves the last two
// numbers out. Only the count when no file was counted.
std::string BatchProgressLine(const CounterGroup& counters, int batchFileCount, bool finalLine);

} // namespace zembrik
