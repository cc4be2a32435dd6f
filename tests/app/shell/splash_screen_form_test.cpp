/*
 * Drives the login dialog together with a real main window, through button, key and checkbox
 * handlers, against a scripted or loopback service. The fixture writes language files and a sealed
 * Users.xml into a temporary folder, and the dialog reads them back as it would at a normal start.
 * Each test then checks the session, the widgets, the shared lists and sometimes the files.
 * Several tests act in the middle of a login, by wrapping the session's loading callback or by a
 * timer that runs in the dialog's own event loop. Lists, settings, texts and the rights key are
 * global, so every test starts from and returns to a cleared state.
 */
#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include "app/editors/editor_fixtures.h"
#include "app/platform/qt_app.h"
#include "shell_test_support.h"
#include "support/temp_dir.h"

#include "editors/my_exam_edit_form.h"
#include "lists/own_exam_lists.h"
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/settings_files.h"
#include "model/settings_records.h"
#include "model/user_rights_seal.h"
#include "model/user_store.h"
#include "platform/dialogs.h"

#include "platform/cell_grid.h"
#include "support/loopback_service.h"
#include "web/service_endpoint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zembrik {
namespace {

using FakeKeyring = test::MemoryKeyring;

// By default a test meets an unreachable service and one cached user, demo, whose password is
// right and whose login has not run out. Tests that need the service to answer turn it on
// themselves.
class LoginDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        UserSettings = UserSettingsRecord{};
        const auto db = dir.path() / "db";
        test::WriteText(db / "Language_tr.xml", test::MarkerLanguageFile("TR"));
        test::WriteText(db / "Language_en.xml", test::MarkerLanguageFile("EN"));
        // A cached user, valid for a long time, sealed under this
        // installation's rights key as an online login leaves it.
        SetUserRightsKey(LoadUserRightsKey(&rightsKeyring));
        // Added after the rights key is set, because the save below seals the user under the key
        // that is current then. 36500 days are about a hundred years, so the cached login does not
        // run out during a test.
        test::AddCachedUser(u"demo", u"Demo.2026", 1'700'000'000, 36500);
        UserStoreOptions o;
        o.hashIterations = test::kFastIterations;
        ASSERT_TRUE(SaveUsersXml(Lists(), db / "Users.xml", DefaultStoreSecrets(), o));
        // With the user gone from memory, a login can succeed only by reading Users.xml from the
        // folder.
        ClearUsers(Lists());
        service.reachable = false;
    }
    // The form and the main window are still alive here and are destroyed afterwards with the
    // fixture's members. What is reset is the global state that would otherwise reach the next
    // test.
    void TearDown() override
    {
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        InstallTextTables(nullptr);
        UserSettings = UserSettingsRecord{};
        SetUserRightsKey({});
    }

