/*
 * Checks the offer of a new program version, from turning its address into a file name to
 * downloading, reading the notes, running the installer or leaving. A loopback service answers the
 * requests, a recording opener notes what would be opened, and a temporary work folder holds the
 * language file and the downloads. The fixture installs the opener and a set of marker texts, Make
 * prepares a form from two flags and two addresses, and the tests call the button handlers
 * directly and compare widgets, files and callback counters. The last two tests reach the offer
 * from outside, through an online login and through the modal entry function.
 */
#include "shell/login_session.h"
#include "shell/release_dialog.h"

#include "app/platform/qt_app.h"
#include "shell_test_support.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"

#include "model/language_file.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, so comparing with non-empty text also proves that the file exists.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The captions are markers that carry their own position, so a check names the message it expects:
// m7 is the eighth caption of NewReleaseMsg. The two captions of Memo1 come out as the two lines
// L0 and L1.
std::string ReleaseLanguageFile()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Zembrik><Language><Form><Name>NewReleaseForm</Name>"
                    "<Caption>upd</Caption><Object><Name>Memo1</Name><Type>TMemo</Type>"
                    "<Caption>L0</Caption><Caption>L1</Caption></Object><Object><Name>NewReleaseMsg</Name>";
    for (int i = 0; i <= 9; ++i) s += "<Caption>m" + std::to_string(i) + "</Caption>";
    s += "</Object></Form></Language></Zembrik>";
    return s;
}

// The query must go before the last slash is looked for: in get.exe?next=/x/y#top the last slash
// of the whole address lies inside the query. A segment of just dots and blanks gives no name, a
// leading dot is dropped, and backslashes become underscores, so a name cannot lead into another
// folder.
TEST(ReleaseFileName, IsTheLastSegmentCleanedToAPlainName)
{
    struct Case {
        std::u16string_view url;
        std::u16string_view name;
    } cases[] = {
        {u"http://h/dl/Zembrik_4.9.3.exe", u"Zembrik_4.9.3.exe"},
        {u"setup.exe", u"setup.exe"},
        {u"http://h/get.exe?next=/x/y#top", u"get.exe"},
        {u"http://h/dl/", u""},
        {u"http://h/..", u""},
        {u"http://h/. .", u""},
        {u"", u""},
        {u"http://h/.hidden", u"hidden"},
        {u"http://h/a\\..\\b.exe", u"a_.._b.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReleaseFileName(c.url), c.name) << std::string(c.url.begin(), c.url.end());
    // A segment of 400 letters has to be shortened to at most 199 characters.
    EXPECT_LE(ReleaseFileName(u"http://h/" + std::u16string(400, u'a')).size(), 199u);
}

// A total of zero or below means that no size was announced and gives 0 rather than a division.
// Fractions round down, so 1 of 3 is 33, and 150 of 100 stops at 100.
TEST(ReleaseFileName, TransferPercentNeedsAnAnnouncedSize)
{
    struct Case {
        std::int64_t done, total;
        int percent;
    } cases[] = {{50, 0, 0}, {50, -1, 0}, {0, 100, 0}, {1, 3, 33}, {99, 100, 99}, {100, 100, 100}, {150, 100, 100}};
    for (const Case& c : cases) EXPECT_EQ(TransferPercent(c.done, c.total), c.percent) << c.done << '/' << c.total;
}

class ReleaseDialogTest : public ::testing::Test {
protected:
    // The folder for the downloads is made here because the dialog does not make it. The language
    // file has to load before a form is built, as the expected memo and status texts come from it;
    // if it does not load, the test body is skipped.
    void SetUp() override
    {
        SetAppFileOpener(&opener);
        std::filesystem::create_directories(dir.path() / "releases");
        test::WriteText(dir.path() / "db" / "Language_tr.xml", ReleaseLanguageFile());
        ASSERT_TRUE(LoadLanguageFile(dir.path() / "db" / "Language_tr.xml"));
    }
    // The opener is a member of the fixture while the pointer to it is global, so the pointer is
    // cleared before the member is destroyed. The text tables outlive a test as well and are reset
    // for the next one.
    void TearDown() override
    {
        SetAppFileOpener(nullptr);
        InstallTextTables(nullptr);
    }
    // The flags are set before FormShow, which runs last. The two addresses may still be changed
    // afterwards, as the failure tests do, because the button handlers read them when clicked. The
    // callbacks just count their calls, and a test that checks visibility calls show() itself.
    std::unique_ptr<NewReleaseForm> Make(int definite = 0, int critical = 0)
    {
        ReleaseDialogContext context;
        context.WorkDir = dir.path();
        context.setReleaseAborted = [this] { ++aborted; };
        context.closeLogin = [this] { ++loginClosed; };
        auto form = std::make_unique<NewReleaseForm>(std::move(context), nullptr);
        form->Definite = definite;
        form->Critical = critical;
        form->URL = QString::fromStdString(Url("/dl/setup.exe"));
        form->NotesURL = QString::fromStdString(Url("/dl/notes.txt"));
        form->FormShow();
        return form;
    }
    std::string Url(const std::string& path) const { return "http://" + service.host() + path; }
    // findChild gives null when no child has both this type and this object name. The callers use
    // the result at once, so the names here must match those the form gives its widgets.
    template <class T>
    static T* Child(NewReleaseForm& f, const char* name)
    {
        return f.findChild<T*>(QLatin1String(name));
    }
    static QString Status(NewReleaseForm& f) { return Child<QStatusBar>(f, "StatusBar1")->currentMessage(); }
    // Both lists are sorted because a directory is read in no particular order. Equality means
    // that no partial or temporary file was left beside the expected ones.
    bool OnlyFinalFilesIn(const std::filesystem::path& folder, std::vector<std::string> names) const
    {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder)) found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        std::sort(names.begin(), names.end());
        return found == names;
    }

    // Declared first, so it is built before the other members and destroyed after them. The forms
    // are local to the test bodies and are gone earlier still.
    test::QtApp app;
    test::TempWorkDir dir;
    test::LoopbackService service;
    RecordingFileOpener opener;
    int aborted = 0;
    int loginClosed = 0;
};

