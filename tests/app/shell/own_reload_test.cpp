// The main window's reloads of the user's own data against the loopback
// service: own exams (all or one), the own school, the topic trees, and the
// maker's course tree after a login and after the reload of all data; what
// reaches the lists and files, and how every kind of failure ends each.

#include "shell/login_session.h"
#include "shell/main_win.h"
#include "shell/service_reload.h"

#include "app/platform/qt_app.h"
#include "lists/own_exam_lists.h"
#include "shell_test_support.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"
#include "topics/topics_tab.h"

#include "datagen/own_school.h"
#include "datagen/own_service_replies.h"
#include "datagen/topic_trees.h"
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/download_merges.h"
#include "model/language_file.h"
#include "model/roster_identity.h"
#include "model/settings_records.h"
#include "model/topic_store.h"
#include "model/ui_text_tables.h"
#include "model/user_store.h"
#include "platform/cell_grid.h"
#include "platform/dialogs.h"
#include "platform/http_client.h"
#include "web/service_endpoint.h"
#include "web/upload_exchange.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace zembrik {
namespace {

using test::LoopbackReply;
using test::LoopbackService;

// The pass phrase the generated topic trees are made with. It comes from the default store
// secrets, and the function-local static keeps the returned reference valid for the whole run.
const std::u16string& Key()
{
    static const std::u16string key = DefaultStoreSecrets().storePassPhrase;
    return key;
}

// Replies of generated own data, made once.
struct OwnReplies {
    // Finished reply bodies, ready to be served as they are. The tests check the lists against the
    // values used to build them, so a change in the constructor's numbers also changes what the
    // tests must expect.
    std::string myExams, mySchool, topics, course;
    int myStudents = 0;
    OwnReplies()
    {
        ListRegistry g;
        g.followsUseMySchoolInfo = false;
        // Two exams with GlobalIDs 900 and 901 and 12 scans each. LocalData has an exam with
        // GlobalID 900 too, so the first one meets a local record and the second is new.
        for (int k = 0; k < 2; ++k) AppendMyExam(g, datagen::SharedOwnExam(g, 7 + k, 900 + k, 40, 12, 100 + 50 * k));
        myExams = datagen::MyExamsReply(g.MyExams);
        // The exams reply is already text by now, so the school added to the same registry cannot
        // change it. The student count is taken from this registry before it is freed.
        datagen::OwnDemoSchool(g, 11);
        mySchool = datagen::MySchoolReply(g);
        myStudents = g.MyStudents.count;
        RecordList<TopicTree> trees;
        for (int i = 0; i < 2; ++i) {
            TopicTree* t = datagen::RandomTopicTree(60 + i, 5 + i, 6, 900, false);
            // GlobalIDs 300 and 301. LocalData's tree carries 300, so one tree updates a local one
            // and the other is added.
            t->GlobalID = 300 + i;
            t->ItemName.setUtf8("Sunucu ağacı " + std::to_string(i));
            LinkAtTail(trees, t);
        }
        topics = datagen::TopicTreeReply(trees, Key(), 4000);
        FreeAll(trees, FreeTopicTree);
        // The second argument is the number of root topics: 2 here, which the course tree test
        // reads back as RootCount.
        course = datagen::CourseTreeReply(3, 2, 3, 8);
        FreeDatabase(g);
    }
};

// Reads the file in binary mode so that two states can be compared byte for byte. A file that
// cannot be opened gives an empty string, so check that it exists where that matters.
std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the replies on the first call and shares them between the tests. The builder fills a
// registry of its own, so calling this in the middle of a test does not touch Lists().
const OwnReplies& Generated()
{
    static const OwnReplies replies;
    return replies;
}

// A good reply whose connection breaks off early, so the client sees an unfinished transfer and
// not an error status.
LoopbackReply Dropped(std::string xml)
{
    LoopbackReply r = test::XmlReply(std::move(xml));
    r.drop = true;
    r.dropAfter = 20;
    return r;
}

// A good reply held back for 3000 ms. EscSoon sends its key after 300 ms, so the cancel comes well
// before the answer would.
LoopbackReply Stalled(std::string xml)
{
    LoopbackReply r = test::XmlReply(std::move(xml));
    r.delay = std::chrono::milliseconds(3000);
    return r;
}

// Every way one download can go wrong, with the reply that does it.
struct Failure {
    const char* name;
    // Gets the body of a successful reply and the name of its root element, so one entry can spoil
    // the reply of each download. Entries that need neither ignore them.
    std::function<LoopbackReply(const std::string& good, const std::string& root)> reply;
    // The reply by itself is good but slow; the failure comes from an Esc key that the test has to
    // send while the download waits.
    bool esc = false;
};

// Cuts out the last success marker, which is 18 characters long: 8 for the opening tag, 1 for the
// digit and 9 for the closing tag. The marker has to be there, because erase throws when rfind
// finds nothing.
std::string WithoutResult(const std::string& good)
{
    std::string xml = good;
    xml.erase(xml.rfind("<Result>1</Result>"), 18);
    return xml;
}

// The failures common to the downloads. Tests that need a further case copy the list and add to
// the copy, so the shared one stays as it is.
const std::vector<Failure>& Failures()
{
    static const std::vector<Failure> failures = {
        {"result 0 first",
         [](const std::string& good, const std::string& root) {
             // Puts a new root tag and a failing result in front of the items. The old root tag is
             // skipped by its length, for example 7 + 2 = 9 characters for <MyExams>, so the body
             // has to begin directly with that tag.
             return test::XmlReply("<" + root + "><Result>0</Result>" + WithoutResult(good).substr(root.size() + 2));
         }},
        {"result 0 after the items",
         [](const std::string& good, const std::string& root) {
             // The last "</" starts the root's closing tag. Cutting there and adding the failing
             // result makes the reader meet every item before it learns that the reply failed, so
             // anything staged by then has to be thrown away.
             std::string xml = WithoutResult(good);
             return test::XmlReply(xml.substr(0, xml.rfind("</")) + "<Result>0</Result></" + root + ">");
         }},
        {"wrong root",
         [](const std::string&, const std::string&) { return test::XmlReply("<Other><Result>1</Result></Other>"); }},
        {"bad number",
         [](const std::string& good, const std::string& root) {
             std::string xml = good;
             const std::size_t at = xml.find("</" + root + ">");
             // One malformed item per kind of reply, inserted just before the closing root tag.
             // The XML stays well formed and good items come first, so the failure arises in
             // reading a value after part of the data was taken in.
             const std::string bad = root == "MyExams"         ? "<MyExam><EID>1</EID><NumWPT>x</NumWPT></MyExam>"
                                     : root == "SchoolData"    ? "<Student><StudentID></StudentID></Student>"
                                     : root == "TopicTreeData" ? "<TopicListItem><SeqNum>q</SeqNum></TopicListItem>"
                                                               : "<Grade><GradeID>9x</GradeID></Grade>";
             return test::XmlReply(xml.insert(at, bad));
         }},
        {"http 500", [](const std::string&, const std::string&) { return test::StatusReply(500); }},
        {"dropped", [](const std::string& good, const std::string&) { return Dropped(good); }},
        {"undecipherable", [](const std::string&, const std::string&) { return test::RawReply("%%%not-a-cipher%%%"); }},
        {"stalled, then Esc", [](const std::string& good, const std::string&) { return Stalled(good); }, true},
    };
    return failures;
}

// Each test drives a real main window against the loopback service, with scripted answers for the
// dialogs and a temporary work folder. Results are checked in Lists(), in the files under the
// folder and in the status bar.
class OwnReload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lists() is shared by the whole process and outlives the fixture, so records left by an
        // earlier test would spoil the counts. It is emptied here and again in TearDown.
        FreeDatabase(Lists());
        ClearTopicTrees(Lists());
        ClearStagingLists(Lists());
        Adjustments.UseMySchoolInfo = 0;
        SetAppDialogs(&dialogs);
        // The marker file gives texts such as "EN-msg48", so a test can tell by number which
        // message was shown. It is loaded before the window is built.
        test::WriteText(dir.path() / "db" / "Language_en.xml", test::MarkerLanguageFile("EN"));
        ASSERT_TRUE(LoadLanguageFile(dir.path() / "db" / "Language_en.xml").ok);
        std::filesystem::create_directories(dir.path() / "log");
        window = std::make_unique<MainWin>(dir.path());
        user.UserID = 42;
        // A master user is asked whether students should be updated too. Tests that want a request
        // without a question set this to 0.
        user.IsMasterUser = 1;
        user.SessionID = u"s3cr3t";
        // Sets by hand what a login would leave behind, so that the reloads can run without one.
        // The window keeps a pointer to the fixture's user, which has to live as long as the
        // window.
        window->loggedInUser = &user;
        window->databaseLoaded = true;
        // Points the shared endpoint at the loopback service over plain HTTP, so it has to be set
        // before a test makes its first request.
        ServiceEndpoint& e = CurrentServiceEndpoint();
        e.ServiceHost.setUtf8(svc.host());
        e.ServicePath = u"qb/zembrik";
        e.Scheme = "http";
    }
    void TearDown() override
    {
        // The window goes first, because its lists point into Lists(), as CurrentMyExam does, and
        // the records are freed below.
        window.reset();
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        ClearTopicTrees(Lists());
        ClearStagingLists(Lists());
        InstallTextTables(nullptr);
    }
    std::filesystem::path db() const { return dir.path() / "db"; }
    QString status() const { return window->statusBar1()->currentMessage(); }
    ServiceReload& reload() { return *window->serviceReload(); }
    // Local data a failed reload must leave alone.
    void LocalData()
    {
        // The ids are chosen to meet the generated replies: exam 900 and tree 300 exist on both
        // sides, while school 77 is local. The tree has ItemID 2 because the course tree is looked
        // up under 1, and both counters stand one past the ids used.
        Exam* e = NewExam();
        e->EID = 1;
        e->GlobalID = 900;
        e->ExamName = u"Yerel";
        AppendMyExam(Lists(), e);
        Lists().NextMyExamId = 2;
        School* s = NewSchool();
        s->ScID = 77;
        AppendMySchool(Lists(), s);
        TopicTree* t = NewTopicTree();
        t->ItemID = 2;
        t->GlobalID = 300;
        t->ItemName = u"Yerel ağaç";
        AppendTopicTree(Lists(), t);
        Lists().NextTopicTreeId = 3;
    }
    // Waits for the course tree's completion; its run result, or 0 on a time-out.
    int WaitForCourseTree()
    {
        // The completion is delivered through the event loop, so the loop here has to keep running
        // it, for 20 seconds at most. Callers start the thread and come here without processing
        // events themselves, or the callback could be missed. A result of 1 is success and a
        // larger one a failure.
        int result = 0;
        reload().topicsThreadFinished = [&](int r) { result = r; };
        QElapsedTimer t;
        t.start();
        while (result == 0 && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The callback holds a reference to the local result, so it must be taken off before this
        // function returns.
        reload().topicsThreadFinished = {};
        return result;
    }
    // The commands asked of the service in the order they arrived. A request without a cmd
    // parameter is listed by its path.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> out;
        for (const auto& r : svc.log()) out.push_back(r.query.count("cmd") ? r.query.at("cmd") : r.path);
        return out;
    }
    // Must be called before the blocking reload. The timer fires inside the event loop that the
    // reload keeps running, and the key goes straight to the window, so it needs no keyboard
    // focus.
    void EscSoon()
    {
        QTimer::singleShot(300, [this] {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &esc);
        });
    }

    // Members are built in this order and destroyed in reverse. Widgets need a living application
    // object, so it comes first and goes last.
    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
    LoopbackService svc;
    std::unique_ptr<MainWin> window;
    User user{};
};