    void Make() { Make(service.transport()); }
    // Both keyrings, the hash count and the main window are in place before FormShow, which loads
    // settings and texts. A second call works as a restart: the old form is destroyed while its
    // main window still exists, then the window is replaced.
    void Make(LoginTransport transport)
    {
        form = std::make_unique<SplashScreenForm>(dir.path(), std::move(transport), &keyring);
        form->setRightsKeyring(&rightsKeyring);
        form->session().environment().passwordIterations = test::kFastIterations;
        main = std::make_unique<MainWin>(dir.path());
        form->setMainWin(main.get());
        ASSERT_TRUE(form->FormShow());
        NoStartupDownloads();
    }
    // These tests are about the login itself: the start-up downloads stay off.
    void NoStartupDownloads()
    {
        // setChecked does not send the clicked signal, so the handler is called by hand to carry
        // the new state into the settings.
        child<QCheckBox>("LoadDataFromInternetChk")->setChecked(false);
        form->LoadDataFromInternetChkClick();
    }
    template <typename T>
    T* child(const char* name)
    {
        // Finds the widget by object name and type, and gives null if either does not match.
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    void Type(const QString& user, const QString& password)
    {
        child<QLineEdit>("UserName")->setText(user);
        child<QLineEdit>("PassWord")->setText(password);
    }

    // The order of the members matters. The Qt application comes first, so it exists before any
    // widget and goes last; the form and the main window come at the end, so they are destroyed
    // before the keyrings and the service they point to.
    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
    FakeKeyring keyring;
    FakeKeyring rightsKeyring;
    test::FakeService service;
    std::unique_ptr<SplashScreenForm> form;
    std::unique_ptr<MainWin> main;
};

// The right password for demo logs in from Users.xml after one failed request, with no second try.
// The title then shows the cached name and the text for user type 8, which AddCachedUser sets.
TEST_F(LoginDialog, UnreachableServiceFallsBackToTheCachedUser)
{
    Make();
    EXPECT_EQ(child<QPushButton>("LoginBtn")->text(), QStringLiteral("TR-loginbtn"));
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    EXPECT_EQ(form->session().LoggedIn, 1);
    EXPECT_EQ(service.urls.size(), 1u);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Zembrik - Deniz Yılmaz (TR-type8)-[ ]"));
    EXPECT_EQ(child<QLabel>("LoggedInUserType")->text(), QStringLiteral("TR-type8"));
    EXPECT_TRUE(child<QLineEdit>("PassWord")->text().isEmpty());
}

TEST_F(LoginDialog, ClosingGivesBackUsersTextsAndTables)
{
    Make();
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    ASSERT_EQ(form->session().LoggedIn, 1);
    // Checked while logged in, so that the empty list and empty text after the close are shown to
    // come from the close.
    ASSERT_NE(Lists().Users.head, nullptr);
    ASSERT_FALSE(child<QPushButton>("LoginBtn")->text().isEmpty());
    form->close();
    EXPECT_EQ(Lists().Users.head, nullptr);
    EXPECT_TRUE(GetText("SplashScreenForm", "LoginBtn", 0).empty());
}

// Runs two logouts on one open editor: the first is cancelled and must change nothing, the second
// stores the change and ends the session.
TEST_F(LoginDialog, ALogoutAsksAnEditorWithAChangeBeforeItSaves)
{
    const auto db = dir.path() / "db" / "ZembrikData.xml";
    {
        ExamPtr made = test::MakeExam({3}, u"ABC", 1);
        made->EID = 1;
        made->Info = u"Deneme";
        ListRegistry stored;
        // release() hands the exam over to the registry, and FreeDatabase below frees it with the
        // rest.
        AppendMyExam(stored, made.release());
        ASSERT_TRUE(SaveDatabaseXml(stored, db, DefaultStoreSecrets(), {}));
        FreeDatabase(stored);
    }
    Make();
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    ASSERT_EQ(form->session().LoggedIn, 1);
    MyExamEditForm* editor = OpenMyExamEditor(main->ownExamLists().editorHost(), main.get(), 1);
    // Real key events, so the editor notices the change as it would from a user. They turn
    // "Deneme" into "Deneme 2", the text looked for in the file at the end.
    QTest::keyClicks(editor->ExamNameEdit, " 2");

    dialogs.answerCancel();
    form->LogoutButtonClick();
    EXPECT_EQ(form->session().LoggedIn, 1) << "Cancel keeps the session";
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Lists().MyExams.count, 1);

    // Answers are used in the order they are queued: the first goes to the editor's question, the
    // second to the one about leaving the program.
    dialogs.answer(true);  // store the change
    dialogs.answer(false); // and stay in the program
    form->LogoutButtonClick();
    EXPECT_EQ(form->session().LoggedIn, 0);
    EXPECT_FALSE(editor->isVisible());
    // One question from the cancelled logout and two from the second make three. Index 0 is the
    // cancelled one, so the checks below start at 1.
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("TR-unstored"));
    EXPECT_EQ(dialogs.shown()[2].text, QStringLiteral("TR-msg16"));
    // Read into a separate registry from the file, since only that proves the change was saved and
    // not just kept in memory.
    ListRegistry read;
    ASSERT_TRUE(ReadDatabaseXml(read, db, DefaultStoreSecrets(), nullptr, {}));
    ASSERT_EQ(read.MyExams.count, 1);
    EXPECT_EQ(read.MyExams.head->Info.view(), u"Deneme 2") << "the logout saved the stored change";
    FreeDatabase(read);
}

