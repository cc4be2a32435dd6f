/*
 * Turns results into text and passes each line to one process-wide sink, or to standard error
 * while none is set. A failed result goes through describe to logLine. Sink and context change
 * together under one mutex, so a line never meets a new sink with an old context.
 */
#include "analysis/engine_log.h"

#include <iostream>
#include <mutex>

namespace zembrik::engine {

namespace {

std::mutex sinkMutex;
LogSink currentSink = nullptr;
void* currentContext = nullptr;

} // namespace

std::string FileResult::describe() const
{
    std::string text = path;
    if (line > 0) text += ':' + std::to_string(line);
    if (!text.empty()) text += ": ";
    return text + message;
}

void setLogSink(LogSink sink, void* context)
{
    std::lock_guard lock(sinkMutex);
    currentSink = sink;
    currentContext = sink ? context : nullptr;
}

void logLine(std::string_view line) noexcept
{
    try {
        const std::string text(line);
        std::lock_guard lock(sinkMutex);
        // The sink runs with the lock held, so it must not call logLine or setLogSink itself:
        // std::mutex is not recursive.
        if (currentSink) {
            currentSink(text.c_str(), currentContext);
            return;
        }
        std::cerr << text << '\n';
    } catch (...) {
        // No memory or no lock: the line is lost, the reading goes on.
    }
}

void logResult(const FileResult& result) noexcept
{
    if (result.ok) return;
    try {
        logLine(result.describe());
    } catch (...) {}
}

} // namespace zembrik::engine
