// The results and own-school uploads and the own-school download against
// the loopback service: records, flags, buttons and texts for each way an
// exchange can end.

#include "web/results_uploads.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "app/platform/qt_app.h"
#include "datagen/own_school.h"
#include "datagen/own_service_replies.h"
#include "model/language_file.h"
#include "model/number_text.h"
#include "model/record_copies.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/http_client.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"
#include "web/service_endpoint.h"
#include "web/upload_wait.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::LoopbackReply;
using test::XmlReply;

// Wraps the body in the results envelope with a fixed session id, so a case spells out just the
// elements it varies, such as Result, GlobalID or Reason. The delay holds the reply back, which
// gives a test time to act while the request is still open.
LoopbackReply Ack(const std::string& body, std::chrono::milliseconds delay = {})
{
    LoopbackReply r = XmlReply("<ZembrikExamResult><SessionID>x</SessionID>" + body + "</ZembrikExamResult>");
    r.delay = delay;
    return r;
}

// Reads from the language file that SetUp loads, so expected texts have to be built inside a test
// body, not in static tables.
std::u16string Msg(int n) { return GetText("NoForm", "Message", n); }

// Wires one ServiceUploads to a loopback service, scripted dialogs and real Qt widgets. The host
// is filled with pointers to fixture members and with lambdas that read them, so a test steers the
// next click by changing user, current, chunkSize or escAt.
class UploadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Expected texts come from this file. If it fails to load, the fatal assertion leaves
        // SetUp and the test body is not run.
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml").ok);
        lists.followsUseMySchoolInfo = false;
        // The ids and the first name come back as CreatedBy 42, CreatedSchoolId 7 and CreatedName
        // in the own-exam test.
        user.UserID = 42;
        user.ScID = 7;
        user.Name = u"Ayşe";
        user.Last = u"Kaya";
        // Each right starts out granted, so a test that withdraws one knows what stopped the
        // upload.
        user.SendExamResultsAuthorized = 1;
        user.SendMyExamResultsAuthorized = 1;
        user.ScreenAuthorized = 1;
        SetAppDialogs(&dialogs);
        host.lists = &lists;
        host.current = &current;
        // Hands out the address of the fixture's user, so a right withdrawn in the middle of a
        // test counts from the next click without a Rebuild.
        host.user = [this] { return &user; };
        host.chunkSize = &chunkSize;
        host.logFolder = work.path();
        host.context = [this] {
            UploadContext c;
            c.endpoint.ServiceHost.setUtf8(service.host());
            c.endpoint.ServicePath = u"qb/zembrik";
            c.sessionId = u"S1";
            return c;
        };
        host.client = &client;
        host.statusBar = &bar;
        host.SaveDatabaseBtn = &saveDatabase;
        host.SaveAllBtn = &saveAll;
        host.SaveMyDatabaseBtn = &saveMy;
        // A fixed clock lets the tests compare the stored send time character by character.
        host.now = [] { return std::u16string(u"13.12.2026 21:30:00"); };
        host.instancesChanged = [this] { ++instanceRefreshes; };
        host.myExamsChanged = [this](int) { ++myExamRefreshes; };
        // Chunks are numbered from 1, so escAt 0 presses nothing and escAt 2 presses Escape ahead
        // of the second request.
        host.beforeChunk = [this](int k, int) {
            if (escAt != k) return;
            if (escBetweenChunks) {
                // Pressed before the chunk's request starts.
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                // sendEvent delivers at once and does not take ownership, so the event can live on
                // the stack and the key has been handled before this callback returns.
                QCoreApplication::sendEvent(&bar, &esc);
            } else {
                // postEvent queues the key and takes ownership, hence the heap allocation. It is
                // delivered when events are next processed, by which time the chunk's request can
                // be under way.
                QCoreApplication::postEvent(&bar, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
        };
        Rebuild();
    }
    // Tests that replace host callbacks after SetUp call this, so that the object under test is
    // constructed from the changed host.
    void Rebuild() { uploads = std::make_unique<ServiceUploads>(host); }
    void TearDown() override
    {
        // The uploads object goes first because its host points at the lists, the widgets and the
        // client. The global dialogs pointer is cleared next, before the member it refers to is
        // destroyed.
        uploads.reset();
        SetAppDialogs(nullptr);
        FreeDatabase(lists);
    }

    // Counts posts whose body contains the bare opening tag of the given root, over the whole life
    // of the service. Tests that post repeatedly therefore take the difference from an earlier
    // count.
    int Posts(const std::string& root) const
    {
        int n = 0;
        for (const auto& r : service.log())
            if (r.method == "POST" && r.plainBody.find("<" + root + ">") != std::string::npos) ++n;
        return n;
    }
    std::u16string Status() const { return bar.currentMessage().toStdU16String(); }
    std::u16string Host() const { return Utf8ToUtf16(service.host()); }

    // Declared first so that it is constructed before the status bar and buttons and destroyed
    // after them; Qt widgets need an application object for their whole life.
    test::QtApp app;
    test::TempWorkDir work;
    test::LoopbackService service;
    ListRegistry lists;
    CurrentSelections current;
    User user{};
    // Records per request. With 150, an exam of 301 sheets goes out as 150, 150 and 1, which makes
    // three posts.
    int chunkSize = 150;
    HttpClient client{ResultsHttpOptions()};
    QStatusBar bar;
    QPushButton saveDatabase, saveAll, saveMy;
    ScriptedDialogs dialogs;
    ServiceUploadsHost host;
    std::unique_ptr<ServiceUploads> uploads;
    int instanceRefreshes = 0, myExamRefreshes = 0;
    // Number of the chunk at which beforeChunk presses Escape; 0 means no press.
    int escAt = 0;
    bool escBetweenChunks = false;
};

