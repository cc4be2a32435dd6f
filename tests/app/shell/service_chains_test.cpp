// The login's start-up downloads and the main window's reload of all service
// data against the loopback service: what reaches the lists and the files,
// and how every kind of failure ends each step.

#include "shell/database_menu.h"
#include "shell/login_session.h"
#include "shell/main_win.h"
#include "shell/service_reload.h"
#include "shell/splash_screen_form.h"

#include "platform/cell_grid.h"

#include "app/platform/qt_app.h"
#include "shell_test_support.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"

#include "datagen/datagen.h"
#include "datagen/service_replies.h"
#include "model/database_load.h"
#include "model/download_merges.h"
#include "model/language_file.h"
#include "model/settings_records.h"
#include "model/ui_text_tables.h"
#include "model/user_store.h"
#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/http_client.h"
#include "web/service_endpoint.h"
#include "web/upload_exchange.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace zembrik {
namespace {

using test::LoopbackReply;
using test::LoopbackService;

// The user type decides which exam command the login sends: 3 leads to exams, 4 and 5 to
// exams_detail. The login time is the current moment, and the session id is the one the tests look
// for in the later requests.
std::string LoginReply(int userType)
{
    return "<ZembrikSession><Result>1</Result><Name>Ayşe</Name><Lastname>Kaya</Lastname><Username>ayse</Username>"
           "<UID>42</UID><UserType>" +
           std::to_string(userType) +
           "</UserType><SessionID>s3cr3t</SessionID><IsMasterUser>1</IsMasterUser><ExamAuthorized>1</"
           "ExamAuthorized><ScreenAuthorized>1</ScreenAuthorized><LoginTime>" +
           std::to_string(std::time(nullptr)) + "</LoginTime><LoginDuration>30</LoginDuration></ZembrikSession>";
}

// Replies of a small generated school and its catalogue exams.
struct Replies {
    std::string schools, exams, details;
    int schoolCount = 0, classCount = 0, studentCount = 0, examCount = 0;
    // A fixed seed gives the same school on every run. The counts are read from the generated
    // lists, so the tests compare merged data with them instead of with numbers written by hand.
    // Both exam replies come from the same lists, so examCount holds for either.
    Replies()
    {
        ListRegistry lists;
        lists.followsUseMySchoolInfo = false;
        datagen::Options o;
        o.preset = datagen::Preset::Small;
        o.seed = 31;
        datagen::Generate(lists, o);
        schools = datagen::SchoolsReply(lists);
        exams = datagen::ExamsReply(lists);
        datagen::ExamsReplyOptions d;
        d.details = true;
        details = datagen::ExamsReply(lists, d);
        schoolCount = lists.Schools.count;
        classCount = lists.Classes.count;
        studentCount = lists.Students.count;
        examCount = lists.Exams.count;
    }
};

// Built on first use and then shared by the tests, which saves generating the data again for each.
// It is const; a test that needs an altered reply edits its own copy.
const Replies& Generated()
{
    static const Replies replies;
    return replies;
}

// The connection ends after 20 bytes, far short of any reply passed in here, so the client sees a
// broken transfer and not a short but complete answer.
LoopbackReply Dropped(std::string xml)
{
    LoopbackReply r = test::XmlReply(std::move(xml));
    r.drop = true;
    r.dropAfter = 20;
    return r;
}

// Three seconds leave ample room for Esc, which the tests send after 300 ms or every 250 ms, to
// arrive while the request is still waiting.
LoopbackReply Stalled(std::string xml)
{
    LoopbackReply r = test::XmlReply(std::move(xml));
    r.delay = std::chrono::milliseconds(3000);
    return r;
}

// Every way one download can go wrong, with the reply that does it.
struct Failure {
    const char* name;
    // Takes the good reply and the name of its root element, so one table can spoil the schools
    // and the exams alike.
    std::function<LoopbackReply(const std::string& good, const std::string& root)> reply;
    // Marks the row whose reply is sound but late: the step fails because Esc ends the wait, which
    // needs a caller that handles the key.
    bool esc = false;
    // The schools reply reads a Result only before its first school.
    bool schoolsPass = false;
};

const std::vector<Failure>& Failures()
{
    // The values after each function are esc and schoolsPass, in that order; rows without them
    // take false for both.
    static const std::vector<Failure> failures = {
        {"result 0 first",
         [](const std::string& good, const std::string& root) {
             // The first '>' ends the opening tag of the root, so everything up to it is replaced
             // by the same tag followed by the Result, which thus comes before the items. This
             // counts on the reply starting with its root element.
             return test::XmlReply("<" + root + "><Result>0</Result>" + good.substr(good.find('>') + 1));
         }},
        {"result 0 after the items",
         [](const std::string& good, const std::string& root) {
             // The last "</" begins the closing tag of the root. Cutting there puts the Result
             // behind all items, when they have already been read. The schools step does not look
             // at a Result in that place, so this row is marked as passing for it.
             std::string xml = good.substr(0, good.rfind("</"));
             return test::XmlReply(xml + "<Result>0</Result></" + root + ">");
         },
         false, true},
        {"wrong root",
         [](const std::string&, const std::string&) { return test::XmlReply("<Other><Result>1</Result></Other>"); }},
        {"empty number",
         [](const std::string&, const std::string& root) {
             // An id element without digits, set inside the structure that fits the requested
             // root, so that the number is the thing that fails and not the root.
             return test::XmlReply(
                 root == "ZembrikSchools"
                     ? "<ZembrikSchools><Schools><School><SchoolID></SchoolID></School></Schools></ZembrikSchools>"
                     : "<ZembrikExams><Exams><Exam><EID></EID></Exam></Exams></ZembrikExams>");
         }},
        {"http 500", [](const std::string&, const std::string&) { return test::StatusReply(500); }},
        {"dropped", [](const std::string& good, const std::string&) { return Dropped(good); }},
        {"undecipherable", [](const std::string&, const std::string&) { return test::RawReply("%%%not-a-cipher%%%"); }},
        {"stalled, then Esc", [](const std::string& good, const std::string&) { return Stalled(good); }, true},
    };
    return failures;
}

// Holds what the login and the reload tests share. The lists, settings, adjustments, text tables
// and dialogs are global to the process, so they are cleared both before and after a test; the
// folder, the service and the client belong to the single test.
class Chains : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeDatabase(Lists());
        ClearUsers(Lists());
        ClearStagingLists(Lists());
        UserSettings = UserSettingsRecord{};
        // This setting stands for the ticked box: with it the login goes on to download the
        // schools and exams after the service has accepted the user.
        UserSettings.UpdateDataFromInternet = 1;
        Adjustments.UseMySchoolInfo = 0;
        db = dir.path() / "db";
        std::filesystem::create_directories(db);
        std::filesystem::create_directories(dir.path() / "log");
        SetAppDialogs(&dialogs);
    }
    // The scripted dialogs are a member of the fixture, so the global pointer to them is cleared
    // before they are destroyed. The lists are emptied here so that the next test does not find
    // this one's records.
    void TearDown() override
    {
        SetAppDialogs(nullptr);
        FreeDatabase(Lists());
        ClearUsers(Lists());
        ClearStagingLists(Lists());
        InstallTextTables(nullptr);
        UserSettings = UserSettingsRecord{};
    }

    // A session that sends its requests through a blocking client.
    std::unique_ptr<LoginSession> Session()
    {
        LoginEnvironment env;
        env.paths = LoginPathsFor(dir.path());
        env.ServiceHost = Utf8ToUtf16(svc.host());
        env.ServicePath = u"qb/zembrik";
        env.passwordIterations = test::kFastIterations;
        // The call blocks until the reply is complete or has failed, and no key can interrupt it.
        // It captures the fixture, so a session must not outlive the test that made it.
        env.transport = [this](const std::string& url) {
            HttpRequest r;
            r.url = url;
            const HttpReply reply = client.perform(r);
            return TransportReply{reply.ok, reply.body, reply.error};
        };
        return std::make_unique<LoginSession>(std::move(env));
    }
    // Runs one whole online login with a new session, as a fresh start of the program would, while
    // the global lists keep what an earlier login left. The user is copied out because the session
    // ends with this function.
    LoginResult Login()
    {
        auto session = Session();
        std::u16string reason;
        const LoginResult r = session->OnlineLogin(u"ayse", u"Gizli.1", reason);
        user = session->CurrentUser;
        return r;
    }

    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
    std::filesystem::path db;
    // One service for the whole test: it stops at once only after the
    // clients that keep a connection to it are gone.
    LoopbackService svc;
    HttpClient client{LoginHttpOptions()};
    // The reload tests hand the address of this record to the main window, so it has to outlive
    // that window.
    User user{};
};

