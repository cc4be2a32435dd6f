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
#include <mutex>

class QWidget;

namespace zembrik {

// Thrown by ExportStep once Cancel was pressed; the walk unwinds before any
// file is written. Deliberately not a std::exception: a section's guard that
// catches those to go on with the next section must not swallow Cancel.
struct ExportCancelled final {};

// How long a run goes before its dialog shows: a shorter wait is over before
// the user has looked up.
inline constexpr int kProgressShowAfterMs = 500;

class ExportProgress {
public:
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }
    // Every step, counted or not.
    int Steps() const { return steps_; }
    // Called on the worker at each step (tests cancel from here).
    std::function<void(ExportProgress&)> onStep;

    // The count the dialog shows, "Done() of Total()": the counted steps
    // since the total was set. No total (0), no count.
    int Total() const { return total_; }
    int Done() const { return done_; }
    void SetTotal(int total);

    // What the dialog says under the count while a wait without steps runs
    // (ExportWait); empty: nothing.
    QString Note() const;
    void SetNote(const QString& note);

private:
    friend void ExportStep();
    friend void ExportSubStep();
    // Counts one step; throws ExportCancelled when Cancel was pressed.
    void Check(bool counted);

    std::atomic<bool> cancelled_{false};
    std::atomic<int> steps_{0};
    std::atomic<int> total_{0};
    std::atomic<int> done_{0};
    mutable std::mutex noteGuard_;
    QString note_;
};

// Runs `work` on a worker thread and returns when it ends, rethrowing what
// it threw. Meanwhile the UI thread keeps painting and, once the work has
// taken half a second, shows a window-modal QProgressDialog whose Cancel sets
// the progress's flag and which counts the steps once a total is set. Without a QApplication (batch mode, tools) the
// work runs in place.
void RunExportWork(QWidget* parent, const QString& label, ExportProgress& progress, const std::function<void()>& work);

// Runs `work` on the window's thread behind the same dialog, for writers
// that draw with the widget style or end in a box. The dialog paints and
// takes Cancel only at ExportStep, so a walk calls it between frames or
// sheets. It shows once the work has taken `showAfterMs`. Without a
// QApplication the work runs as it is.
void RunExportOnWindow(QWidget* parent, const QString& label, ExportProgress& progress,
                       const std::function<void()>& work, int showAfterMs = kProgressShowAfterMs);
// The same with a dialog of its own; false when Cancel ended the work.
bool RunCancellableOnWindow(QWidget* parent, const QString& label, const std::function<void()>& work,
                            int showAfterMs = kProgressShowAfterMs);

// A step of the export running on this thread (either kind above): lets the
// dialog paint, counts the step (toward the total when one is set) and
// throws ExportCancelled once Cancel was pressed. Outside such a run it does
// nothing.
void ExportStep();
// The same within one counted step (a frame of a pupil's card): the count
// stays where it is.
void ExportSubStep();
// The run on this thread is about to take `total` counted steps (pupils,
// sheets, classes): its dialog shows "3,200 of 10,000" from here on, from
// none done. 0 ends the count. Outside a run it does nothing.
void ExportTotal(int total);

// "3,200 of 10,000" in the session's language, the numbers grouped as it
// writes them.
QString ProgressCountText(int done, int total);
// A count with its digits grouped as the session's language writes them
// ("10.000", "10,000").
std::u16string GroupedCount(int value);

// Work that takes no steps and runs long (a library packing a file): it
// runs on a helper thread while the dialog of the run on this thread keeps
// painting, `note` under its count and its bar busy. Cancel stays live:
// pressed meanwhile, it throws ExportCancelled once `wait` has ended (the
// work itself cannot be stopped half-way). Outside a run `wait` runs as it is.
void ExportWait(const QString& note, const std::function<void()>& wait);

// The counted steps of the run on this thread since its total was set; 0
// outside a run.
int ExportDone();

// Whether Cancel was pressed in the export running on this thread: its
// finish then neither tells nor opens anything.
bool ExportCancelledHere();

// The export running on this thread has done its work: its dialog closes
// before the finish step shows its box. Outside such a run it does nothing.
void EndExportProgress();

} // namespace zembrik