// Each reply has to carry its own chunk's number as Result. Replies 1, 3, 3 still let all three
// chunks go out, but the second number is wrong, so the sitting stays unmarked and the GlobalID 9
// in the last reply is not taken over. An HTTP error on chunk 2 ends the exchange after two posts.
TEST_F(UploadsTest, CatalogueResultsAreMarkedSentOnlyWhenEveryChunkIsAcknowledged)
{
    // The cases are filled by position, so a new field belongs at the end with a default, as
    // escBetweenChunks has; elsewhere it would shift the values of the existing rows.
    struct Case {
        const char* name;
        std::vector<LoopbackReply> replies;
        bool answerYes = true;
        int escAt = 0;
        bool acknowledged;
        int posts;    // -1: fewer than all three
        int globalId; // afterwards; 55 before
        bool escBetweenChunks = false;
    };
    // Keeps the second chunk's reply away long enough for the queued Escape to be handled while
    // that request is open.
    const std::chrono::milliseconds slow(400);
    const std::vector<Case> cases = {
        {"acknowledged",
         {Ack("<Result>1</Result>"), Ack("<Result>2</Result><GlobalID>77</GlobalID>"), Ack("<Result>3</Result>")},
         true,
         0,
         true,
         3,
         77},
        {"acknowledged without ids",
         {Ack("<Result>1</Result>"), Ack("<Result>2</Result>"), Ack("<Result>3</Result>")},
         true,
         0,
         true,
         3,
         55},
        {"results 1, 3, 3",
         {Ack("<Result>1</Result>"), Ack("<Result>3</Result>"), Ack("<Result>3</Result><GlobalID>9</GlobalID>")},
         true,
         0,
         false,
         3,
         55},
        {"error mid-way",
         {Ack("<Result>1</Result>"), test::StatusReply(500), Ack("<Result>3</Result>")},
         true,
         0,
         false,
         2,
         55},
        {"Esc",
         {Ack("<Result>1</Result>"), Ack("<Result>2</Result>", slow), Ack("<Result>3</Result>")},
         true,
         2,
         false,
         -1,
         55},
        {"Esc between chunks",
         {Ack("<Result>1</Result>"), Ack("<Result>2</Result>"), Ack("<Result>3</Result>")},
         true,
         2,
         false,
         1,
         55,
         true},
        {"answered No", {Ack("<Result>1</Result>")}, false, 0, false, 0, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exam* exam = datagen::SharedOwnExam(lists, 3, 0, 20, 301, 1000);
        // A known id beforehand tells an id that was kept (55) from one taken from a reply (77).
        exam->GlobalID = 55;
        AppendExam(lists, exam);
        current.CurrentExam = exam;
        current.CurrentInstance = exam->instances.head;
        service.onPost("ExamResults", c.replies);
        // The service log grows from case to case, so the posts of this case are the difference
        // from this count.
        const int before = Posts("ExamResults");
        // The answer has to be scripted before the click, because the question is asked and
        // answered within it.
        dialogs.answer(c.answerYes);
        escAt = c.escAt;
        escBetweenChunks = c.escBetweenChunks;
        uploads->SaveDatabaseBtnClick();
        if (c.posts >= 0) {
            EXPECT_EQ(Posts("ExamResults") - before, c.posts);
        } else {
            // Esc ends the chunk on its way (it may not have reached the
            // service yet); the third is never sent.
            EXPECT_LT(Posts("ExamResults") - before, 3);
            // The first chunk is acknowledged before Escape is pressed at the second, so at least
            // one post is in the log.
            EXPECT_GE(Posts("ExamResults") - before, 1);
        }
        // The sent mark and the send time belong together: an acknowledged upload sets both, and
        // any other ending leaves both untouched.
        EXPECT_EQ(exam->instances.head->SendStatus, c.acknowledged ? 1 : 0);
        EXPECT_EQ(exam->instances.head->STS.str(), c.acknowledged ? u"13.12.2026 21:30:00" : u"");
        EXPECT_EQ(exam->GlobalID, c.globalId);
        if (c.acknowledged) {
            // The number in the success text is the count of sheets, 301, not the count of chunks.
            EXPECT_EQ(Status(), Msg(40) + u" 301 " + Msg(41) + u" '" + Host() + u"'" + Msg(42) + u".");
        } else if (c.answerYes) {
            // After the answer No nothing was exchanged, so the status text is left unchecked for
            // that case.
            EXPECT_EQ(Status(), u"'" + Host() + u"' " + Msg(10) + u".");
        }
        // Both buttons have to be usable again after each way of ending, including Escape and the
        // answer No.
        EXPECT_TRUE(saveDatabase.isEnabled());
        EXPECT_TRUE(saveAll.isEnabled());
        // The selections point into the lists, so they are reset before the lists are emptied for
        // the next case.
        current = {};
        ClearExams(lists);
        ClearStudents(lists);
    }
}

// A pupil's later sheet in a sitting was never scored here: the results
// go with the sheet that counts, one a pupil, and the status counts those.
TEST_F(UploadsTest, APupilsLaterSheetInTheSittingIsNotSent)
{
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "own exam" : "catalogue exam");
        // Five pupils with one sheet each; the sheet added below is the sixth in the sitting but
        // belongs to the first pupil.
        Exam* exam = datagen::SharedOwnExam(lists, 3, 0, 20, 5, 1000);
        ExamInstance* sitting = exam->instances.head;
        Scan* later = NewScan();
        // The shared SID makes this a second sheet of the same pupil, and Set 1 gives it a set of
        // its own.
        later->SID = sitting->scans.head->SID;
        later->Set = 1;
        // A recognisable answer string that the check below looks for in the posted bodies.
        later->Answers = u"ZZZZZZZZZZ";
        AppendScan(sitting, later);
        (own ? AppendMyExam : AppendExam)(lists, exam);
        (own ? current.CurrentMyExam : current.CurrentExam) = exam;
        (own ? current.CurrentMyInstance : current.CurrentInstance) = sitting;
        service.onPost("ExamResults", {Ack("<Result>1</Result>")});
        dialogs.answer(true);
        // Remembers where the log stands, so that only the posts of this round are searched and
        // not those of the catalogue round.
        const std::size_t logged = service.log().size();
        if (own)
            uploads->SaveMyDatabaseBtnClick();
        else
            uploads->SaveDatabaseBtnClick();
        const auto log = service.log();
        std::string sent;
        for (std::size_t i = logged; i < log.size(); ++i)
            if (log[i].method == "POST" && log[i].plainBody.find("<ExamResults>") != std::string::npos)
                sent += log[i].plainBody;
        int scans = 0;
        // Each search resumes one character after the start of the last hit, so every Scan element
        // is counted once; five are expected although the sitting holds six sheets.
        for (std::size_t at = sent.find("<Scan>"); at != std::string::npos; at = sent.find("<Scan>", at + 1)) ++scans;
        EXPECT_EQ(scans, 5);
        EXPECT_EQ(sent.find("ZZZZ"), std::string::npos) << "the later sheet went out";
        EXPECT_EQ(Status(), Msg(40) + u" 5 " + Msg(41) + u" '" + Host() + u"'" + Msg(42) + u".");
        current = {};
        ClearExams(lists);
        ClearMyExams(lists);
        ClearStudents(lists);
    }
}

