/*
 * Runs the commands of the database menu on a real main window over a temporary folder and checks
 * the in-memory lists, the files on disk, the status bar and the refresh hooks afterwards. The
 * fixture loads a made-up language file, so a status text shows which message was picked, and pins
 * the clock, so the backup's name is known beforehand. A test fills the global Lists(), queues the
 * file choice and the answer in the scripted dialogs, and then calls the command, because the
 * command asks while it runs. Lists(), Adjustments, the dialogs and the text tables are shared by
 * the whole process, so they are set up and cleared around each test.
 */
#include "shell/database_menu.h"
#include "shell/main_win.h"

#include "app/platform/qt_app.h"
#include "shell_test_support.h"
#include "support/temp_dir.h"

#include "model/database_load.h"
#include "model/database_save.h"
#include "model/language_file.h"
#include "model/settings_records.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

// Reads in binary mode, so two files compare byte for byte with no line-end translation. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Messages 0 to 74 as "msgN", the question caption "hdr".
std::string MessagesLanguageFile()
{
    // A caption's place in its object is its index, so the number in the text equals the index the
    // menu looked up: "msg47" on the status bar means entry 47 of Message. The loops must
    // therefore start at 0 and leave no gaps.
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Zembrik><Language><Form><Name>NoForm</Name>"
                    "<Object><Name>Message</Name>";
    for (int i = 0; i <= 74; ++i) s += "<Caption>msg" + std::to_string(i) + "</Caption>";
    s += "</Object><Object><Name>MessageHdr</Name><Caption>hdr</Caption></Object><Object><Name>ImportDetails</Name>";
    for (int i = 0; i <= 33; ++i) s += "<Caption>det" + std::to_string(i) + "</Caption>";
    s += "</Object><Object><Name>ImportSafetyTexts</Name><Caption>notdb</Caption><Caption>keptin</Caption></Object>"
         "</Form></Language></Zembrik>";
    return s;
}

// Adds to the global lists and returns the record itself, so a test can also use the pointer as
// the current selection.
Exam* AddExam(int id, std::u16string_view name)
{
    Exam* e = NewExam();
    e->EID = id;
    e->ExamName = name;
    AppendExam(Lists(), e);
    return e;
}

// The flag picks the list: the own school goes to MySchools, another one to Schools. The two can
// show the same record once the lists are aliased, as the last but two of these tests needs.
School* AddSchool(int id, std::u16string_view name, bool own)
{
    School* s = NewSchool();
    s->ScID = id;
    s->Name = name;
    if (own)
        AppendMySchool(Lists(), s);
    else
        AppendSchool(Lists(), s);
    return s;
}

// Walks the list in its linked order, so comparing the result catches a lost, doubled or reordered
// exam, which a count alone would not.
std::vector<int> ExamIds()
{
    std::vector<int> ids;
    for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next) ids.push_back(e->EID);
    return ids;
}

