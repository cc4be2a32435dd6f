#pragma once
// The usage statistics upload of the main window: a start posts the
// snapshot on a worker with the window's StatsHTTP client when readings were
// made since the last post; one post at a time; program exit ends a post
// that runs and waits for its worker. Nothing about it is shown.

#include "model/usage_statistics.h"
#include "web/upload_exchange.h"

#include <QObject>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

namespace zembrik {

struct ServiceStatsHost {
    // Taken on the UI thread when a start goes ahead; the counters are
    // filled in from `counters`.
    std::function<StatsSnapshot()> snapshot;
    ReadingCounters* counters = nullptr;
    std::filesystem::path logFolder;
    std::function<UploadContext()> context;
};

// Readings were made since the last post.
bool HasReadingsToReport(const ReadingCounters& counters);

class ServiceStats : public QObject {
public:
    explicit ServiceStats(ServiceStatsHost host, QObject* parent = nullptr);
    // Aborts a running post and joins its worker.
    ~ServiceStats() override;

    // Always 1; starts nothing while a post runs or with nothing to report.
    int StartSendStatsThread();
    // Ends a running post at once (program exit).
    void Abort();
    bool running() const { return uploader_->running(); }

private:
    ServiceStatsHost host_;
    std::shared_ptr<HttpClient> StatsHTTP;
    std::shared_ptr<std::atomic<bool>> aborted_;
    std::unique_ptr<StatsUploader> uploader_;
};

} // namespace zembrik