// The box says what the login loads, in the order it loads it, and paints
// while it does; once logged in the words are gone.
TEST_F(LoginDialog, TheBoxSaysWhatItLoadsInOrderWhilePainting)
{
    const auto db = dir.path() / "db" / "ZembrikData.xml";
    {
        ExamPtr made = test::MakeExam({3}, u"ABC", 1);
        made->EID = 1;
        ListRegistry stored;
        AppendMyExam(stored, made.release());
        ASSERT_TRUE(SaveDatabaseXml(stored, db, DefaultStoreSecrets(), {}));
        FreeDatabase(stored);
    }
    Make();
    auto* label = child<QLabel>("LoadingLbl");
    ASSERT_NE(label, nullptr);
    std::vector<std::string> said;
    auto& loading = form->session().environment().loading;
    // The old callback is copied into show before the new one takes its place, so calling show
    // reaches the dialog's own display and not this wrapper again. The label is read after that
    // call, when it already holds the words for this step.
    loading = [&, show = loading](LoginLoad what) {
        show(what);
        said.push_back(label->text().toStdString() + (label->isVisible() ? "" : " (hidden)"));
    };
    // Posted before the click: it runs only if the box takes its events.
    QString paintedWith;
    // A zero timer waits for the next turn of the event loop. The text it finds is that of the
    // first step, which shows that events are already taken there and not just at the end.
    QTimer::singleShot(0, form.get(), [&] { paintedWith = label->text(); });
    form->show();
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    ASSERT_EQ(form->session().LoggedIn, 1);
    // The parts of the file in the order it holds them, each once.
    EXPECT_EQ(said, (std::vector<std::string>{"TR-load0", "TR-load1", "TR-load2", "TR-load5", "TR-load3", "TR-load4",
                                              "TR-load6", "TR-load7", "TR-load8", "TR-load9", "TR-load10"}));
    EXPECT_EQ(paintedWith, QStringLiteral("TR-load0"));
    // Asks for the label's own state. isVisible would be false here in any case, because the
    // dialog itself has been hidden after the login.
    EXPECT_TRUE(label->isHidden());
}

// A wrong password's refusal does not stay beside the load of the next,
// right try.
TEST_F(LoginDialog, ALoadAfterAWrongPasswordShowsNoRefusal)
{
    Make();
    // The dialog has to be on screen, since isVisible is false for a label inside a hidden window
    // and the checks below would then prove nothing.
    form->show();
    auto* wrong = child<QLabel>("WrongInputLabel");
    ASSERT_NE(wrong, nullptr);
    Type(QStringLiteral("demo"), QStringLiteral("Wrong.2026"));
    form->LoginBtnClick();
    ASSERT_EQ(form->session().LoggedIn, 0);
    ASSERT_TRUE(wrong->isVisible());
    std::vector<bool> refusalShown;
    auto& loading = form->session().environment().loading;
    // Looks at the refusal after each step has been shown, so one that lingers even for the first
    // step is caught.
    loading = [&, show = loading](LoginLoad what) {
        show(what);
        refusalShown.push_back(wrong->isVisible());
    };
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    ASSERT_EQ(form->session().LoggedIn, 1);
    // Guards the count below, which would also be 0 if the load had reported no step at all.
    ASSERT_FALSE(refusalShown.empty());
    EXPECT_EQ(std::count(refusalShown.begin(), refusalShown.end(), true), 0);
}