// Gives each test a fresh window with empty lists, a logged-in user and folders for the database
// and its backups. Nothing is queued in the dialogs here; a test queues what its command will ask
// for.
class DatabaseMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppDialogs(&dialogs);
        FreeDatabase(Lists());
        Adjustments.UseMySchoolInfo = 0;
        std::filesystem::create_directories(dir.path() / "db");
        std::filesystem::create_directories(dir.path() / "backup");
        // The texts are written and loaded before the window is built, and a failed load ends the
        // set-up, since the expected status texts depend on them.
        test::WriteText(dir.path() / "db" / "Language_tr.xml", MessagesLanguageFile());
        ASSERT_TRUE(LoadLanguageFile(dir.path() / "db" / "Language_tr.xml"));
        window = std::make_unique<MainWin>(dir.path());
        // The window keeps a pointer to the fixture's user, so a test can change the user's rights
        // afterwards and the menu sees it.
        window->loggedInUser = &user;
        // With this set, closing the window writes the lists to the database file, which the load
        // test relies on; the demo tests clear the same flag to keep their file as it was.
        window->databaseLoaded = true;
        window->databaseMenu()->localTime = [] {
            std::tm t{};
            // tm counts years from 1900 and months from 0, so these values mean 4 March 2026,
            // 09:08:07, and the backup is named ZembrikData_20260304_090807.xml, the name Backup()
            // returns.
            t.tm_year = 2026 - 1900;
            t.tm_mon = 2;
            t.tm_mday = 4;
            t.tm_hour = 9;
            t.tm_min = 8;
            t.tm_sec = 7;
            return t;
        };
        // The hooks only note that they ran, in order: an empty list means no refresh happened,
        // and "views" before "fill" means the views were cleared before the selectors were filled
        // again.
        window->listHooks.FillSchoolSelectors = [this] { calls.push_back("fill"); };
        window->listHooks.ClearListViews = [this] { calls.push_back("views"); };
    }
    void TearDown() override
    {
        // The window goes first, while the dialogs, lists and texts it works with are still in
        // place.
        window.reset();
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        Adjustments.UseMySchoolInfo = 0;
        InstallTextTables(nullptr);
    }
    QString Status() const { return window->statusBar1()->currentMessage(); }
    std::filesystem::path Backup() const { return dir.path() / "backup" / "ZembrikData_20260304_090807.xml"; }
    // Builds the file from a registry of its own, so the global lists stay as the test left them.
    // The exams differ only by id, which is all the tests compare.
    std::filesystem::path WriteOtherDatabase(std::initializer_list<int> ids)
    {
        ListRegistry other;
        for (int id : ids) {
            Exam* e = NewExam();
            e->EID = id;
            e->ExamName = u"Dosyadan";
            AppendExam(other, e);
        }
        auto path = dir.path() / "backup" / "other.xml";
        // A non-fatal check, because the fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(zembrik::SaveDatabaseXml(other, path, DefaultStoreSecrets(), {}));
        return path;
    }

    // Members are built in this order and destroyed in reverse: the Qt application must exist
    // before any widget, and the folder and dialogs must outlive the window that uses them.
    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
    User user{};
    std::unique_ptr<MainWin> window;
    std::vector<std::string> calls;
};

TEST_F(DatabaseMenuTest, HasTheFiveItemsAndTheReloadWaitsForTheWebClient)
{
    // Fatal on a null item, since the lines below call through the returned pointer.
    for (const char* name : {"LoadDataBase", "SaveDatabase", "ZeroizeDatabase", "ReloadFromInternet", "MergeRecords"})
        ASSERT_NE(window->databaseMenu()->item(name), nullptr) << name;
    // The window wires its own reload; without one the item waits.
    EXPECT_TRUE(window->databaseMenu()->item("ReloadFromInternet")->isEnabled());
    window->databaseMenu()->setReloadAllFromInternet({});
    EXPECT_FALSE(window->databaseMenu()->item("ReloadFromInternet")->isEnabled());
    window->databaseMenu()->setReloadAllFromInternet([](int) { return 1; });
    EXPECT_TRUE(window->databaseMenu()->item("ReloadFromInternet")->isEnabled());
}