TEST_F(OwnReload, AllOwnExamsAfterTheMastersAnswerLandInTheListsAndTheFile)
{
    const OwnReplies& g = Generated();
    // This one reply serves every exam request of the test. The same two exams are therefore
    // merged several times, and the final count of 2 also shows that repeated reloads do not
    // double them.
    svc.onGet("my_exams_detail", {test::XmlReply(g.myExams)});
    LocalData();
    // The button and the menu item reach the handlers (a cancelled question asks nothing of the service).
    dialogs.answerCancel();
    window->ownExamLists().ReloadMyExamsFromInternetBtn->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    dialogs.answerCancel();
    window->ownExamLists().ReloadMyExamsFromInternet->trigger();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(svc.log().size(), 1u) << "the menu item has no Cancel: it reloads without the sheets";
    // The handlers' question has up to three answers. A null updateStudents means that no request
    // may go out; otherwise it is the value the request must carry.
    struct Case {
        const char* name;
        bool button;
        int answer; // 1 yes, 0 no, -1 cancel
        const char* updateStudents;
    } cases[] = {{"menu, yes", false, 1, "1"},
                 {"menu, no", false, 0, "0"},
                 {"button, no", true, 0, "0"},
                 {"button, cancel", true, -1, nullptr}};
    for (const Case& c : cases) {
        const std::size_t before = svc.log().size();
        // The answer is queued before the handler is called, because the question is asked and
        // answered inside that call.
        if (c.answer < 0)
            dialogs.answerCancel();
        else
            dialogs.answer(c.answer == 1);
        const std::size_t shown = dialogs.shown().size();
        if (c.button)
            reload().ReloadMyExamsFromInternetBtnClick();
        else
            reload().ReloadMyExamsFromInternetClick();
        ASSERT_EQ(dialogs.shown().size(), shown + 1) << c.name;
        EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("EN-msg73")) << c.name;
        if (c.updateStudents == nullptr) {
            EXPECT_EQ(svc.log().size(), before) << c.name;
            continue;
        }
        ASSERT_EQ(svc.log().size(), before + 1) << c.name;
        EXPECT_EQ(svc.log().back().query.at("update_students"), c.updateStudents) << c.name;
        // Without a global_id the request is for all own exams; the reload of a single exam sends
        // one.
        EXPECT_EQ(svc.log().back().query.count("global_id"), 0u) << c.name;
        EXPECT_EQ(status(), QStringLiteral("EN-msg48")) << c.name;
        EXPECT_EQ(window->tabs()->currentWidget()->objectName(), QStringLiteral("MyExamsTab")) << c.name;
    }
    // The local exam of GlobalID 900 took the service's copy, its EID too; 901 is new.
    ASSERT_EQ(Lists().MyExams.count, 2);
    EXPECT_EQ(Lists().MyExams.head->EID, 900);
    EXPECT_GT(Lists().NextMyExamId, 901) << "the counter went past the EIDs read";
    EXPECT_NE(Lists().MyExams.head->ExamName.str(), u"Yerel");
    EXPECT_EQ(Lists().MyExams.head->instances.head->scans.count, 12);
    EXPECT_EQ(Lists().MyExams.tail->GlobalID, 901);
    EXPECT_TRUE(Lists().DownloadedExams.empty());
    // Reads the saved database into a separate registry with the window's own secrets, which shows
    // that the merge reached the file and not just the lists in memory.
    ListRegistry reread;
    reread.followsUseMySchoolInfo = false;
    ASSERT_TRUE(ReadDatabaseXml(reread, db() / "ZembrikData.xml", window->secrets, {}).ok);
    EXPECT_EQ(reread.MyExams.count, 2);
    FreeDatabase(reread);

    // Other users are not asked.
    user.IsMasterUser = 0;
    const std::size_t shown = dialogs.shown().size();
    reload().ReloadMyExamsFromInternetBtnClick();
    EXPECT_EQ(dialogs.shown().size(), shown);
    EXPECT_EQ(svc.log().back().query.at("update_students"), "0");
}