// A close that comes while the box paints in the middle of the load waits
// for the load to end: the lists are not given back under it.
TEST_F(LoginDialog, AClosingDuringTheLoadWaitsForItsEnd)
{
    Make();
    form->show();
    bool usersThere = false;
    auto& loading = form->session().environment().loading;
    loading = [&, show = loading](LoginLoad what) {
        // The close is posted before show, which takes events while it paints, so it arrives in
        // the middle of the Forms step. The users are looked at right after that: they must still
        // be there although the close was asked for.
        if (what == LoginLoad::Forms) QTimer::singleShot(0, form.get(), [&] { form->close(); });
        show(what);
        if (what == LoginLoad::Forms) usersThere = Lists().Users.head != nullptr;
    };
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    EXPECT_TRUE(usersThere) << "the close was taken in the middle of the load";
    // The password was right, yet the delayed close wins: no session is left and the main window
    // does not open.
    EXPECT_EQ(form->session().LoggedIn, 0);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(Lists().Users.head, nullptr) << "the close ran once the load ended";
}

TEST_F(LoginDialog, UpdateBoxStartsTickedAndFollowsTheRememberedChoice)
{
    const auto settings = dir.path() / "db" / "Settings.xml";
    // Without a file the box is ticked. With a file the stored choice counts only if it was to be
    // remembered: remember 1 and update 0 gives an unticked box, while remember 0 and update 0
    // gives a ticked one.
    struct Case {
        bool file;
        int remember, update;
        bool ticked;
    } cases[] = {{false, 0, 0, true}, {true, 1, 0, false}, {true, 1, 1, true}, {true, 0, 0, true}};
    for (const Case& c : cases) {
        // Removes the file of the case before, so a case with file set to false really starts
        // without one.
        std::filesystem::remove(settings);
        if (c.file) {
            UserSettingsRecord s{};
            s.RememberSettings = c.remember;
            s.UpdateDataFromInternet = c.update;
            ASSERT_TRUE(SaveSettings(s, settings, &keyring));
        }
        // Clears the values in memory, so what the form shows has to come from the file or from
        // its defaults.
        UserSettings = UserSettingsRecord{};
        SplashScreenForm f(dir.path(), service.transport(), &keyring);
        ASSERT_TRUE(f.FormShow());
        auto* box = f.findChild<QCheckBox*>(QStringLiteral("LoadDataFromInternetChk"));
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->isChecked(), c.ticked) << c.remember << c.update;
        EXPECT_EQ(UserSettings.UpdateDataFromInternet, c.ticked ? 1 : 0);
        // Only the case with remember 1 and update 0 goes on from here; in the others the box is
        // ticked already and there is no change to see.
        if (c.ticked) continue;
        // Clearing the remember box ticks the update box again.
        f.findChild<QCheckBox*>(QStringLiteral("RememberSettingsChk"))->setChecked(false);
        f.RememberSettingsChkClick();
        EXPECT_TRUE(box->isChecked());
        EXPECT_EQ(UserSettings.UpdateDataFromInternet, 1);
    }
}

// The user ayse is not in Users.xml, so this login can come only from the service's reply, which
// brings the id 42.
TEST_F(LoginDialog, ServiceAcceptsOffTheUiThreadAndKeepsOnlyAHash)
{
    service.reachable = true;
    service.xml = test::AcceptedReply();
    Make();
    Type(QStringLiteral("ayse"), QStringLiteral("Gizli.1"));
    form->LoginBtnClick();
    ASSERT_EQ(form->session().LoggedIn, 1);
    EXPECT_EQ(form->session().CurrentUser.UserID, 42);
    EXPECT_NE(form->session().CurrentUser.Password.view(), std::u16string_view(u"Gizli.1"));
    // The kept value differs from the typed password, yet must still accept it, as a later offline
    // login needs.
    EXPECT_TRUE(VerifyPassword(u"Gizli.1", form->session().CurrentUser.Password.view()));
    EXPECT_TRUE(child<QLineEdit>("UserName")->isEnabled()) << "input is given back after the request";
}

