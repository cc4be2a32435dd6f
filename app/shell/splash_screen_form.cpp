/*
 * Runs the login dialog: it builds the controls, hands the login session a set of callbacks that
 * act on them, and gives way to the main window once a user is in. An Enter key or the login
 * button leads to LoginAttempt, which calls the session; the session comes back through those
 * callbacks to send requests, download lists and show progress. Requests wait in a nested event
 * loop, so the window goes on painting, and a close can arrive in the middle of a login. The flags
 * closing_, closeAsked_, painting_ and abort_ carry such a close to the code that is still waiting
 * further down the stack. FormShow reads the settings and the language file and returns false if
 * the login cannot go on without texts.
 */
#include "shell/splash_screen_form.h"

#include "shell/service_reload.h"
#include "web/template_reload.h"

#include "shell/main_win.h"
#include "shell/release_dialog.h"

#include "scanning/scanner_reading.h"
#include "scanning/scanner_tab.h"

#include "model/form_masks.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/lookup_texts.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/http_client.h"
#include "platform/qt_text.h"
#include "platform/qt_translations.h"
#include "platform/text_applier.h"

#include "web/download_wait.h"
#include "web/http_status_text.h"
#include "web/service_endpoint.h"
#include <zembrik/zembrik_web_engine.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>
#include <utility>

namespace zembrik {
namespace {

QString Text(const UiTextRef& ref) { return toQString(GetText(ref)); }

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A quiet picture behind the controls, painted rather than shipped.
QPixmap SplashPicture(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x2b, 0x4c, 0x7e));
    g.setColorAt(1, QColor(0xdc, 0xe3, 0xec));
    p.fillRect(pixmap.rect(), g);
    QFont title(QStringLiteral("Verdana"), 34, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 30, size.width(), 70), Qt::AlignCenter, QStringLiteral("Zembrik"));
    return pixmap;
}

} // namespace

