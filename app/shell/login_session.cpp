/*
 * Takes a user from typed name and password to a logged-in session, online or from the cached
 * users. The online path reads the local stores first, then sends one enciphered request through
 * the caller's transport, lets the reply fill CurrentUser, and finishes with the start-up
 * downloads or a renewal of the cached record. The batch path loads just the users and falls back
 * to the offline check when the service gives no usable answer. usersLoaded and databaseLoaded
 * carry what was read from one step to the next and decide whether the user store may be written.
 */
#include "shell/login_session.h"

#include "scoring/coefficient_files.h"

#include "model/cipher_text.h"
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/download_merges.h"
#include "model/password_hash.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/template_stores.h"
#include "model/ui_text_tables.h"
#include "model/user_rights_seal.h"
#include "model/user_store.h"
#include "model/utf.h"

#include "model/atomic_file.h"
#include "web/service_endpoint.h"

#include <array>
#include <chrono>
#include <iostream>

namespace zembrik {
namespace {

// A name from outside becomes a plain file name.
std::u16string CleanFileName(std::u16string_view name)
{
    std::u16string out;
    for (char16_t c : name) {
        // Works on UTF-16 units, so "host:8080" becomes "host_8080" and a character outside the
        // basic plane becomes two underscores.
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'-' || c == u'_' || c == u'.';
        out += plain ? c : u'_';
    }
    // An empty name, "." and ".." name no file of their own, though each dot passes the test
    // above.
    if (out.empty() || out == u"." || out == u"..") out = u"_";
    return out;
}

// The debug copy of a reply, with the session id blanked.
std::string BlankSessionId(std::string text)
{
    const std::string open = "<SessionID>", close = "</SessionID>";
    // The tags stay and the text between them goes: "<SessionID>ab12</SessionID>" becomes
    // "<SessionID></SessionID>". The search resumes at b + 1, so a second element is blanked too.
    for (std::size_t b = text.find(open); b != std::string::npos; b = text.find(open, b + 1)) {
        std::size_t s = b + open.size();
        std::size_t e = text.find(close, s);
        if (e == std::string::npos) break;
        text.erase(s, e - s);
    }
    return text;
}

LoginLoad LoadOfPart(DatabasePart part)
{
    switch (part) {
    case DatabasePart::File:
        return LoginLoad::DatabaseFile;
    case DatabasePart::Schools:
        return LoginLoad::Schools;
    case DatabasePart::Classes:
        return LoginLoad::Classes;
    case DatabasePart::Students:
        return LoginLoad::Students;
    case DatabasePart::Teachers:
        return LoginLoad::Teachers;
    case DatabasePart::Exams:
        return LoginLoad::Exams;
    }
    // Reached just for a value outside the enumerators; the general database text then stands in.
    return LoginLoad::DatabaseFile;
}

} // namespace

std::string LoginUrl(std::string_view scheme, std::u16string_view host, std::u16string_view path,
                     std::string_view cipherText)
{
    ServiceEndpoint endpoint;
    endpoint.ServiceHost = host;
    endpoint.ServicePath = path;
    endpoint.Scheme = std::string(scheme);
    try {
        return ServiceQueryUrl(endpoint, {{"cmd", "login"}, {"params", std::string(cipherText)}});
    } catch (const WebError&) {
        return {};
    }
}

UiTextRef LoginLoadText(LoginLoad what)
{
    // In LoginLoad's order.
    static constexpr std::array kTexts{kLoadingUsersText,   kReadingDatabaseText, kLoadingSchoolsText,
                                       kLoadingClassesText, kLoadingStudentsText, kLoadingTeachersText,
                                       kLoadingExamsText,   kSavingBackupText,    kLoadingFormsText,
                                       kAskingServiceText,  kPreparingListsText};
    // The size is taken from Lists, the last value (10 + 1 = 11 texts), so a new value belongs
    // before Lists. The check catches a missing text but not two in the wrong order.
    static_assert(kTexts.size() == static_cast<std::size_t>(LoginLoad::Lists) + 1);
    return kTexts[static_cast<std::size_t>(what)];
}

LoginPaths LoginPathsFor(const std::filesystem::path& workDir)
{
    // Without this, "" / "db" would give the relative folder "db" under the current directory. The
    // session's methods test DbDir for empty to skip the local stores.
    if (workDir.empty()) return {};
    return {workDir, workDir / "db", workDir / "log", workDir / "backup"};
}

LoginSession::LoginSession(LoginEnvironment env) : env_(std::move(env)) {}

void LoginSession::LoadCoefficientTables()
{
    if (env_.paths.DbDir.empty()) return;
    for (const CoefficientLoadResult& failure : LoadNationalCoefficientFiles(env_.paths.DbDir, coefficients).failures)
        std::cerr << "Coefficient file not read: " << failure.message << '\n';
}

std::int64_t LoginSession::Now() const
{
    // Seconds since the epoch; a clock in the environment replaces the system's, so the expiry
    // check can be run at a chosen time.
    if (env_.now) return env_.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void LoginSession::ShowNoConnection() const
{
    if (env_.status)
        env_.status(StatusMessage{kNoConnectionText, StatusLayout::QuotedHostThenText, {env_.ServiceHost}});
}

void LoginSession::Loading(LoginLoad what) const
{
    if (env_.loading) env_.loading(what);
}

void LoginSession::LoadRightsKey()
{
    if (rightsKeyAsked_) return;
    // Set before the keyring is asked, so a keyring that yields no key is not asked again by
    // OfflineLogin after LoadUsers already did.
    rightsKeyAsked_ = true;
    SetUserRightsKey(LoadUserRightsKey(env_.rightsKeyring), env_.rightsKeyring);
}

void LoginSession::LoadUsers()
{
    // Comes before the early return: the key is needed for sealing at a later save even when there
    // is no Users.xml yet.
    LoadRightsKey();
    const auto path = env_.paths.DbDir / "Users.xml";
    std::error_code ec;
    if (env_.paths.DbDir.empty() || !std::filesystem::exists(path, ec)) return;
    Loading(LoginLoad::Users);
    UserStoreOptions options;
    options.serviceHostName = env_.ServiceHost;
    // usersLoaded stays false when the file is absent as well as when reading fails;
    // StartupDownloads tells the two apart by looking for the file again.
    if (ReadUsersXml(Lists(), path, env_.secrets, env_.status, options)) usersLoaded = true;
}

void LoginSession::KeepPasswordHash(std::u16string_view password)
{
    std::u16string hash =
        env_.passwordIterations > 0 ? HashPassword(password, env_.passwordIterations) : HashPassword(password);
    CurrentUser.Password = hash;
    // Only called once the service accepted the login: the rights it sent
    // are sealed at the next save of the store.
    CurrentUser.RightsTrusted = true;
    CurrentUser.Seal.clear();
}

void LoginSession::ResealCachedUser()
{
    // With no key there is nothing to seal with, and without a loaded store the save below would
    // write a list that was never filled from the file.
    if (UserRightsKey().empty() || !usersLoaded || env_.paths.DbDir.empty()) return;
    User* stored = FindUser(Lists(), CurrentUser.UserID);
    // A record that verified is left as it is, so the store is rewritten just for one that did
    // not.
    if (stored == nullptr || stored->RightsTrusted) return;
    // The service's record takes the place of the one that did not verify,
    // as the start-up merge does when it runs.
    User* next = stored->next;
    User* prev = stored->prev;
    *stored = CurrentUser;
    stored->next = next;
    stored->prev = prev;
    UserStoreOptions options;
    options.serviceHostName = env_.ServiceHost;
    if (env_.passwordIterations > 0) options.hashIterations = env_.passwordIterations;
    (void)SaveUsersXml(Lists(), env_.paths.DbDir / "Users.xml", env_.secrets, options);
}

LoginSession::Asked LoginSession::AskService(std::u16string_view userName, std::u16string_view password,
                                             std::optional<int> userType, std::u16string& reason)
{
    // Each early exit gives Failed, which callers treat as no connection: no transport, no cipher
    // text, no address, no reply, or a reply that deciphers to nothing. CurrentUser is untouched
    // up to ReadLoginReply.
    if (!env_.transport) return Asked::Failed;
    const std::string cipher = EncryptText(BuildLoginQuery(userName, password, userType));
    if (cipher.empty()) return Asked::Failed;
    const std::string url = LoginUrl(env_.Scheme, env_.ServiceHost, env_.ServicePath, cipher);
    if (url.empty()) return Asked::Failed;
    TransportReply reply = env_.transport(url);
    if (!reply.ok) return Asked::Failed;
    const std::string plain = Utf16ToUtf8(DecryptText(reply.body));
    if (plain.empty()) return Asked::Failed;
    // Written before the reply is interpreted, so one that turns out unreadable leaves a copy as
    // well. A failed write does not stop the login.
    if (env_.debugMode != 0 && !env_.paths.LogDir.empty()) {
        const auto name = std::filesystem::path(u"Login_" + CleanFileName(env_.ServiceHost) + u".xml");
        (void)WriteFileAtomically(env_.paths.LogDir / name, BlankSessionId(plain), NewFileAccess::OwnerOnly);
    }
    // Fills CurrentUser while reading, so a refusal or an unreadable number can come after some
    // fields have changed. Callers go by the outcome, not by CurrentUser's contents.
    ReplyReading reading = ReadLoginReply(plain, CurrentUser, reason);
    release = reading.release;
    switch (reading.outcome) {
    case ReplyOutcome::Accepted:
        return Asked::Accepted;
    case ReplyOutcome::Refused:
        return Asked::Refused;
    case ReplyOutcome::Unreadable:
        return Asked::Failed;
    }
    return Asked::Failed;
}

LoginResult LoginSession::OnlineLogin(std::u16string_view userName, std::u16string_view password,
                                      std::u16string& reason)
{
    ReleaseAborted = 0;
    // Must precede the request: the cached record found by name further down supplies the user
    // type that is sent.
    LoadUsers();
    const auto dbPath = env_.paths.DbDir / "ZembrikData.xml";
    std::error_code ec;
    if (!env_.paths.DbDir.empty() && std::filesystem::exists(dbPath, ec)) {
        // The database's own message, naming the file, is the one shown:
        // the service was not asked, so no connection is blamed.
        DatabaseReadOptions reading;
        reading.reaching = [this](DatabasePart part) { Loading(LoadOfPart(part)); };
        if (!ReadDatabaseXml(Lists(), dbPath, env_.secrets, env_.status, reading))
            return LoginResult::LoginNoConnection;
        databaseLoaded = true;
        // The copy is taken only of a database that was read whole.
        if (auto slot = ChooseLoginBackupSlot(env_.paths.BackupDir, GetText(kBackupLabelText))) {
            Loading(LoginLoad::Backup);
            DatabaseSaveOptions options;
            options.serviceHostName = env_.ServiceHost;
            (void)SaveDatabaseXml(Lists(), *slot, env_.secrets, env_.status, options);
        }
    }
    // The answer-sheet models of the last download, before the service is asked.
    if (!env_.paths.DbDir.empty()) {
        Loading(LoginLoad::Forms);
        LoadTemplateStores(env_.paths.DbDir, Lists(), DownloadedForms(), env_.ServiceHost, env_.status);
    }

    // The interactive login always sends a type: a cached user of type 5 sends utype=5, an unknown
    // name sends utype=0. BatchLogin passes nullopt and leaves the key out.
    std::optional<int> userType = 0;
    if (const User* cached = FindUserByName(Lists(), TrimmedText(userName))) userType = cached->UserType;
    Loading(LoginLoad::Service);
    switch (AskService(userName, password, userType, reason)) {
    case Asked::Failed:
        ShowNoConnection();
        return LoginResult::LoginNoConnection;
    case Asked::Refused:
        return LoginResult::LoginRefused;
    case Asked::Accepted:
        break;
    }
    KeepPasswordHash(password);
    // The offer is made only when the reply gave both URL and version and a handler is set.
    // Accepting it ends the login before downloads or settings, with LoginRefused; ReleaseAborted
    // = 1 lets the caller tell this from a refusal by the service.
    if (release.offered() && env_.offerRelease && env_.offerRelease(release)) ReleaseAborted = 1;
    if (ReleaseAborted) return LoginResult::LoginRefused;

    if (UserSettings.UpdateDataFromInternet != 0 && Adjustments.UseMySchoolInfo == 0 && env_.startReloadTemplatesThread)
        env_.startReloadTemplatesThread();
    // Exactly one of the two paths runs: the merge brings the user's record up to date itself, so
    // the reseal is needed just where no merge happens.
    if (UserSettings.UpdateDataFromInternet != 0 && Adjustments.UseMySchoolInfo == 0) {
        if (!StartupDownloads()) return LoginResult::LoginDownloadFailed;
    } else {
        ResealCachedUser();
    }

    // Comes last, so a failed or cancelled start-up download leaves the remembered name and
    // password as they were.
    if (UserSettings.RememberSettings != 0 && !env_.paths.DbDir.empty()) {
        UserSettings.username = TrimmedText(userName);
        UserSettings.password = TrimmedText(password);
        (void)SaveSettings(UserSettings, env_.paths.DbDir / "Settings.xml", env_.keyring);
    }
    return LoginResult::LoginOk;
}

DownloadOutcome LoginSession::Download(const DownloadCommand& command, const DownloadContext& context)
{
    if (env_.download) return env_.download(command, context);
    DownloadWalk walk;
    // An exception from building the request, sending it or walking the reply becomes a failed
    // walk, so ApplyDownload produces the outcome in both cases and the caller sees no throw from
    // here.
    try {
        const HttpRequest request = DownloadRequest(command, context);
        if (!env_.transport) throw WebError("no transport");
        const TransportReply reply = env_.transport(request.url);
        HttpReply http;
        http.ok = reply.ok;
        http.body = reply.body;
        http.error = reply.error;
        walk = WalkDownloadReply(http, command, context);
    } catch (const std::exception& e) {
        walk.failed = true;
        walk.error = e.what();
    }
    return ApplyDownload(walk, context, Lists());
}

bool LoginSession::StartupDownloads()
{
    // The same flag goes into the commands, to stop a running download, and is read between steps.
    // A null flag means the downloads cannot be cancelled.
    const auto cancelled = [this] { return env_.downloadCancel && env_.downloadCancel->load(); };
    // What an earlier attempt left staged would otherwise arrive a second time.
    ClearStagingLists(Lists());
    DownloadContext context;
    context.endpoint.ServiceHost = env_.ServiceHost;
    context.endpoint.ServicePath = env_.ServicePath;
    context.endpoint.Scheme = env_.Scheme;
    // Host, path and scheme come from this session's environment; just the limits are taken from
    // the current endpoint.
    context.endpoint.limits = CurrentServiceEndpoint().limits;
    // Filled by the login reply, so these downloads have to follow an accepted AskService.
    context.sessionId = CurrentUser.SessionID.str();
    if (const InternetSettings* s = Lists().CurrentInternetSettings) context.proxy = *s;
    context.logFolder = env_.paths.LogDir;
    context.debugMode = env_.debugMode;
    const auto show = [this](const DownloadOutcome& o) {
        // "'host' text", without the full stop of the login's own failure.
        if (!o.statusText.empty() && env_.status)
            env_.status(
                StatusMessage{kNoConnectionText, StatusLayout::PathThenText, {u"'" + env_.ServiceHost + u"' "}});
    };
    const DownloadOutcome schools = Download(SchoolsCommand(SchoolsReader::Login, env_.downloadCancel), context);
    show(schools);
    // The schools are required: without them nothing is merged and the login ends as
    // LoginDownloadFailed.
    if (schools.result != DownloadResult::Done || cancelled()) return false;
    // Neither result decides: the merge takes what was staged.
    if (CurrentUser.UserType == 4 || CurrentUser.UserType == 5)
        show(Download(ExamDetailsCommand(0, {}, env_.downloadCancel), context));
    else
        show(Download(ExamsCommand({}, env_.downloadCancel), context));
    if (cancelled()) return false;
    DownloadMergeContext merge;
    merge.dbDir = env_.paths.DbDir;
    merge.secrets = env_.secrets;
    merge.status = env_.status;
    merge.serviceHost = env_.ServiceHost;
    std::error_code ec;
    // A user store this run could not read is kept for its owner, not replaced.
    merge.saveUsers = usersLoaded || !std::filesystem::exists(env_.paths.DbDir / "Users.xml", ec);
    const DownloadMergeResult merged = MergeDownloadedExams(Lists(), CurrentUser, merge);
    // Returning here keeps both loaded flags unchanged and the topics download unstarted, since
    // that is meant to follow a finished merge.
    if (merged.result != 1) return false;
    if (merge.saveUsers) usersLoaded = true;
    databaseLoaded = true;
    if (env_.startReloadTopicsThread) env_.startReloadTopicsThread();
    return true;
}

OfflineOutcome LoginSession::OfflineLogin(std::u16string_view userName, std::u16string_view password)
{
    // Reads no store itself: it checks the users already in Lists(), so OnlineLogin or BatchLogin
    // has to have loaded them.
    LoadRightsKey();
    // Said where it matters, once a run: this login trusts the store as it is.
    if (UserRightsKey().empty() && !noKeyringSaid_ && env_.status) {
        noKeyringSaid_ = true;
        env_.status(StatusMessage{kNoRightsKeyringText, StatusLayout::PathThenText, {}});
    }
    return CheckOfflineLogin(Lists(), userName, password, Now(), CurrentUser);
}

LoginResult LoginSession::BatchLogin(std::u16string_view userName, std::u16string_view password, std::u16string& reason)
{
    ReleaseAborted = 0;
    // 39 characters pass, 40 are refused before a store is read or the service asked. The lengths
    // are those before trimming.
    if (userName.size() > kMaxLoginText || password.size() > kMaxLoginText) return LoginResult::LoginRefused;
    LoadUsers();
    switch (AskService(userName, password, std::nullopt, reason)) {
    case Asked::Refused:
        return LoginResult::LoginRefused;
    case Asked::Accepted:
        // Tested before the hash and the reseal, so an accepted user without both rights does not
        // get the cached record renewed.
        if (CurrentUser.ScannerAuthorized == 0 || CurrentUser.IsAdvancedUser == 0) return LoginResult::LoginRefused;
        KeepPasswordHash(password);
        ResealCachedUser();
        return LoginResult::LoginOk;
    case Asked::Failed:
        break;
    }
    // Only a failed request gets here; a refusal by the service has already returned and is not
    // retried offline.
    ShowNoConnection();
    // The order matters: OfflineLogin copies the matching cached user into CurrentUser, and the
    // two rights tested after it are that record's. Expired, unmatched, unverified or lacking a
    // right, the result is LoginNoConnection.
    if (OfflineLogin(userName, password) == OfflineOutcome::LoggedIn && CurrentUser.ScannerAuthorized != 0 &&
        CurrentUser.IsAdvancedUser != 0)
        return LoginResult::LoginOk;
    return LoginResult::LoginNoConnection;
}

} // namespace zembrik
