#include "shell/service_reload.h"

#include "shell/main_win.h"

#include "model/settings_records.h"
#include "platform/http_client.h"
#include "web/upload_exchange.h"

#include <QStatusBar>

namespace zembrik {

ServiceReload::ServiceReload(MainWin& window)
    : QObject(&window), window_(window), ResultsHTTP(std::make_unique<HttpClient>(ResultsHttpOptions()))
{
    waiter_ = new DownloadWaiter(*ResultsHTTP, window.statusBar1(), this);
}

ServiceReload::~ServiceReload()
{
    delete waiter_;
    waiter_ = nullptr;
    ResultsHTTP.reset();
}

DownloadContext ServiceReload::Context() const
{
    DownloadContext context;
    context.endpoint = CurrentServiceEndpoint();
    if (window_.loggedInUser != nullptr) context.sessionId = window_.loggedInUser->SessionID.str();
    if (const InternetSettings* s = Lists().CurrentInternetSettings) context.proxy = *s;
    context.logFolder = window_.state.folders.LogFolder;
    context.debugMode = Adjustments.DebugMode;
    context.fullStop = true;
    return context;
}

int ServiceReload::ReloadAllFromInternet(int studentUpdate)
{
    waiter_->reset();
    waiter_->setStatusBar(window_.statusBar1());
    // What an earlier run left staged would otherwise arrive a second time.
    ClearStagingLists(Lists());
    const DownloadContext context = Context();
    auto step = [&](int n, const DownloadCommand& command) {
        if (beforeStep) beforeStep(n);
        const DownloadOutcome outcome = waiter_->run(command, context);
        if (!outcome.statusText.empty()) window_.ShowStatus(QString::fromStdU16String(outcome.statusText));
        return outcome.result == DownloadResult::Done && !waiter_->cancelled();
    };
    if (!step(1, SchoolsCommand(SchoolsReader::Reload, waiter_->cancelFlag()))) return 4;
    const auto beforeRemove = [this](Exam*) { window_.ResetSelectionsAndViews(); };
    if (!step(2, ExamDetailsCommand(studentUpdate, beforeRemove, waiter_->cancelFlag()))) return 4;
    if (beforeStep) beforeStep(3);
    if (waiter_->cancelled()) return 4;
    std::error_code ec;
    // A database file this run could not read is kept for its owner, not replaced.
    if (!window_.databaseLoaded && std::filesystem::exists(window_.state.folders.DbFolder / "ZembrikData.xml", ec))
        return 4;
    DownloadMergeContext merge;
    merge.dbDir = window_.state.folders.DbFolder;
    merge.secrets = window_.secrets;
    merge.serviceHost = context.endpoint.ServiceHost.str();
    merge.beforeRosterReplace = [this](const RosterMergeOutcome& kinds) {
        CurrentSelections& c = window_.state.current;
        if (kinds.schools) c.CurrentSchool = nullptr;
        if (kinds.classes) c.CurrentClass = nullptr;
        if (kinds.students) c.CurrentStudent = nullptr;
        if (kinds.teachers) c.CurrentTeacher = nullptr;
    };
    const DownloadMergeResult merged = MergeExamDetails(Lists(), merge);
    if (merged.result != 1) return 4;
    window_.databaseLoaded = true;
    return StartReloadTopicsThread() == 1 ? 1 : 4;
}

} // namespace zembrik