TEST_F(Chains, LoginWithTheBoxTickedMergesEverythingAndLaterLogsInOffline)
{
    const Replies& g = Generated();
    svc.onGet("login", {test::XmlReply(LoginReply(3))});
    svc.onGet("schools", {test::XmlReply(g.schools)});
    svc.onGet("exams", {test::XmlReply(g.exams)});
    ASSERT_EQ(Login(), LoginResult::LoginOk);
    std::vector<std::string> cmds;
    // The log keeps the order of arrival, so this also proves that the schools are asked for
    // before the exams. A request without a cmd would make at() throw and fail the test.
    for (const auto& request : svc.log()) cmds.push_back(request.query.at("cmd"));
    EXPECT_EQ(cmds, (std::vector<std::string>{"login", "schools", "exams"}));
    EXPECT_EQ(svc.log()[1].query.at("session_id"), "s3cr3t");
    EXPECT_EQ(Lists().Schools.count, g.schoolCount);
    EXPECT_EQ(Lists().Students.count, g.studentCount);
    ASSERT_EQ(Lists().Exams.count, g.examCount);
    // The login takes the exam definitions with their answer keys, but no sittings.
    for (const Exam* e = Lists().Exams.head; e; e = e->next) {
        ASSERT_FALSE(e->answerKeys.empty());
        EXPECT_EQ(e->answerKeys.head->Section, 1);
        EXPECT_EQ(e->instances.count, 0);
    }
    // Downloads are staged in lists of their own before they are merged. Empty staging lists show
    // that the merge took everything over and left nothing for a later login to merge again.
    EXPECT_TRUE(Lists().DownloadedExams.empty() && Lists().DownloadedStudents.empty());
    EXPECT_TRUE(std::filesystem::exists(db / "ZembrikData.xml"));

    // Forgetting the users in memory and reading them back from the file shows that the online
    // login stored the account on disk. The offline session then accepts the same name and
    // password without a request.
    ClearUsers(Lists());
    ASSERT_TRUE(ReadUsersXml(Lists(), db / "Users.xml", DefaultStoreSecrets(), {}).ok);
    auto offline = Session();
    EXPECT_EQ(offline->OfflineLogin(u"ayse", u"Gizli.1"), OfflineOutcome::LoggedIn);
}