// The session starts with an empty environment and gets its real one in the body, because the
// callbacks need this and the controls they write to. A transport passed in takes the place of
// LoginHTTP for the login requests, and waiter_ then stays null.
SplashScreenForm::SplashScreenForm(const std::filesystem::path& workFolder, LoginTransport transport,
                                   SecretStore* keyring, QWidget* parent)
    : QDialog(parent), session_(LoginEnvironment{}), transport_(std::move(transport)), keyring_(keyring),
      LoginHTTP(std::make_unique<HttpClient>(LoginHttpOptions()))
{
    setObjectName(QStringLiteral("SplashScreenForm"));
    setWindowTitle(QStringLiteral("Zembrik Giriş  ..."));
    setFixedSize(686, 534);
    setFont(QFont(QStringLiteral("Verdana"), 9));

    // Created before the panel and the status bar, since later siblings are stacked above earlier
    // ones; made after them, the picture would cover both.
    SplashImage = NewLabel(this, "SplashImage", {});
    SplashImage->setGeometry(0, 0, 686, 534);
    SplashImage->setPixmap(SplashPicture(QSize(686, 534)));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("LoginPanel"));
    panel->setAutoFillBackground(true);
    panel->setGeometry(163, 150, 360, 300);
    auto* grid = new QGridLayout(panel);
    UserNameLbl = NewLabel(panel, "UserNameLbl", QStringLiteral("Kullanıcı"));
    UserName = new QLineEdit(panel);
    UserName->setObjectName(QStringLiteral("UserName"));
    UserName->setMaxLength(static_cast<int>(kMaxLoginText));
    PassWdLbl = NewLabel(panel, "PassWdLbl", QStringLiteral("Şifre"));
    PassWord = new QLineEdit(panel);
    PassWord->setObjectName(QStringLiteral("PassWord"));
    PassWord->setEchoMode(QLineEdit::Password);
    PassWord->setMaxLength(static_cast<int>(kMaxLoginText));
    LoginBtn = new QPushButton(QStringLiteral("Giriş"), panel);
    LoginBtn->setObjectName(QStringLiteral("LoginBtn"));
    LogoutButton = new QPushButton(QStringLiteral("Çıkış"), panel);
    LogoutButton->setObjectName(QStringLiteral("LogoutButton"));
    LogoutButton->hide();
    WrongInputLabel = NewLabel(panel, "WrongInputLabel", {});
    WrongInputLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    WrongInputLabel->setWordWrap(true);
    WrongInputLabel->hide();
    LoadingLbl = NewLabel(panel, "LoadingLbl", {});
    LoadingLbl->setWordWrap(true);
    LoadingLbl->hide();
    LoggedUserCaption = NewLabel(panel, "LoggedUserCaption", QStringLiteral("Kullanıcı :"));
    LoggedInUser = NewLabel(panel, "LoggedInUser", {});
    LoggedInUserType = NewLabel(panel, "LoggedInUserType", {});
    for (QLabel* l : {LoggedUserCaption, LoggedInUser, LoggedInUserType}) l->hide();
    LangSelectLbl = NewLabel(panel, "LangSelectLbl", QStringLiteral("Dil Seçiniz"));
    LangSelect = new QComboBox(panel);
    LangSelect->setObjectName(QStringLiteral("LangSelect"));
    LangSelect->addItems({QStringLiteral("Türkçe"), QStringLiteral("İngilizce")});
    LoadDataFromInternetChk = new QCheckBox(panel);
    LoadDataFromInternetChk->setObjectName(QStringLiteral("LoadDataFromInternetChk"));
    LoadDataFromInternetLbl =
        NewLabel(panel, "LoadDataFromInternetLbl", QStringLiteral("Verilerini internetten güncelle"));
    RememberSettingsChk = new QCheckBox(panel);
    RememberSettingsChk->setObjectName(QStringLiteral("RememberSettingsChk"));
    RememberSettingsLbl = NewLabel(panel, "RememberSettingsLbl", QStringLiteral("Seçimleri Hatırla"));
    Label1 = NewLabel(panel, "Label1", QStringLiteral("Sürüm"));
    Label4 = NewLabel(panel, "Label4", toQString(kProgramVersion));

    // The last widget of a row carries the row++. The name boxes and the signed-in labels have
    // rows of their own (0, 1 and 2), and both buttons share row 3; hidden widgets take no room,
    // so the panel closes up around whichever set is showing.
    int row = 0;
    grid->addWidget(UserNameLbl, row, 0);
    grid->addWidget(UserName, row++, 1, 1, 2);
    grid->addWidget(PassWdLbl, row, 0);
    grid->addWidget(PassWord, row++, 1, 1, 2);
    grid->addWidget(LoggedUserCaption, row, 0);
    grid->addWidget(LoggedInUser, row, 1);
    grid->addWidget(LoggedInUserType, row++, 2);
    grid->addWidget(LoginBtn, row, 1);
    grid->addWidget(LogoutButton, row++, 2);
    grid->addWidget(WrongInputLabel, row++, 0, 1, 3);
    grid->addWidget(LoadingLbl, row++, 0, 1, 3);
    grid->addWidget(LangSelectLbl, row, 0);
    grid->addWidget(LangSelect, row++, 1, 1, 2);
    grid->addWidget(LoadDataFromInternetChk, row, 0, Qt::AlignRight);
    grid->addWidget(LoadDataFromInternetLbl, row++, 1, 1, 2);
    grid->addWidget(RememberSettingsChk, row, 0, Qt::AlignRight);
    grid->addWidget(RememberSettingsLbl, row++, 1, 1, 2);
    grid->addWidget(Label1, row, 0);
    grid->addWidget(Label4, row++, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, 534 - 24, 686, 24);
    StatusBar1->setAutoFillBackground(true);

    connect(LoginBtn, &QPushButton::clicked, this, &SplashScreenForm::LoginBtnClick);
    connect(LogoutButton, &QPushButton::clicked, this, &SplashScreenForm::LogoutButtonClick);
    // activated and clicked fire for the user's own choice and not for setCurrentIndex or
    // setChecked. The code below sets these controls itself, and with currentIndexChanged or
    // toggled that would run the handlers again and save the settings each time.
    connect(LangSelect, &QComboBox::activated, this, &SplashScreenForm::LangSelectChange);
    connect(RememberSettingsChk, &QCheckBox::clicked, this, &SplashScreenForm::RememberSettingsChkClick);
    connect(LoadDataFromInternetChk, &QCheckBox::clicked, this, &SplashScreenForm::LoadDataFromInternetChkClick);
    // Enter in these two boxes has to start a login or move the focus; eventFilter picks the key
    // out before the box or the dialog sees it.
    UserName->installEventFilter(this);
    PassWord->installEventFilter(this);

    // FormCreate.
    std::error_code ec;
    // The error_code form does not throw: if the current folder cannot be read, work is simply
    // empty.
    std::filesystem::path work = workFolder.empty() ? std::filesystem::current_path(ec) : workFolder;
    // Counted in the platform's own path units: a path of 500 passes, one of 501 is dropped and
    // treated as no folder.
    if (work.native().size() > 500) work.clear();
    LoginEnvironment& env = session_.environment();
    env.paths = LoginPathsFor(work);
    env.keyring = keyring_;
    env.status = [this](const StatusMessage& m) { ShowStatusMessage(m); };
    env.loading = [this](LoginLoad what) { ShowLoading(what); };
    env.transport = [this](const std::string& url) { return RunRequestOffThread(url); };
    // The return value tells the session whether the login is to stop. The dialog reports that
    // through setReleaseAborted, so the flag is read after the dialog call has returned.
    env.offerRelease = [this](const ReleaseOffer& offer) {
        ReleaseDialogContext context;
        context.WorkDir = session_.environment().paths.WorkDir;
        if (const InternetSettings* s = Lists().CurrentInternetSettings; s != nullptr && s->ProxyEnabled != 0)
            context.proxy = *s;
        context.setReleaseAborted = [this] { session_.ReleaseAborted = 1; };
        context.closeLogin = [this] { close(); };
        ShowNewReleaseDialog(this, std::move(context), toQString(offer.Version), toQString(offer.URL), offer.Definite,
                             offer.Critical, toQString(offer.NotesURL));
        return session_.ReleaseAborted != 0;
    };
    // The endpoint has to be loaded before its host, path and scheme are copied below; the
    // environment holds its own copies, and a later change to the endpoint does not reach them.
    ServiceEndpoint& endpoint = CurrentServiceEndpoint();
    LoadServiceEndpoint(env.paths.DbDir, endpoint, Lists());
    env.ServiceHost = endpoint.ServiceHost.str();
    env.ServicePath = endpoint.ServicePath.str();
    env.Scheme = endpoint.Scheme;
    session_.LoadCoefficientTables();
    // The starting value until FormShow has read the settings. It stays in force when there is no
    // settings file or nothing is remembered.
    UserSettings.UpdateDataFromInternet = 1;
    LoadDataFromInternetChk->setChecked(true);
    if (!transport_) {
        waiter_ = new DownloadWaiter(*LoginHTTP, StatusBar1, this);
        env.download = [this](const DownloadCommand& command, const DownloadContext& context) {
            // The inputs are shut for the length of the download, because the waiter lets the
            // window work on and a second login could otherwise start inside the first.
            SetInputEnabled(false);
            DownloadOutcome outcome = waiter_->run(command, context);
            SetInputEnabled(true);
            return outcome;
        };
    }
}

