#include "shell/batch_mode.h"

#include "session/main_win_state.h"
#include "shell/batch_args.h"

#include "model/language_file.h"
#include "model/run_log.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/http_client.h"
#include "scanning/scanner_progress.h"
#include "scanning/scanner_reading.h"
#include "web/service_endpoint.h"
#include "web/stats_sender.h"

#include <zembrik/zembrik_scan_folder.h>
#include <zembrik/zembrik_web_engine.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>
#include <string_view>
#include <vector>

namespace zembrik {
namespace {

// The one writer of a batch run's lines: the console gets the text as it
// is printed, the run log each of its lines without the line ends and the
// blanks around them (nothing while the log is not open).
void Say(std::ostream& out, std::string_view text)
{
    out << text << std::flush;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string_view::npos) {
            line = line.substr(first, line.find_last_not_of(' ') - first + 1);
            WriteRunLog(line);
        }
        at = end + 1;
    }
}

std::unique_ptr<ServiceStats> BatchStats(const BatchStatistics& statistics, ReadingCounters& counters)
{
    if (statistics.user == nullptr) return nullptr;
    ServiceStatsHost host;
    host.counters = &counters;
    host.logFolder = statistics.logFolder;
    const User* user = statistics.user;
    host.context = [user, endpoint = statistics.endpoint] {
        UploadContext c;
        c.endpoint = endpoint;
        c.sessionId = user->SessionID.str();
        if (const InternetSettings* s = Lists().CurrentInternetSettings) c.proxy = *s;
        return c;
    };
    host.snapshot = [user, &counters] {
        StatsSnapshot s;
        s.UserID = user->UserID;
        s.adjustments = Adjustments;
        s.counters = counters;
        s.system = ReadSystemFacts();
        return s;
    };
    return std::make_unique<ServiceStats>(std::move(host));
}

// The language the user chose at the last window login, as the login
// dialog loads it; Turkish when none is remembered or its file is missing.
void LoadUsersLanguage(const LoginPaths& paths, const StoreSecrets& secrets)
{
    UserSettingsRecord settings;
    std::error_code ec;
    const std::filesystem::path file = paths.DbDir / "Settings.xml";
    if (std::filesystem::exists(file, ec)) (void)ReadSettings(settings, file, secrets, nullptr);
    auto choice = ChooseLanguageFile(paths.DbDir, settings.DefaultLanguage.view());
    if (choice && !LoadLanguageFile(choice->path) && choice->code != "tr") {
        choice = ChooseLanguageFile(paths.DbDir, u"tr");
        if (choice) (void)LoadLanguageFile(choice->path);
    }
}

} // namespace

LoginTransport BlockingHttpTransport(HttpClient& client)
{
    return [&client](const std::string& url) -> TransportReply {
        try {
            PrepareHttpClient(client, Lists().CurrentInternetSettings, CurrentServiceEndpoint().limits);
        } catch (const WebError& e) {
            return {false, {}, e.what()};
        }
        HttpRequest request;
        request.url = url;
        const HttpReply reply = client.perform(request);
        return {reply.ok, reply.body, reply.error};
    };
}