// The service's answer is held back until the test lets it go, or for
// twenty seconds at most: a login that fails to drop it fails, not hangs.
LoginTransport HeldService(const std::shared_ptr<std::atomic<bool>>& release,
                           const std::shared_ptr<std::atomic<int>>& asked)
{
    // The closure shares ownership of both flags, so it can run on after the test has ended. The
    // request is counted before the wait begins. A reply is given even when the time runs out, and
    // it is an accepting one, so a login that waited for it would end logged in and fail the test.
    return [release, asked](const std::string&) {
        ++*asked;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!release->load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return TransportReply{true, EncryptText(Utf8ToUtf16(test::AcceptedReply())), {}};
    };
}

TEST_F(LoginDialog, ClosingDuringTheRequestAbortsTheLogin)
{
    // Shared: the detached request may finish after the test.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Counts requests and is shared for the same reason as the flag above.
    auto asked = std::make_shared<std::atomic<int>>(0);
    Make(HeldService(release, asked));
    form->show();
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    // Closed once the request is under way, however long the load before
    // it takes: only the dialog's own events can run this.
    bool inputOff = false, closed = false;
    QTimer watch;
    // Looks every 5 ms whether a request is running. The closed flag makes it act once, and the
    // state of the input box is noted before the close can change it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (closed || !form->busy()) return;
        closed = true;
        inputOff = !child<QLineEdit>("UserName")->isEnabled();
        form->close();
    });
    watch.start(5);
    // Returns when the login is over. Until then the dialog runs its own event loop, and the watch
    // timer fires inside it.
    form->LoginBtnClick();
    // Let go only after the click has returned, so the login must have ended without the answer.
    // From here the waiting request can finish quickly instead of using up its twenty seconds.
    release->store(true);
    EXPECT_TRUE(closed) << "the dialog kept running its events during the request";
    EXPECT_TRUE(inputOff);
    EXPECT_EQ(asked->load(), 1);
    EXPECT_EQ(form->session().LoggedIn, 0);
    EXPECT_FALSE(main->isVisible());
}

// A close taken while the box paints the load before the request waits for
// the load, and the service is then not asked at all.
TEST_F(LoginDialog, ClosingBeforeTheRequestAsksNoService)
{
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto asked = std::make_shared<std::atomic<int>>(0);
    Make(HeldService(release, asked));
    form->show();
    auto& loading = form->session().environment().loading;
    loading = [&, show = loading](LoginLoad what) {
        // Posted at the Users step, which comes before the request, and taken while that step is
        // painted.
        if (what == LoginLoad::Users) QTimer::singleShot(0, form.get(), [&] { form->close(); });
        show(what);
    };
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    // Without effect when no request was made; if one was, it does not keep a thread waiting for
    // the full time.
    release->store(true);
    EXPECT_EQ(asked->load(), 0);
    EXPECT_EQ(form->session().LoggedIn, 0);
    EXPECT_FALSE(main->isVisible());
    // The close was put off, not lost: the dialog has gone by the time the click returns.
    EXPECT_FALSE(form->isVisible());
}