// The main window gets a pointer into session_, so loggedInUser is good for as long as this form
// lives. Both reload hooks are set here and not in the constructor, so this call has to come
// before a login that is to start them. A null window is accepted: the topics hook then does
// nothing.
void SplashScreenForm::setMainWin(MainWin* mainWin)
{
    mainWin_ = mainWin;
    if (mainWin_ != nullptr) mainWin_->loggedInUser = &session_.CurrentUser;
    session_.environment().startReloadTopicsThread = [mainWin] {
        if (mainWin != nullptr && mainWin->serviceReload() != nullptr)
            mainWin->serviceReload()->StartReloadTopicsThread();
    };
    session_.environment().startReloadTemplatesThread = [this] { StartReloadTemplatesThread(); };
}

// Built on the first call and kept as a child of the form. The callbacks look at mainWin_ when
// they run, not when they are made, so a window set later is still found.
TemplateReload& SplashScreenForm::templateReload()
{
    if (ReloadTemplatesThread == nullptr) {
        TemplateReloadHost host;
        host.lists = &Lists();
        host.forms = &DownloadedForms();
        host.fillFormSelects = [this] {
            if (mainWin_ != nullptr) mainWin_->FillDownloadedFormSelects();
        };
        // With a scanner tab open the call goes through its reading object, which decides how the
        // engine is handed over; without one the call runs directly.
        host.withScannerEngine = [this](std::function<void()> call) {
            if (mainWin_ != nullptr && mainWin_->scanner().tab != nullptr)
                mainWin_->scanner().tab->reading().WithScannerEngine(std::move(call));
            else
                call();
        };
        host.recreateScannerHandle = [] {
            release_scanner_handle();
            initialize_scanner_handle();
        };
        host.showStatus = [this](const std::u16string& text) { StatusBar1->showMessage(toQString(text)); };
        host.templatesHttp = LoginHttpOptions("TemplatesHTTP");
        ReloadTemplatesThread = new TemplateReload(std::move(host), this);
    }
    return *ReloadTemplatesThread;
}