int RunBatch(int argc, char** argv, std::ostream& out, const BatchEnvironment& env)
{
    std::vector<std::string> args(argv, argv + argc);
    const BatchArgs batch = ReadBatchSwitches(args);
    if (batch.passwordIndex > 0 && batch.passwordIndex < argc) BlankArgument(argv[batch.passwordIndex]);
    args.clear();
    // Every line in the language of the user's last login.
    LoadUsersLanguage(LoginPathsFor(env.workFolder), DefaultStoreSecrets());
    if (CheckBatchArgs(batch) != BatchArgsCheck::Ok) {
        Say(out, BatchRunText(kBatchLineMismatch, u"Parameters mismatch !!!, exiting") + "\n");
        return kBatchParametersMismatch;
    }

    // The main window's creation without its widgets.
    MainWinState state;
    (void)CreateMainWinState(state, Adjustments, env.workFolder);

    LoginEnvironment login;
    login.paths = LoginPathsFor(env.workFolder);
    login.transport = env.transport;
    login.rightsKeyring = env.rightsKeyring;
    login.ServiceHost = env.serviceHost;
    login.ServicePath = env.servicePath;
    if (env.serviceHost.empty()) {
        // The dialog's creation: endpoint and proxy from the db folder.
        ServiceEndpoint& endpoint = CurrentServiceEndpoint();
        LoadServiceEndpoint(login.paths.DbDir, endpoint, Lists());
        login.ServiceHost = endpoint.ServiceHost.str();
        login.ServicePath = endpoint.ServicePath.str();
        login.Scheme = endpoint.Scheme;
    }
    login.debugMode = Adjustments.DebugMode;
    BatchStatistics statistics;
    statistics.endpoint.ServiceHost = login.ServiceHost;
    statistics.endpoint.ServicePath = login.ServicePath;
    statistics.endpoint.Scheme = login.Scheme;
    statistics.endpoint.limits = CurrentServiceEndpoint().limits;
    statistics.logFolder = state.folders.LogFolder;
    statistics.clock = env.clock;
    LoginSession session(std::move(login));
    session.LoadCoefficientTables();
    std::u16string reason;
    const LoginResult result = session.BatchLogin(batch.user, batch.password, reason);

    (void)OpenRunLog(env.workFolder.empty() ? std::filesystem::path(".") : env.workFolder);
    Say(out, BatchRunText(kBatchLineStarting, u"Starting processing command ...") + " \n");
    if (result != LoginResult::LoginOk) {
        Say(out, BatchRunText(kBatchLineLoginFailed, u"Login failed !!!, exiting") + "\n");
        CloseRunLog();
        return kBatchLoginFailed;
    }
    Say(out, BatchRunText(kBatchLineLoggedIn, u"Login Successful ...") + " \n");
    statistics.user = &session.CurrentUser;
    return ReadBatchFolder(argc, argv, out, batch.folder, statistics);
}

int ReadBatchFolder(int argc, char** argv, std::ostream& out, std::u16string_view folder,
                    const BatchStatistics& statistics)
{
    // Queued completions need an application object; the program's entry
    // made one, a test may not have.
    std::unique_ptr<QCoreApplication> ownApp;
    if (QCoreApplication::instance() == nullptr) ownApp = std::make_unique<QCoreApplication>(argc, argv);
    const std::string folderUtf8 = Utf16ToUtf8(folder);
    const std::filesystem::path scanFolder(std::u8string(folderUtf8.begin(), folderUtf8.end()));
    // A mistyped folder is named as such, not taken for one without scans.
    std::error_code ec;
    if (!std::filesystem::is_directory(scanFolder, ec)) {
        Say(out, Utf16ToUtf8(FormatUiText(GetText(kBatchNoFolderText), {std::u16string(folder)})) + "\n");
        CloseRunLog();
        return kBatchNoFolder;
    }
    initialize_scanner_handle();
    // A scan left unread goes aside, so that the next run does not count it again.
    setScannerSetAsideUnread(true);
    int exitCode = 0;
    {
        QEventLoop loop;
        ReadingCounters counters;
        std::unique_ptr<ServiceStats> stats = BatchStats(statistics, counters);
        ScannerReadingHost host;
        // Batch mode stores no sheet: no lists, so no read is stored or
        // named as not stored.
        host.counters = &counters;
        host.clock = statistics.clock;
        if (stats != nullptr) host.startStatsUpload = [&stats] { stats->StartSendStatsThread(); };
        host.console = [&out](const std::string& text) { Say(out, text); };
        host.finished = [&loop] { loop.quit(); };
        ScannerReading reading(host);
        reading.ScanFolder = scanFolder;
        const int count = reading.StartBatchFolderReading();
        if (count < 0) {
            CloseRunLog();
            exitCode = kBatchFolderUnusable;
        } else if (reading.FolderReadingStopped) {
            Say(out, BatchRunText(kBatchLineNoImage, u"No image found !!! exiting") + "\n");
            CloseRunLog();
            exitCode = kBatchNoImage;
        } else {
            Say(out,
                BatchRunText(kBatchLineFilesFound, u"Starting image processing %d files found", {std::int64_t{count}}) +
                    " \n");
            // The last completion prints the end lines, closes the run log and quits.
            loop.exec();
            if (reading.SideFolderUnusable())
                exitCode = kBatchFolderUnusable;
            else if (reading.RunScansLeft() > 0)
                exitCode = kBatchScansLeft;
        }
        // The exit ends a post that runs and waits for its worker.
        if (stats != nullptr) stats->Abort();
    }
    release_scanner_handle();
    return exitCode;
}

} // namespace zembrik