TEST_F(Chains, LoginOfTypesFourAndFiveTakesTheExamDetails)
{
    const Replies& g = Generated();
    for (int type : {4, 5}) {
        FreeDatabase(Lists());
        // The service lives through both rounds and its log keeps growing, so positions count from
        // here: login at before, schools at before + 1 and the exam details at before + 2.
        const std::size_t before = svc.log().size();
        svc.onGet("login", {test::XmlReply(LoginReply(type))});
        svc.onGet("schools", {test::XmlReply(g.schools)});
        svc.onGet("exams_detail", {test::XmlReply(g.details)});
        ASSERT_EQ(Login(), LoginResult::LoginOk) << type;
        const auto log = svc.log();
        ASSERT_EQ(log.size(), before + 3);
        EXPECT_EQ(log[before + 2].query.at("cmd"), "exams_detail");
        EXPECT_EQ(log[before + 2].query.at("update_students"), "0");
        EXPECT_EQ(Lists().Exams.count, g.examCount);
        // The login's merge takes the definitions without the sittings.
        for (const Exam* e = Lists().Exams.head; e; e = e->next) EXPECT_EQ(e->instances.count, 0);
    }
}

// Spoils one step at a time while the other gets a good reply. The two steps differ: failed
// schools end the login with nothing merged, whereas failed exams still let the user in with the
// schools merged.
TEST_F(Chains, LoginFailuresOfEachStep)
{
    const Replies& g = Generated();
    for (const Failure& f : Failures()) {
        if (f.esc) continue; // the session has no Esc; the dialog's waiter is tested below
        for (const char* step : {"schools", "exams"}) {
            const bool schools = std::string(step) == "schools";
            if (schools && f.schoolsPass) continue;
            // Each round starts from empty lists and no files. Without this, the Users.xml written
            // by an earlier successful round would upset the check that a failed login writes
            // none. Removing a file that does not exist is no error.
            FreeDatabase(Lists());
            ClearUsers(Lists());
            std::filesystem::remove(db / "ZembrikData.xml");
            std::filesystem::remove(db / "Users.xml");
            svc.onGet("login", {test::XmlReply(LoginReply(3))});
            svc.onGet("schools", {schools ? f.reply(g.schools, "ZembrikSchools") : test::XmlReply(g.schools)});
            svc.onGet("exams", {schools ? test::XmlReply(g.exams) : f.reply(g.exams, "ZembrikExams")});
            const LoginResult r = Login();
            if (schools) {
                // A failed schools download fails the login; nothing is merged.
                EXPECT_EQ(r, LoginResult::LoginDownloadFailed) << f.name;
                EXPECT_EQ(Lists().Schools.count, 0) << f.name;
                EXPECT_FALSE(std::filesystem::exists(db / "Users.xml")) << f.name;
            } else {
                // The exams step's result is not consulted.
                EXPECT_EQ(r, LoginResult::LoginOk) << f.name;
                EXPECT_EQ(Lists().Schools.count, g.schoolCount) << f.name;
                EXPECT_TRUE(std::filesystem::exists(db / "Users.xml")) << f.name;
            }
        }
    }
}

