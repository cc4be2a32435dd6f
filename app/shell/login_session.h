#pragma once
// The login dialog's state and operations without a widget: the interactive
// online login, the offline check and the batch login. The request itself
// goes through a transport the caller provides, so the dialog can run it
// off the UI thread and tests can answer it.

#include "shell/login_core.h"

#include "scoring/coefficient_tables.h"

#include "model/secret_store.h"
#include "model/store_secrets.h"
#include "model/store_status.h"
#include "web/service_downloads.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace zembrik {

struct TransportReply {
    bool ok = false;
    std::string body;
    // Why no body came (for the log; never shown with secrets).
    std::string error;
};

// Sends a GET and returns the body; may block. Called once per login.
using LoginTransport = std::function<TransportReply(const std::string& url)>;

// "scheme://host/path?cmd=login&params=<cipher>", every part encoded; empty
// when the host cannot make an address.
std::string LoginUrl(std::string_view scheme, std::u16string_view host, std::u16string_view path,
                     std::string_view cipherText);

struct LoginPaths {
    std::filesystem::path WorkDir;
    std::filesystem::path DbDir;
    std::filesystem::path LogDir;
    std::filesystem::path BackupDir;
};

// The folders of a working folder; all empty for an empty one.
LoginPaths LoginPathsFor(const std::filesystem::path& workDir);

// What the login is loading, in the order it loads them.
enum class LoginLoad {
    Users,
    DatabaseFile,
    Schools,
    Classes,
    Students,
    Teachers,
    Exams,
    Backup,
    Forms,
    Service,
    Lists
};

// The words the login box shows while the login loads `what`.
UiTextRef LoginLoadText(LoginLoad what);

struct LoginEnvironment {
    LoginPaths paths;
    std::u16string ServiceHost;
    std::u16string ServicePath;
    std::string Scheme = "http";
    StoreSecrets secrets = DefaultStoreSecrets();
    StatusSink status;
    LoginTransport transport;
    SecretStore* keyring = nullptr;
    // Holds the key that seals the cached users' rights; none: they are
    // neither sealed nor checked.
    SecretStore* rightsKeyring = nullptr;
    std::function<std::int64_t()> now;
    int passwordIterations = 0; // 0: the store's default cost
    int debugMode = 0;
    // Offers a newer release the reply announced (the new-release dialog);
    // true when the user started its installer, which ends the login.
    std::function<bool(const ReleaseOffer&)> offerRelease;
    // Runs one start-up download and returns when it is over; none: fetched
    // through `transport` and walked on the calling thread.
    std::function<DownloadOutcome(const DownloadCommand&, const DownloadContext&)> download;
    // Set when the user cancels the start-up downloads.
    CancelFlag downloadCancel;
    // Starts the course-tree download after the start-up merge (none: not started).
    std::function<void()> startReloadTopicsThread;
    // Starts the answer-sheet model downloads before the start-up downloads.
    std::function<void()> startReloadTemplatesThread;
    // Told as the login starts on each thing it loads (none: not told).
    std::function<void(LoginLoad)> loading;
};

class LoginSession {
public:
    explicit LoginSession(LoginEnvironment env);

    // Loads the local data, then asks the service. An unreachable or
    // unreadable service gives LoginNoConnection (the caller then tries
    // CheckOffline).
    LoginResult OnlineLogin(std::u16string_view userName, std::u16string_view password, std::u16string& reason);
    OfflineOutcome OfflineLogin(std::u16string_view userName, std::u16string_view password);
    // Batch mode: the same request, accepted only for advanced scanner users
    // online and offline; never writes Settings.xml.
    LoginResult BatchLogin(std::u16string_view userName, std::u16string_view password, std::u16string& reason);

    const LoginEnvironment& environment() const { return env_; }
    LoginEnvironment& environment() { return env_; }

    // The national coefficient tables, read at creation; failures go to
    // standard error.
    void LoadCoefficientTables();
    CoefficientTables coefficients;

    User CurrentUser{};
    int LoggedIn = 0;
    int FailedAttempts = 0;
    int ReleaseAborted = 0;
    ReleaseOffer release;
    // Which stores this run has read: a store not read is never written.
    bool usersLoaded = false;
    bool databaseLoaded = false;

private:
    enum class Asked { Accepted, Refused, Failed };
    Asked AskService(std::u16string_view userName, std::u16string_view password, std::optional<int> userType,
                     std::u16string& reason);
    void ShowNoConnection() const;
    void Loading(LoginLoad what) const;
    std::int64_t Now() const;
    // The keyring's key for the cached users' seals, asked once a run.
    void LoadRightsKey();
    void LoadUsers();
    // After an online login whose start-up merge does not run: a cached
    // record of the user that did not verify is renewed from the service's.
    void ResealCachedUser();
    // The password as the caller typed it, kept only as a hash.
    void KeepPasswordHash(std::u16string_view password);
    // The schools, the exams (or exam details) and their merge; false when
    // the schools or the merge failed or the user cancelled.
    bool StartupDownloads();
    DownloadOutcome Download(const DownloadCommand& command, const DownloadContext& context);

    LoginEnvironment env_;
    bool rightsKeyAsked_ = false;
    bool noKeyringSaid_ = false;
};

inline constexpr UiTextRef kNoConnectionText{"NoForm", "Message", 10};
inline constexpr UiTextRef kNoRightsKeyringText{"NoForm", "Message", 132};
inline constexpr UiTextRef kLoadingUsersText{"NoForm", "LoginLoadTexts", 0};
inline constexpr UiTextRef kReadingDatabaseText{"NoForm", "LoginLoadTexts", 1};
inline constexpr UiTextRef kLoadingSchoolsText{"NoForm", "LoginLoadTexts", 2};
inline constexpr UiTextRef kLoadingClassesText{"NoForm", "LoginLoadTexts", 3};
inline constexpr UiTextRef kLoadingStudentsText{"NoForm", "LoginLoadTexts", 4};
inline constexpr UiTextRef kLoadingTeachersText{"NoForm", "LoginLoadTexts", 5};
inline constexpr UiTextRef kLoadingExamsText{"NoForm", "LoginLoadTexts", 6};
inline constexpr UiTextRef kSavingBackupText{"NoForm", "LoginLoadTexts", 7};
inline constexpr UiTextRef kLoadingFormsText{"NoForm", "LoginLoadTexts", 8};
inline constexpr UiTextRef kAskingServiceText{"NoForm", "LoginLoadTexts", 9};
inline constexpr UiTextRef kPreparingListsText{"NoForm", "LoginLoadTexts", 10};

} // namespace zembrik
