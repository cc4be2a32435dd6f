#pragma once
// The batch mode's run log: "ZembrikOut.txt" in the working folder, emptied
// at each open, one time-stamped line per event. Writes while it is not open
// are dropped. UI thread only.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace zembrik {

inline constexpr const char* kRunLogName = "ZembrikOut.txt";

// Opens (and empties) the log in `folder`; false when it cannot be created,
// and the log then stays closed.
bool OpenRunLog(const std::filesystem::path& folder = ".");
void WriteRunLog(std::string_view text);
void CloseRunLog();
bool RunLogIsOpen();

// "Sun Dec 13 09:36:19 2026": the 24 characters of the C library's time text,
// in English whatever the locale.
std::string RunLogTimeStamp(std::time_t when);

} // namespace zembrik
