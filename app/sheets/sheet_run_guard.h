#pragma once
// What every answer-sheet PDF command shares: the clock of its file names,
// and a guard that brings the cursor and the status text back however the
// command ends. UI thread only.

#include "sheets/sheet_models.h"

#include <QString>

#include <functional>

namespace zembrik {

// The local time now.
RunMoment Now();

class RunGuard {
public:
    explicit RunGuard(std::function<void(const QString&)> status);
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    // The hourglass, until the guard ends.
    void Busy();

private:
    std::function<void(const QString&)> status_;
    bool busy_ = false;
};

} // namespace zembrik