TEST_F(LoginDialog, FailuresAreCountedByButtonAndPasswordBoxThenLocked)
{
    Make();
    Type(QStringLiteral("demo"), QStringLiteral("wrong"));
    // Return in the user name box tries nothing that counts: no attempt is added and no refusal
    // appears, even with both boxes filled.
    form->UserNameKeyDown(Qt::Key_Return);
    EXPECT_EQ(form->session().FailedAttempts, 0) << "the user name box does not count";
    EXPECT_TRUE(child<QLabel>("WrongInputLabel")->isHidden());

    // The second try goes through the password box and the others through the button, so both ways
    // must add to the same count. The fields are typed again each time because a refusal empties
    // the password.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        Type(QStringLiteral("demo"), QStringLiteral("wrong"));
        if (attempt == 2)
            form->PassWordKeyDown(Qt::Key_Return);
        else
            form->LoginBtnClick();
        EXPECT_EQ(form->session().FailedAttempts, attempt);
        EXPECT_EQ(child<QLabel>("WrongInputLabel")->text(), QStringLiteral("TR-wrong3"));
        EXPECT_TRUE(child<QLineEdit>("PassWord")->text().isEmpty());
    }
    // Three tries give counts 1, 2 and 3 with the text wrong3. The fourth gets wrong4, and both
    // input boxes are switched off.
    Type(QStringLiteral("demo"), QStringLiteral("wrong"));
    form->LoginBtnClick();
    EXPECT_EQ(child<QLabel>("WrongInputLabel")->text(), QStringLiteral("TR-wrong4"));
    EXPECT_FALSE(child<QLineEdit>("UserName")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("PassWord")->isEnabled());

    Type(QString(), QString());
    // The logout works without a session here: it opens the boxes again and sets the count back to
    // 0.
    form->LogoutButtonClick();
    EXPECT_TRUE(child<QLineEdit>("UserName")->isEnabled());
    EXPECT_EQ(form->session().FailedAttempts, 0);
}

TEST_F(LoginDialog, RefusalShowsTheReasonAndExpiryItsOwnMessage)
{
    service.reachable = true;
    // A reply with Result 0 is a refusal, not a failed connection. The password is right for the
    // cached demo user, but the login must not fall back to that record.
    service.xml = "<ZembrikSession><Reason>Hesap kapalı</Reason><Result>0</Result></ZembrikSession>";
    Make();
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    EXPECT_EQ(child<QLabel>("WrongInputLabel")->text(), QStringLiteral("TR-wrong1 Hesap kapalı"));
    EXPECT_EQ(form->session().LoggedIn, 0);

    ClearUsers(Lists());
    // The password is right, but a login at 1'000'000 seconds with one day to run ended at
    // 1'086'400, long in the past. The message must therefore be wrong0 and not the one for a
    // wrong password.
    test::AddCachedUser(u"old", u"pw", 1'000'000, 1);
    UserStoreOptions o;
    o.hashIterations = test::kFastIterations;
    ASSERT_TRUE(SaveUsersXml(Lists(), dir.path() / "db" / "Users.xml", DefaultStoreSecrets(), o));
    // The running form sees this at its next request, so the second login goes to the cached users
    // without a new dialog.
    service.reachable = false;
    Type(QStringLiteral("old"), QStringLiteral("pw"));
    form->LoginBtnClick();
    EXPECT_EQ(child<QLabel>("WrongInputLabel")->text(), QStringLiteral("TR-wrong0"));
}

// Users.xml edited by another copy of the program (it lacks this
// installation's rights key): the offline login refuses the record and says
// that one online login renews it.
TEST_F(LoginDialog, AnEditedCachedUserIsRefusedOfflineWithItsOwnMessage)
{
    const auto users = dir.path() / "db" / "Users.xml";
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): a copy, since the next line clears the key
    const std::string key = UserRightsKey();
    // With no key set, the user is read, changed and saved as a program without this
    // installation's key would do it. The password stays as it was, so the refusal below is not
    // about the password.
    SetUserRightsKey({});
    ASSERT_TRUE(ReadUsersXml(Lists(), users, DefaultStoreSecrets(), {}));
    Lists().Users.head->IsMasterUser = 1;
    UserStoreOptions o;
    o.hashIterations = test::kFastIterations;
    ASSERT_TRUE(SaveUsersXml(Lists(), users, DefaultStoreSecrets(), o));
    ClearUsers(Lists());
    // Put back before the form is made, so the login checks the changed record under the key that
    // sealed the first one.
    SetUserRightsKey(key);

    Make();
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    EXPECT_EQ(form->session().LoggedIn, 0);
    // wrong5 is a text of its own, apart from the wrong password (wrong3) and the expired login
    // (wrong0).
    EXPECT_EQ(child<QLabel>("WrongInputLabel")->text(), QStringLiteral("TR-wrong5"));
}