// Relies on the defaults of the scripted dialogs: with nothing queued, a file choice counts as
// cancelled and a question as answered No. So an empty script declines, and a script with only a
// file choice reaches the question and is refused there.
TEST_F(DatabaseMenuTest, DeclinedOrCancelledCommandsChangeNothing)
{
    AddExam(1, u"Deneme");
    Exam* current = Lists().Exams.head;
    window->state.current.CurrentExam = current;
    const auto other = WriteOtherDatabase({7});
    struct Step {
        const char* what;
        std::function<void()> script;
        void (DatabaseMenu::*command)();
        std::size_t questions;
    } steps[] = {
        {"load, dialog cancelled", [] {}, &DatabaseMenu::LoadDataBaseClick, 0},
        {"load, answered No", [&] { dialogs.chooseFile(QString::fromStdString(other.string())); },
         &DatabaseMenu::LoadDataBaseClick, 1},
        {"merge, answered No", [&] { dialogs.chooseFile(QString::fromStdString(other.string())); },
         &DatabaseMenu::MergeRecordsClick, 1},
        {"zeroize, answered No", [] {}, &DatabaseMenu::ZeroizeDatabaseClick, 1},
    };
    // The steps share one window and one set of lists with no reset between them, so damage by one
    // step would also show in the next. The dialog log keeps growing, hence the difference: 0
    // questions for the cancelled load, 1 for each of the others.
    for (const Step& s : steps) {
        const std::size_t before = dialogs.shown().size();
        s.script();
        (window->databaseMenu()->*s.command)();
        EXPECT_EQ(dialogs.shown().size() - before, s.questions) << s.what;
        EXPECT_EQ(ExamIds(), std::vector<int>{1}) << s.what;
        EXPECT_EQ(window->state.current.CurrentExam, current) << s.what;
        EXPECT_TRUE(Status().isEmpty()) << s.what;
        EXPECT_TRUE(calls.empty()) << s.what;
    }
    // Checked once after all four steps: a refused command must not leave a backup behind either.
    EXPECT_FALSE(std::filesystem::exists(Backup()));
    ASSERT_GE(dialogs.fileChoices().size(), 1u);
    // Entry 0 comes from the cancelled load, as a cancelled choice is logged too. It shows that
    // the dialog opens in the backup folder.
    EXPECT_EQ(dialogs.fileChoices()[0].folder.toStdString(), (dir.path() / "backup").string());
    EXPECT_TRUE(dialogs.fileChoices()[0].filter.contains(QStringLiteral("*.xml")));
}

TEST_F(DatabaseMenuTest, LoadReplacesTheListsResetsTheSelectionsAndTheCloseWritesWhatWasLoaded)
{
    window->state.current.CurrentExam = AddExam(1, u"Eski");
    const auto other = WriteOtherDatabase({7, 8});
    const QString path = QString::fromStdString(other.string());
    dialogs.chooseFile(path);
    dialogs.answer(true);
    window->databaseMenu()->LoadDataBaseClick();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("msg21 %1 msg22").arg(path));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("hdr"));
    EXPECT_EQ(ExamIds(), (std::vector<int>{7, 8}));
    // The old selection pointed to a record that the load replaced, so keeping it would leave a
    // dangling pointer.
    EXPECT_TRUE(window->state.current.empty());
    EXPECT_EQ(calls, (std::vector<std::string>{"views", "fill"}));
    EXPECT_EQ(Status(), path + QStringLiteral("msg47 keptin ") + QString::fromStdString(Backup().string()));

    // Closing asks a question of its own, so a second Yes is queued; the first was used up by the
    // load.
    dialogs.answer(true);
    ASSERT_TRUE(window->close());
    // Byte equality shows that a load followed by a save loses and adds nothing.
    EXPECT_EQ(ReadAll(dir.path() / "db" / "ZembrikData.xml"), ReadAll(other));
}

TEST_F(DatabaseMenuTest, AFailedReadChangesNothingAndTheStatusSaysWhy)
{
    Exam* current = AddExam(1, u"Deneme");
    window->state.current.CurrentExam = current;
    const auto broken = dir.path() / "backup" / "broken.xml";
    // The elements are left unclosed, so the text is not well-formed XML and the read fails after
    // the user has already said Yes.
    test::WriteText(broken, "<ZembrikData><Exams><Exam><EID>x</EID>");
    const QString path = QString::fromStdString(broken.string());
    // Both commands must leave the lists, the selection and the views alone when the read fails,
    // with the same message.
    for (void (DatabaseMenu::*command)() : {&DatabaseMenu::LoadDataBaseClick, &DatabaseMenu::MergeRecordsClick}) {
        dialogs.chooseFile(path);
        dialogs.answer(true);
        (window->databaseMenu()->*command)();
        EXPECT_EQ(ExamIds(), std::vector<int>{1});
        EXPECT_EQ(window->state.current.CurrentExam, current);
        EXPECT_EQ(Status(), path + QStringLiteral("msg33"));
        EXPECT_TRUE(calls.empty());
    }
    // A path the dialog should never give: refused before the question.
    dialogs.chooseFile(QString(600, QLatin1Char('a')));
    // Earlier rounds have already logged questions, so the check is that the count does not grow.
    const std::size_t questions = dialogs.shown().size();
    window->databaseMenu()->LoadDataBaseClick();
    EXPECT_EQ(dialogs.shown().size(), questions);
    EXPECT_TRUE(Status().endsWith(QStringLiteral("msg33")));
}

