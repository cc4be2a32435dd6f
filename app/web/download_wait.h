#pragma once
// Runs one download on a client's worker and waits for it while the window
// keeps painting: the walk runs on the worker, its effects reach the lists
// on the UI thread. Meanwhile the application takes no input but Esc, which
// cancels the download; a cancelled download gives nothing to the lists.

#include "web/service_downloads.h"

#include <QObject>

#include <functional>

class QStatusBar;

namespace zembrik {

class DownloadWaiter : public QObject {
public:
    // Status texts of the client's course go to `bar` (may be null).
    DownloadWaiter(HttpClient& client, QStatusBar* bar, QObject* parent = nullptr);

    // The flag the commands of this waiter check before their effects.
    const CancelFlag& cancelFlag() const { return cancelled_; }
    bool cancelled() const { return cancelled_->load(); }
    // Cancels the download that runs, and every later one.
    void cancel();
    // A fresh start after a cancelled run.
    void reset();
    void setStatusBar(QStatusBar* bar) { bar_ = bar; }

    // Runs the command and returns when it completed or was cancelled.
    DownloadOutcome run(const DownloadCommand& command, const DownloadContext& context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HttpClient& client_;
    QStatusBar* bar_ = nullptr;
    CancelFlag cancelled_;
};

} // namespace zembrik