TEST_F(Chains, LeftoversOfAFailedLoginAreNotMergedTwice)
{
    const Replies& g = Generated();
    svc.onGet("login", {test::XmlReply(LoginReply(3))});
    // Classes and students without a school: staged, yet the login fails.
    std::string noSchools = g.schools;
    // Cuts from "<Schools>" through "</Schools>"; the 10 is the length of that closing tag. The
    // root tag does not match the search, as its name has more letters after the '<'. Classes and
    // students stay in the reply.
    noSchools.erase(noSchools.find("<Schools>"), noSchools.find("</Schools>") + 10 - noSchools.find("<Schools>"));
    // The replies are used in turn, so the first login gets the cut reply and the second the whole
    // one. A list with a single reply, as for the login itself, serves both.
    svc.onGet("schools", {test::XmlReply(noSchools), test::XmlReply(g.schools)});
    svc.onGet("exams", {test::XmlReply(g.exams)});
    EXPECT_EQ(Login(), LoginResult::LoginDownloadFailed);
    EXPECT_EQ(Lists().Students.count, 0);
    EXPECT_EQ(Login(), LoginResult::LoginOk);
    // If the classes and students staged by the failed login were still there, they would be
    // merged along with the new ones and these counts would exceed the generated ones.
    EXPECT_EQ(Lists().Schools.count, g.schoolCount);
    EXPECT_EQ(Lists().Classes.count, g.classCount);
    EXPECT_EQ(Lists().Students.count, g.studentCount);
}

// The reload's own requests: the course tree's download that it starts at
// its end runs on a client of its own, at its own pace.
std::vector<test::LoopbackRequest> ReloadRequests(const LoopbackService& svc)
{
    // Requests without a cmd are kept, and the test for its presence comes first so that at() is
    // not reached for them. The order is kept too, so the callers find the schools at position 0
    // and the exam details at 1.
    std::vector<test::LoopbackRequest> out;
    for (const auto& r : svc.log())
        if (!r.query.count("cmd") || r.query.at("cmd") != "havremont_topic_tree") out.push_back(r);
    return out;
}

// Adds a main window with a user already logged in, so the reload can be tested without running a
// login first.
class ReloadChain : public Chains {
protected:
    void SetUp() override
    {
        Chains::SetUp();
        // Built after the base class has emptied the global lists and made the folders. The user
        // and the loaded flag are then set by hand, as no login does it here; the window gets a
        // pointer to the fixture's user and no copy.
        window = std::make_unique<MainWin>(dir.path());
        user.UserID = 42;
        user.IsMasterUser = 1;
        user.SessionID = u"s3cr3t";
        window->loggedInUser = &user;
        window->databaseLoaded = true;
    }
    void TearDown() override
    {
        // The window goes first because its current exam and sitting point into the lists, which
        // the base class frees next.
        window.reset();
        Chains::TearDown();
    }
    void PointAt()
    {
        // This is a reference to the endpoint in use, so the changes take effect for the next
        // request. The loopback service is reached over plain HTTP, which the scheme has to say.
        ServiceEndpoint& e = CurrentServiceEndpoint();
        e.ServiceHost.setUtf8(svc.host());
        e.ServicePath = u"qb/zembrik";
        e.Scheme = "http";
    }
    // Local data the reload must leave alone when it fails.
    void LocalData()
    {
        // The two ids tell local data from downloaded data. After a good reload the tests expect
        // exactly the generated number of schools but one exam more than generated: the local
        // school does not add to the count, while exam 901 stays beside the new ones.
        School* s = NewSchool();
        s->ScID = 900;
        AppendSchool(Lists(), s);
        Exam* e = NewExam();
        e->EID = 901;
        AppendExam(Lists(), e);
    }
    void LoadTheDemo()
    {
        const auto shipped = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "ZembrikData.xml";
        // A failed ASSERT leaves just this helper and not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, so that they do not go on with empty
        // lists.
        ASSERT_TRUE(ReadDatabaseXml(Lists(), shipped, window->secrets, {}).ok);
    }
    // The service giving back exactly what the program holds.
    int ReloadItsOwnData()
    {
        // Both replies are written out as text before the reload begins, so changes the merge
        // makes to the lists cannot alter what the service sends. The result is 1 when the reload
        // succeeded and 4 when a step failed.
        datagen::ExamsReplyOptions details;
        details.details = true;
        PointAt();
        svc.onGet("schools", {test::XmlReply(datagen::SchoolsReply(Lists()))});
        svc.onGet("exams_detail", {test::XmlReply(datagen::ExamsReply(Lists(), details))});
        return window->serviceReload()->ReloadAllFromInternet(0);
    }