// Critical adds m7 and disables Cancel, but the close box and Esc still work. Definite replaces
// the text, ignores the close box and Esc, and makes Cancel close the login too; with it set,
// Critical changes nothing more.
TEST_F(ReleaseDialogTest, TheFlagsShapeTheTextAndTheWayOut)
{
    struct Case {
        int definite, critical;
        QString memo;
        bool cancelEnabled;
        bool escapeCloses;
        int loginClosedByCancel;
    } cases[] = {
        {0, 0, QStringLiteral("L0\nL1"), true, true, 0},
        {0, 1, QStringLiteral("L0\nL1\nm7"), false, true, 0},
        {1, 0, QStringLiteral("m5\nm6"), true, false, 1},
        {1, 1, QStringLiteral("m5\nm6"), true, false, 1},
    };
    for (const Case& c : cases) {
        // One fixture serves all four rows, so the counter starts again for each.
        loginClosed = 0;
        auto f = Make(c.definite, c.critical);
        f->show();
        EXPECT_EQ(Child<QPlainTextEdit>(*f, "Memo1")->toPlainText(), c.memo) << c.definite << c.critical;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("upd"));
        EXPECT_TRUE(Child<QPushButton>(*f, "DownLoadBtn")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(*f, "RunBtn")->isEnabled());
        QPushButton* cancel = Child<QPushButton>(*f, "CloseBtn");
        EXPECT_EQ(cancel->isEnabled(), c.cancelEnabled);
        f->close(); // the close box, or Alt+F4
        EXPECT_EQ(!f->isVisible(), c.escapeCloses) << c.definite << c.critical;
        f->show();
        // sendEvent delivers the key before it returns, so the visibility can be checked on the
        // next line.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f.get(), &esc);
        EXPECT_EQ(!f->isVisible(), c.escapeCloses);
        EXPECT_EQ(loginClosed, 0);
        f->show();
        // Calling the handler directly also covers the row where the Cancel button is disabled:
        // the form hides and the login stays open.
        f->CloseBtnClick();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(loginClosed, c.loginClosedByCancel);
    }
}

