#pragma once
// Runs one upload on a client's worker and waits for it while the window
// keeps painting and shows "text (k / n)" before each chunk. Meanwhile the
// application takes no input but Esc, which ends the upload: later chunks
// are not sent and the outcome is a failure.

#include "web/upload_exchange.h"

#include <QObject>

#include <atomic>
#include <functional>

class QStatusBar;

namespace zembrik {

class UploadWaiter : public QObject {
public:
    UploadWaiter(HttpClient& client, QStatusBar* bar, QObject* parent = nullptr);

    void setStatusBar(QStatusBar* bar) { bar_ = bar; }
    void cancel();
    bool cancelled() const { return cancelled_; }

    // `beforeChunk` runs before chunk k of n goes (after the progress text).
    UploadOutcome run(std::vector<std::string> chunks, const UploadRules& rules, const UploadContext& context,
                      const UploadProgress& beforeChunk = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HttpClient& client_;
    QStatusBar* bar_ = nullptr;
    bool cancelled_ = false;
    std::shared_ptr<std::atomic<bool>> stop_;
};

} // namespace zembrik