    std::unique_ptr<MainWin> window;
};

TEST_F(ReloadChain, MasterUserIsAskedAndTheListsAndFileHoldTheMergedData)
{
    const Replies& g = Generated();
    PointAt();
    svc.onGet("schools", {test::XmlReply(g.schools)});
    svc.onGet("exams_detail", {test::XmlReply(g.details)});
    LocalData();
    // A language file of marker texts makes the expected status message independent of the shipped
    // wording.
    test::WriteText(db / "Language_en.xml", test::MarkerLanguageFile("EN"));
    ASSERT_TRUE(LoadLanguageFile(db / "Language_en.xml").ok);
    // The answer is set before the click because the question comes up while the click is being
    // handled.
    dialogs.answer(true);
    window->databaseMenu()->ReloadFromInternetClick();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].question);
    EXPECT_EQ(window->statusBar1()->currentMessage(), QStringLiteral("EN-msg48"));
    const auto log = ReloadRequests(svc);
    ASSERT_EQ(log.size(), 2u);
    // The yes to the question arrives at the service as update_students=1.
    EXPECT_EQ(log[1].query.at("update_students"), "1");
    EXPECT_EQ(Lists().Schools.count, g.schoolCount);
    EXPECT_EQ(Lists().Exams.count, g.examCount + 1);
    // Unlike the login, the reload also takes the sittings with their sheets. An exam may have no
    // sitting, so the head is tested before use; counting the first sitting of each exam is enough
    // to show that sheets arrived.
    int sheets = 0;
    for (const Exam* e = Lists().Exams.head; e; e = e->next)
        if (e->instances.head) sheets += e->instances.head->scans.count;
    EXPECT_GT(sheets, 0);

    // The file is read into a registry of its own, so the check sees what was saved and not what
    // is in memory. It is freed by hand below because the fixture clears just the global lists.
    ListRegistry reread;
    reread.followsUseMySchoolInfo = false;
    ASSERT_TRUE(ReadDatabaseXml(reread, db / "ZembrikData.xml", window->secrets, {}).ok);
    EXPECT_EQ(reread.Schools.count, g.schoolCount);
    EXPECT_EQ(reread.Exams.count, g.examCount + 1);
    FreeDatabase(reread);
}

TEST_F(ReloadChain, OtherUsersAreNotAskedAndReloadWithoutStudentUpdates)
{
    const Replies& g = Generated();
    PointAt();
    svc.onGet("schools", {test::XmlReply(g.schools)});
    svc.onGet("exams_detail", {test::XmlReply(g.details)});
    // Without the master flag no question may come up, so no answer is prepared, and the request
    // goes out with update_students=0.
    user.IsMasterUser = 0;
    window->databaseMenu()->ReloadFromInternetClick();
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_EQ(ReloadRequests(svc).size(), 2u);
    EXPECT_EQ(ReloadRequests(svc)[1].query.at("update_students"), "0");
}

TEST_F(ReloadChain, EveryFailureOfEitherStepLeavesTheListsAndFileAndTheNextRunMergesOnce)
{
    const Replies& g = Generated();
    for (const Failure& f : Failures()) {
        for (const char* step : {"schools", "exams_detail"}) {
            const bool schools = std::string(step) == "schools";
            if (schools && f.schoolsPass) continue;
            // Each round starts from one local school, one local exam and no data file, because
            // the second run of the round before has merged and saved the generated data.
            FreeDatabase(Lists());
            std::filesystem::remove(db / "ZembrikData.xml");
            LocalData();
            PointAt();
            // Two replies per command: the first reload meets the spoiled one, the second a good
            // one.
            svc.onGet("schools", {schools ? f.reply(g.schools, "ZembrikSchools") : test::XmlReply(g.schools),
                                  test::XmlReply(g.schools)});
            svc.onGet("exams_detail", {schools ? test::XmlReply(g.details) : f.reply(g.details, "ZembrikExams"),
                                       test::XmlReply(g.details)});
            if (f.esc)
                QTimer::singleShot(300, [&] {
                    // The timer fires 300 ms into the reload, whose wait lets events through, and
                    // so long before the stalled reply is due after 3000 ms. Without the key the
                    // reply would arrive whole and the reload would succeed.
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(window.get(), &esc);
                });
            const std::string label = std::string(f.name) + " at " + step;
            // Every kind of failure gives the same result, 4. The local school and exam must be
            // all that the lists hold, even when the schools had arrived in full before the exam
            // step failed, and no data file may be written.
            EXPECT_EQ(window->serviceReload()->ReloadAllFromInternet(0), 4) << label;
            EXPECT_EQ(Lists().Schools.count, 1) << label;
            EXPECT_EQ(Lists().Schools.head->ScID, 900) << label;
            EXPECT_EQ(Lists().Exams.count, 1) << label;
            EXPECT_FALSE(std::filesystem::exists(db / "ZembrikData.xml")) << label;

            // The next run starts with whatever the failed one had already staged. Counts equal to
            // the generated ones show that those leftovers were dropped and not merged a second
            // time; the extra exam is the local 901.
            EXPECT_EQ(window->serviceReload()->ReloadAllFromInternet(0), 1) << label;
            EXPECT_EQ(Lists().Schools.count, g.schoolCount) << label;
            EXPECT_EQ(Lists().Students.count, g.studentCount) << label;
            EXPECT_EQ(Lists().Exams.count, g.examCount + 1) << label;
        }
    }
}

