/*
 * Turns an asynchronous download into a blocking call: run starts the command, then sits in a
 * nested event loop until the completion callback quits it. An event filter on the whole
 * application swallows input meanwhile. One shared flag carries a cancel; it is tested before the
 * start and again after the loop.
 */
#include "web/download_wait.h"

#include "model/list_registry.h"
#include "web/http_status_text.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QStatusBar>

#include <memory>

namespace zembrik {

DownloadWaiter::DownloadWaiter(HttpClient& client, QStatusBar* bar, QObject* parent)
    : QObject(parent), client_(client), bar_(bar), cancelled_(std::make_shared<std::atomic<bool>>(false))
{}

void DownloadWaiter::cancel()
{
    cancelled_->store(true);
    client_.cancel();
}

// Swaps in a new flag instead of clearing the old one, so a command that still holds the old
// pointer goes on seeing its cancel.
void DownloadWaiter::reset() { cancelled_ = std::make_shared<std::atomic<bool>>(false); }

bool DownloadWaiter::eventFilter(QObject* watched, QEvent* event)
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

DownloadOutcome DownloadWaiter::run(const DownloadCommand& command, const DownloadContext& context)
{
    DownloadOutcome cancelled;
    cancelled.error = "cancelled";
    if (this->cancelled()) return cancelled;
    // Shared with the callback, and wake turns null with the loop, so a late call touches nothing
    // on a stack that is gone.
    auto outcome = std::make_shared<DownloadOutcome>();
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    QPointer<QEventLoop> wake(&loop);
    std::function<void(HttpEvent)> events;
    if (bar_ != nullptr) events = StatusBarRelay(bar_, context.endpoint.ServiceHost.str());
    const bool started = StartDownload(
        client_, command, context, Lists(), this,
        [outcome, done, wake](DownloadOutcome o) {
            *outcome = std::move(o);
            *done = true;
            if (wake) wake->quit();
        },
        events);
    if (!started) {
        DownloadOutcome busy;
        busy.statusText = WebFailureText(context.endpoint.ServiceHost.view(), context.fullStop);
        busy.error = "the client is busy";
        return busy;
    }
    qApp->installEventFilter(this);
    // The callback may already have run inside StartDownload; its quit would then be lost and exec
    // would never return.
    if (!*done) loop.exec();
    qApp->removeEventFilter(this);
    if (this->cancelled()) return cancelled;
    return *outcome;
}

} // namespace zembrik