// Collects the session id, proxy, endpoint and folders as they stand at this moment and moves them
// into the reload as its own copy. A new session or a changed proxy therefore counts from the next
// start. Media files use the service's scheme but their own host.
bool SplashScreenForm::StartReloadTemplatesThread()
{
    const LoginEnvironment& env = session_.environment();
    TemplateDownloadSettings settings;
    settings.context.endpoint.ServiceHost = env.ServiceHost;
    settings.context.endpoint.ServicePath = env.ServicePath;
    settings.context.endpoint.Scheme = env.Scheme;
    settings.context.endpoint.limits = CurrentServiceEndpoint().limits;
    settings.context.sessionId = session_.CurrentUser.SessionID.str();
    if (const InternetSettings* s = Lists().CurrentInternetSettings) settings.context.proxy = *s;
    settings.context.logFolder = env.paths.LogDir;
    settings.context.debugMode = env.debugMode;
    settings.workFolder = env.paths.WorkDir;
    settings.dbFolder = env.paths.DbDir;
    settings.mediaScheme = env.Scheme;
    settings.mediaHost = CurrentServiceEndpoint().MediaHost;
    return templateReload().StartReloadTemplatesThread(std::move(settings));
}

SplashScreenForm::~SplashScreenForm()
{
    // Raised first, because a detached worker from RunRequestOffThread may outlast the form; with
    // the flag set it no longer posts to it.
    if (abort_) abort_->store(true);
    // The client cancels and waits for its worker.
    LoginHTTP.reset();
}

std::filesystem::path SplashScreenForm::SettingsPath() const
{
    return session_.environment().paths.DbDir / "Settings.xml";
}