// Topics.xml and Users.xml sit beside the database and the dialog offers
// them: a load of either emptied every list, and the next save wrote that.
TEST_F(DatabaseMenuTest, LoadRefusesAnotherStoreAndKeepsACopyOfWhatItReplaces)
{
    AddExam(1, u"Eski");
    AddSchool(4, u"Okul", false);
    // The serialised lists serve as a snapshot: comparing the text later covers all that a save
    // would write, not just the counts.
    const std::string before = BuildDatabaseXml(Lists(), window->secrets, {});
    const auto topics = dir.path() / "db" / "Topics.xml";
    // This is well-formed XML with a different root element, so the refusal has to come from
    // recognising the content, not from a parse error.
    test::WriteText(topics, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Topics>\n\t<Topic>\n\t\t<ID>1</ID>\n"
                            "\t</Topic>\n</Topics>\n");
    const QString topicsPath = QString::fromStdString(topics.string());
    dialogs.chooseFile(topicsPath);
    dialogs.answer(true);
    window->databaseMenu()->LoadDataBaseClick();
    EXPECT_EQ(ExamIds(), std::vector<int>{1});
    EXPECT_EQ(Lists().Schools.count, 1);
    EXPECT_EQ(Status(), topicsPath + QStringLiteral("notdb"));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(std::filesystem::exists(Backup())) << "nothing to keep when nothing is replaced";
    EXPECT_EQ(BuildDatabaseXml(Lists(), window->secrets, {}), before);

    // A database file is loaded, and the one it replaced is kept first.
    const auto other = dir.path() / "other.xml";
    {
        ListRegistry o;
        Exam* e = NewExam();
        e->EID = 7;
        AppendExam(o, e);
        ASSERT_TRUE(zembrik::SaveDatabaseXml(o, other, DefaultStoreSecrets(), {}));
    }
    const QString otherPath = QString::fromStdString(other.string());
    dialogs.chooseFile(otherPath);
    dialogs.answer(true);
    window->databaseMenu()->LoadDataBaseClick();
    EXPECT_EQ(ExamIds(), std::vector<int>{7});
    EXPECT_EQ(Status(), otherPath + QStringLiteral("msg47 keptin ") + QString::fromStdString(Backup().string()));
    ListRegistry kept;
    kept.followsUseMySchoolInfo = false;
    ASSERT_TRUE(ReadDatabaseXml(kept, Backup(), DefaultStoreSecrets(), {}));
    // The backup is read back and serialised again: matching the snapshot proves it holds the
    // replaced database, with exam 1 and school 4, and not the one just loaded.
    EXPECT_EQ(BuildDatabaseXml(kept, window->secrets, {}), before);
}

// Without its copy the database is not replaced.
TEST_F(DatabaseMenuTest, LoadWithoutItsBackupReplacesNothing)
{
    AddExam(1, u"Eski");
    const auto other = dir.path() / "other.xml";
    // The source is copied out of the backup folder first, because that folder is deleted on the
    // next line.
    std::filesystem::copy_file(WriteOtherDatabase({7}), other);
    std::filesystem::remove_all(dir.path() / "backup");
    // A plain file under the folder's name also stops the folder from being created again, so the
    // copy cannot be written.
    test::WriteText(dir.path() / "backup", "a file where the folder should be");
    const QString path = QString::fromStdString(other.string());
    dialogs.chooseFile(path);
    dialogs.answer(true);
    window->databaseMenu()->LoadDataBaseClick();
    EXPECT_EQ(ExamIds(), std::vector<int>{1});
    EXPECT_EQ(Status(), QStringLiteral("det33 ") + QString::fromStdString(Backup().string()));
    EXPECT_TRUE(calls.empty());
}

