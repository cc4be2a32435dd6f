#include "platform/export_worker.h"

#include "model/store_status.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"
#include "platform/sitting_readers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <thread>
#include <utility>

namespace zembrik {

namespace {

// The export running on this thread, and how its dialog gets to paint.
struct RunningExport {
    ExportProgress* progress = nullptr;
    std::function<void()> pump;
    std::function<void()> close;
};
thread_local RunningExport* tRunning = nullptr;

struct RunningScope {
    RunningExport state;
    RunningExport* outer;
    explicit RunningScope(ExportProgress& p, std::function<void()> pump = {}, std::function<void()> close = {})
        : state{&p, std::move(pump), std::move(close)}, outer(tRunning)
    {
        tRunning = &state;
    }
    ~RunningScope() { tRunning = outer; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

inline constexpr UiTextRef kCancelText{"NoForm", "ProgressDialogTexts", 1};

// The button in the session's language (Qt's own text is English).
QString CancelText()
{
    const std::u16string text = GetText(kCancelText);
    return text.empty() ? QProgressDialog::tr("Cancel") : toQString(text);
}

void SetUpDialog(QProgressDialog& dialog, ExportProgress& progress, int showAfterMs = 1000)
{
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(showAfterMs);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&progress] { progress.Cancel(); });
    // One value starts the dialog's own show timer; another would restart it.
    dialog.setValue(0);
}

// Until the dialog shows, clicks and keys wait: the walk reads models the
// window could otherwise change. Once shown, it blocks the window itself.
QEventLoop::ProcessEventsFlags PumpFlags(const QProgressDialog& dialog)
{
    return dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

} // namespace

void ExportStep()
{
    RunningExport* running = tRunning;
    if (running == nullptr) return;
    if (running->pump) running->pump();
    running->progress->Check();
}

bool ExportCancelledHere() { return tRunning != nullptr && tRunning->progress->Cancelled(); }

void EndExportProgress()
{
    RunningExport* running = tRunning;
    if (running == nullptr || !running->close) return;
    running->close();
    running->pump = nullptr; // nothing is left to paint or cancel
}

void ExportProgress::Check()
{
    ++steps_;
    if (onStep) onStep(*this);
    if (cancelled_) throw ExportCancelled();
}

void RunExportWork(QWidget* parent, const QString& label, ExportProgress& progress, const std::function<void()>& work)
{
    const SittingsReadScope reading;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        const RunningScope running(progress);
        work();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QProgressDialog dialog(label, CancelText(), 0, 0, parent);
    SetUpDialog(dialog, progress);
    std::thread worker([&] {
        try {
            const RunningScope running(progress);
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    QTimer tick;
    tick.start(50);
    while (!done) loop.processEvents(PumpFlags(dialog) | QEventLoop::WaitForMoreEvents);
    worker.join();
    dialog.reset();
    if (failure) std::rethrow_exception(failure);
}

void RunExportOnWindow(QWidget* parent, const QString& label, ExportProgress& progress,
                       const std::function<void()>& work, int showAfterMs)
{
    const SittingsReadScope reading;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        const RunningScope running(progress);
        work();
        return;
    }
    QProgressDialog dialog(label, CancelText(), 0, 0, parent);
    SetUpDialog(dialog, progress, showAfterMs);
    QElapsedTimer sincePump;
    // Steps come far more often than the screen needs a frame.
    const RunningScope running(
        progress,
        [&dialog, &sincePump] {
            if (sincePump.isValid() && sincePump.elapsed() < 30) return;
            QCoreApplication::processEvents(PumpFlags(dialog));
            sincePump.start();
        },
        // The finish step's box must not open under the dialog, whose
        // window-modality would take its clicks.
        [&dialog] {
            dialog.reset(); // also stops the timer that would show it later
            dialog.hide();
        });
    work();
    dialog.reset();
}

bool RunCancellableOnWindow(QWidget* parent, const QString& label, const std::function<void()>& work, int showAfterMs)
{
    ExportProgress progress;
    try {
        RunExportOnWindow(parent, label, progress, work, showAfterMs);
    } catch (const ExportCancelled&) {
        return false;
    }
    return true;
}

} // namespace zembrik