TEST_F(OwnReload, OneOwnExamIsAskedByItsInfoAndKeepsItsRow)
{
    LocalData();
    ListRegistry one;
    one.followsUseMySchoolInfo = false;
    // The reply's exam has the local exam's GlobalID, 900, and 3 scans. LocalData adds none, so
    // the 3 scans counted at the end can only come from the service.
    Exam* fresh = datagen::SharedOwnExam(one, 7, 900, 40, 3, 100);
    AppendMyExam(one, fresh);
    svc.onGet("my_exams_detail", {test::XmlReply(datagen::MyExamsReply(one.MyExams))});
    // The reply is already plain text, so the registry it was made from can go.
    FreeDatabase(one);
    window->ownExamLists().FillMyExamListGrid();
    // Row 0 of the grid is the title row, so row 1 is the first exam.
    window->ownExamLists().MyExamListGridSelectCell(1);
    window->grid("MyExamListGrid")->setSelectedRow(1);
    ASSERT_EQ(window->ownExamLists().CurrentMyExam, Lists().MyExams.head);
    // Gives the record an Info text that can be recognised in the question below.
    Lists().MyExams.head->Info = u"Kimya";
    // The popup handler decides whether the item is enabled for the current exam. It has to run
    // before each trigger, as it does when the menu really opens.
    window->ownExamLists().MyExamsPopupMenuPopup();
    ASSERT_TRUE(window->ownExamLists().ReloadMyExamFromInternetPopup->isEnabled());
    dialogs.answer(true);
    window->ownExamLists().ReloadMyExamFromInternetPopup->trigger();
    ASSERT_FALSE(dialogs.shown().empty());
    // The exam's Info goes in as the text's argument.
    EXPECT_TRUE(dialogs.shown().back().text.startsWith(QStringLiteral("EN-msg93")))
        << dialogs.shown().back().text.toStdString();
    EXPECT_TRUE(dialogs.shown().back().text.contains(QStringLiteral("Kimya")));
    ASSERT_EQ(svc.log().size(), 1u);
    EXPECT_EQ(svc.log()[0].query.at("global_id"), "900");
    EXPECT_EQ(svc.log()[0].query.at("update_students"), "1");
    EXPECT_EQ(status(), QStringLiteral("EN-msg48"));
    EXPECT_EQ(window->grid("MyExamListGrid")->selectedRow(), 1);
    // The head is read again here because the reload may have put another record in its place; the
    // current exam has to be the one now in the list.
    EXPECT_EQ(window->ownExamLists().CurrentMyExam, Lists().MyExams.head);
    EXPECT_EQ(Lists().MyExams.head->instances.head->scans.count, 3);

    // An exam never sent offers no reload.
    Lists().MyExams.head->GlobalID = 0;
    window->ownExamLists().MyExamsPopupMenuPopup();
    EXPECT_FALSE(window->ownExamLists().ReloadMyExamFromInternetPopup->isEnabled());
    // Triggering a disabled QAction does nothing, so the log still holds the one earlier request.
    window->ownExamLists().ReloadMyExamFromInternetPopup->trigger();
    EXPECT_EQ(svc.log().size(), 1u);
}