// The ids do not overlap, so exam 7 from the file is added after exam 1 and nothing is removed.
TEST_F(DatabaseMenuTest, MergeAddsTheFilesRecords)
{
    AddExam(1, u"Deneme");
    const auto other = WriteOtherDatabase({7});
    const QString path = QString::fromStdString(other.string());
    dialogs.chooseFile(path);
    dialogs.answer(true);
    window->databaseMenu()->MergeRecordsClick();
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("msg24 %1 msg25").arg(path));
    EXPECT_EQ(ExamIds(), (std::vector<int>{1, 7}));
    EXPECT_EQ(Status(), path + QStringLiteral("msg50"));
}

// The pinned clock gives both saves the same name. A count of 2 in the file shows the second save
// replaced the first; 1 would mean the first was kept.
TEST_F(DatabaseMenuTest, BackupsOfOneSecondShareTheirNameAndTheLaterWins)
{
    AddExam(1, u"Birinci");
    window->databaseMenu()->SaveDatabaseClick();
    ASSERT_TRUE(std::filesystem::exists(Backup()));
    EXPECT_EQ(Status(), QStringLiteral("msg46 ") + QString::fromStdString(Backup().string()));
    AddExam(2, u"İkinci");
    window->databaseMenu()->SaveDatabaseClick();
    ListRegistry read;
    read.followsUseMySchoolInfo = false;
    ASSERT_TRUE(ReadDatabaseXml(read, Backup(), DefaultStoreSecrets(), {}));
    EXPECT_EQ(read.Exams.count, 2);
}

TEST_F(DatabaseMenuTest, ZeroizeBacksUpEmptiesWritesTheEmptyFileAndClearsTheSelections)
{
    AddExam(1, u"Deneme");
    School* school = AddSchool(4, u"Okul", false);
    // With UseMySchoolInfo at 0 the own exams are emptied as well, so one is added here to prove
    // it.
    Exam* mine = NewExam();
    mine->EID = 9;
    AppendMyExam(Lists(), mine);
    window->state.current.CurrentExam = Lists().Exams.head;
    window->state.current.CurrentSchool = school;
    window->state.current.CurrentMyExam = mine;
    const std::string before = BuildDatabaseXml(Lists(), window->secrets, {});

    dialogs.answer(true);
    window->databaseMenu()->ZeroizeDatabaseClick();
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("msg23"));
    EXPECT_EQ(ReadAll(Backup()).size(), before.size()) << "the backup holds the database as it was";
    EXPECT_EQ(Lists().Exams.count, 0);
    EXPECT_EQ(Lists().Schools.count, 0);
    EXPECT_EQ(Lists().MyExams.count, 0);
    EXPECT_TRUE(window->state.current.empty());
    EXPECT_EQ(calls, (std::vector<std::string>{"views", "fill"}));
    ListRegistry read;
    read.followsUseMySchoolInfo = false;
    // Reads the file instead of the lists, since lists emptied only in memory would bring the old
    // records back at the next start.
    ASSERT_TRUE(ReadDatabaseXml(read, dir.path() / "db" / "ZembrikData.xml", DefaultStoreSecrets(), {}));
    EXPECT_TRUE(DatabaseIsEmpty(read)) << "the emptied database is written";
}

