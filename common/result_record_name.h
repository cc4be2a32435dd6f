#pragma once
// The names of a reading run's result files. The program's runs and the
// engine console's name them by the moment they started; a claim journal in
// the scan folder is followed only when it names one of them.

#include <ctime>
#include <string>
#include <string_view>

namespace zembrik {

inline constexpr std::string_view kResultRecordHead = "TaramaSonucu";

// "<head>_YYYYMMDDhhmmss.txt"; from `serial` 2 on "_<serial>" follows the time.
std::string ResultRecordFileName(std::string_view head, const std::tm& started, int serial = 1);

// Whether `name` is a result file's name as ResultRecordFileName gives it
// with kResultRecordHead.
bool IsResultRecordFileName(std::string_view name);

} // namespace zembrik