// Walks through the checks in turn: the right to send, the screen right together with the exam
// type, and then whether there are any sheets to send.
TEST_F(UploadsTest, CatalogueUploadChecksItsRightsBeforeAnything)
{
    Exam* exam = datagen::SharedOwnExam(lists, 3, 0, 20, 5, 1000);
    AppendExam(lists, exam);
    current.CurrentExam = exam;
    current.CurrentInstance = exam->instances.head;
    // An accepting reply stands ready, so a post count of zero comes from the checks and not from
    // the service.
    service.onPost("ExamResults", {Ack("<Result>1</Result>")});

    // Without the sending right both buttons do nothing at all, not even show a message.
    user.SendExamResultsAuthorized = 0;
    uploads->SaveDatabaseBtnClick();
    uploads->SaveAllBtnClick();
    EXPECT_TRUE(dialogs.shown().empty());

    // The sending right is back, so the refusal now has to come from Type 4 combined with the
    // withdrawn screen right. It is a plain message, not a question, and needs no scripted answer.
    user.SendExamResultsAuthorized = 1;
    user.ScreenAuthorized = 0;
    exam->Type = 4;
    uploads->SaveDatabaseBtnClick();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(dialogs.shown()[0].question);
    EXPECT_TRUE(dialogs.shown()[0].text.endsWith(QString::fromStdU16String(Msg(13))));
    EXPECT_EQ(Posts("ExamResults"), 0);
    EXPECT_EQ(exam->instances.head->SendStatus, 0);

    // An instance without sheets (of the chosen school) sends nothing.
    School other{};
    other.ScID = 999;
    current.CurrentSchool = &other;
    exam->Type = 0;
    // ScreenAuthorized is still 0 here. Type 0 passes that check nevertheless, and the click gets
    // as far as finding no sheets for school 999.
    uploads->SaveDatabaseBtnClick();
    EXPECT_EQ(Status(), Msg(43));
    EXPECT_EQ(Posts("ExamResults"), 0);
}

