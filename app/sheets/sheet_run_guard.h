#pragma once
// What every answer-sheet PDF command shares: the clock of its file names,
// and a guard that brings the cursor and the status text back however the
// command ends. UI thread only.

#include "sheets/sheet_models.h"
#include "sheets/sheet_run.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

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
    // The status line the run leaves behind, instead of an empty one.
    void Leave(const QString& text) { left_ = text; }

private:
    std::function<void(const QString&)> status_;
    QString left_;
    bool busy_ = false;
};

// A sheet command asks for its options only once its tab has a form chosen:
// false after the box that says a form must be chosen first.
bool FormChosenOrSaid(bool chosen, QWidget* parent);

// What a tab's host gives every run alike: the report folder, the lists and
// their chosen students, the stored shift, the clock, the window and the
// status line, with the app's file opener and dialogs.
void ApplyRunHost(SheetRunInputs& in, const std::filesystem::path& logFolder, const ListRegistry* lists,
                  std::vector<int> studentIds, const int* econoX, const int* econoY, RunMoment moment, QWidget* page,
                  std::function<void(const QString&)> showStatus);

template <class Host>
void ApplyRunHost(SheetRunInputs& in, const Host& host)
{
    ApplyRunHost(in, host.logFolder, host.lists, host.collectStudentIds ? host.collectStudentIds() : std::vector<int>{},
                 host.econoX, host.econoY, host.now ? host.now() : Now(), host.page, host.showStatus);
}

} // namespace zembrik
