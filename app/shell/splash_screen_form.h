#pragma once
// The login dialog: user name, password, language and remember choice; the
// online login runs its request off the UI thread while the dialog keeps
// painting and takes no input; closing the dialog ends the program.

#include "shell/login_session.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace zembrik {

class DownloadWaiter;
class HttpClient;
class MainWin;
class TemplateReload;

class SplashScreenForm : public QDialog {
    Q_OBJECT
public:
    // `transport` sends the login request; none: the dialog's own LoginHTTP
    // client does, on its worker, with its events on the status bar.
    SplashScreenForm(const std::filesystem::path& workFolder, LoginTransport transport, SecretStore* keyring,
                     QWidget* parent = nullptr);
    ~SplashScreenForm() override;

    void setMainWin(MainWin* mainWin);
    // The keyring of the key that seals the cached users' rights.
    void setRightsKeyring(SecretStore* keyring) { session_.environment().rightsKeyring = keyring; }
    LoginSession& session() { return session_; }

    // The start-up loads: settings, adjustments, language. False when no
    // language file exists (the caller ends the program).
    bool FormShow();

    // Handlers.
    void LoginBtnClick();
    void PassWordKeyDown(int key);
    void UserNameKeyDown(int key);
    void LogoutButtonClick();
    void LangSelectChange(int index);
    void RememberSettingsChkClick();
    void LoadDataFromInternetChkClick();
    void ShowLoggedIn();
    void ApplyAllTextTables();

    // The answer-sheet model downloads on their worker; true.
    bool StartReloadTemplatesThread();
    TemplateReload& templateReload();

    // True while a request is out.
    bool busy() const { return busy_; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Handler { Button, PasswordBox, UserNameBox };
    void LoginAttempt(Handler handler);
    TransportReply RunRequestOffThread(const std::string& url);
    TransportReply RunLoginHttp(const std::string& url);
    void ShowWrongInput(const QString& text);
    void SetInputEnabled(bool enabled);
    void ShowStatusMessage(const StatusMessage& message);
    // Says on the box what the login loads, and lets the box paint.
    void ShowLoading(LoginLoad what);
    std::filesystem::path SettingsPath() const;

    LoginSession session_;
    LoginTransport transport_;
    SecretStore* keyring_ = nullptr;
    MainWin* mainWin_ = nullptr;
    bool busy_ = false;
    bool closing_ = false;
    // While the box paints in the middle of a load, a close waits for its end.
    bool painting_ = false;
    bool closeAsked_ = false;
    // A close taken while the box painted waits for the load, but not for
    // the service: a request still to come or under way is dropped.
    bool closeWanted() const { return closing_ || closeAsked_; }
    std::shared_ptr<std::atomic<bool>> abort_;
    std::unique_ptr<HttpClient> LoginHTTP;
    // Runs the start-up downloads on LoginHTTP.
    DownloadWaiter* waiter_ = nullptr;
    // Made on the first start; its worker is joined when the dialog goes.
    TemplateReload* ReloadTemplatesThread = nullptr;

    QLabel* SplashImage = nullptr;
    QLabel* UserNameLbl = nullptr;
    QLineEdit* UserName = nullptr;
    QLabel* PassWdLbl = nullptr;
    QLineEdit* PassWord = nullptr;
    QPushButton* LoginBtn = nullptr;
    QPushButton* LogoutButton = nullptr;
    QLabel* WrongInputLabel = nullptr;
    QLabel* LoadingLbl = nullptr;
    QLabel* LoggedUserCaption = nullptr;
    QLabel* LoggedInUser = nullptr;
    QLabel* LoggedInUserType = nullptr;
    QLabel* LangSelectLbl = nullptr;
    QComboBox* LangSelect = nullptr;
    QCheckBox* LoadDataFromInternetChk = nullptr;
    QLabel* LoadDataFromInternetLbl = nullptr;
    QCheckBox* RememberSettingsChk = nullptr;
    QLabel* RememberSettingsLbl = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
};

inline constexpr UiTextRef kWrongInputExpired{"SplashScreenForm", "WrongInputLabel", 0};
inline constexpr UiTextRef kWrongInputRefused{"SplashScreenForm", "WrongInputLabel", 1};
inline constexpr UiTextRef kWrongInputDownload{"SplashScreenForm", "WrongInputLabel", 2};
inline constexpr UiTextRef kWrongInputFailed{"SplashScreenForm", "WrongInputLabel", 3};
inline constexpr UiTextRef kWrongInputLocked{"SplashScreenForm", "WrongInputLabel", 4};
inline constexpr UiTextRef kWrongInputUnverified{"SplashScreenForm", "WrongInputLabel", 5};
inline constexpr UiTextRef kLoggingInText{"NoForm", "Message", 11};

} // namespace zembrik
