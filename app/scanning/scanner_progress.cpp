/*
 * Turns the counters of scanner thread starts and good reads into the batch run's progress text.
 * Starts and reads are counted separately, because a file may need more than one start; their
 * ratio scales the estimate of the time left. Text goes through the language table, with numbers
 * formatted beforehand.
 */
#include "scanning/scanner_progress.h"

#include "model/ui_text_tables.h"
#include "model/utf.h"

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
    // Pads to four characters: 7.5 becomes " 7.5", while 100.0 stays as it is.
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

std::string BatchRunText(BatchRunLine line, std::u16string_view english, const std::vector<UiTextArg>& args)
{
    std::u16string text = GetText("NoForm", "BatchRunTexts", line);
    if (text.empty()) text = english;
    return Utf16ToUtf8(FormatUiText(text, args));
}

void CountScannerThreadStart(CounterGroup& c, long long now) { CountThreadStart(c, now); }

void CountScannerRead(CounterGroup& c, long long now)
{
    // With no thread start to measure from, the read is left out of the count as well as the
    // average.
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
    // With 8 of 40 files read in 10 starts and 2 s per start, 32 files remain at a ratio of 1.25,
    // giving 80 s, shown as 00:01:20. Before the first read the ratio is taken as 1.
    const double secondsLeft = remaining * ratio * c.AverageThreadServiceTime;
    // Whole numbers: fractions of a minute lose a second to rounding (70 s
    // would show as 00:01:09).
    const long long wholeSeconds = static_cast<long long>(secondsLeft);
    const int seconds = static_cast<int>(wholeSeconds % 60);
    const int minutes = static_cast<int>(wholeSeconds / 60 % 60);
    // Hours don't wrap at a day: 90000 s shows as 25:00:00.
    const int hours = static_cast<int>(wholeSeconds / 3600);
    std::string line = BatchRunText(kBatchLineProgress, u"%d files - (%s percent), approx. %s left",
                                    {std::int64_t{c.ReadCount}, Utf8ToUtf16(Fixed1(percent)),
                                     Utf8ToUtf16(Two(hours) + ":" + Two(minutes) + ":" + Two(seconds))});
    if (!finalLine) line += ", " + Fixed1(ratio) + ", " + Fixed1(c.AverageThreadServiceTime);
    return line;
}

} // namespace zembrik