TEST_F(OwnReload, TheOwnSchoolReplacesTheOwnLists)
{
    const OwnReplies& g = Generated();
    svc.onGet("my_school_detail", {test::XmlReply(g.mySchool)});
    LocalData();
    // The reload functions return 1 when the data was taken over and 4 when it was not, whether
    // through a failure, a refused reply or the user's No.
    ASSERT_EQ(reload().ReloadMySchool(), 1);
    EXPECT_EQ(Commands(), std::vector<std::string>{"my_school_detail"});
    EXPECT_EQ(Lists().MyStudents.count, g.myStudents);
    // The local school is missing from the reply and goes away: this reload replaces the own
    // school data and does not merge into it.
    EXPECT_EQ(FindMySchool(Lists(), 77), nullptr);
    EXPECT_TRUE(Lists().DownloadedStudents.empty());
    ListRegistry reread;
    reread.followsUseMySchoolInfo = false;
    ASSERT_TRUE(ReadDatabaseXml(reread, db() / "ZembrikData.xml", window->secrets, {}).ok);
    EXPECT_EQ(reread.MyStudents.count, g.myStudents);
    FreeDatabase(reread);
}

// A reply that would cut the own students from 64 to one asks first: No
// leaves the lists and the database file as they were, Yes replaces them
// after a backup of the database.
TEST_F(OwnReload, AReplyThatCutsTheOwnSchoolAsksFirstAndBacksUp)
{
    // The wording of the question is checked here, so the shipped English texts take the place of
    // the marker file.
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml").ok);
    ListRegistry one;
    one.followsUseMySchoolInfo = false;
    datagen::OwnRosterSchool(one, 5, 1);
    // Two equal replies, one for the reload answered with No and one for the reload answered with
    // Yes.
    svc.onGet("my_school_detail",
              {test::XmlReply(datagen::MySchoolReply(one)), test::XmlReply(datagen::MySchoolReply(one))});
    FreeDatabase(one);
    datagen::OwnRosterSchool(Lists(), 3, 64);
    const std::filesystem::path file = db() / "ZembrikData.xml";
    // The database is written beforehand so that there is a file to compare after the No and to
    // back up after the Yes.
    ASSERT_TRUE(SaveDatabaseXml(Lists(), file, window->secrets, {}).ok);
    const std::string before = Bytes(file);
    const std::filesystem::path backups = window->state.folders.BackupFolder;
    ASSERT_FALSE(backups.empty());

    dialogs.answer(false);
    EXPECT_EQ(reload().ReloadMySchool(), 4);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].question);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("students: 64 now, 1 after")))
        << dialogs.shown()[0].text.toStdString();
    EXPECT_EQ(Lists().MyStudents.count, 64);
    EXPECT_TRUE(Lists().DownloadedStudents.empty());
    EXPECT_EQ(Bytes(file), before);
    // After a No the backup folder may be absent or empty, but it must hold no copy.
    EXPECT_FALSE(std::filesystem::exists(backups) && !std::filesystem::is_empty(backups));

    dialogs.answer(true);
    EXPECT_EQ(reload().ReloadMySchool(), 1);
    EXPECT_EQ(Lists().MyStudents.count, 1);
    ASSERT_TRUE(std::filesystem::exists(backups));
    int copies = 0;
    // Opens what is in the backup folder. Finding exactly one copy, with the 64 students, shows
    // that it was taken before the lists were replaced and that the No left none.
    for (const auto& entry : std::filesystem::directory_iterator(backups)) {
        ListRegistry copy;
        copy.followsUseMySchoolInfo = false;
        ASSERT_TRUE(ReadDatabaseXml(copy, entry.path(), window->secrets, {}).ok);
        EXPECT_EQ(copy.MyStudents.count, 64);
        FreeDatabase(copy);
        ++copies;
    }
    EXPECT_EQ(copies, 1);
}

