/*
 * Shows a modal offer of a newer program version, fetches the installer or the release notes over
 * HTTP and passes the stored file to the desktop. Both buttons take the same path: ReleaseFileName
 * derives a file name from the address, Fetch downloads into the releases folder under WorkDir,
 * and HTTP events drive the gauge and status bar meanwhile. ShowNewReleaseDialog fills the public
 * fields before exec, since FormShow picks the texts from Definite and Critical. With Definite
 * set, reject and closeEvent refuse to close the dialog, and only Finish, called by the Run and
 * Close buttons, gets through.
 */
#include "shell/release_dialog.h"

#include "common/atomic_file.h"
#include "model/file_names.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "platform/text_applier.h"
#include "web/service_endpoint.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zembrik {
namespace {

QString Text(const UiTextRef& ref) { return toQString(GetText(ref)); }

// The members' widths less their terminator.
constexpr int kMaxVersion = 99;
constexpr int kMaxAddress = 299;
constexpr int kMaxPath = 299;
// Counted in UTF-8 bytes, unlike the limits above, which count UTF-16 units: a letter such as "ş"
// takes two of the 199.
constexpr std::size_t kMaxFileNameBytes = 199;

// The two-argument arg() replaces both marks in one pass, so a "%20" or "%2" inside an address is
// not taken for a place mark.
QString Quoted(const QString& what, const UiTextRef& text) { return QStringLiteral("'%1' %2").arg(what, Text(text)); }

// Goes through UTF-16, so Turkish letters in a path do not depend on the local 8-bit encoding.
std::filesystem::path PathOf(const QString& text) { return std::filesystem::path(text.toStdU16String()); }

} // namespace

std::u16string ReleaseFileName(std::u16string_view url)
{
    // The query goes first, because it may hold slashes of its own: "dl/setup.exe?from=a/b"
    // becomes "dl/setup.exe" and then "setup.exe", whereas searching for the last slash first
    // would give "b".
    const std::size_t cut = url.find_first_of(u"?#");
    if (cut != std::u16string_view::npos) url = url.substr(0, cut);
    const std::size_t slash = url.rfind(u'/');
    const std::u16string_view last = slash == std::u16string_view::npos ? url : url.substr(slash + 1);
    const std::string clean = CleanFileNamePart(Utf16ToUtf8(last), kMaxFileNameBytes);
    // Dots and blanks alone name no file (and ".." would leave the folder).
    if (clean.find_first_not_of(". ") == std::string::npos) return {};
    return Utf8ToUtf16(clean);
}

int TransferPercent(std::int64_t done, std::int64_t total)
{
    // Also keeps a zero total away from the division below.
    if (total <= 0 || done <= 0) return 0;
    if (done >= total) return 100;
    // Rounds down, so 999 of 1000 gives 99 and the gauge reaches 100 only when the transfer is
    // complete.
    return static_cast<int>(done * 100 / total);
}