// Shows the progress text and paints it at once, since the caller goes straight on with work that
// blocks the event loop. While painting_ is set, closeEvent puts a close off and notes it in
// closeAsked_; LoginAttempt and ShowLoggedIn carry it out later.
void SplashScreenForm::ShowLoading(LoginLoad what)
{
    LoadingLbl->setText(Text(LoginLoadText(what)));
    LoadingLbl->show();
    // Clicks and keys wait: the lists are being replaced under them.
    const QScopedValueRollback<bool> painting(painting_, true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SplashScreenForm::ShowStatusMessage(const StatusMessage& m)
{
    const QString text = Text(m.text);
    // Messages use their first argument and ignore further ones; with no arguments the text stands
    // beside an empty string.
    QString arg = m.args.empty() ? QString() : toQString(m.args[0]);
    switch (m.layout) {
    case StatusLayout::PathThenText:
        StatusBar1->showMessage(arg + text);
        break;
    case StatusLayout::QuotedHostThenText:
        // Both values go in with one arg call, so a percent sign followed by a digit inside the
        // host is not taken for a placeholder. Host h and text t give 'h' t. on the bar.
        StatusBar1->showMessage(QStringLiteral("'%1' %2.").arg(arg, text));
        break;
    case StatusLayout::TextThenPath:
        StatusBar1->showMessage(text + QLatin1Char(' ') + arg);
        break;
    }
}

// Fills the dialog from the settings file, then loads the language. A missing or unreadable
// settings file is no obstacle, the defaults serve; a missing language file is, and the result is
// then false.
bool SplashScreenForm::FormShow()
{
    const auto& dbDir = session_.environment().paths.DbDir;
    std::error_code ec;
    if (!dbDir.empty() && std::filesystem::exists(SettingsPath(), ec)) {
        if (ReadSettings(UserSettings, SettingsPath(), session_.environment().secrets, keyring_)) {
            if (UserSettings.RememberSettings != 0) {
                LoadDataFromInternetChk->setChecked(UserSettings.UpdateDataFromInternet != 0);
                UserName->setText(toQString(UserSettings.username).left(static_cast<int>(kMaxLoginText)));
                PassWord->setText(toQString(UserSettings.password).left(static_cast<int>(kMaxLoginText)));
                RememberSettingsChk->setChecked(true);
            } else {
                // The update box is left as the constructor set it, ticked. A file with
                // RememberSettings 0 and UpdateDataFromInternet 0 therefore still ends with 1 in
                // the record.
                RememberSettingsChk->setChecked(false);
            }
        } else {
            // A failed read may have filled part of the record, so it goes back to its defaults as
            // a whole.
            UserSettings = UserSettingsRecord{};
            RememberSettingsChk->setChecked(false);
            AppDialogs().showError(this,
                                   QStringLiteral("%1:\n%2").arg(Text(kUnreadableSettingsText),
                                                                 QString::fromStdString(SettingsPath().string())),
                                   QStringLiteral("Zembrik"));
        }
    } else {
        RememberSettingsChk->setChecked(false);
    }
    // What the box shows is what the login does.
    UserSettings.UpdateDataFromInternet = LoadDataFromInternetChk->isChecked() ? 1 : 0;

    auto choice = ChooseLanguageFile(dbDir, UserSettings.DefaultLanguage.view());
    // An unreadable file counts as missing: Turkish is tried next.
    if (choice && !LoadLanguageFile(choice->path) && choice->code != "tr") choice = ChooseLanguageFile(dbDir, u"tr");
    // A chosen path is not enough, the tables must also be in memory. The message is a fixed
    // Turkish text because the usual texts come from those very tables.
    if (!choice || !CurrentTextTables()) {
        AppDialogs().showError(this, QStringLiteral("Dil seçimine ilişkin dosya bulunamadı!. Programa devam edilemez."),
                               QStringLiteral("Hata"));
        return false;
    }
    // The record takes over the language really in use: with en stored but tr chosen as the
    // fallback, it becomes tr, and the combo box below follows it. A stored code that already
    // matches after cleaning keeps its spelling.
    if (choice->code == "tr" || CleanLanguageCode(UserSettings.DefaultLanguage.view()) != choice->code)
        UserSettings.DefaultLanguage.setUtf8(choice->code);
    ApplyAllTextTables();
    if (UserSettings.DefaultLanguage == std::u16string_view(u"tr"))
        LangSelect->setCurrentIndex(0);
    else if (UserSettings.DefaultLanguage == std::u16string_view(u"en"))
        LangSelect->setCurrentIndex(1);
    // Reported after the tables are in place, so that the sentence can come from the chosen
    // language.
    if (mainWin_ != nullptr && !mainWin_->unreadableFile().empty())
        AppDialogs().showError(
            this,
            QStringLiteral("%1:\n%2").arg(Text(kUnreadableSettingsText),
                                          QString::fromStdString(mainWin_->unreadableFile().string())),
            QStringLiteral("Zembrik"));
    return true;
}

// Puts the current language into Qt, the lookup texts, this form and the main window.
// DefaultLanguage must be set beforehand, as Qt's translations are picked by it. Without text
// tables it stops after the lookup texts and leaves the windows as they are.
void SplashScreenForm::ApplyAllTextTables()
{
    // Qt's own dialogs speak the language of the program's texts.
    (void)InstallQtTranslations(UserSettings.DefaultLanguage.utf8());
    LoadLookupTexts();
    auto set = CurrentTextTables();
    if (!set) return;
    TextApplyContext context;
    context.userType = session_.CurrentUser.UserType;
    const int langIndex = LangSelect->currentIndex();
    ApplyFormTexts(*set, this, "SplashScreenForm", context);
    // The selection is put back in case applying the texts moved it; the range check leaves out
    // -1, for nothing selected, and an index beyond the present items.
    if (langIndex >= 0 && langIndex < LangSelect->count()) LangSelect->setCurrentIndex(langIndex);
    if (mainWin_ != nullptr) mainWin_->ApplyTexts();
}

void SplashScreenForm::LangSelectChange(int index)
{
    // The order has to match the combo box: index 0 is tr and 1 is en. The constructor adds those
    // two entries, so index 2 needs a third item in the box.
    static constexpr std::array<std::u16string_view, 3> kCodes{u"tr", u"en", u"de"};
    const auto& dbDir = session_.environment().paths.DbDir;
    if (index >= 0 && index < 3) {
        const std::u16string_view code = kCodes[static_cast<std::size_t>(index)];
        if (UserSettings.DefaultLanguage.view() != code) {
            UserSettings.DefaultLanguage = code;
            // Written when the code really changes, so choosing the same language again does not
            // touch the file.
            if (!dbDir.empty()) (void)SaveSettings(UserSettings, SettingsPath(), keyring_);
        }
        std::error_code ec;
        const auto path = LanguageFilePath(dbDir, code);
        if (std::filesystem::exists(path, ec)) (void)LoadLanguageFile(path);
    }
    ApplyAllTextTables();
    LangSelect->setCurrentIndex(index);
}

void SplashScreenForm::LoadDataFromInternetChkClick()
{
    UserSettings.UpdateDataFromInternet = LoadDataFromInternetChk->isChecked() ? 1 : 0;
    // Saved whether or not the settings are remembered, but FormShow takes the stored value over
    // only when RememberSettings is set.
    if (!session_.environment().paths.DbDir.empty()) (void)SaveSettings(UserSettings, SettingsPath(), keyring_);
}

// Ticking stores the name and password as they stand in the boxes now; what is typed afterwards
// does not reach the record through this handler. Unticking forgets both and sets the internet
// update back to on. The keyring entry is found by the stored user name, so it has to be removed
// before that name is cleared.
void SplashScreenForm::RememberSettingsChkClick()
{
    if (RememberSettingsChk->isChecked()) {
        UserSettings.RememberSettings = 1;
        UserSettings.UpdateDataFromInternet = LoadDataFromInternetChk->isChecked() ? 1 : 0;
        assign(UserSettings.username, UserName->text().left(99));
        assign(UserSettings.password, PassWord->text().left(99));
    } else {
        UserSettings.RememberSettings = 0;
        UserSettings.UpdateDataFromInternet = 1;
        LoadDataFromInternetChk->setChecked(true);
        // The remembered password leaves the keyring with the name it was kept under.
        if (keyring_ != nullptr && !UserSettings.username.empty()) keyring_->remove(UserSettings.username.view());
        UserSettings.username.clear();
        UserSettings.password.clear();
    }
    if (!session_.environment().paths.DbDir.empty()) (void)SaveSettings(UserSettings, SettingsPath(), keyring_);
}

// Sends one request on LoginHTTP and returns when the reply is there, while a nested loop keeps
// the window alive. Failures come back as a reply with ok false and a text, including bad client
// settings, which arrive as a WebError.
TransportReply SplashScreenForm::RunLoginHttp(const std::string& url)
{
    if (closeWanted()) return {false, {}, "login aborted"};
    try {
        PrepareHttpClient(*LoginHTTP, Lists().CurrentInternetSettings, CurrentServiceEndpoint().limits);
    } catch (const WebError& e) {
        return {false, {}, e.what()};
    }
    // Shared pointers, because the callback may still run after an abort has ended this function;
    // references to its locals would then point at nothing.
    auto reply = std::make_shared<TransportReply>();
    auto done = std::make_shared<bool>(false);
    auto abort = std::make_shared<std::atomic<bool>>(false);
    // Kept in the form as well, so that closeEvent and the destructor can end the wait from
    // outside.
    abort_ = abort;
    HttpRequest request;
    request.url = url;
    const bool started = LoginHTTP->start(
        request, this,
        [reply, done](const HttpReply& r) {
            *reply = {r.ok, r.body, r.error};
            *done = true;
        },
        StatusBarRelay(StatusBar1, session_.environment().ServiceHost));
    // Leaves before busy_ and the inputs are touched, so there is nothing to undo.
    if (!started) return {false, {}, "the login client is busy"};
    busy_ = true;
    SetInputEnabled(false);
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (*done || abort->load() || closeWanted()) loop.quit();
    });
    // The loop looks at the state every 20 ms instead of waiting for a signal, so a reply that
    // came before exec is still noticed, at the first tick.
    poll.start(20);
    loop.exec();
    busy_ = false;
    // Tested before the reply is used: a reply that arrives together with a close is dropped. The
    // inputs stay shut on this path, as the dialog is going away.
    if (abort->load() || closeWanted()) {
        LoginHTTP->cancel();
        return {false, {}, "login aborted"};
    }
    SetInputEnabled(true);
    return *reply;
}