// The copy on the internet lacks 24 of the 64 own pupils: the question names
// them before anything goes; No keeps them, Yes takes the copy. A copy that
// gives one id to two pupils is refused, naming the id.
TEST_F(OwnReload, AReplyThatLacksPupilsAsksAndOneThatRepeatsAnIdIsRefused)
{
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml").ok);
    ListRegistry part;
    part.followsUseMySchoolInfo = false;
    // Made with the same arguments as the local school below, so both start with the same 64
    // pupils and the ones removed here are exactly those the reply lacks.
    datagen::OwnRosterSchool(part, 3, 64);
    std::vector<int> gone;
    // Takes pupils off the tail until 40 are left, which removes 24. Each id is put at the front
    // of the list, so the ids end up in roster order, as the question is expected to name them.
    while (part.MyStudents.count > 40) {
        Student* last = part.MyStudents.tail;
        gone.insert(gone.begin(), last->ZembrikID);
        Unlink(part.MyStudents, last);
        FreeStudent(last);
    }
    const std::string lacking = datagen::MySchoolReply(part);
    // Gives the second pupil the first one's SID, to make the reply that has to be refused. The
    // lacking reply is already text and is not changed by this.
    part.MyStudents.head->next->SID = part.MyStudents.head->SID;
    const std::string repeating = datagen::MySchoolReply(part);
    const int repeated = part.MyStudents.head->SID;
    FreeDatabase(part);
    // The replies are served in this order: one for the No, one for the Yes and the repeating one
    // for the refusal.
    svc.onGet("my_school_detail", {test::XmlReply(lacking), test::XmlReply(lacking), test::XmlReply(repeating)});
    datagen::OwnRosterSchool(Lists(), 3, 64);

    dialogs.answer(false);
    EXPECT_EQ(reload().ReloadMySchool(), 4);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const QString asked = dialogs.shown()[0].text;
    EXPECT_TRUE(asked.contains(QStringLiteral("lacks 24 of your students"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QString::fromStdU16String(ShortNumberList(gone)))) << asked.toStdString();
    EXPECT_EQ(Lists().MyStudents.count, 64);

    dialogs.answer(true);
    EXPECT_EQ(reload().ReloadMySchool(), 1);
    EXPECT_EQ(Lists().MyStudents.count, 40);

    // The refusal must come without a question: the number of dialogs stays the same, the status
    // bar names the id, and the 40 students of the reload before stay.
    const std::size_t questions = dialogs.shown().size();
    EXPECT_EQ(reload().ReloadMySchool(), 4);
    EXPECT_EQ(dialogs.shown().size(), questions);
    EXPECT_TRUE(status().contains(QString::fromStdU16String(RepeatedStudentIdsText({repeated}))))
        << status().toStdString();
    EXPECT_EQ(Lists().MyStudents.count, 40);
    EXPECT_TRUE(Lists().DownloadedStudents.empty());
}

TEST_F(OwnReload, TheTopicTreesAfterTheMastersAnswer)
{
    const OwnReplies& g = Generated();
    svc.onGet("topic_tree", {test::XmlReply(g.topics)});
    LocalData();
    dialogs.answerCancel();
    window->topicsTab().ReloadTopicTreeFromInternetBtn->click();
    EXPECT_TRUE(svc.log().empty());
    // No still loads the trees; it only sends update_students as 0. It is Cancel that stops the
    // request.
    dialogs.answer(false);
    window->topicsTab().ReloadTopicTreeFromInternetBtn->click();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("EN-msg88"));
    ASSERT_EQ(svc.log().size(), 1u);
    EXPECT_EQ(svc.log()[0].query.at("cmd"), "topic_tree");
    EXPECT_EQ(svc.log()[0].query.at("update_students"), "0");
    EXPECT_EQ(status(), QStringLiteral("EN-msg48"));
    // The local tree of GlobalID 300 took the first tree's nodes; the second is new.
    ASSERT_EQ(Lists().TopicTrees.count, 2);
    // The merged tree keeps its local ItemID while its name comes from the service, so the match
    // is made by GlobalID.
    EXPECT_EQ(Lists().TopicTrees.head->ItemID, 2);
    EXPECT_EQ(Lists().TopicTrees.head->ItemName.str(), u"Sunucu ağacı 0");
    EXPECT_EQ(Lists().TopicTrees.tail->GlobalID, 301);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "MyTopics.xml"));
    RecordList<TopicTree> file;
    int maxId = 0;
    ReadTopicTrees(db() / "Topics.xml", file, maxId);
    EXPECT_EQ(file.count, 2);
    FreeAll(file, FreeTopicTree);
    EXPECT_GT(window->topicsTab().TopicTreeView->topLevelItemCount(), 0);
}