// The whole-exam button works without a chosen instance. Its five sheets fit in one chunk, and
// even an acknowledged upload leaves the instance's SendStatus at 0.
TEST_F(UploadsTest, WholeExamMarksNoInstanceSent)
{
    Exam* exam = datagen::SharedOwnExam(lists, 3, 0, 20, 5, 1000);
    AppendExam(lists, exam);
    current.CurrentExam = exam;
    service.onPost("ExamResults", {Ack("<Result>1</Result>")});
    dialogs.answer(true);
    uploads->SaveAllBtnClick();
    EXPECT_EQ(Posts("ExamResults"), 1);
    EXPECT_EQ(exam->instances.head->SendStatus, 0);
    // The count in the text is 0 here, although the exam holds five sheets.
    EXPECT_EQ(Status(), Msg(40) + u" 0 " + Msg(41) + u" '" + Host() + u"'" + Msg(42) + u".");
    EXPECT_TRUE(saveAll.isEnabled());

    // Refused: the text says so and the button comes back.
    service.onPost("ExamResults", {Ack("<Result>0</Result>")});
    dialogs.answer(true);
    uploads->SaveAllBtnClick();
    EXPECT_EQ(Status(), u"'" + Host() + u"' " + Msg(10) + u".");
    EXPECT_TRUE(saveAll.isEnabled());
}

