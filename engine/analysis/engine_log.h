#pragma once
// How the engine reports: loads and writes answer with a FileResult, and every message
// goes to one sink that the program can route (standard error until then).

#include <string>
#include <string_view>

namespace zembrik::engine {

// The outcome of reading a settings file or store, or of writing a file.
struct FileResult {
    bool ok = true;
    std::string path;
    int line = 0; // 0 when the fault has no line
    std::string message;

    explicit operator bool() const { return ok; }

    static FileResult failure(std::string path, int line, std::string message)
    {
        return FileResult{false, std::move(path), line, std::move(message)};
    }
    // "path:line: message", the line left out when there is none.
    std::string describe() const;
};

using LogSink = void (*)(const char* line, void* context);

// Routes every later message to `sink` (null: back to standard error).
// Safe to call while engines run on other threads.
void setLogSink(LogSink sink, void* context);

// One line of text, without its line end. A line that cannot be delivered
// is lost; logging never throws.
void logLine(std::string_view line) noexcept;
// Logs a failed result; an ok result is not logged.
void logResult(const FileResult& result) noexcept;

} // namespace zembrik::engine
