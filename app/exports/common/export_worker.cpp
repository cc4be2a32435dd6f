#include "exports/common/export_worker.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <thread>

namespace zembrik {

void ExportProgress::Check()
{
    ++steps_;
    if (onStep) onStep(*this);
    if (cancelled_) throw ExportCancelled();
}

void RunExportWork(QWidget* parent, const QString& label, ExportProgress& progress, const std::function<void()>& work)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        work();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QProgressDialog dialog(label, QProgressDialog::tr("Cancel"), 0, 0, parent);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(1000);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&progress] { progress.Cancel(); });
    // One value starts the dialog's own show timer; another would restart it.
    dialog.setValue(0);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    // Until the dialog shows, clicks and keys wait: the walk reads models the
    // window could otherwise change. Once shown, it blocks the window itself.
    QTimer tick;
    tick.start(50);
    while (!done) {
        const QEventLoop::ProcessEventsFlags flags =
            dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
        loop.processEvents(flags | QEventLoop::WaitForMoreEvents);
    }
    worker.join();
    dialog.reset();
    if (failure) std::rethrow_exception(failure);
}

} // namespace zembrik