TEST_F(ReloadChain, RemovalOrdersResetTheCurrentExamBeforeItIsFreed)
{
    PointAt();
    svc.onGet("schools", {test::XmlReply("<ZembrikSchools><Schools><School><SchoolID>1</SchoolID></School>"
                                         "</Schools></ZembrikSchools>")});
    // The order to delete exam 901 stands before the Result of 0, so it has been carried out by
    // the time the reply turns out to have failed.
    svc.onGet("exams_detail", {test::XmlReply("<ZembrikExams><Exams><Exam><EID>901</EID><DeleteThis>1</DeleteThis>"
                                              "</Exam></Exams><Result>0</Result></ZembrikExams>")});
    LocalData();
    // Makes the exam that is about to be removed the current one, the case in which a pointer to
    // freed memory would remain if the window were not reset first.
    window->state.current.CurrentExam = Lists().Exams.head;
    window->state.current.CurrentInstance = nullptr;
    EXPECT_EQ(window->serviceReload()->ReloadAllFromInternet(0), 4);
    // The removal stands although the reload failed; nothing points at the freed exam.
    EXPECT_EQ(FindExam(Lists(), 901), nullptr);
    EXPECT_EQ(window->state.current.CurrentExam, nullptr);
}

// Every sheet of every sitting, as one line each. An item answer of blanks
// only reaches the reply as an empty element, which the parser drops: it is
// compared without its trailing blanks.
std::vector<std::string> SheetLines(const ListRegistry& lists)
{
    // A sheet becomes one line of exam, sitting and sheet ids, set, answers and items. Sheet 7 of
    // sitting 1 of exam 12 with set 2, answers ABC and one item of section 1, index 3 and answer x
    // reads "12/1/7 set 2 ABC 1:3=[x]".
    std::vector<std::string> lines;
    // Written for any item type with Section, Index, Answer and next, since it runs over both the
    // fibs and the essays of a sheet. An empty list adds nothing to the line.
    auto items = [](const auto* item) {
        std::string text;
        for (; item != nullptr; item = item->next) {
            text += ' ' + std::to_string(item->Section) + ':' + std::to_string(item->Index) + "=[" +
                    Utf16ToUtf8(item->Answer.view()) + ']';
        }
        return text;
    };
    for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next)
        for (const ExamInstance* in = e->instances.head; in != nullptr; in = in->next)
            for (const Scan* s = in->scans.head; s != nullptr; s = s->next)
                lines.push_back(std::to_string(e->EID) + '/' + std::to_string(in->InstanceID) + '/' +
                                std::to_string(s->SID) + " set " + std::to_string(s->Set) + ' ' +
                                Utf16ToUtf8(s->Answers.view()) + items(s->fibs.head) + items(s->essays.head));
    return lines;
}

// The service giving back exactly what the program holds: the reload
// changes no sheet of any sitting.
TEST_F(ReloadChain, AReloadOfTheDemosOwnDataLeavesEverySittingsSheets)
{
    ASSERT_NO_FATAL_FAILURE(LoadTheDemo());
    int sittings = 0;
    for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        sittings = std::max(sittings, e->instances.count);
    // With a single sitting per exam the test could not notice sheets that end up in the wrong
    // sitting, so the demo data has to offer more than one.
    ASSERT_GT(sittings, 1) << "the demo needs an exam of more than one sitting";
    // The state is kept as text because the reload may replace the records, and pointers taken now
    // might not be valid afterwards.
    const std::vector<std::string> before = SheetLines(Lists());
    ASSERT_EQ(ReloadItsOwnData(), 1);
    EXPECT_EQ(SheetLines(Lists()), before);
}