TEST_F(ReleaseDialogTest, ADownloadIsStoredWholeAndOnlyThenCanRun)
{
    const std::string installer(300000, 'Z');
    service.onPath("/dl/setup.exe", test::RawReply(installer));
    auto f = Make();
    // The checks follow at once, so the handler must not return before the transfer has ended and
    // the file has its final name.
    f->DownLoadBtnClick();
    const auto path = dir.path() / "releases" / "setup.exe";
    EXPECT_EQ(ReadAll(path), installer);
    EXPECT_TRUE(OnlyFinalFilesIn(dir.path() / "releases", {"setup.exe"}));
    EXPECT_EQ(f->FileName, QStringLiteral("setup.exe"));
    EXPECT_EQ(f->InstallerPath.toStdString(), path.string());
    EXPECT_FALSE(Child<QPushButton>(*f, "DownLoadBtn")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(*f, "RunBtn")->isEnabled());
    EXPECT_EQ(Child<QLabel>(*f, "RevisionNameLbl")->text(), QStringLiteral("'setup.exe' m0"));
    EXPECT_EQ(Child<QProgressBar>(*f, "CGauge1")->value(), 100);
    EXPECT_EQ(Status(*f), QStringLiteral("m3")) << "the last transfer event";
    const auto log = service.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/dl/setup.exe");

    // Release notes afterwards do not change what "Run" opens.
    service.onPath("/dl/notes.txt", test::RawReply("notes"));
    f->ReleaseNotesBtnClick();
    EXPECT_EQ(ReadAll(dir.path() / "releases" / "notes.txt"), "notes");
    EXPECT_EQ(Status(*f), QStringLiteral("'notes.txt' m9"));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0],
              QUrl::fromLocalFile(QString::fromStdString((dir.path() / "releases" / "notes.txt").string())));

    f->show();
    // The form was shown first so that the check for hiding means something. Running opens the
    // stored installer, reports the release as aborted and closes the login, once each.
    f->RunBtnClick();
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[1], QUrl::fromLocalFile(QString::fromStdString(path.string())));
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(loginClosed, 1);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(ReleaseDialogTest, AFailedDownloadLeavesNoFileAndNoWayToRun)
{
    // An earlier installer of the same name stays as it was.
    test::WriteText(dir.path() / "releases" / "setup.exe", "older");
    // The rows share one service, and replies set by a row stay. "not found" must therefore come
    // first, while the path has no reply yet. The last three rows change the address on the form
    // instead; the overlong one has 17 + 290 + 4 = 311 characters.
    struct Case {
        const char* what;
        std::function<void(NewReleaseForm&)> arrange;
    } cases[] = {
        {"not found", [](NewReleaseForm&) {}},
        {"dropped mid-way",
         [this](NewReleaseForm&) {
             test::LoopbackReply r = test::RawReply(std::string(5000, 'x'));
             r.drop = true;
             r.dropAfter = 2000;
             service.onPath("/dl/setup.exe", r);
         }},
        {"server error", [this](NewReleaseForm&) { service.onPath("/dl/setup.exe", test::StatusReply(500)); }},
        {"nobody listening",
         [](NewReleaseForm& f) {
             f.URL = QStringLiteral("http://127.0.0.1:%1/dl/setup.exe").arg(test::RefusingPort());
         }},
        {"no usable file name", [](NewReleaseForm& f) { f.URL = QStringLiteral("http://127.0.0.1/dl/"); }},
        {"address too long",
         [](NewReleaseForm& f) { f.URL = QStringLiteral("http://127.0.0.1/") + QString(290, u'a') + ".exe"; }},
    };
    for (const Case& c : cases) {
        auto f = Make();
        c.arrange(*f);
        f->DownLoadBtnClick();
        EXPECT_EQ(ReadAll(dir.path() / "releases" / "setup.exe"), "older") << c.what;
        EXPECT_TRUE(OnlyFinalFilesIn(dir.path() / "releases", {"setup.exe"})) << c.what;
        EXPECT_TRUE(Child<QPushButton>(*f, "DownLoadBtn")->isEnabled()) << c.what;
        EXPECT_FALSE(Child<QPushButton>(*f, "RunBtn")->isEnabled()) << c.what;
        EXPECT_EQ(Status(*f), QStringLiteral("'%1' m1").arg(f->URL)) << c.what;
    }
    // The dialog does not make the releases folder.
    std::filesystem::remove_all(dir.path() / "releases");
    // The service would now deliver the installer, so the absent folder is the one thing that can
    // stop the download.
    service.onPath("/dl/setup.exe", test::RawReply("new"));
    auto f = Make();
    f->DownLoadBtnClick();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "releases"));
    EXPECT_FALSE(Child<QPushButton>(*f, "RunBtn")->isEnabled());
}