// Without a transport of its own the form uses RunLoginHttp. Otherwise the transport, a blocking
// call, runs on a thread of its own and this function waits in a nested loop as RunLoginHttp does.
TransportReply SplashScreenForm::RunRequestOffThread(const std::string& url)
{
    if (!transport_) return RunLoginHttp(url);
    if (closeWanted()) return {false, {}, "login aborted"};
    struct Shared {
        TransportReply reply;
        std::atomic<bool> done{false};
    };
    // Owned by the worker and this function together, since either may finish first. The worker
    // also has its own copies of the transport and the URL, so an abort can return at once and
    // leave it running.
    auto shared = std::make_shared<Shared>();
    auto abort = std::make_shared<std::atomic<bool>>(false);
    abort_ = abort;
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    std::thread worker([shared, transport = transport_, url, self = QPointer<SplashScreenForm>(this), abort]() {
        shared->reply = transport(url);
        // Set after the reply is complete. The UI thread reads the reply only once it has seen
        // done, so it cannot meet one that is half written.
        shared->done.store(true);
        if (!abort->load() && self)
            QMetaObject::invokeMethod(
                self, [] {}, Qt::QueuedConnection); // wakes the loop
    });
    // Detached because a blocking transport cannot be interrupted; joining it would hold up a
    // close until the call came back.
    worker.detach();
    busy_ = true;
    SetInputEnabled(false);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (shared->done.load() || abort->load() || closeWanted()) loop.quit();
    });
    poll.start(20);
    loop.exec();
    busy_ = false;
    if (abort->load() || closeWanted()) {
        abort->store(true);
        return {false, {}, "login aborted"};
    }
    SetInputEnabled(true);
    return shared->reply;
}

// Does not remember earlier states: true opens the boxes whatever closed them. The lock in
// LoginAttempt therefore has to come after the requests, or the end of a request would undo it.
void SplashScreenForm::SetInputEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{UserName, PassWord, LoginBtn, LangSelect, RememberSettingsChk})
        w->setEnabled(enabled);
}

