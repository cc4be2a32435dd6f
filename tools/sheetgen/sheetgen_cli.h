#pragma once
// Command line of zembrik-sheetgen.

#include <ostream>
#include <string>
#include <vector>

namespace zembrik::sheetgen {

// Runs one command (the arguments after the program name); returns the exit code: 0 done,
// 2 bad arguments, 1 any other failure. Messages go to `out` and `err`.
int runSheetgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zembrik::sheetgen