TEST_F(LoginDialog, LanguageSwitchLoadsTheFileAndRemembersTheCode)
{
    Make();
    EXPECT_EQ(UserSettings.DefaultLanguage, std::u16string_view(u"tr"));
    // Index 1 is the English entry. The change has to reach the dialog's button, the column heads
    // of the main window and the settings file, which are checked in turn below.
    form->LangSelectChange(1);
    EXPECT_EQ(child<QPushButton>("LoginBtn")->text(), QStringLiteral("EN-loginbtn"));
    EXPECT_EQ(main->grid("StudentList1")->model().text(1, 0), QStringLiteral("EN-col9"));
    EXPECT_EQ(child<QComboBox>("LangSelect")->currentIndex(), 1);
    // A fresh record read from the file, since the settings in memory would show the new code even
    // if nothing had been saved.
    UserSettingsRecord stored;
    ASSERT_TRUE(ReadSettings(stored, dir.path() / "db" / "Settings.xml", DefaultStoreSecrets(), &keyring));
    EXPECT_EQ(stored.DefaultLanguage, std::u16string_view(u"en"));
}

TEST_F(LoginDialog, RememberKeepsThePasswordInTheKeyringOnly)
{
    Make();
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    child<QCheckBox>("RememberSettingsChk")->setChecked(true);
    // Ticking the box stores the password at once, with no login needed.
    form->RememberSettingsChkClick();
    ASSERT_EQ(keyring.secrets.size(), 1u);
    EXPECT_EQ(keyring.secrets.begin()->second, u"Demo.2026");

    // A fresh start fills both boxes.
    UserSettings = UserSettingsRecord{};
    // The settings in memory were just cleared, so the user name and the password must come back
    // from what was stored: the password from the keyring, which both forms share.
    Make();
    EXPECT_EQ(child<QLineEdit>("UserName")->text(), QStringLiteral("demo"));
    EXPECT_EQ(child<QLineEdit>("PassWord")->text(), QStringLiteral("Demo.2026"));

    child<QCheckBox>("RememberSettingsChk")->setChecked(false);
    // Unticking takes the secret out again at once, so no password stays behind for a user who no
    // longer wants it kept.
    form->RememberSettingsChkClick();
    EXPECT_TRUE(keyring.secrets.empty());
}

