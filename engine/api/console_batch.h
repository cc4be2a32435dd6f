#pragma once
// The console driver's two batch runs over scan folders: the whole-file job
// over every scan, or the camera reading over every bitmap.

#include "console_options.h"

#include <ctime>
#include <ostream>
#include <string>

namespace zembrik::engine {

// The progress line: frames per second, share done, done/total and the
// time left in whole seconds (rounded, or truncated when `roundSeconds` is
// off), ending in a blank and a carriage return.
std::string progressText(int done, int total, double averageMillis, bool roundSeconds);

// The result and needs-correction files of a folder: empty in preview mode.
struct ResultFiles {
    std::string result;
    std::string correction;
};
ResultFiles resultFileNames(const ConsoleOptions& options, const std::string& folder, const std::tm& started);

// False when a folder could not be locked against a second run (it is not
// read), or its read sheets could not be filed (its run stopped).
bool runScannerBatch(const ConsoleOptions& options, std::ostream& out);
void runCameraBatch(const ConsoleOptions& options, std::ostream& out);

} // namespace zembrik::engine