TEST_F(OwnReload, EveryFailureOfEachDownloadLeavesTheListsAndFiles)
{
    const OwnReplies& g = Generated();
    // What differs between the three downloads. The good reply is held by pointer, which stays
    // valid because Generated() keeps its data for the whole run.
    struct Download {
        const char* cmd;
        const char* root;
        const std::string* good;
        std::function<int(ServiceReload&)> run;
    } downloads[] = {
        {"my_exams_detail", "MyExams", &g.myExams, [](ServiceReload& r) { return r.ReloadMyExams(0, 0); }},
        {"my_school_detail", "SchoolData", &g.mySchool, [](ServiceReload& r) { return r.ReloadMySchool(); }},
        {"topic_tree", "TopicTreeData", &g.topics, [](ServiceReload& r) { return r.ReloadTopicTreesFromInternet(0); }},
    };
    for (const Download& d : downloads) {
        std::vector<Failure> failures = Failures();
        // A tree's second chunk of three is lost on the way.
        const std::string missing = [&] {
            // Finds the first item with sequence number 2, goes back to its opening tag and
            // forward past its closing tag, which is 16 characters long, and removes the whole
            // item. The rest of the reply stays valid XML.
            std::string xml = g.topics;
            const std::size_t a = xml.find("<SeqNum>2</SeqNum>");
            const std::size_t from = xml.rfind("<TopicListItem>", a), to = xml.find("</TopicListItem>", a) + 16;
            return xml.erase(from, to - from);
        }();
        if (std::string(d.cmd) == "topic_tree")
            failures.push_back({"missing chunk",
                                [missing](const std::string&, const std::string&) { return test::XmlReply(missing); }});
        for (const Failure& f : failures) {
            const std::string label = std::string(f.name) + " of " + d.cmd;
            // The second run of the case before succeeded, so lists and files are put back to the
            // local state. With both files removed, their absence after the failure shows that
            // nothing was saved.
            FreeDatabase(Lists());
            ClearTopicTrees(Lists());
            std::filesystem::remove(db() / "ZembrikData.xml");
            std::filesystem::remove(db() / "Topics.xml");
            LocalData();
            // The bad reply answers the first run and the good one the second. The second run has
            // to succeed, which shows that a failure, or an Esc, leaves nothing behind that blocks
            // the next reload.
            svc.onGet(d.cmd, {f.reply(*d.good, d.root), test::XmlReply(*d.good)});
            if (f.esc) EscSoon();
            EXPECT_EQ(d.run(reload()), 4) << label;
            EXPECT_EQ(Lists().MyExams.count, 1) << label;
            EXPECT_EQ(Lists().MyExams.head->ExamName.str(), u"Yerel") << label;
            EXPECT_EQ(Lists().MySchools.count, 1) << label;
            EXPECT_EQ(Lists().MySchools.head->ScID, 77) << label;
            EXPECT_EQ(Lists().TopicTrees.count, 1) << label;
            EXPECT_EQ(Lists().TopicTrees.head->ItemName.str(), u"Yerel ağaç") << label;
            EXPECT_TRUE(Lists().DownloadedTopicTrees.empty()) << label;
            EXPECT_FALSE(std::filesystem::exists(db() / "ZembrikData.xml")) << label;
            EXPECT_FALSE(std::filesystem::exists(db() / "Topics.xml")) << label;
            // The button's handler shows 49 for the same failure.
            EXPECT_EQ(d.run(reload()), 1) << label << " (the next run)";
        }
    }
    // The handler's texts: 49 on failure.
    svc.onGet("topic_tree", {test::StatusReply(500)});
    // Without master rights the click sends the request at once, so no answer has to be scripted.
    user.IsMasterUser = 0;
    window->topicsTab().ReloadTopicTreeFromInternetBtn->click();
    EXPECT_EQ(status(), QStringLiteral("EN-msg49"));
}