// Every exam's subsections with their counts, and each booklet's links of its
// questions to them.
std::vector<std::string> SubsectionLines(const ListRegistry& lists)
{
    // A subsection 5 with 4 questions in exam 12 gives "12 5 of 4". An answer key of set 1 whose
    // three questions link to 5, 5 and 0 gives "12 set 1: 5 5 0".
    std::vector<std::string> lines;
    for (const Exam* e = lists.Exams.head; e != nullptr; e = e->next) {
        const std::string exam = std::to_string(e->EID) + ' ';
        for (const Section* s = e->sections.head; s != nullptr; s = s->next)
            for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next)
                lines.push_back(exam + std::to_string(sub->ID) + " of " + std::to_string(sub->NumQS));
        for (const AnswerKey* k = e->answerKeys.head; k != nullptr; k = k->next) {
            std::string links = exam + "set " + std::to_string(k->Set) + ':';
            // Subsects is read just for keys whose SEs is not zero, and no further than Len. Other
            // keys still give a line, but one without links.
            for (int i = 0; k->SEs != 0 && i < k->Len; ++i) links += ' ' + std::to_string(k->Subsects[i]);
            lines.push_back(links);
        }
    }
    return lines;
}

// The demo's exams put a cancelled question inside a subsection's run.
TEST_F(ReloadChain, AReloadOfTheDemosOwnDataLeavesEveryExamsSubsections)
{
    ASSERT_NO_FATAL_FAILURE(LoadTheDemo());
    const std::vector<std::string> before = SubsectionLines(Lists());
    // Lines with " of " come from subsections alone. If the demo had none, the comparison below
    // would hold without showing anything about them.
    ASSERT_TRUE(
        std::ranges::any_of(before, [](const std::string& line) { return line.find(" of ") != std::string::npos; }));
    ASSERT_EQ(ReloadItsOwnData(), 1);
    EXPECT_EQ(SubsectionLines(Lists()), before);
}

// Saves a picture of the window when ZEMBRIK_SCREENSHOT_DIR names a folder.
void Grab(QWidget& w, const std::string& name)
{
    // Without the variable nothing happens, so the tests do not depend on it. The folder must
    // already exist, and a picture that cannot be saved does not fail the test.
    const char* folder = std::getenv("ZEMBRIK_SCREENSHOT_DIR");
    if (folder != nullptr) w.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Runs the login through its real form, whose wait reacts to Esc. Here a stop during the exams
// leaves nothing merged and nobody logged in, unlike an exam download that fails by itself, after
// which the login still succeeds.
TEST_F(Chains, EscDuringTheLoginDownloadsFailsTheLoginWithNothingMerged)
{
    const Replies& g = Generated();
    const std::filesystem::path shipped = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db";
    std::filesystem::copy_file(shipped / "Language_tr.xml", db / "Language_tr.xml");
    // The form builds its own session, so the loopback address reaches it through this file and
    // not through the fixture's Session().
    test::WriteText(db / "InternetConnections.xml",
                    "<InternetConnections><Site>" + svc.host() + "</Site><URL>qb/zembrik</URL></InternetConnections>");
    for (const std::string step : {"schools", "exams"}) {
        FreeDatabase(Lists());
        ClearUsers(Lists());
        svc.onGet("login", {test::XmlReply(LoginReply(3))});
        svc.onGet("schools", {step == "schools" ? Stalled(g.schools) : test::XmlReply(g.schools)});
        svc.onGet("exams", {step == "exams" ? Stalled(g.exams) : test::XmlReply(g.exams)});
        SplashScreenForm form(dir.path(), nullptr, nullptr);
        form.session().environment().passwordIterations = test::kFastIterations;
        MainWin main(dir.path());
        form.setMainWin(&main);
        ASSERT_TRUE(form.FormShow());
        form.show();
        form.findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(QStringLiteral("ayse"));
        form.findChild<QLineEdit*>(QStringLiteral("PassWord"))->setText(QStringLiteral("Gizli.1"));
        // Esc while the login request itself runs does nothing; it keeps coming until a download takes it.
        QTimer esc;
        // The timer can fire because the login click waits in an event loop, and sendEvent hands
        // the key straight to the form, whether or not it has the focus.
        QObject::connect(&esc, &QTimer::timeout, [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&form, &key);
        });
        // At one key every 250 ms, about a dozen fall within the three seconds of the stalled
        // reply, so it does not matter how long the login request before it takes.
        esc.start(250);
        form.LoginBtnClick();
        // Stopped before the checks, so that no further key reaches the form once the login has
        // ended.
        esc.stop();
        EXPECT_EQ(form.session().LoggedIn, 0) << step;
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("WrongInputLabel"))->text(),
                  QString::fromStdU16String(GetText("SplashScreenForm", "WrongInputLabel", 2)))
            << step;
        EXPECT_EQ(Lists().Schools.count, 0) << step;
        EXPECT_EQ(Lists().Exams.count, 0) << step;
        // Neither the account nor the data may have been saved, so a later start finds no trace of
        // the login that was stopped.
        EXPECT_FALSE(std::filesystem::exists(db / "Users.xml")) << step;
        EXPECT_FALSE(std::filesystem::exists(db / "ZembrikData.xml")) << step;
        form.hide();
    }
}

