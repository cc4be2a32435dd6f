#pragma once
// Time stamps of the engine's log lines.

#include <string>

namespace zembrik::engine {

// The local time as "HH:MM:SS.mmm", into `out`; returns `out`.
std::string& timeStampMillis(std::string& out);

} // namespace zembrik::engine