NewReleaseForm::NewReleaseForm(ReleaseDialogContext context, QWidget* owner)
    : QDialog(owner), context_(std::move(context))
{
    setObjectName(QStringLiteral("NewReleaseForm"));
    setWindowTitle(QStringLiteral("Yazılım Güncelleme"));
    setModal(true);
    HttpClientOptions options;
    options.name = "ReleaseHTTP";
    // One client serves both the installer and the notes; Fetch sets its proxy and limits again
    // before each request.
    http_ = std::make_unique<HttpClient>(options);

    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(QStringLiteral("Zembrik Programının daha güncel bir sürümü bulunmuştur. Güncelleme, \n"
                                       "mevcut veri dosyalarınızı hiçbir şekilde etkilemeyecektir.\n"
                                       "* Şimdi indirmek istiyorsanız 'İndir' butonuna basınız.\n"
                                       "* Kurulum başlatmak için 'Çalıştır' butonuna basınız.\n"
                                       "* İşlem yapmadan çıkmak için 'İptal' butonuna basınız.\n"
                                       "(Sürüm ile ilgili bilgilere 'İndir' butonu yanında bulunan \"Sürüm Notları\" \n"
                                       "butonu ile ulaşabilirsiniz.) "));
    layout->addWidget(Memo1);

    CGauge1 = new QProgressBar(this);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setRange(0, 100);
    CGauge1->setValue(0);
    QPalette gauge = CGauge1->palette();
    gauge.setColor(QPalette::Highlight, QColor(0, 0, 0x80));
    gauge.setColor(QPalette::Base, palette().color(QPalette::Button));
    CGauge1->setPalette(gauge);
    layout->addWidget(CGauge1);

    RevisionNameLbl = new QLabel(this);
    RevisionNameLbl->setObjectName(QStringLiteral("RevisionNameLbl"));
    RevisionNameLbl->setWordWrap(true);
    layout->addWidget(RevisionNameLbl);

    auto* buttons = new QHBoxLayout;
    DownLoadBtn = new QPushButton(QStringLiteral("İndir"), this);
    DownLoadBtn->setObjectName(QStringLiteral("DownLoadBtn"));
    ReleaseNotesBtn = new QToolButton(this);
    ReleaseNotesBtn->setObjectName(QStringLiteral("ReleaseNotesBtn"));
    ReleaseNotesBtn->setText(QStringLiteral("?"));
    ReleaseNotesBtn->setToolTip(QStringLiteral("Sürüm Notları"));
    RunBtn = new QPushButton(QStringLiteral("Çalıştır"), this);
    RunBtn->setObjectName(QStringLiteral("RunBtn"));
    // Stays off until DownLoadBtnClick has stored an installer, so RunBtnClick has a path to open.
    RunBtn->setEnabled(false);
    CloseBtn = new QPushButton(QStringLiteral("İptal"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(DownLoadBtn);
    buttons->addWidget(ReleaseNotesBtn);
    buttons->addStretch(1);
    buttons->addWidget(RunBtn);
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    connect(DownLoadBtn, &QPushButton::clicked, this, &NewReleaseForm::DownLoadBtnClick);
    connect(ReleaseNotesBtn, &QToolButton::clicked, this, &NewReleaseForm::ReleaseNotesBtnClick);
    connect(RunBtn, &QPushButton::clicked, this, &NewReleaseForm::RunBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &NewReleaseForm::CloseBtnClick);
    resize(560, 330);
}

NewReleaseForm::~NewReleaseForm() = default;

void NewReleaseForm::ApplyTextTable()
{
    // Without loaded text tables the texts set in the constructor remain.
    if (auto set = CurrentTextTables()) ApplyFormTexts(*set, this, "NewReleaseForm", {});
}

// Runs each time the dialog is shown, through showEvent. Definite is tested first and wins over
// Critical: it replaces the standard text with its own, while Critical appends a paragraph and
// disables the Close button.
void NewReleaseForm::FormShow()
{
    expectedSize_ = 0;
    ApplyTextTable();
    if (Definite != 0) {
        Memo1->clear();
        Memo1->appendPlainText(Text(kReleaseMandatoryText));
        Memo1->appendPlainText(Text(kReleaseMandatoryHowText));
    } else if (Critical != 0) {
        CloseBtn->setEnabled(false);
        Memo1->appendPlainText(Text(kReleaseCriticalText));
    }
    // The language texts change the buttons' widths.
    layout()->activate();
}

void NewReleaseForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Called by the HTTP client during perform, on the thread that also paints the window. User input
// is held back while events are processed, so a click cannot start a second transfer inside the
// running one; it is handled after the transfer returns.
void NewReleaseForm::ReleaseHTTPEvent(const HttpEvent& e, const QString& url)
{
    switch (e.kind) {
    case HttpEvent::Kind::Connected:
        StatusBar1->showMessage(Quoted(url, kReleaseConnectedText));
        break;
    case HttpEvent::Kind::Disconnected:
        StatusBar1->showMessage(Text(kReleaseDisconnectedText));
        break;
    case HttpEvent::Kind::Work:
        // Progress with another work mode does not move the gauge.
        if (e.workMode != 0) break;
        // The last announced size is kept, so a later event without a total can still be turned
        // into a percentage. Until a size is known the gauge stays where it is.
        if (e.total > 0) expectedSize_ = e.total;
        if (expectedSize_ > 0) CGauge1->setValue(TransferPercent(e.count, expectedSize_));
        break;
    case HttpEvent::Kind::Status:
        break;
    }
    // The transfer blocks this thread: let the window paint its progress.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Blocks until the transfer ends. A WebError while the client is being prepared becomes false,
// like a failed reply or a failed write, so callers have one failure case. The reply is held in
// memory and written only after it arrived in full.
bool NewReleaseForm::Fetch(const QString& url, const std::filesystem::path& target)
{
    if (url.isEmpty() || url.size() > kMaxAddress) return false;
    try {
        // Points into context_, so it stays valid for the call; null means no proxy.
        const InternetSettings* proxy = context_.proxy ? &*context_.proxy : nullptr;
        PrepareHttpClient(*http_, proxy, CurrentServiceEndpoint().limits);
    } catch (const WebError&) {
        return false;
    }
    // Otherwise the size of an earlier download would scale the progress of this one until a new
    // total arrives.
    expectedSize_ = 0;
    const HttpEventSink events = [this, url](const HttpEvent& e) { ReleaseHTTPEvent(e, url); };
    const HttpReply reply = http_->perform({url.toStdString(), false, {}, {}}, events);
    if (!reply.ok) return false;
    // Written whole through a temporary file, or not at all.
    return WriteWholeFile(target, reply.body).ok;
}

void NewReleaseForm::DownLoadBtnClick()
{
    const std::u16string name = ReleaseFileName(toU16(URL));
    // An unusable name or an overlong address fails here, before any path is built or request
    // sent.
    bool ok = !name.empty() && URL.size() <= kMaxAddress;
    if (ok) {
        FileName = toQString(name);
        const auto path = context_.WorkDir / "releases" / std::filesystem::path(name);
        InstallerPath = QString::fromStdU16String(path.u16string());
        // The path length is checked first, so nothing is fetched that could not be stored under
        // an accepted path.
        ok = InstallerPath.size() <= kMaxPath && Fetch(URL, path);
    }
    if (ok) {
        // Success swaps the two buttons: the installer cannot be fetched again, only opened. A
        // failure leaves the download available for another try.
        DownLoadBtn->setEnabled(false);
        RunBtn->setEnabled(true);
        RevisionNameLbl->setText(Quoted(FileName, kReleaseDownloadedText));
    } else {
        StatusBar1->showMessage(Quoted(URL, kReleaseDownloadFailedText));
        DownLoadBtn->setEnabled(true);
        RunBtn->setEnabled(false);
    }
}

// Leaves the button states alone, so the notes can be fetched again and do not affect whether the
// installer can be run.
void NewReleaseForm::ReleaseNotesBtnClick()
{
    if (NotesURL.isEmpty()) {
        StatusBar1->showMessage(Text(kReleaseNotesFailedText));
        return;
    }
    const std::u16string name = ReleaseFileName(toU16(NotesURL));
    bool ok = !name.empty();
    if (ok) {
        // FileName is shared with the installer download and then names the notes; InstallerPath
        // and NotesPath are separate, so RunBtnClick still opens the installer.
        FileName = toQString(name);
        const auto path = context_.WorkDir / "releases" / std::filesystem::path(name);
        NotesPath = QString::fromStdU16String(path.u16string());
        ok = NotesPath.size() <= kMaxPath && Fetch(NotesURL, path);
    }
    if (!ok) {
        StatusBar1->showMessage(Text(kReleaseNotesFailedText));
        return;
    }
    StatusBar1->showMessage(Quoted(FileName, kReleaseNotesDownloadedText));
    (void)AppFileOpener().openFile(PathOf(NotesPath));
}

void NewReleaseForm::RunBtnClick()
{
    // The desktop decides what opens the installer; nothing is run from here.
    if (!InstallerPath.isEmpty()) (void)AppFileOpener().openFile(PathOf(InstallerPath));
    // The abort mark is set before the login closes, so it is already in place when closing has
    // its effect. Both callbacks may be empty, and calling an empty std::function would throw.
    if (context_.setReleaseAborted) context_.setReleaseAborted();
    if (context_.closeLogin) context_.closeLogin();
    Finish();
}

void NewReleaseForm::CloseBtnClick()
{
    // Declining a mandatory release also closes the login; otherwise only this dialog closes.
    if (Definite != 0 && context_.closeLogin) context_.closeLogin();
    Finish();
}

void NewReleaseForm::Finish()
{
    // Names QDialog::reject() explicitly to bypass the override below, which does nothing for a
    // mandatory release. The flag lets closeEvent accept a close that arises from this call.
    finishing_ = true;
    QDialog::reject();
    finishing_ = false;
}

void NewReleaseForm::reject()
{
    // A mandatory release has no close box, and Esc does not stand in for one.
    if (Definite != 0) return;
    QDialog::reject();
}

void NewReleaseForm::closeEvent(QCloseEvent* event)
{
    // Stops a close request from the window system, such as a keyboard shortcut, when the dialog
    // is not ending through Finish.
    if (Definite != 0 && !finishing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

NewReleaseForm* ShowNewReleaseDialog(QWidget* owner, ReleaseDialogContext context, const QString& version,
                                     const QString& url, int definite, int critical, const QString& notesUrl)
{
    // The owner deletes the form, so the returned pointer must not be deleted by the caller nor
    // used after the owner is gone.
    auto* form = new NewReleaseForm(std::move(context), owner);
    form->Version = version.left(kMaxVersion);
    form->URL = url;
    form->NotesURL = notesUrl;
    form->Definite = definite;
    form->Critical = critical;
    // Customized hints without the close button hint leave a title bar with no close box. They are
    // set before exec because changing the flags of a visible window hides it.
    if (definite != 0) form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Returns once the dialog has closed; the caller can then still read the form's fields.
    form->exec();
    return form;
}

} // namespace zembrik