TEST_F(OwnReload, TheCourseTreeAfterALoginAndAfterTheReloadOfAll)
{
    const OwnReplies& g = Generated();
    svc.onGet("havremont_topic_tree", {test::XmlReply(g.course)});
    LocalData();
    // As the login starts it once its downloads are merged.
    EXPECT_TRUE(reload().StartReloadTopicsThread());
    EXPECT_TRUE(reload().StartReloadTopicsThread()) << "a second start while it runs does nothing";
    EXPECT_EQ(WaitForCourseTree(), 1);
    // Two starts but one request: the second call found the first still running.
    EXPECT_EQ(Commands(), std::vector<std::string>{"havremont_topic_tree"});
    EXPECT_EQ(status(), QStringLiteral("EN-msg104"));
    ASSERT_EQ(Lists().TopicTrees.count, 2);
    // The course tree has the fixed ItemID 1, beside the user's own tree with ItemID 2.
    const TopicTree* course = FindTopicTree(Lists(), 1);
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->ItemName.str(), u"Havremont");
    EXPECT_EQ(course->RootCount, 2);
    RecordList<TopicTree> file;
    int maxId = 0;
    ReadTopicTrees(db() / "Topics.xml", file, maxId);
    EXPECT_EQ(file.count, 2);
    FreeAll(file, FreeTopicTree);

    // The reload of all data ends with it; the course tree is replaced, not doubled.
    svc.onGet("schools", {test::XmlReply("<ZembrikSchools><Schools><School><SchoolID>1</SchoolID></School></Schools>"
                                         "</ZembrikSchools>")});
    svc.onGet("exams_detail", {test::XmlReply("<ZembrikExams><Result>1</Result></ZembrikExams>")});
    // Three roots in place of the earlier two, so the replaced tree can be told from the old one.
    svc.onGet("havremont_topic_tree", {test::XmlReply(datagen::CourseTreeReply(4, 3, 1, 2))});
    // This returns once the schools and exams are in; the course tree follows in the background
    // and is waited for separately.
    ASSERT_EQ(reload().ReloadAllFromInternet(0), 1);
    EXPECT_EQ(WaitForCourseTree(), 1);
    EXPECT_EQ(Lists().TopicTrees.count, 2);
    EXPECT_EQ(FindTopicTree(Lists(), 1)->RootCount, 3);
}

TEST_F(OwnReload, AFailedCourseTreeAddsNothing)
{
    const OwnReplies& g = Generated();
    std::vector<Failure> failures = Failures();
    // A body with all its items but no result marker must count as failed as well.
    failures.push_back(
        {"no result", [](const std::string& good, const std::string&) { return test::XmlReply(WithoutResult(good)); }});
    for (const Failure& f : failures) {
        if (f.esc) continue; // the background download takes no Esc
        ClearTopicTrees(Lists());
        std::filesystem::remove(db() / "Topics.xml");
        LocalData();
        svc.onGet("havremont_topic_tree", {f.reply(g.course, "HavremontCourseTreeData")});
        reload().StartReloadTopicsThread();
        // More than 1 rules out success, which is 1, and a time-out, which is 0.
        EXPECT_GT(WaitForCourseTree(), 1) << f.name;
        EXPECT_EQ(status(), QStringLiteral("EN-msg105")) << f.name;
        EXPECT_EQ(Lists().TopicTrees.count, 1) << f.name;
        EXPECT_TRUE(Lists().DownloadedTopicTrees.empty()) << f.name;
        EXPECT_FALSE(std::filesystem::exists(db() / "Topics.xml")) << f.name;
        // LocalData adds an exam and a school in each round, and these would pile up if they were
        // not freed here.
        FreeDatabase(Lists());
    }
}

TEST_F(OwnReload, ACourseTreeThatComesAfterALogoutIsDropped)
{
    const OwnReplies& g = Generated();
    LoopbackReply slow = test::XmlReply(g.course);
    // The delay keeps the reply on its way while the lines below log out.
    slow.delay = std::chrono::milliseconds(300);
    svc.onGet("havremont_topic_tree", {slow});
    LocalData();
    reload().StartReloadTopicsThread();
    window->ResetForLogout();
    ClearTopicTrees(Lists());
    // The download itself still ends with 1; what is dropped is its tree, because the session it
    // was started for is over.
    EXPECT_EQ(WaitForCourseTree(), 1);
    EXPECT_TRUE(Lists().TopicTrees.empty());
    EXPECT_TRUE(Lists().DownloadedTopicTrees.empty());
    // Topics.xml holds what the logout wrote: the user's tree, not the course tree alone.
    RecordList<TopicTree> file;
    int maxId = 0;
    ReadTopicTrees(db() / "Topics.xml", file, maxId);
    ASSERT_EQ(file.count, 1);
    EXPECT_EQ(file.head->ItemName.str(), u"Yerel ağaç");
    FreeAll(file, FreeTopicTree);
}