void SplashScreenForm::ShowWrongInput(const QString& text)
{
    WrongInputLabel->setText(text);
    WrongInputLabel->show();
}

// One login try: online first, offline if there was no connection, then the message or
// ShowLoggedIn. The handler tells where the try came from. The session call runs nested event
// loops, so the dialog may have been closed by the time it returns.
void SplashScreenForm::LoginAttempt(Handler handler)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (handler == Handler::Button) {
        StatusBar1->showMessage(Text(kLoggingInText));
        LoginBtn->setEnabled(false);
    }
    const std::u16string name = toU16(UserName->text());
    const std::u16string password = toU16(PassWord->text());
    std::u16string reason;
    // Starts as no connection although nothing was tried; the message branches below also ask for
    // requested, so an empty box ends in the general failure text.
    LoginResult r = LoginResult::LoginNoConnection;
    bool requested = false;
    bool expired = false, unverified = false;
    const bool tooLong = name.size() > kMaxLoginText || password.size() > kMaxLoginText;
    if (!name.empty() && !password.empty() && !tooLong) {
        requested = true;
        // The box paints while it loads: a refusal of the last try must not stand beside it.
        WrongInputLabel->hide();
        if (waiter_ != nullptr) {
            waiter_->reset();
            // The session's downloads watch this flag, so it has to be in place before OnlineLogin
            // runs.
            session_.environment().downloadCancel = waiter_->cancelFlag();
        }
        r = session_.OnlineLogin(name, password, reason);
        LoadingLbl->hide();
        // Carries out a close that ShowLoading had put off. The flag is cleared in the same step,
        // so the close is not repeated.
        if (std::exchange(closeAsked_, false)) close();
        if (closing_) {
            // Override cursors are stacked, so this early way out must take off the one set at the
            // top as well.
            QApplication::restoreOverrideCursor();
            return;
        }
        if (r == LoginResult::LoginOk)
            session_.LoggedIn = 1;
        else if (r == LoginResult::LoginNoConnection) {
            // Reached only without a connection. A refusal by the service or a failed download
            // does not fall back to the offline check, so a refused user does not get in that way.
            const OfflineOutcome o = session_.OfflineLogin(name, password);
            if (o == OfflineOutcome::LoggedIn) session_.LoggedIn = 1;
            expired = o == OfflineOutcome::Expired;
            unverified = o == OfflineOutcome::Unverified;
        }
    }
    // Must come before ShowLoggedIn, which has the main window fill its lists.
    if (mainWin_ != nullptr) mainWin_->databaseLoaded = session_.databaseLoaded;
    if (handler == Handler::Button) LoginBtn->setEnabled(true);
    QApplication::restoreOverrideCursor();

    // Enter in the name box neither counts nor reports a failure here. With the password still
    // empty nothing was requested, and the focus just moves on to it.
    if (handler == Handler::UserNameBox) {
        if (!requested) PassWord->setFocus();
    } else if (!session_.LoggedIn && session_.FailedAttempts < 3) {
        QString message;
        if (expired)
            message = Text(kWrongInputExpired);
        else if (unverified)
            message = Text(kWrongInputUnverified);
        else if (requested && r == LoginResult::LoginRefused)
            message = Text(kWrongInputRefused) + QLatin1Char(' ') + toQString(reason);
        else if (requested && r == LoginResult::LoginDownloadFailed)
            message = handler == Handler::Button ? Text(kWrongInputDownload)
                                                 : Text(kWrongInputDownload) + QLatin1Char(' ') + toQString(reason);
        else
            message = Text(kWrongInputFailed);
        ShowWrongInput(message);
        PassWord->clear();
        PassWord->setFocus();
        // Counted from 0: three failures show their reason and bring the count to 3, and the
        // fourth reaches the branch below, which empties and shuts both boxes. A click on the
        // button with an empty box counts as a failure too.
        ++session_.FailedAttempts;
    } else if (session_.FailedAttempts >= 3) {
        ShowWrongInput(Text(kWrongInputLocked));
        UserName->clear();
        PassWord->clear();
        UserName->setEnabled(false);
        PassWord->setEnabled(false);
    }
    if (session_.LoggedIn) ShowLoggedIn();
}

void SplashScreenForm::LoginBtnClick() { LoginAttempt(Handler::Button); }

void SplashScreenForm::PassWordKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) LoginAttempt(Handler::PasswordBox);
}

void SplashScreenForm::UserNameKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) LoginAttempt(Handler::UserNameBox);
}

