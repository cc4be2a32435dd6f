#pragma once
// The template worker: after an online login it downloads the answer-sheet
// models on a thread of its own (its own two clients), and its handler, on
// the UI thread, puts each successful step in place, refills the form
// selects and has the scanner handle made again once no scanner reading
// runs. One worker at a time.

#include "web/template_downloads.h"

#include <QObject>

#include <functional>
#include <memory>
#include <thread>

namespace zembrik {

struct TemplateReloadHost {
    ListRegistry* lists = nullptr;
    TemplateFormVectors* forms = nullptr;
    std::function<void()> fillFormSelects;
    // Runs `call` on the scanner engine now or after the running evaluation.
    std::function<void(std::function<void()> call)> withScannerEngine;
    // Releases and creates the scanner handle (the engine reads the stores).
    std::function<void()> recreateScannerHandle;
    std::function<void(const std::u16string&)> showStatus;
    // The picture client's settings; tests shorten the time-outs.
    HttpClientOptions templatesHttp = LoginHttpOptions("TemplatesHTTP");
};

class TemplateReload : public QObject {
public:
    explicit TemplateReload(TemplateReloadHost host, QObject* parent = nullptr);
    // Ends a running download and waits for the worker.
    ~TemplateReload() override;

    // Starts the worker unless one runs; true in both cases.
    bool StartReloadTemplatesThread(TemplateDownloadSettings settings);
    bool running() const { return worker_ != nullptr; }
    // The handler (queued to the UI thread when the worker ends).
    void ReloadTemplatesThreadTerminate(TemplateDownloads downloads);
    // How many times the handler had the scanner handle made again.
    int scannerRecreations() const { return recreations_; }

    // Runs at the end of each handler (tests wait for it).
    std::function<void()> finished;

private:
    struct Worker;
    TemplateReloadHost host_;
    std::unique_ptr<Worker> worker_;
    int recreations_ = 0;
};

} // namespace zembrik
