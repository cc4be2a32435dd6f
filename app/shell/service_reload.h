#pragma once
// The main window's reload of all service data: the schools, then the exam
// details, then their merge, each step started when the one before it
// succeeded, over the window's ResultsHTTP client. The window keeps painting;
// Esc cancels, and the reload then fails with nothing merged.

#include "model/download_merges.h"
#include "web/download_wait.h"

#include <QObject>

#include <functional>
#include <memory>

namespace zembrik {

class HttpClient;
class MainWin;

class ServiceReload : public QObject {
public:
    explicit ServiceReload(MainWin& window);
    ~ServiceReload() override;

    // 1 when every step succeeded, else 4.
    int ReloadAllFromInternet(int studentUpdate);
    // The course-tree thread; none yet, so there is nothing to start.
    int StartReloadTopicsThread() { return 1; }

    HttpClient& client() { return *ResultsHTTP; }
    DownloadWaiter& waiter() { return *waiter_; }
    // Runs once per step before it starts (tests cancel here).
    std::function<void(int step)> beforeStep;

private:
    DownloadContext Context() const;

    MainWin& window_;
    std::unique_ptr<HttpClient> ResultsHTTP;
    DownloadWaiter* waiter_ = nullptr;
};

} // namespace zembrik