// Swaps the input boxes for the user's name and type, prepares the main window and shows it in
// place of this dialog. Rights, title and lists are set before show, so the window does not appear
// with the state it had before the login.
void SplashScreenForm::ShowLoggedIn()
{
    const User& u = session_.CurrentUser;
    for (QWidget* w : std::initializer_list<QWidget*>{WrongInputLabel, UserNameLbl, PassWdLbl, UserName}) w->hide();
    PassWord->clear();
    PassWord->hide();
    LoginBtn->hide();
    const QString typeName = toQString(UserTypeName(u.UserType));
    LoggedInUser->setText(toQString(u.Name) + QLatin1Char(' ') + toQString(u.Last));
    LoggedInUserType->setText(typeName);
    for (QWidget* w : std::initializer_list<QWidget*>{LoggedUserCaption, LoggedInUserType, LoggedInUser, LogoutButton})
        w->show();
    // The next login after a logout has its full number of tries again.
    session_.FailedAttempts = 0;
    const QString title =
        QStringLiteral("Zembrik - %1 %2 (%3)-[%4 %5]")
            .arg(toQString(u.Name), toQString(u.Last), typeName, toQString(u.SchoolNo), toQString(u.School));
    setWindowTitle(title);
    if (mainWin_ != nullptr) {
        if (const auto& loading = session_.environment().loading) loading(LoginLoad::Lists);
        mainWin_->ApplyUserRights();
        mainWin_->setWindowTitle(title);
        mainWin_->FillListsAfterLogin(u, &session_.coefficients);
        LoadingLbl->hide();
        // A close that came while the lists were loading is done now, and the main window is not
        // shown at all.
        if (std::exchange(closeAsked_, false)) {
            close();
            return;
        }
        mainWin_->show();
    }
    hide();
}

void SplashScreenForm::LogoutButtonClick()
{
    // The logout saves: changes typed in an editor are stored or dropped
    // first, as the user says; "Cancel" keeps the session.
    if (mainWin_ != nullptr && !mainWin_->CloseEditors(MainWin::EditorsToClose::Changed)) return;
    // Enabling goes with showing, because a lock after too many failures may have left the boxes
    // shut.
    for (QWidget* w : std::initializer_list<QWidget*>{UserNameLbl, PassWdLbl, UserName, PassWord, LoginBtn}) {
        w->show();
        w->setEnabled(true);
    }
    UserName->clear();
    PassWord->clear();
    LoggedInUser->clear();
    LoggedInUserType->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{LoggedInUser, LoggedInUserType, LoggedUserCaption, LogoutButton})
        w->hide();
    session_.LoggedIn = 0;
    session_.FailedAttempts = 0;
    if (mainWin_ != nullptr) {
        mainWin_->ResetForLogout();
        mainWin_->close();
    }
}

// Replaces QDialog's own handling, which would hide the dialog on Esc. While a request runs the
// login button is disabled and the logout button hidden, so Esc then does nothing here.
void SplashScreenForm::reject()
{
    // Esc presses whichever of the two buttons is showing.
    if (LoginBtn->isVisible() && LoginBtn->isEnabled())
        LoginBtnClick();
    else if (LogoutButton->isVisible())
        LogoutButtonClick();
}

// A close during ShowLoading is refused and noted for later. Otherwise closing_ is set first: a
// LoginAttempt still waiting on the stack sees it when its session call returns, and leaves
// without touching the controls.
void SplashScreenForm::closeEvent(QCloseEvent* event)
{
    if (painting_) {
        closeAsked_ = true;
        event->ignore();
        return;
    }
    closing_ = true;
    if (abort_) abort_->store(true);
    LoginHTTP->cancel();
    // The program ends with this dialog: give back what the start and the login read.
    ClearUsers(Lists());
    ClearTextTables();
    CoefficientTables& tables = session_.coefficients;
    // Each table has its own free function, so a new coefficient table needs an entry in this list
    // to be given back.
    for (void (*free)(CoefficientTables&) :
         {FreeSbsCoefficients, FreeSbsMaxima, FreeSbs700Coefficients, FreeSbs700Maxima, FreeYgsCoefficients,
          FreeTytCoefficients, FreeAytCoefficients, FreeLysCoefficients})
        free(tables);
    ClearFormMasks(Lists());
    event->accept();
    QApplication::quit();
}

bool SplashScreenForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == PassWord)
                PassWordKeyDown(key);
            else if (watched == UserName)
                UserNameKeyDown(key);
            // Swallows the key. Passed on, Enter would also press the dialog's default button and
            // start a second try. Other keys go on as usual, so Esc still reaches reject.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zembrik
