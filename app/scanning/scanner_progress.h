#pragma once
// The scanner road's counters (thread starts and good reads, in whole
// seconds) and the batch run's progress line with its estimate of the time
// left.

#include "model/ui_text_format.h"
#include "model/usage_statistics.h"

#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

// A thread start at `now`: the interval since the previous start counts.
void CountScannerThreadStart(CounterGroup& counters, long long now);
// A good read at `now`: the time since the last thread start counts.
void CountScannerRead(CounterGroup& counters, long long now);

// The fixed lines of a batch run ("NoForm","BatchRunTexts",n) in the
// user's language, as UTF-8: `english`, the line's own words, where the
// language file has none.
enum BatchRunLine : int {
    kBatchLineStarting = 1,    // Starting processing command ...
    kBatchLineLoginFailed = 2, // Login failed !!!, exiting
    kBatchLineLoggedIn = 3,    // Login Successful ...
    kBatchLineNoImage = 4,     // No image found !!! exiting
    kBatchLineFilesFound = 5,  // Starting image processing %d files found
    kBatchLineProcessed = 6,   // Processed so far %s
    kBatchLineFinished = 7,    // Finished image processing, exiting ...
    kBatchLineMismatch = 8,    // Parameters mismatch !!!, exiting
    kBatchLineProgress = 9,    // %d files - (%s percent), approx. %s left
};
std::string BatchRunText(BatchRunLine line, std::u16string_view english, const std::vector<UiTextArg>& args = {});

// "%d files - (%4.1f percent), approx. %02d:%02d:%02d left[, %4.1f, %4.1f]"
// in the user's language, with a decimal point in every locale; the final
// line leaves the last two numbers out. Only the count when no file was
// counted.
std::string BatchProgressLine(const CounterGroup& counters, int batchFileCount, bool finalLine);

} // namespace zembrik