// The dialog's own client: endpoint from InternetConnections.xml, its events
// on the status bar, the request off the UI thread.
TEST_F(LoginDialog, OwnClientLogsInThroughTheEndpointOfTheDbFolder)
{
    test::LoopbackService svc;
    test::LoopbackReply accepted = test::XmlReply(test::AcceptedReply());
    // The answer comes 200 ms late, so the dialog has to wait for it while its events, and with
    // them the status messages, keep running.
    accepted.delay = std::chrono::milliseconds(200);
    svc.onGet("login", {accepted});
    test::WriteText(dir.path() / "db" / "InternetConnections.xml",
                    "<InternetConnections><Site>" + svc.host() + "</Site><URL>qb/zembrik</URL></InternetConnections>");
    // With no transport given, the dialog uses its own client and takes the endpoint from the file
    // written above.
    form = std::make_unique<SplashScreenForm>(dir.path(), nullptr, &keyring);
    form->session().environment().passwordIterations = test::kFastIterations;
    main = std::make_unique<MainWin>(dir.path());
    form->setMainWin(main.get());
    ASSERT_TRUE(form->FormShow());
    NoStartupDownloads();
    EXPECT_EQ(CurrentServiceEndpoint().ServiceHost.utf8(), svc.host());
    QStringList texts;
    // Connected after FormShow, so the list holds the messages of the login and not those of the
    // start. Messages replace each other on the bar, so they have to be collected as they come.
    QObject::connect(child<QStatusBar>("StatusBar1"), &QStatusBar::messageChanged,
                     [&](const QString& t) { texts << t; });
    Type(QStringLiteral("ayse"), QStringLiteral("Gizli&1"));
    form->LoginBtnClick();
    EXPECT_EQ(form->session().LoggedIn, 1);
    EXPECT_EQ(form->session().CurrentUser.UserID, 42);

    const auto log = svc.log();
    // One request in all, the login itself: the downloads at the start were switched off above and
    // would show up here.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/qb/zembrik");
    const std::string query = Utf16ToUtf8(DecryptText(log[0].query.at("params")));
    // The ampersand in the password is sent as %26; unescaped, it would end the password after
    // "Gizli" and begin a new field. Searching with rfind from position 0 tests for a prefix, so
    // the version that follows may be any.
    EXPECT_EQ(query.rfind("username=ayse&password=Gizli%261&version=", 0), 0u) << query;

    const QString host = QString::fromStdString(svc.host());
    EXPECT_TRUE(texts.contains(QStringLiteral("'%1 TR-msg6").arg(host))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("'%1' TR-msg3").arg(host))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("TR-msg5")));
    bool bytes = false;
    // The number of bytes is not fixed, so only the form is tested: a leading digit and the text
    // msg8 at the end. The end is tested first, which keeps front() away from an empty message.
    for (const QString& t : texts) bytes |= t.endsWith(QStringLiteral("TR-msg8")) && t.front().isDigit();
    EXPECT_TRUE(bytes) << texts.join(u'|').toStdString();
}

TEST_F(LoginDialog, OwnClientWithABadProxyPortFallsBackOffline)
{
    test::WriteText(dir.path() / "db" / "InternetConnections.xml",
                    "<InternetConnections><Site>127.0.0.1:1</Site><ProxyEnabled>Enabled</ProxyEnabled>"
                    "<ProxyServer>127.0.0.1</ProxyServer><ProxyPort>80a</ProxyPort></InternetConnections>");
    // "80a" is not a port number, so the own client cannot use the proxy. The login must take this
    // like an unreachable service and go on with the cached user, whose seal needs the rights
    // keyring.
    form = std::make_unique<SplashScreenForm>(dir.path(), nullptr, &keyring);
    form->setRightsKeyring(&rightsKeyring);
    form->session().environment().passwordIterations = test::kFastIterations;
    main = std::make_unique<MainWin>(dir.path());
    form->setMainWin(main.get());
    ASSERT_TRUE(form->FormShow());
    // FormShow makes the settings record from the file even though the port in it is unusable.
    ASSERT_NE(Lists().CurrentInternetSettings, nullptr);
    Type(QStringLiteral("demo"), QStringLiteral("Demo.2026"));
    form->LoginBtnClick();
    EXPECT_EQ(form->session().LoggedIn, 1);
    EXPECT_EQ(child<QStatusBar>("StatusBar1")->currentMessage(), QStringLiteral("'127.0.0.1:1' TR-msg10."));
    delete Lists().CurrentInternetSettings;
    // Set to null after the delete, so that the clean-up in TearDown does not meet a pointer to a
    // freed record.
    Lists().CurrentInternetSettings = nullptr;
}

// With both language files gone, FormShow gives false and shows one message. Its caption "Hata"
// cannot come from a language file here, as none is left to read.
TEST_F(LoginDialog, NoLanguageFileStopsTheStart)
{
    std::filesystem::remove(dir.path() / "db" / "Language_tr.xml");
    std::filesystem::remove(dir.path() / "db" / "Language_en.xml");
    SplashScreenForm f(dir.path(), nullptr, &keyring);
    EXPECT_FALSE(f.FormShow());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("Hata"));
}

} // namespace
} // namespace zembrik
