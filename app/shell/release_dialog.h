#pragma once
// The new-release dialog of the online login: downloads the installer and
// the release notes into the working folder's releases folder and hands
// them to the desktop. It never runs a program itself: "Run" opens the
// downloaded file through the FileOpener, so the desktop decides, and then
// ends the program. A mandatory release (Definite) leaves no way back into
// the program but the installer.

#include "model/roster_records.h"
#include "model/store_status.h"
#include "platform/http_client.h"

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPlainTextEdit;
class QProgressBar;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;

namespace zembrik {

// The name a download is stored under: the part after the last "/" of the
// URL without its query or fragment (the whole of it without a "/"), cleaned to a
// plain file name of at most 199 bytes. Empty when nothing usable is left
// ("", ".", "..", a name of dots or blanks).
std::u16string ReleaseFileName(std::u16string_view url);

// The whole percent of a transfer; 0 while no size was announced.
int TransferPercent(std::int64_t done, std::int64_t total);

struct ReleaseDialogContext {
    std::filesystem::path WorkDir;
    // The proxy in force, if any.
    std::optional<InternetSettings> proxy;
    // Sets the login's ReleaseAborted.
    std::function<void()> setReleaseAborted;
    // Closes the login dialog, which ends the program.
    std::function<void()> closeLogin;
};

class NewReleaseForm : public QDialog {
    Q_OBJECT
public:
    NewReleaseForm(ReleaseDialogContext context, QWidget* owner);
    ~NewReleaseForm() override;

    // Filled before the dialog is shown. Longer texts are cut (the version)
    // or refused when used (an address).
    QString Version;
    QString URL;
    QString NotesURL;
    int Critical = 0;
    int Definite = 0;
    QString FileName;
    QString InstallerPath;
    QString NotesPath;

    HttpClient& ReleaseHTTP() { return *http_; }

    void FormShow();
    void ApplyTextTable();

public slots:
    void DownLoadBtnClick();
    void ReleaseNotesBtnClick();
    void RunBtnClick();
    void CloseBtnClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // GETs `url` into `target` (whole or not at all); false on any failure.
    bool Fetch(const QString& url, const std::filesystem::path& target);
    void ReleaseHTTPEvent(const HttpEvent& event, const QString& url);
    void Finish();

    ReleaseDialogContext context_;
    std::unique_ptr<HttpClient> http_;
    std::int64_t expectedSize_ = 0;
    bool finishing_ = false;

    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* CGauge1 = nullptr;
    QLabel* RevisionNameLbl = nullptr;
    QPushButton* DownLoadBtn = nullptr;
    QToolButton* ReleaseNotesBtn = nullptr;
    QPushButton* RunBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;
};

// Creates the dialog owned by `owner`, fills it and shows it modally; the
// dialog lives as long as its owner.
NewReleaseForm* ShowNewReleaseDialog(QWidget* owner, ReleaseDialogContext context, const QString& version,
                                     const QString& url, int definite, int critical, const QString& notesUrl);

inline constexpr UiTextRef kReleaseDownloadedText{"NewReleaseForm", "NewReleaseMsg", 0};
inline constexpr UiTextRef kReleaseDownloadFailedText{"NewReleaseForm", "NewReleaseMsg", 1};
inline constexpr UiTextRef kReleaseConnectedText{"NewReleaseForm", "NewReleaseMsg", 2};
inline constexpr UiTextRef kReleaseDisconnectedText{"NewReleaseForm", "NewReleaseMsg", 3};
inline constexpr UiTextRef kReleaseMandatoryText{"NewReleaseForm", "NewReleaseMsg", 5};
inline constexpr UiTextRef kReleaseMandatoryHowText{"NewReleaseForm", "NewReleaseMsg", 6};
inline constexpr UiTextRef kReleaseCriticalText{"NewReleaseForm", "NewReleaseMsg", 7};
inline constexpr UiTextRef kReleaseNotesFailedText{"NewReleaseForm", "NewReleaseMsg", 8};
inline constexpr UiTextRef kReleaseNotesDownloadedText{"NewReleaseForm", "NewReleaseMsg", 9};

} // namespace zembrik
