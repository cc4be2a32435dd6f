/*
 * Formats the current local time as text, letting strftime write the whole seconds and appending
 * the milliseconds behind them.
 */
#include "analysis/time_stamp.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zembrik::engine {

std::string& timeStampMillis(std::string& out)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // Eight characters of time, four of milliseconds and the terminator take 13 bytes.
    char buffer[20];
    const size_t n = std::strftime(buffer, sizeof buffer, "%T", &local);
    std::snprintf(buffer + n, sizeof buffer - n, ".%03d", static_cast<int>(millis));
    out = buffer;
    return out;
}

} // namespace zembrik::engine
