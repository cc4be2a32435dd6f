/*
 * Makes the asynchronous upload look like a blocking call. run() starts it with StartUpload, then
 * spins a local event loop until the done callback stores the outcome and quits that loop.
 * Meanwhile the waiter filters the application's events, and Esc leads to cancel(), which both
 * raises the shared stop flag and cancels the client.
 */
#include "web/upload_wait.h"

#include "platform/qt_text.h"
#include "web/http_status_text.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QStatusBar>

#include <memory>

namespace zembrik {

UploadWaiter::UploadWaiter(HttpClient& client, QStatusBar* bar, QObject* parent)
    : QObject(parent), client_(client), bar_(bar)
{}

void UploadWaiter::cancel()
{
    cancelled_ = true;
    // The flag covers the gap between two chunks, when the client has no request to cancel. It is
    // null before the first run.
    if (stop_) stop_->store(true);
    client_.cancel();
}

bool UploadWaiter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancel();
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Close:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

UploadOutcome UploadWaiter::run(std::vector<std::string> chunks, const UploadRules& rules, const UploadContext& context,
                                const UploadProgress& beforeChunk)
{
    cancelled_ = false;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // Shared with the callback, so a call that comes after run() has returned still writes to live
    // memory; wake is null by then.
    auto outcome = std::make_shared<UploadOutcome>();
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    QPointer<QEventLoop> wake(&loop);
    QPointer<QStatusBar> bar(bar_);
    UploadContext stoppable = context;
    // Esc between two chunks: the next one fails at once.
    stoppable.stop = stop_;
    const UploadProgress progress = [bar, beforeChunk](int k, int n) {
        if (bar) bar->showMessage(toQString(UploadPartText(k, n)));
        if (beforeChunk) beforeChunk(k, n);
    };
    std::function<void(HttpEvent)> events;
    if (bar_ != nullptr) events = StatusBarRelay(bar_, context.endpoint.ServiceHost.str());
    const bool started = StartUpload(
        client_, std::move(chunks), rules, stoppable, this,
        [outcome, done, wake](UploadOutcome o) {
            *outcome = std::move(o);
            *done = true;
            if (wake) wake->quit();
        },
        progress, events);
    if (!started) {
        UploadOutcome busy;
        busy.failed = true;
        busy.error = "the client is busy";
        busy.statusText = WebFailureText(context.endpoint.ServiceHost.view(), true);
        return busy;
    }
    qApp->installEventFilter(this);
    // A quit() given before exec() would be lost, so the loop is entered only while the outcome is
    // outstanding.
    if (!*done) loop.exec();
    qApp->removeEventFilter(this);
    // Esc may land when the last reply is already in; the outcome is then turned into a failure
    // all the same.
    if (cancelled_ && !outcome->failed) {
        outcome->failed = true;
        outcome->acknowledged = false;
        outcome->error = "cancelled";
        outcome->statusText = WebFailureText(context.endpoint.ServiceHost.view(), true);
    }
    return *outcome;
}

} // namespace zembrik
