#pragma once
// The batch mode's run log: "ZembrikOut.txt" in the working folder, one
// time-stamped line per event; each open appends a run under a header line. Writes while it is not open
// are dropped. UI thread only.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace zembrik {

inline constexpr const char* kRunLogName = "ZembrikOut.txt";
inline constexpr const char* kRunLogHeader = "===== Zembrik batch run =====";

// Opens the log in `folder` for a new run, after the earlier runs' lines; false when it cannot be created,
// and the log then stays closed.
bool OpenRunLog(const std::filesystem::path& folder = ".");
void WriteRunLog(std::string_view text);
void CloseRunLog();
bool RunLogIsOpen();

// "Sun Dec 13 09:36:19 2026": the 24 characters of the C library's time text,
// in English whatever the locale.
std::string RunLogTimeStamp(std::time_t when);

} // namespace zembrik
