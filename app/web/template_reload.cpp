/*
 * Runs the template downloads on a thread of their own and brings the result back to the thread of
 * the TemplateReload object. A start prepares two HTTP clients, copies the change labels and
 * launches the thread, which ends by queueing ReloadTemplatesThreadTerminate. That handler joins
 * the thread, drops the worker, applies the data and reports. worker_ is set from the start until
 * the handler runs, which keeps a second download out; failed preparation takes the same way
 * through the handler.
 */
#include "web/template_reload.h"

#include "model/ui_text_tables.h"
#include "web/http_status_text.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <memory>

namespace zembrik {

struct TemplateReload::Worker {
    HttpClient templatesHttp;
    HttpClient pictureHttp;
    // Set when the window goes: the running request ends and no further one
    // starts, even one about to start as it is set.
    std::shared_ptr<std::atomic<bool>> stopping = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;

    HttpReply perform(HttpClient& client, HttpRequest request)
    {
        request.stop = stopping;
        return client.perform(request);
    }

    explicit Worker(const HttpClientOptions& options) : templatesHttp(options), pictureHttp(PictureOptions(options)) {}
    static HttpClientOptions PictureOptions(HttpClientOptions options)
    {
        options.name = "TemplatePicturesHTTP";
        return options;
    }
    ~Worker()
    {
        // The flag goes up before the join, which would otherwise wait for the remaining downloads
        // to run their course. Only after the join can the clients go, since the thread uses them
        // through a raw pointer to this Worker.
        stopping->store(true);
        if (thread.joinable()) thread.join();
    }
};

TemplateReload::TemplateReload(TemplateReloadHost host, QObject* parent) : QObject(parent), host_(std::move(host)) {}

// Defined here because unique_ptr needs the complete Worker to destroy it.
TemplateReload::~TemplateReload() = default;

bool TemplateReload::StartReloadTemplatesThread(TemplateDownloadSettings settings)
{
    if (worker_) return true;
    worker_ = std::make_unique<Worker>(host_.templatesHttp);
    Worker* w = worker_.get();
    QPointer<TemplateReload> self(this);
    try {
        const InternetSettings* proxy = settings.context.proxy ? &*settings.context.proxy : nullptr;
        PrepareHttpClient(w->templatesHttp, proxy, settings.context.endpoint.limits);
        PrepareHttpClient(w->pictureHttp, proxy, settings.context.endpoint.limits);
    } catch (const std::exception&) {
        // Every step fails as a request that could not be made would.
        TemplateDownloads failed;
        const std::u16string text = WebFailureText(settings.context.endpoint.ServiceHost.view(), false);
        // Only one step carries the text, so the handler shows it once, not three times.
        failed.changes.statusText = text;
        QMetaObject::invokeMethod(
            this,
            [self, failed]() mutable {
                if (self) self->ReloadTemplatesThreadTerminate(std::move(failed));
            },
            Qt::QueuedConnection);
        return true;
    }
    if (host_.lists != nullptr) {
        settings.labels.clear();
        for (const ChangeLabel* l = host_.lists->ChangeLabels.head; l; l = l->next) {
            ChangeLabel copy = *l;
            // The copies are made before the thread starts and lose their links, so the worker
            // cannot follow them into the live list.
            copy.next = copy.prev = nullptr;
            settings.labels.push_back(copy);
        }
    }
    w->thread = std::thread([self, w, settings = std::move(settings)] {
        TemplateDownloads downloads = RunTemplateDownloads(
            settings, [w](const HttpRequest& r) { return w->perform(w->templatesHttp, r); },
            [w](const HttpRequest& r) { return w->perform(w->pictureHttp, r); });
        // The window waits for this thread before it goes, so `self` is
        // alive here; the queued call checks again when it runs.
        QMetaObject::invokeMethod(
            self.data(),
            [self, downloads = std::move(downloads)]() mutable {
                if (self) self->ReloadTemplatesThreadTerminate(std::move(downloads));
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TemplateReload::ReloadTemplatesThreadTerminate(TemplateDownloads downloads)
{
    // After failed preparation there is no thread to join. The reset makes running() false before
    // the callbacks below, so `finished` may start the next download.
    if (worker_ && worker_->thread.joinable()) worker_->thread.join();
    worker_.reset();
    for (const TemplateStepResult* step : {static_cast<const TemplateStepResult*>(&downloads.generic),
                                           static_cast<const TemplateStepResult*>(&downloads.masks),
                                           static_cast<const TemplateStepResult*>(&downloads.changes)})
        if (!step->statusText.empty() && host_.showStatus) host_.showStatus(step->statusText);
    bool rewritten = false;
    if (host_.lists != nullptr && host_.forms != nullptr)
        rewritten = ApplyTemplateDownloads(downloads, *host_.lists, *host_.forms);
    if (rewritten) {
        if (host_.fillFormSelects) host_.fillFormSelects();
        // The engine may run the call after this object is gone, hence the guarded pointer.
        QPointer<TemplateReload> self(this);
        auto recreate = [self] {
            if (!self) return;
            ++self->recreations_;
            if (self->host_.recreateScannerHandle) self->host_.recreateScannerHandle();
        };
        if (host_.withScannerEngine)
            host_.withScannerEngine(recreate);
        else
            recreate();
    }
    // The changes step alone picks the closing text, whatever the other two returned.
    const UiTextRef text =
        downloads.changes.result == DownloadResult::Done ? kTemplatesReloadedText : kTemplatesNotReloadedText;
    if (host_.showStatus) host_.showStatus(GetText(text.form, text.object, text.number));
    if (finished) finished();
}

} // namespace zembrik
