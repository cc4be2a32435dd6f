#include "scanning/scanner_progress.h"

#include <charconv>
#include <cstdio>

namespace zembrik {
namespace {

// "%4.1f" without the locale.
std::string Fixed1(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
    std::string text(buffer, end);
    if (text.size() < 4) text.insert(0, 4 - text.size(), ' ');
    return text;
}

std::string Two(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

} // namespace

void CountScannerThreadStart(CounterGroup& c, long long now) { CountThreadStart(c, now); }

void CountScannerRead(CounterGroup& c, long long now)
{
    if (c.LastThreadTime <= 0) return;
    ++c.ReadCount;
    c.TotalReadTime += static_cast<double>(now - c.LastThreadTime);
    c.AverageReadTime = c.TotalReadTime / c.ReadCount;
}

std::string BatchProgressLine(const CounterGroup& c, int batchFileCount, bool finalLine)
{
    if (batchFileCount == 0) return std::to_string(c.ReadCount);
    const double percent = c.ReadCount * 100.0 / batchFileCount;
    const int remaining = batchFileCount - c.ReadCount;
    const double ratio = c.ReadCount > 0 ? static_cast<double>(c.ThreadCreateCount) / c.ReadCount : 1.0;
    const double secondsLeft = remaining * ratio * c.AverageThreadServiceTime;
    // Whole numbers: fractions of a minute lose a second to rounding (70 s
    // would show as 00:01:09).
    const long long wholeSeconds = static_cast<long long>(secondsLeft);
    const int seconds = static_cast<int>(wholeSeconds % 60);
    const int minutes = static_cast<int>(wholeSeconds / 60 % 60);
    const int hours = static_cast<int>(wholeSeconds / 3600);
    std::string line = std::to_string(c.ReadCount) + " files - (" + Fixed1(percent) + " percent), approx. " +
                       Two(hours) + ":" + Two(minutes) + ":" + Two(seconds) + " left";
    if (!finalLine) line += ", " + Fixed1(ratio) + ", " + Fixed1(c.AverageThreadServiceTime);
    return line;
}

} // namespace zembrik
