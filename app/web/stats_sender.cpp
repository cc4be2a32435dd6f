/*
 * Posts the usage counters to the service from a worker and lets the window end that post.
 * StartSendStatsThread checks that a post is due, takes context and snapshot in the caller's
 * thread, and hands the uploader a lambda that does the request. The client and the abort flag are
 * shared with that lambda, which is how Abort reaches a transfer on the worker.
 */
#include "web/stats_sender.h"

#include "model/cipher_text.h"
#include "platform/http_client.h"
#include "web/service_endpoint.h"

#include <QMetaObject>
#include <QPointer>

namespace zembrik {

bool HasReadingsToReport(const ReadingCounters& counters)
{
    return counters.camera.AverageReadTime > 0 || counters.scanner.AverageReadTime > 0;
}

ServiceStats::ServiceStats(ServiceStatsHost host, QObject* parent)
    : QObject(parent), host_(std::move(host)), StatsHTTP(std::make_shared<HttpClient>(LoginHttpOptions("StatsHTTP"))),
      aborted_(std::make_shared<std::atomic<bool>>(false))
{
    QPointer<ServiceStats> self(this);
    uploader_ = std::make_unique<StatsUploader>([self](std::function<void()> task) {
        // Dropped once the window is gone.
        if (self) QMetaObject::invokeMethod(self.data(), std::move(task), Qt::QueuedConnection);
    });
}

ServiceStats::~ServiceStats()
{
    // The abort comes first because joining alone would wait for the whole transfer, up to its
    // time limit.
    Abort();
    uploader_.reset(); // joins the worker
}

void ServiceStats::Abort()
{
    // The flag is not cleared again, so after an abort no later start goes ahead.
    aborted_->store(true);
    StatsHTTP->cancel();
}

int ServiceStats::StartSendStatsThread()
{
    if (uploader_->running() || aborted_->load() || host_.counters == nullptr) return 1;
    if (!HasReadingsToReport(*host_.counters) || !host_.snapshot || !host_.context) return 1;
    UploadContext context = host_.context();
    // The lambda owns its context and shares client and flag, so the worker reads nothing from
    // host_.
    uploader_->setPost([client = StatsHTTP, aborted = aborted_, context](const std::string& cipherText) {
        HttpRequest request;
        request.url = ServiceSessionUrl(context.endpoint, context.sessionId);
        request.post = true;
        request.body = cipherText;
        // An abort between here and the transfer's start must still end it.
        request.stop = aborted;
        PrepareHttpClient(*client, context.proxy ? &*context.proxy : nullptr, context.endpoint.limits);
        const HttpReply reply = client->perform(request);
        // The reply is deciphered and not looked at further.
        if (reply.ok) (void)DecryptText(reply.body);
    });
    StatsSnapshot snapshot = host_.snapshot();
    snapshot.counters = *host_.counters;
    return uploader_->StartSendStatsThread(snapshot, *host_.counters, host_.logFolder);
}

} // namespace zembrik
