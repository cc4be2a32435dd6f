#include "platform/export_worker.h"

#include "model/number_text.h"
#include "model/store_status.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"
#include "platform/sitting_readers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <chrono>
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
inline constexpr UiTextRef kCountText{"NoForm", "ProgressDialogTexts", 2, "ss"};
// What the language puts between groups of three digits.
inline constexpr UiTextRef kDigitGroupText{"NoForm", "ProgressDialogTexts", 3};

std::u16string Grouped(int value, std::u16string_view separator)
{
    const std::u16string digits = FormatIntU(value);
    const std::size_t sign = !digits.empty() && digits.front() == u'-' ? 1 : 0;
    std::u16string out = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        if (i > sign && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The button in the session's language (Qt's own text is English).
QString CancelText()
{
    const std::u16string text = GetText(kCancelText);
    return text.empty() ? QProgressDialog::tr("Cancel") : toQString(text);
}

void SetUpDialog(QProgressDialog& dialog, ExportProgress& progress, int showAfterMs = kProgressShowAfterMs)
{
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(showAfterMs);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&progress] { progress.Cancel(); });
    // One value starts the dialog's own show timer; another would restart it.
    dialog.setValue(0);
}

// The dialog's label, with the count under it once the run has a total.
class CountShown {
public:
    CountShown(QProgressDialog& dialog, QString label, const ExportProgress& progress)
        : dialog_(dialog), label_(std::move(label)), progress_(progress), bar_(dialog.findChild<QProgressBar*>())
    {}

    // UI thread only.
    void update()
    {
        const int total = std::max(progress_.Total(), 0);
        const int done = std::clamp(progress_.Done(), 0, total);
        const QString note = progress_.Note();
        if (total == total_ && done == done_ && note == note_) return;
        QString text = label_;
        if (total > 0) text += QLatin1Char('\n') + ProgressCountText(done, total);
        if (!note.isEmpty()) text += QLatin1Char('\n') + note;
        dialog_.setLabelText(text);
        // The bar itself, not the dialog's setValue: that would start or
        // restart the dialog's show timer and take events in the middle of a
        // step. An empty range is the busy bar of a wait.
        if (bar_ != nullptr) {
            const int range = note.isEmpty() ? total : 0;
            if (range != bar_->maximum()) bar_->setRange(0, range);
            bar_->setValue(done);
        }
        total_ = total;
        done_ = done;
        note_ = note;
    }

private:
    QProgressDialog& dialog_;
    const QString label_;
    const ExportProgress& progress_;
    QProgressBar* bar_;
    int total_ = 0, done_ = 0;
    QString note_;
};

// Until the dialog shows, clicks and keys wait: the walk reads models the
// window could otherwise change. Once shown, it blocks the window itself.
QEventLoop::ProcessEventsFlags PumpFlags(const QProgressDialog& dialog)
{
    return dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

// The run on this thread, its dialog given a chance to paint first.
RunningExport* Pumped()
{
    RunningExport* running = tRunning;
    if (running != nullptr && running->pump) running->pump();
    return running;
}

} // namespace

void ExportStep()
{
    if (RunningExport* running = Pumped()) running->progress->Check(true);
}

void ExportSubStep()
{
    if (RunningExport* running = Pumped()) running->progress->Check(false);
}

void ExportTotal(int total)
{
    if (tRunning != nullptr) tRunning->progress->SetTotal(total);
}

void ExportWait(const QString& note, const std::function<void()>& wait)
{
    RunningExport* running = tRunning;
    if (running == nullptr) {
        wait();
        return;
    }
    ExportProgress& progress = *running->progress;
    progress.SetNote(note);
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    std::thread helper([&] {
        try {
            wait();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    // A run on the window's thread paints only when it is let to; a run on a
    // worker has the window's thread for that.
    while (!done) {
        if (running->pump) running->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    helper.join();
    progress.SetNote({});
    if (failure) std::rethrow_exception(failure);
    if (progress.Cancelled()) throw ExportCancelled();
}

int ExportDone() { return tRunning != nullptr ? tRunning->progress->Done() : 0; }

std::u16string GroupedCount(int value) { return Grouped(value, GetText(kDigitGroupText)); }

QString ProgressCountText(int done, int total)
{
    return toQString(FormatUiText(GetText(kCountText), {GroupedCount(done), GroupedCount(total)}));
}

bool ExportCancelledHere() { return tRunning != nullptr && tRunning->progress->Cancelled(); }

void EndExportProgress()
{
    RunningExport* running = tRunning;
    if (running == nullptr || !running->close) return;
    running->close();
    running->pump = nullptr; // nothing is left to paint or cancel
}

void ExportProgress::SetTotal(int total)
{
    // The count restarts before the new total shows.
    done_ = 0;
    total_ = std::max(total, 0);
}

QString ExportProgress::Note() const
{
    const std::lock_guard<std::mutex> lock(noteGuard_);
    return note_;
}

void ExportProgress::SetNote(const QString& note)
{
    const std::lock_guard<std::mutex> lock(noteGuard_);
    note_ = note;
}

void ExportProgress::Check(bool counted)
{
    ++steps_;
    if (counted && total_ > 0) ++done_;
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
    CountShown count(dialog, label, progress);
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
    while (!done) {
        count.update();
        loop.processEvents(PumpFlags(dialog) | QEventLoop::WaitForMoreEvents);
    }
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
    CountShown count(dialog, label, progress);
    QElapsedTimer sincePump;
    // Steps come far more often than the screen needs a frame.
    const RunningScope running(
        progress,
        [&dialog, &sincePump, &count] {
            if (sincePump.isValid() && sincePump.elapsed() < 30) return;
            count.update();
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