// With UseMySchoolInfo at 1, zeroizing must spare the own school's records and then point the
// plain lists at them again.
TEST_F(DatabaseMenuTest, ZeroizeWithTheOwnSchoolsListsKeepsThemAndAliasesAgain)
{
    Adjustments.UseMySchoolInfo = 1;
    AliasMySchoolLists(Lists());
    School* own = AddSchool(4, u"Okulum", true);
    Class* ownClass = NewClass();
    ownClass->CID = 2;
    InsertMyClassSorted(Lists(), ownClass);
    AddExam(1, u"Deneme");
    window->state.current.CurrentMyClass = ownClass;
    window->state.current.CurrentSchool = own;
    // A precondition: the plain list must already show the own school's record, or finding it
    // there after the command would prove little.
    ASSERT_EQ(Lists().Schools.head, own);

    dialogs.answer(true);
    window->databaseMenu()->ZeroizeDatabaseClick();
    EXPECT_EQ(Lists().Exams.count, 0);
    EXPECT_EQ(Lists().MySchools.head, own) << "the own school's lists stay";
    EXPECT_EQ(Lists().MyClasses.head, ownClass);
    EXPECT_TRUE(Lists().plainRosterIsView);
    EXPECT_EQ(Lists().Schools.head, own) << "aliased again";
    EXPECT_EQ(window->state.current.CurrentMyClass, ownClass);
    // The plain school selection is cleared although its record survives, while the own class
    // selection above is kept.
    EXPECT_EQ(window->state.current.CurrentSchool, nullptr);
}

TEST_F(DatabaseMenuTest, ZeroizeWithoutItsBackupEmptiesNothing)
{
    std::filesystem::remove_all(dir.path() / "backup");
    AddExam(1, u"Deneme");
    const auto db = dir.path() / "db" / "ZembrikData.xml";
    // Saves a database file first, so the test can show that a failed backup leaves the file
    // untouched as well as the lists.
    ASSERT_TRUE(zembrik::SaveDatabaseXml(Lists(), db, DefaultStoreSecrets(), {}));
    const std::string before = ReadAll(db);
    dialogs.answer(true);
    window->databaseMenu()->ZeroizeDatabaseClick();
    EXPECT_EQ(ExamIds(), std::vector<int>{1});
    EXPECT_EQ(ReadAll(db), before);
    EXPECT_TRUE(Status().startsWith(QStringLiteral("msg34 ")));
}

// A master user is asked whether to update the students too: Yes passes 1 to the reload and No
// passes 0, but the reload runs either way. Other users are not asked and pass 0. Result 1 reports
// msg48 and refreshes the views; result 3 reports msg49 and does not.
TEST_F(DatabaseMenuTest, ReloadAsksOnlyAMasterUserAndReportsTheOutcome)
{
    struct Case {
        int master;
        std::vector<bool> answers;
        int result;
        std::size_t questions;
        int studentUpdate;
        const char* status;
        bool refilled;
    } cases[] = {
        {0, {}, 1, 0, 0, "msg48", true},
        {1, {true}, 1, 1, 1, "msg48", true},
        {1, {false}, 1, 1, 0, "msg48", true},
        {0, {}, 3, 0, 0, "msg49", false},
    };
    for (const Case& c : cases) {
        // A fresh script for each case starts the question log at zero. It lives only for one turn
        // of the loop, so the fixture's dialogs must be put back before the turn ends.
        ScriptedDialogs script;
        SetAppDialogs(&script);
        for (bool a : c.answers) script.answer(a);
        user.IsMasterUser = c.master;
        calls.clear();
        // -1 is a value the menu does not pass, so a reload that never ran fails the comparison
        // with 0 or 1.
        int asked = -1;
        window->databaseMenu()->setReloadAllFromInternet([&](int update) {
            asked = update;
            return c.result;
        });
        window->databaseMenu()->ReloadFromInternetClick();
        EXPECT_EQ(script.shown().size(), c.questions) << c.master;
        if (c.questions != 0) {
            EXPECT_EQ(script.shown()[0].text, QStringLiteral("msg74"));
        }
        EXPECT_EQ(asked, c.studentUpdate);
        EXPECT_EQ(Status(), QString::fromLatin1(c.status));
        EXPECT_EQ(!calls.empty(), c.refilled);
        SetAppDialogs(&dialogs);
    }
}

} // namespace
} // namespace zembrik
