#pragma once
// Long exports run their walk over the models on a worker thread while the
// window shows a progress dialog with Cancel. The worker never touches a
// widget: whatever it must tell the user it hands back for the UI thread.
// While either kind runs, reading results wait (sitting_readers.h).
//
// Usage:
//
//     ExportProgress progress;
//     RunExportWork(parent, label, progress, [&] {
//         for (...) { ExportStep(); ...one frame or section... }
//     });
//     if (progress.Cancelled()) ...nothing was written...

#include <QString>

#include <atomic>
#include <functional>

class QWidget;

namespace zembrik {

// Thrown by ExportStep once Cancel was pressed; the walk unwinds before any
// file is written. Deliberately not a std::exception: a section's guard that
// catches those to go on with the next section must not swallow Cancel.
struct ExportCancelled final {};

class ExportProgress {
public:
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    int Steps() const { return steps_; }
    // Called on the worker at each step (tests cancel from here).
    std::function<void(ExportProgress&)> onStep;

private:
    friend void ExportStep();
    // Counts one step; throws ExportCancelled when Cancel was pressed.
    void Check();

    std::atomic<bool> cancelled_{false};
    std::atomic<int> steps_{0};
};

// Runs `work` on a worker thread and returns when it ends, rethrowing what
// it threw. Meanwhile the UI thread keeps painting and, once the work has
// taken a second, shows a window-modal QProgressDialog whose Cancel sets
// the progress's flag. Without a QApplication (batch mode, tools) the work runs in place.
void RunExportWork(QWidget* parent, const QString& label, ExportProgress& progress, const std::function<void()>& work);

// Runs `work` on the window's thread behind the same dialog, for writers
// that draw with the widget style or end in a box. The dialog paints and
// takes Cancel only at ExportStep, so a walk calls it between frames or
// sheets. It shows once the work has taken `showAfterMs`. Without a
// QApplication the work runs as it is.
void RunExportOnWindow(QWidget* parent, const QString& label, ExportProgress& progress,
                       const std::function<void()>& work, int showAfterMs = 1000);
// The same with a dialog of its own; false when Cancel ended the work.
bool RunCancellableOnWindow(QWidget* parent, const QString& label, const std::function<void()>& work,
                            int showAfterMs = 1000);

// A step of the export running on this thread (either kind above): lets the
// dialog paint, counts the step and throws ExportCancelled once Cancel was
// pressed. Outside such a run it does nothing.
void ExportStep();

// Whether Cancel was pressed in the export running on this thread: its
// finish then neither tells nor opens anything.
bool ExportCancelledHere();

// The export running on this thread has done its work: its dialog closes
// before the finish step shows its box. Outside such a run it does nothing.
void EndExportProgress();

} // namespace zembrik