TEST_F(OwnReload, TheLoginStartsTheCourseTreeOnlyAfterItsDownloadsMerged)
{
    const OwnReplies& g = Generated();
    svc.onGet("havremont_topic_tree", {test::XmlReply(g.course)});
    svc.onGet("login", {test::XmlReply(test::AcceptedReply())});
    svc.onGet("schools", {test::XmlReply("<ZembrikSchools><Schools><School><SchoolID>1</SchoolID></School></Schools>"
                                         "</ZembrikSchools>")});
    svc.onGet("exams", {test::XmlReply("<ZembrikExams><Result>1</Result></ZembrikExams>")});
    // Makes the login fetch the start-up data. This is a shared setting, so it is put back to its
    // defaults at the end of the test.
    UserSettings.UpdateDataFromInternet = 1;
    HttpClient client{ResultsHttpOptions()};
    LoginEnvironment env;
    env.paths = LoginPathsFor(dir.path());
    env.ServiceHost = Utf8ToUtf16(svc.host());
    env.ServicePath = u"qb/zembrik";
    // A low iteration count keeps the password step of the login short.
    env.passwordIterations = test::kFastIterations;
    // Sends the login's requests through a real HTTP client to the loopback service. The client is
    // captured by reference, so it has to outlive both sessions.
    env.transport = [&](const std::string& url) {
        HttpRequest r;
        r.url = url;
        const HttpReply reply = client.perform(r);
        return TransportReply{reply.ok, reply.body, reply.error};
    };
    int started = 0;
    // Counts the calls as well as starting the thread, so the test can tell a start that never
    // happened from one that failed.
    env.startReloadTopicsThread = [&] {
        ++started;
        reload().StartReloadTopicsThread();
    };
    LoginSession session(std::move(env));
    std::u16string reason;
    ASSERT_EQ(session.OnlineLogin(u"ayse", u"Gizli.1", reason), LoginResult::LoginOk);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(WaitForCourseTree(), 1);
    EXPECT_NE(FindTopicTree(Lists(), 1), nullptr);

    // A failed start-up download starts nothing.
    svc.onGet("schools", {test::StatusReply(500)});
    LoginSession again(session.environment());
    EXPECT_EQ(again.OnlineLogin(u"ayse", u"Gizli.1", reason), LoginResult::LoginDownloadFailed);
    EXPECT_EQ(started, 1);
    UserSettings = UserSettingsRecord{};
}

// The My Exams and Topics tabs after the reloads, in both shipped languages;
// pictures are saved when ZEMBRIK_SCREENSHOT_DIR names a folder.
TEST_F(OwnReload, TheTabsAfterTheReloadsInBothLanguages)
{
    const OwnReplies& g = Generated();
    const std::filesystem::path shipped = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db";
    // Without master rights the handlers ask nothing, so this test needs no scripted answers.
    user.IsMasterUser = 0;
    user.MyExamAuthorized = 1;
    user.SendMyExamResultsAuthorized = 1;
    user.UserType = 3;
    window->resize(1180, 760);
    window->show();
    for (const char* lang : {"tr", "en"}) {
        ASSERT_TRUE(LoadLanguageFile(shipped / (std::string("Language_") + lang + ".xml")).ok);
        // The window was built with other texts, so its widgets have to take the new language
        // explicitly.
        window->ApplyTexts();
        svc.onGet("my_exams_detail", {test::XmlReply(g.myExams)});
        svc.onGet("topic_tree", {test::XmlReply(g.topics)});
        svc.onGet("havremont_topic_tree", {test::XmlReply(g.course)});
        reload().ReloadMyExamsFromInternetBtnClick();
        EXPECT_EQ(status().toStdU16String(), GetText("NoForm", "Message", 48)) << lang;
        EXPECT_EQ(window->tabs()->currentWidget()->objectName(), QStringLiteral("MyExamsTab"));
        EXPECT_EQ(window->grid("MyExamListGrid")->model().rowCount(), 3) << "a title row and the two exams";
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
        if (folder != nullptr)
            window->grab().save(QString::fromStdString(std::string(folder) + "/my_exams_reloaded_" + lang + ".png"));
        reload().StartReloadTopicsThread();
        EXPECT_EQ(WaitForCourseTree(), 1) << lang;
        reload().ReloadTopicTreeFromInternetBtnClick();
        EXPECT_EQ(status().toStdU16String(), GetText("NoForm", "Message", 48)) << lang;
        window->tabs()->setCurrentWidget(window->tabs()->findChild<QWidget*>(QStringLiteral("TopicsTab")));
        // The two trees of the service and the course tree make at least three entries.
        EXPECT_GT(window->topicsTab().TopicTreeListCombo->count(), 2) << lang;
        window->topicsTab().TopicShowLevel->setValue(3);
        QCoreApplication::processEvents();
        if (folder != nullptr)
            window->grab().save(QString::fromStdString(std::string(folder) + "/topics_reloaded_" + lang + ".png"));
    }
}

} // namespace
} // namespace zembrik