// An empty address and a 404 answer end the same way: message m8, nothing opened and no file
// stored.
TEST_F(ReleaseDialogTest, NotesThatAreMissingOrUnreachableSayMessageEight)
{
    auto f = Make();
    f->NotesURL.clear();
    f->ReleaseNotesBtnClick();
    EXPECT_EQ(Status(*f), QStringLiteral("m8"));
    f->NotesURL = QString::fromStdString(Url("/dl/none.txt")); // answered 404
    f->ReleaseNotesBtnClick();
    EXPECT_EQ(Status(*f), QStringLiteral("m8"));
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "releases" / "none.txt"));
}

TEST_F(ReleaseDialogTest, TheLoginShowsTheOfferAndStopsWhenTheInstallerWasStarted)
{
    std::filesystem::create_directories(dir.path() / "db");
    const std::string reply = "<ZembrikSession><Result>1</Result><UID>42</UID><UserType>3</UserType>"
                              "<NewRelease><URL>" +
                              Url("/dl/setup.exe") +
                              "</URL><Version>5.0</Version><NotesURL/><Critical>1</Critical>"
                              "<Definite>0</Definite></NewRelease></ZembrikSession>";
    struct Case {
        bool started;
        LoginResult result;
    } cases[] = {{false, LoginResult::LoginOk}, {true, LoginResult::LoginRefused}};
    for (const Case& c : cases) {
        test::FakeService fake;
        fake.xml = reply;
        LoginEnvironment env;
        env.paths = LoginPathsFor(dir.path());
        env.ServiceHost = u"service.example";
        env.transport = fake.transport();
        env.passwordIterations = test::kFastIterations;
        std::vector<ReleaseOffer> offers;
        // The return value tells the session whether the installer was started. True refuses the
        // login and sets ReleaseAborted, false lets the login go on. The callback fills offers by
        // reference, which is declared before the session and so outlives it.
        env.offerRelease = [&](const ReleaseOffer& offer) {
            offers.push_back(offer);
            return c.started;
        };
        LoginSession session(env);
        std::u16string reason;
        EXPECT_EQ(session.OnlineLogin(u"ayse", u"pw", reason), c.result);
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(offers[0].Version, u"5.0");
        EXPECT_EQ(offers[0].Critical, 1);
        EXPECT_EQ(session.ReleaseAborted, c.started ? 1 : 0);
    }
}

TEST_F(ReleaseDialogTest, ShowNewReleaseDialogIsModalAndStaysWithItsOwner)
{
    QWidget owner;
    NewReleaseForm* seen = nullptr;
    // The dialog call below blocks until the form is closed, so the checks are queued beforehand
    // and run inside its event loop. The click at the end lets the call return.
    QTimer::singleShot(0, [&] {
        seen = owner.findChild<NewReleaseForm*>();
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->isModal());
        EXPECT_FALSE(seen->windowFlags().testFlag(Qt::WindowCloseButtonHint)) << "no close box when mandatory";
        seen->CloseBtnClick();
    });
    ReleaseDialogContext context;
    context.WorkDir = dir.path();
    context.closeLogin = [this] { ++loginClosed; };
    NewReleaseForm* form = ShowNewReleaseDialog(&owner, std::move(context), QStringLiteral("5.0"),
                                                QString::fromStdString(Url("/dl/setup.exe")), 1, 0, {});
    EXPECT_EQ(form, seen);
    // The form still exists after it was closed and belongs to the owner, which deletes it
    // together with its other children.
    EXPECT_EQ(form->parent(), &owner);
    EXPECT_EQ(loginClosed, 1);
}

} // namespace
} // namespace zembrik
