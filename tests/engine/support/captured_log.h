#pragma once
// Routes the engine's messages into a list for one scope.

#include "analysis/engine_log.h"

#include <string>
#include <string_view>
#include <vector>

namespace zembrik::test {

class CapturedLog {
public:
    CapturedLog() { engine::setLogSink(&CapturedLog::take, this); }
    ~CapturedLog() { engine::setLogSink(nullptr, nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Whether some line holds every one of `parts`.
    bool has(std::initializer_list<std::string_view> parts) const
    {
        for (const std::string& line : lines_) {
            bool all = true;
            for (std::string_view p : parts) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

private:
    static void take(const char* line, void* self) { static_cast<CapturedLog*>(self)->lines_.emplace_back(line); }
    std::vector<std::string> lines_;
};

} // namespace zembrik::test