// The cases run in sequence on one exam and build on each other. The refusals come first because
// SendStatus is not reset, and the reply with a GlobalID comes last because it is the one that
// stamps the creator.
TEST_F(UploadsTest, OwnExamStampsItsCreatorOnTheFirstAcknowledgementOnly)
{
    Exam* exam = datagen::SharedOwnExam(lists, 5, 0, 20, 3, 2000);
    // Cleared so that the values found at the end can only come from the upload.
    exam->CreatedBy = 0;
    exam->CreatedSchoolId = 0;
    exam->CreatedName = u"";
    AppendMyExam(lists, exam);
    current.CurrentMyExam = exam;
    current.CurrentMyInstance = exam->instances.head;
    struct Case {
        const char* name;
        LoopbackReply reply;
        bool acknowledged;
        int globalId;
        int createdBy;
        // Empty where the general refusal text is expected; that case is picked out by its name
        // below.
        std::u16string status;
    };
    // A Reason in the reply becomes the status text as it stands. An acknowledgement without a
    // GlobalID marks the instance sent but leaves CreatedBy at 0.
    const std::vector<Case> cases = {
        {"refused with a reason", Ack("<Reason>Kilitli sınav</Reason>"), false, 0, 0, u"Kilitli sınav"},
        {"refused without one", Ack("<Result>0</Result>"), false, 0, 0, u""},
        {"no ids", Ack("<Result>1</Result>"), true, 0, 0,
         Msg(40) + u" 3 " + Msg(41) + u" '" + Host() + u"'" + Msg(42) + u"."},
        {"first acceptance", Ack("<Result>1</Result><GlobalID>900</GlobalID>"), true, 900, 42,
         Msg(40) + u" 3 " + Msg(41) + u" '" + Host() + u"'" + Msg(42) + u"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.onPost("ExamResults", {c.reply});
        dialogs.answer(true);
        uploads->SaveMyDatabaseBtnClick();
        EXPECT_EQ(exam->GlobalID, c.globalId);
        EXPECT_EQ(exam->CreatedBy, c.createdBy);
        EXPECT_EQ(exam->instances.head->SendStatus, c.acknowledged ? 1 : 0);
        if (!c.status.empty()) {
            EXPECT_EQ(Status(), c.status);
        }
        // Comparing with a std::string compares the characters; two const char pointers would
        // compare addresses.
        if (c.name == std::string("refused without one")) {
            EXPECT_EQ(Status(), u"'" + Host() + u"' " + Msg(10) + u".");
        }
    }
    EXPECT_EQ(exam->CreatedName.str(), u"Ayşe");
    EXPECT_EQ(exam->CreatedSchoolId, 7);
    // A later upload keeps the creator although another user sends it.
    user.UserID = 43;
    service.onPost("ExamResults", {Ack("<Result>1</Result><GlobalID>900</GlobalID>")});
    dialogs.answer(true);
    uploads->SaveMyDatabaseBtnClick();
    EXPECT_EQ(exam->CreatedBy, 42);
    // Four cases and the later upload make five; the refused uploads refresh the list as well.
    EXPECT_EQ(myExamRefreshes, 5);
    // The missing right sends nothing.
    user.SendMyExamResultsAuthorized = 0;
    const int posts = Posts("ExamResults");
    uploads->SaveMyDatabaseBtnClick();
    EXPECT_EQ(Posts("ExamResults"), posts);
}

// An exam that already has a GlobalID is first compared with the service's copy, which passes
// through lists.DownloadedExams. Whatever the answer, that list has to be empty afterwards.
TEST_F(UploadsTest, OwnExamPreUploadCheckAlwaysEmptiesTheStagingList)
{
    Exam* exam = datagen::SharedOwnExam(lists, 5, 0, 20, 3, 2000);
    exam->GlobalID = 900;
    exam->Info = u"Yerel";
    AppendMyExam(lists, exam);
    current.CurrentMyExam = exam;
    current.CurrentMyInstance = exam->instances.head;
    int applied = 0;
    // The service's copy differs in its name; No puts it over the exam.
    host.downloadMyExamDetail = [this](int globalId) {
        EXPECT_EQ(globalId, 900);
        Exam* copy = NewExam();
        // Copying the current exam and then changing Info makes the name the one difference the
        // check can find.
        CopyExam(copy, current.CurrentMyExam);
        copy->Info = u"Sunucu";
        AppendDownloadedExam(lists, copy);
        return 1;
    };
    // Reads the head of the staging list, so the copy must still be there when this is called and
    // may be dropped only afterwards.
    host.applyDownloadedMyExams = [this, &applied] {
        ++applied;
        current.CurrentMyExam->Info = lists.DownloadedExams.head->Info.view();
        return 1;
    };
    Rebuild();
    struct Case {
        const char* name;
        DialogAnswer answer;
        int posts;
        // A running total over the cases, not a count for each: Cancel expects 1 because the No
        // case before it has already applied once.
        int applied;
    };
    const Case cases[] = {
        {"Yes sends ours", DialogAnswer::Yes, 1, 0},
        {"No takes theirs and sends it", DialogAnswer::No, 1, 1},
        {"Cancel sends nothing", DialogAnswer::Cancel, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.onPost("ExamResults", {Ack("<Result>1</Result>")});
        if (c.answer == DialogAnswer::Cancel)
            dialogs.answerCancel();
        else
            dialogs.answer(c.answer == DialogAnswer::Yes);
        const int before = Posts("ExamResults");
        const std::size_t questions = dialogs.shown().size();
        uploads->SaveMyDatabaseBtnClick();
        EXPECT_EQ(Posts("ExamResults") - before, c.posts);
        EXPECT_EQ(applied, c.applied);
        EXPECT_TRUE(lists.DownloadedExams.empty());
        // One question only: the check's takes the place of the usual one.
        EXPECT_EQ(dialogs.shown().size(), questions + 1);
        // The No case left the service's name in the exam. Without this reset the next copy, also
        // named Sunucu, would not differ and the check would have nothing to ask.
        exam->Info = u"Yerel";
    }
    // A copy without differences asks the usual question and is dropped too.
    host.downloadMyExamDetail = [this](int) {
        Exam* copy = NewExam();
        CopyExam(copy, current.CurrentMyExam);
        AppendDownloadedExam(lists, copy);
        return 1;
    };
    Rebuild();
    // With no difference to ask about, the usual question comes up, and answering No ends the
    // click there.
    dialogs.answer(false);
    uploads->SaveMyDatabaseBtnClick();
    EXPECT_TRUE(lists.DownloadedExams.empty());
    EXPECT_TRUE(dialogs.shown().back().text.endsWith(QString::fromStdU16String(Msg(14))));
}

TEST_F(UploadsTest, SchoolUploadStoresTheServicesIdsAsTheyArrive)
{
    datagen::OwnDemoSchool(lists, 11);
    chunkSize = 150;
    const int records = lists.MySchools.count + lists.MyClasses.count + lists.MyTeachers.count + lists.MyStudents.count;
    // Rounds up: 300 records give 449 / 150 = 2 chunks and 301 give 450 / 150 = 3. The 149 and 150
    // follow chunkSize and have to change with it.
    const int chunks = (records + 149) / 150;
    Class* cls = lists.MyClasses.head;
    Student* st = lists.MyStudents.head;
    const int classGbId = cls->GbID;
    auto reply = [](const std::string& body) {
        return XmlReply("<ZembrikSchoolData>" + body + "</ZembrikSchoolData>");
    };
    // Three pairs: a student that exists, a local id 99999 meant to match no student, and a class
    // with GID 0, which must not replace the id it has. The class pair also puts GID before LID,
    // so the order of the elements must not matter.
    const std::string pairs = "<StudentIdInfo><LID>" + std::to_string(st->SID) +
                              "</LID><GID>8001</GID></StudentIdInfo><StudentIdInfo><LID>99999</LID><GID>5</GID>"
                              "</StudentIdInfo><ClassIdInfo><GID>0</GID><LID>" +
                              std::to_string(cls->CID) + "</LID></ClassIdInfo>";
    // Refused (no Result 1 on the last chunk), yet the pairs stand.
    std::vector<LoopbackReply> replies;
    // The pairs arrive with the first reply, and each reply but the last carries its chunk number,
    // so the exchange runs to its end before it counts as refused.
    for (int k = 1; k <= chunks; ++k)
        replies.push_back(
            reply((k == 1 ? pairs : std::string()) + (k < chunks ? "<Result>" + std::to_string(k) + "</Result>" : "")));
    service.onPost("SchoolData", replies);
    dialogs.answer(true);
    uploads->SendSchoolDataToInternetClick();
    EXPECT_EQ(Posts("SchoolData"), chunks);
    // The student keeps the new id although the upload as a whole was refused, because ids are
    // stored as each reply comes in.
    EXPECT_EQ(st->GbID, 8001);
    EXPECT_EQ(cls->GbID, classGbId);
    EXPECT_EQ(Status(), u"'" + Host() + u"' " + Msg(10) + u".");

    replies.clear();
    // This time the last chunk is acknowledged too, and the status names the total of records over
    // all four lists.
    for (int k = 1; k <= chunks; ++k) replies.push_back(reply("<Result>" + std::to_string(k) + "</Result>"));
    service.onPost("SchoolData", replies);
    dialogs.answer(true);
    uploads->SendSchoolDataToInternetClick();
    EXPECT_EQ(Status(), FormatUiText(Msg(68), {std::int64_t{records}, Host()}));
    ASSERT_GE(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.shown().back().question);
}

// A service id that another record of the kind holds, or that the reply
// already gave, is refused and named; the records keep their ids.
TEST_F(UploadsTest, SchoolUploadRefusesAServiceIdAnotherRecordHolds)
{
    datagen::OwnDemoSchool(lists, 11);
    // Large enough to put the whole school into one request, so a single reply carries all the
    // pairs and its Result 1 completes the upload.
    chunkSize = 100000;
    Student* a = lists.MyStudents.head;
    Student* b = a->next;
    Student* c = b->next;
    // Clearing the ids leaves the clashes set up below as the only ones possible.
    for (Student* s = lists.MyStudents.head; s != nullptr; s = s->next) s->GbID = 0;
    for (Class* k = lists.MyClasses.head; k != nullptr; k = k->next) k->GbID = 0;
    // The fourth student already holds 7000, so the demo school must have at least four students.
    c->next->GbID = 7000;
    Class* cls = lists.MyClasses.head;
    auto pair = [](const char* element, int lid, int gid) {
        return "<" + std::string(element) + "><LID>" + std::to_string(lid) + "</LID><GID>" + std::to_string(gid) +
               "</GID></" + element + ">";
    };
    // The class may share a number with a student: another kind.
    const std::string body = pair("StudentIdInfo", a->SID, 9999) + pair("StudentIdInfo", b->SID, 9999) +
                             pair("StudentIdInfo", c->SID, 7000) + pair("ClassIdInfo", cls->CID, 9999);
    // Taken in order, a receives 9999, b is refused because a now holds it, and c is refused
    // because the fourth student holds 7000. The class gets 9999, since ids are compared within
    // one kind.
    service.onPost("SchoolData", {XmlReply("<ZembrikSchoolData>" + body + "<Result>1</Result></ZembrikSchoolData>")});
    dialogs.answer(true);
    uploads->SendSchoolDataToInternetClick();
    EXPECT_EQ(a->GbID, 9999);
    EXPECT_EQ(b->GbID, 0);
    EXPECT_EQ(c->GbID, 0);
    EXPECT_EQ(cls->GbID, 9999);
    const std::u16string status = Status();
    // The refusals are reported even though the service accepted the upload. Each is named by its
    // kind, the local id and the refused service id.
    EXPECT_NE(status.find(u"2 ids from the service were refused"), std::u16string::npos) << Utf16ToUtf8(status);
    EXPECT_NE(status.find(u"students " + FormatIntU(b->SID) + u": 9999"), std::u16string::npos) << Utf16ToUtf8(status);
    EXPECT_NE(status.find(u"students " + FormatIntU(c->SID) + u": 7000"), std::u16string::npos) << Utf16ToUtf8(status);
}

TEST_F(UploadsTest, SchoolDownloadAssignsUsersOnlyAfterASuccessfulReload)
{
    int assigned = 0, filled = 0, result = 4;
    // Captures by reference, so changing result switches the outcome of the next click without a
    // Rebuild. The uploads object outlives these locals until TearDown, so the callbacks may run
    // only during the test body.
    host.reloadMySchool = [&] { return result; };
    host.fillSchoolSelectors = [&] { ++filled; };
    host.assignUsersToMySchool = [&] { ++assigned; };
    Rebuild();
    dialogs.answer(true);
    uploads->GetSchoolDataFromInternetClick();
    // The reload returned 4, which does not count as success, so neither the selectors nor the
    // users are touched.
    EXPECT_EQ(assigned, 0);
    EXPECT_EQ(filled, 0);
    result = 1;
    // A reload would succeed now, but the answer No stops the click before any users are assigned.
    dialogs.answer(false);
    uploads->GetSchoolDataFromInternetClick();
    EXPECT_EQ(assigned, 0);
    dialogs.answer(true);
    uploads->GetSchoolDataFromInternetClick();
    // The counters cover all three clicks, so 1 shows that only the confirmed and successful one
    // had an effect.
    EXPECT_EQ(assigned, 1);
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(Status(), Msg(48));
}

} // namespace
} // namespace zembrik