TEST_F(Chains, TheLoginShowsTheDownloadsAndTheWindowTheReload)
{
    const Replies& g = Generated();
    const std::filesystem::path shipped = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db";
    for (const char* file : {"Language_tr.xml", "Language_en.xml"})
        std::filesystem::copy_file(shipped / file, db / file);
    // The index serves twice: it is passed to the form as the language choice and picks the code
    // used in the picture names, 0 for tr and 1 for en.
    for (int lang = 0; lang < 2; ++lang) {
        const std::string code = lang == 0 ? "tr" : "en";
        FreeDatabase(Lists());
        ClearUsers(Lists());
        test::WriteText(db / "InternetConnections.xml", "<InternetConnections><Site>" + svc.host() +
                                                            "</Site><URL>qb/zembrik</URL></InternetConnections>");
        svc.onGet("login", {test::XmlReply(LoginReply(3))});
        LoopbackReply slow = test::XmlReply(g.schools);
        // The schools reply takes 700 ms and the status bar is read 400 ms after the timer below
        // is started, so the reading falls while this download is still under way.
        slow.delay = std::chrono::milliseconds(700);
        svc.onGet("schools", {slow});
        svc.onGet("exams", {test::XmlReply(g.exams)});
        svc.onGet("exams_detail", {test::XmlReply(g.details)});
        // The answer-sheet models come on their own worker meanwhile; their
        // outcome reaches the status bar after the moment looked at here.
        LoopbackReply laterTemplates = test::StatusReply(404);
        laterTemplates.delay = std::chrono::milliseconds(1500);
        svc.onGet("generic_templates", {laterTemplates});

        SplashScreenForm form(dir.path(), nullptr, nullptr);
        form.session().environment().passwordIterations = test::kFastIterations;
        MainWin main(dir.path());
        form.setMainWin(&main);
        ASSERT_TRUE(form.FormShow());
        form.LangSelectChange(lang);
        EXPECT_TRUE(form.findChild<QCheckBox*>(QStringLiteral("LoadDataFromInternetChk"))->isChecked());
        form.show();
        form.findChild<QLineEdit*>(QStringLiteral("UserName"))->setText(QStringLiteral("ayse"));
        form.findChild<QLineEdit*>(QStringLiteral("PassWord"))->setText(QStringLiteral("Gizli.1"));
        QString during;
        // Runs inside the login click, which does not return before the downloads are over. The
        // text is copied into a variable outside the callback so that it can be checked after the
        // click.
        QTimer::singleShot(400, [&] {
            during = form.findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->currentMessage();
            Grab(form, "login_downloads_" + code);
        });
        form.LoginBtnClick();
        ASSERT_EQ(form.session().LoggedIn, 1) << code;
        EXPECT_TRUE(during.contains(QString::fromStdString(svc.host()))) << during.toStdString();
        EXPECT_EQ(Lists().Schools.count, g.schoolCount);

        // The login reply makes this user a master user, so the question comes up. Answering no
        // does not cancel the reload: the status bar still shows message 48, as it does after a
        // yes.
        dialogs.answer(false);
        main.databaseMenu()->ReloadFromInternetClick();
        EXPECT_EQ(main.statusBar1()->currentMessage(), QString::fromStdU16String(GetText("NoForm", "Message", 48)));
        // The reload brings the same exams the login has already merged. The count stays the same,
        // so they were matched with the existing ones and not added again.
        EXPECT_EQ(Lists().Exams.count, g.examCount);
        main.tabs()->setCurrentIndex(0);
        // The grid's model has one row more than there are exams.
        EXPECT_EQ(main.grid("ExamListGrid")->model().rowCount(), g.examCount + 1);
        Grab(main, "main_reload_" + code);
        main.databaseLoaded = false;
        main.hide();
        form.hide();
    }
}

} // namespace
} // namespace zembrik
