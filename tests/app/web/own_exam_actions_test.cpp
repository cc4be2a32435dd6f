// The own exams' upload and their publish, lock and share toggles, and the
// catalogue exam's publish toggle, against the loopback service: records,
// flags, buttons and texts for each way an exchange can end.

#include "web/own_exam_actions.h"

#include "app/platform/qt_app.h"
#include "datagen/own_service_replies.h"
#include "model/language_file.h"
#include "model/record_copies.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/http_client.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"
#include "web/upload_wait.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::LoopbackReply;
using test::XmlReply;

// Wraps the given elements in the root of an upload reply. The delay holds the answer back so that
// something else can happen while the client waits.
LoopbackReply Ack(const std::string& body, std::chrono::milliseconds delay = {})
{
    LoopbackReply r = XmlReply("<ZembrikExamResult><SessionID>x</SessionID>" + body + "</ZembrikExamResult>");
    r.delay = delay;
    return r;
}

std::u16string Msg(int n) { return GetText("NoForm", "Message", n); }
// Puts the label, mostly the exam's Info, into the placeholder of message n, so the expected texts
// come from the same tables as the shown ones.
std::u16string Msg(int n, std::u16string_view label) { return FormatUiText(Msg(n), {std::u16string(label)}); }

// How an exchange of three chunks can end.
enum class Ending { Acknowledged, AcknowledgedNoIds, ReasonGiven, Results133, ErrorMidway, Esc, AnsweredNo };

// What the outside does during one exchange: one reply for each chunk in posting order, the number
// of the chunk before which Esc is pressed, and the answer to the question. Chunks count from 1,
// so an escAt of 0 means that no key comes.
struct Script {
    std::vector<LoopbackReply> replies;
    int escAt = 0;
    bool yes = true;
};

// In a good exchange the reply to chunk k carries Result k, and the ids come only with the second
// reply. Results 1, 3, 3 break this rule at the second chunk without any transport error. The
// refusing and the mismatched scripts end with a GlobalID of 5, which must not be stored.
Script ScriptFor(Ending e)
{
    // Long enough for the Esc posted before the second chunk to be handled while its reply is
    // still pending.
    const std::chrono::milliseconds slow(400);
    switch (e) {
    case Ending::Acknowledged:
        return {{Ack("<Result>1</Result>"),
                 Ack("<Result>2</Result><GlobalID>900</GlobalID><MHavremontEID>61</MHavremontEID>"
                     "<MHavremontIID>62</MHavremontIID>"),
                 Ack("<Result>3</Result>")}};
    case Ending::AcknowledgedNoIds:
        return {{Ack("<Result>1</Result>"), Ack("<Result>2</Result>"), Ack("<Result>3</Result>")}};
    case Ending::ReasonGiven:
        return {{Ack("<Result>1</Result>"), Ack("<Result>2</Result>"),
                 Ack("<Reason>Sınav kilitli</Reason><GlobalID>5</GlobalID>")}};
    case Ending::Results133:
        return {
            {Ack("<Result>1</Result>"), Ack("<Result>3</Result>"), Ack("<Result>3</Result><GlobalID>5</GlobalID>")}};
    case Ending::ErrorMidway:
        // A third reply is prepared although it should not be asked for. An upload that went on
        // after the error would get it and show up as a third post.
        return {{Ack("<Result>1</Result>"), test::StatusReply(500), Ack("<Result>3</Result>")}};
    case Ending::Esc:
        return {{Ack("<Result>1</Result>"), Ack("<Result>2</Result>", slow), Ack("<Result>3</Result>")}, 2};
    case Ending::AnsweredNo:
        return {{Ack("<Result>1</Result>")}, 0, false};
    }
    return {};
}

const char* Name(Ending e)
{
    switch (e) {
    case Ending::Acknowledged:
        return "acknowledged";
    case Ending::AcknowledgedNoIds:
        return "acknowledged without ids";
    case Ending::ReasonGiven:
        return "refused with a reason";
    case Ending::Results133:
        return "results 1, 3, 3";
    case Ending::ErrorMidway:
        return "error mid-way";
    case Ending::Esc:
        return "Esc";
    case Ending::AnsweredNo:
        return "answered No";
    }
    return "";
}

bool IsLockToggle(MyExamToggle t) { return t == MyExamToggle::LockButton || t == MyExamToggle::LockPopup; }

bool Accepted(Ending e) { return e == Ending::Acknowledged || e == Ending::AcknowledgedNoIds; }
// A refusal with a reason and the results 1, 3, 3 belong neither here nor to Accepted. All their
// chunks are posted, so the tests treat them separately.
bool Failed(Ending e) { return e == Ending::ErrorMidway || e == Ending::Esc; }

// Runs the real OwnExamActions on widgets and lists of the fixture, with a loopback service for
// the network and scripted answers for the dialogs. A round makes an exam with OwnExam, runs an
// action with Run, compares lists, buttons and texts, and ends with Reset. The host callbacks
// count their calls, so the tests can also tell which parts of the display were refreshed.
class OwnExamActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml").ok);
        lists.followsUseMySchoolInfo = false;
        user.UserID = 42;
        user.ScID = 7;
        user.UserType = 2;
        user.Name = u"Ayşe";
        user.Last = u"Kaya";
        user.SendExamResultsAuthorized = 1;
        user.SendMyExamResultsAuthorized = 1;
        user.ScreenAuthorized = 1;
        // The application keeps this pointer, so TearDown has to take it back before the scripted
        // dialogs are destroyed.
        SetAppDialogs(&dialogs);
        host.lists = &lists;
        host.current = &current;
        // Hands out the address of the fixture's user. A test can change a right or the user id
        // between two clicks, and the next click sees it without new actions.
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
        host.SaveMyDatabaseBtn = &saveMy;
        host.PublishMyExamToStudentsBtn = &publishMy;
        host.DeleteMyExamFromInternetBtn = &deleteMy;
        host.LockMyExamFromInternetBtn = &lockMy;
        host.PublishExamToStudentsBtn = &publish;
        // A fixed clock, so that the send time stored with a sitting can be compared as text.
        host.now = [] { return std::u16string(u"13.12.2026 21:30:00"); };
        host.selectedMyExamRow = [] { return 3; };
        host.fillMyExamListGrid = [this] { ++fills; };
        host.reselectMyExamRow = [this](int row) {
            // The row noted before the exchange must come back unchanged after the grid has been
            // filled again.
            EXPECT_EQ(row, 3);
            ++refreshes;
            // The reselection makes the row's exam current again.
            current.CurrentMyExam = lists.MyExams.head;
        };
        host.showSelectedMyExamLabel = [this] { ++labels; };
        host.myInstancesChanged = [this] { ++instanceShows; };
        host.fillExamListGrid = [this] { ++fills; };
        host.instancesChanged = [this] { ++instanceShows; };
        // The key event is posted and not sent directly, so it is delivered only when events are
        // processed during the upload, as a real key press would be.
        host.beforeChunk = [this](int k, int) {
            if (escAt == k)
                QCoreApplication::postEvent(&bar, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        };
        Rebuild();
    }
    // The actions are built from the host, so a test that changes a callback calls this again
    // afterwards.
    void Rebuild() { actions = std::make_unique<OwnExamActions>(host); }
    void TearDown() override
    {
        // The actions go first, while the dialogs and lists they were given still exist.
        actions.reset();
        SetAppDialogs(nullptr);
        FreeDatabase(lists);
    }

    // An own exam of 301 sheets (three chunks of 150) in two sittings: the
    // first holds the sheets, the second is the current one.
    Exam* OwnExam(int globalId, bool own = true)
    {
        Exam* exam = datagen::SharedOwnExam(lists, 5, globalId, 20, 301, 2000);
        // The creator is blanked so that a stamp made by an upload can be seen. The ids 11 and 12
        // differ from the 61 and 62 of the replies, which shows whether they were overwritten.
        exam->CreatedBy = 0;
        exam->CreatedSchoolId = 0;
        exam->CreatedName = u"";
        exam->MHavremontEID = 11;
        exam->MHavremontIID = 12;
        exam->Info = u"Deneme 1";
        ExamInstance* second = NewExamInstance();
        second->InstanceID = 2;
        AppendExamInstance(exam, second);
        if (own) {
            AppendMyExam(lists, exam);
            current.CurrentMyExam = exam;
            // The empty second sitting is the current one on purpose. A send mark put on the
            // current sitting, instead of the one whose sheets were sent, would be noticed.
            current.CurrentMyInstance = second;
        } else {
            AppendExam(lists, exam);
            current.CurrentExam = exam;
            current.CurrentInstance = second;
        }
        return exam;
    }
    void Reset()
    {
        // The selections point into the exams that are freed next, so they are emptied first.
        current = {};
        ClearExams(lists);
        ClearMyExams(lists);
        ClearStudents(lists);
        fills = refreshes = labels = instanceShows = 0;
        escAt = 0;
        // An accepted or refused toggle leaves its button off, and the next round must not inherit
        // that.
        for (QPushButton* b : {&saveMy, &publishMy, &deleteMy, &lockMy, &publish}) b->setEnabled(true);
        bar.clearMessage();
    }
    // Runs `action` with the script of `e`; returns the posts it made.
    int Run(Ending e, const std::function<void()>& action)
    {
        const Script s = ScriptFor(e);
        service.onPost("ExamResults", s.replies);
        dialogs.answer(s.yes);
        escAt = s.escAt;
        // The service's log grows over all rounds of a test, so the posts of this action are the
        // difference between two counts.
        const std::size_t before = Bodies().size();
        action();
        return static_cast<int>(Bodies().size() - before);
    }
    std::vector<std::string> Bodies() const
    {
        std::vector<std::string> out;
        // The log also holds other requests. Only posts whose readable body has the results root
        // count as chunks, in the order they arrived.
        for (const auto& r : service.log())
            if (r.method == "POST" && r.plainBody.find("<ExamResults>") != std::string::npos)
                out.push_back(r.plainBody);
        return out;
    }
    void ExpectPosts(Ending e, int posts) const
    {
        if (e == Ending::AnsweredNo) {
            EXPECT_EQ(posts, 0);
        } else if (e == Ending::ErrorMidway) {
            EXPECT_EQ(posts, 2); // the third chunk is never sent
        } else if (e == Ending::Esc) {
            // Esc ends the wait for the second chunk at a moment that depends on timing, so one or
            // two posts may be in the log. The third must not be.
            EXPECT_GE(posts, 1);
            EXPECT_LT(posts, 3);
        } else {
            EXPECT_EQ(posts, 3);
        }
    }
    std::u16string Status() const { return bar.currentMessage().toStdU16String(); }
    std::u16string Host() const { return Utf8ToUtf16(service.host()); }
    std::u16string Unreachable() const { return u"'" + Host() + u"' " + Msg(10) + u"."; }

    // Declared before the widgets because they need a running application object. Members are
    // destroyed in reverse order, so the widgets are also gone before it is.
    test::QtApp app;
    test::TempWorkDir work;
    test::LoopbackService service;
    ListRegistry lists;
    CurrentSelections current;
    User user{};
    int chunkSize = 150;
    HttpClient client{ResultsHttpOptions()};
    QStatusBar bar;
    QPushButton saveMy, publishMy, deleteMy, lockMy, publish;
    ScriptedDialogs dialogs;
    OwnExamActionsHost host;
    std::unique_ptr<OwnExamActions> actions;
    int fills = 0, refreshes = 0, labels = 0, instanceShows = 0;
    int escAt = 0;
};

const Ending kEndings[] = {Ending::Acknowledged, Ending::AcknowledgedNoIds, Ending::ReasonGiven,
                           Ending::Results133,   Ending::ErrorMidway,       Ending::Esc,
                           Ending::AnsweredNo};

TEST_F(OwnExamActionsTest, UploadKeepsWhatTheServiceAcknowledgedAndNothingElse)
{
    for (const bool popup : {false, true}) {
        for (const Ending e : kEndings) {
            SCOPED_TRACE(std::string(popup ? "popup, " : "button, ") + Name(e));
            // A GlobalID of 0 means the exam was never shared, so an id found afterwards can only
            // come from this exchange.
            Exam* exam = OwnExam(0);
            const int posts = Run(e, [&] {
                if (popup)
                    actions->SendMyExamToInternetPopupClick();
                else
                    actions->SendMyExamsToInternetClick();
            });
            ExpectPosts(e, posts);
            const bool ids = e == Ending::Acknowledged;
            // The two refusing scripts bring a GlobalID of 5. It must be ignored, so the value is
            // 900 after an acceptance with ids and 0 otherwise.
            EXPECT_EQ(exam->GlobalID, ids ? 900 : 0);
            // The popup reads no maker ids and keeps the exam's own.
            EXPECT_EQ(exam->MHavremontEID, ids && !popup ? 61 : 11);
            EXPECT_EQ(exam->MHavremontIID, ids && !popup ? 62 : 12);
            // Only the popup stamps, and only when an id came with the first acceptance.
            EXPECT_EQ(exam->CreatedBy, ids && popup ? 42 : 0);
            EXPECT_EQ(exam->CreatedName.str(), ids && popup ? u"Ayşe" : u"");
            // The mark and the time depend on the acceptance alone and not on whether ids came
            // with it. They go to the first sitting, which holds the sheets.
            EXPECT_EQ(exam->instances.head->SendStatus, Accepted(e) ? 1 : 0);
            EXPECT_EQ(exam->instances.head->STS.str(), Accepted(e) ? u"13.12.2026 21:30:00" : u"");
            EXPECT_EQ(exam->instances.head->next->SendStatus, 0);
            if (Accepted(e)) {
                // The 301 is the number of sheets in all chunks together and not that of the last
                // chunk, which holds a single one.
                EXPECT_EQ(Status(), Msg(40) + u" 301 " + Msg(41) + u" '" + Host() + u"'" + Msg(42) + u".");
                EXPECT_TRUE(saveMy.isEnabled());
            } else if (e == Ending::ReasonGiven) {
                // The service's own words are shown as they came, without the host name or a text
                // of ours around them.
                EXPECT_EQ(Status(), u"Sınav kilitli");
            } else if (e == Ending::Results133) {
                // An unexpected result number is reported in the same words as a broken
                // connection, even though all three chunks were posted.
                EXPECT_EQ(Status(), Unreachable());
            } else if (Failed(e)) {
                EXPECT_EQ(Status(), Unreachable());
                EXPECT_TRUE(saveMy.isEnabled());
            }
            // Refused or accepted, the list is refreshed; not after a failure.
            EXPECT_EQ(refreshes, Failed(e) || e == Ending::AnsweredNo ? 0 : 1);
            Reset();
        }
    }
}

TEST_F(OwnExamActionsTest, UploadOfAnExamWithoutSittingsIsOneChunkAndSaysSo)
{
    Exam* exam = NewExam();
    exam->Info = u"Boş";
    AppendMyExam(lists, exam);
    current.CurrentMyExam = exam;
    // An exam without sheets still needs one post to carry the exam itself. The scripted ids
    // belong to the second reply, which is never asked for.
    EXPECT_EQ(Run(Ending::Acknowledged, [&] { actions->SendMyExamsToInternetClick(); }), 1);
    EXPECT_EQ(exam->GlobalID, 0); // the first reply carried no id
    EXPECT_EQ(Status(), FormatUiText(Msg(72), {std::int64_t{1}, Host()}));
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text, QString::fromStdU16String(u"Boş " + Msg(14)));
}

TEST_F(OwnExamActionsTest, UploadPreCheckAsksOnceAndAlwaysEmptiesTheStagingList)
{
    Exam* exam = OwnExam(900);
    int applied = 0;
    // Plays the part of the download: it stages a copy of the current exam that differs only in
    // its Info, which is enough for the check to ask which version counts.
    host.downloadMyExamDetail = [this](int globalId) {
        EXPECT_EQ(globalId, 900);
        Exam* copy = NewExam();
        CopyExam(copy, current.CurrentMyExam);
        copy->Info = u"Sunucu";
        AppendDownloadedExam(lists, copy);
        return 1;
    };
    // Takes over the one field that differs, so the Info in the posted body tells which version
    // was sent.
    host.applyDownloadedMyExams = [this, &applied] {
        ++applied;
        current.CurrentMyExam->Info = lists.DownloadedExams.head->Info.view();
        return 1;
    };
    Rebuild();
    // The applied column is a running total over the rounds. Yes applies nothing, No raises it to
    // 1, and Cancel must leave it at that 1.
    struct Case {
        const char* name;
        DialogAnswer answer;
        int posts;
        int applied;
        const char* sentInfo;
    };
    const Case cases[] = {
        {"Yes sends ours", DialogAnswer::Yes, 3, 0, "Deneme 1"},
        {"No takes theirs and sends it", DialogAnswer::No, 3, 1, "Sunucu"},
        {"Cancel sends nothing", DialogAnswer::Cancel, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.onPost("ExamResults", ScriptFor(Ending::AcknowledgedNoIds).replies);
        if (c.answer == DialogAnswer::Cancel)
            dialogs.answerCancel();
        else
            dialogs.answer(c.answer == DialogAnswer::Yes);
        const std::size_t before = Bodies().size(), questions = dialogs.shown().size();
        actions->SendMyExamsToInternetClick();
        ASSERT_EQ(Bodies().size() - before, static_cast<std::size_t>(c.posts));
        // A cancelled upload has no body of its own, and the last one in the log would be that of
        // the round before.
        if (c.sentInfo != nullptr) {
            EXPECT_NE(Bodies().back().find(std::string("<Info>") + c.sentInfo + "</Info>"), std::string::npos);
        }
        EXPECT_EQ(applied, c.applied);
        // This must hold after Cancel too. A copy left behind would stay at the head of the list,
        // where the next check would take it for the new one.
        EXPECT_TRUE(lists.DownloadedExams.empty());
        // The check's question takes the place of the usual one.
        ASSERT_EQ(dialogs.shown().size(), questions + 1);
        EXPECT_TRUE(dialogs.shown().back().text.contains(QStringLiteral("Deneme 1")));
        // The No round has replaced the Info, and the next round expects the old label in its
        // question and its body.
        exam->Info = u"Deneme 1";
    }
    // A copy without differences asks the usual question and is dropped too.
    host.downloadMyExamDetail = [this](int) {
        Exam* copy = NewExam();
        CopyExam(copy, current.CurrentMyExam);
        AppendDownloadedExam(lists, copy);
        return 1;
    };
    Rebuild();
    // Answering No to the usual question ends the upload before the first post, which is one more
    // way out that has to empty the staging list.
    dialogs.answer(false);
    actions->SendMyExamsToInternetClick();
    EXPECT_TRUE(lists.DownloadedExams.empty());
    EXPECT_TRUE(dialogs.shown().back().text.endsWith(QString::fromStdU16String(Msg(14))));
}

TEST_F(OwnExamActionsTest, TogglesKeepTheirFlagOnlyWhenAcknowledged)
{
    // One row for each control. The button and the popup item of the same toggle share the flag
    // and the texts but differ in what they store and refresh, so they have rows of their own.
    struct Member {
        const char* name;
        MyExamToggle toggle;
        // A pointer to the member, so that the same checks can run on three different fields of
        // the exam.
        int Exam::*flag;
        int askedText;  // the question for a cleared flag
        int doneText;   // the status once it is set
        bool clears;    // no current exam afterwards
        bool storesIds; // GlobalID and the creator
        bool makerIds;  // MHavremontEID and MHavremontIID
        bool marksSent; // the first sitting
        bool refreshes; // the popup's grid refresh when accepted
        bool forceUnlock;
    };
    const Member members[] = {
        {"publish button", MyExamToggle::PublishButton, &Exam::Published, 75, 79, false, true, true, true, false,
         false},
        {"publish popup", MyExamToggle::PublishPopup, &Exam::Published, 75, 79, false, true, true, true, true, false},
        {"share", MyExamToggle::Delete, &Exam::DeletedFromInternet, 77, 81, true, false, false, false, false, false},
        {"lock button", MyExamToggle::LockButton, &Exam::Locked, 83, 85, true, false, false, false, false, true},
        {"lock popup", MyExamToggle::LockPopup, &Exam::Locked, 83, 85, true, true, false, false, true, true},
    };
    auto click = [this](MyExamToggle t) {
        switch (t) {
        case MyExamToggle::PublishButton:
            return actions->PublishMyExamToStudentsBtnClick();
        case MyExamToggle::PublishPopup:
            return actions->PublishMyExamToStudentsPopupClick();
        case MyExamToggle::Delete:
            return actions->DeleteMyExamFromInternetPopupClick();
        case MyExamToggle::LockButton:
            return actions->LockMyExamFromInternetBtnClick();
        case MyExamToggle::LockPopup:
            return actions->LockMyExamFromInternetPopupClick();
        }
    };
    for (const Member& m : members) {
        for (const Ending e : kEndings) {
            SCOPED_TRACE(std::string(m.name) + ", " + Name(e));
            // Shared before, so the lock and share toggles may run; the
            // creator is stamped only on a first acceptance, tested below.
            Exam* exam = OwnExam(300);
            const int posts = Run(e, [&] { click(m.toggle); });
            ExpectPosts(e, posts);
            ASSERT_FALSE(dialogs.shown().empty());
            // The question is the same for every ending, because it is asked before the first
            // chunk. After a No it is all that happens.
            EXPECT_EQ(dialogs.shown().back().text.toStdU16String(), Msg(m.askedText, u"Deneme 1"));
            if (posts > 0) {
                const std::string body = Bodies().back();
                // Both lock controls send this element and the others leave it out. The last body
                // is enough to tell, and after a No there is none to look at.
                EXPECT_EQ(body.find("<ForceUnlock>1</ForceUnlock>") != std::string::npos, m.forceUnlock);
            }
            const bool accepted = Accepted(e);
            EXPECT_EQ(exam->*m.flag, accepted ? 1 : 0);
            const bool ids = accepted && e == Ending::Acknowledged;
            // The share toggle and the lock button keep the old 300 although the reply brings 900,
            // and only the two publish controls also take the maker ids.
            EXPECT_EQ(exam->GlobalID, ids && m.storesIds ? 900 : 300);
            EXPECT_EQ(exam->MHavremontEID, ids && m.makerIds ? 61 : 11);
            // The exam had a GlobalID before the click, so this is no first acceptance and no
            // creator is stamped, even when ids come back.
            EXPECT_EQ(exam->CreatedBy, 0);
            EXPECT_EQ(exam->instances.head->SendStatus, accepted && m.marksSent ? 1 : 0);
            EXPECT_EQ(exam->instances.head->next->SendStatus, 0); // the current sitting sent no sheet
            // A popup item switches the same button as the button's own click, so there are five
            // controls but three buttons to look at.
            QPushButton& button = m.toggle == MyExamToggle::Delete ? deleteMy
                                  : IsLockToggle(m.toggle)         ? lockMy
                                                                   : publishMy;
            if (accepted) {
                EXPECT_EQ(Status(), Msg(m.doneText, u"Deneme 1"));
                EXPECT_FALSE(button.isEnabled());
                EXPECT_EQ(refreshes, m.refreshes ? 1 : 0);
                // The lock popup clears the selection too, but its refresh selects the row again
                // and makes the exam current once more. Only a toggle that clears without a
                // refresh ends with nothing selected and an updated label.
                if (m.clears && !m.refreshes) {
                    EXPECT_EQ(current.CurrentMyExam, nullptr);
                    EXPECT_EQ(current.CurrentMyInstance, nullptr);
                    EXPECT_EQ(labels, 1);
                } else {
                    EXPECT_EQ(current.CurrentMyExam, exam);
                }
                EXPECT_EQ(fills, 1);
            } else if (e == Ending::ReasonGiven) {
                EXPECT_EQ(Status(), u"Sınav kilitli");
                // The button stays off until an exam is selected again.
                EXPECT_FALSE(button.isEnabled());
                EXPECT_EQ(current.CurrentMyExam, exam);
            } else if (e != Ending::AnsweredNo) {
                // The wrong result numbers are handled here like an error or Esc: the flag keeps
                // its old value, and the button comes back on so that the user can try again.
                EXPECT_EQ(Status(), Msg(78, u"Deneme 1"));
                EXPECT_TRUE(button.isEnabled());
                EXPECT_GE(fills, 1);
                EXPECT_EQ(current.CurrentMyExam, exam);
            }
            Reset();
        }
    }
}

TEST_F(OwnExamActionsTest, ToggleValuesAndTheFirstAcceptanceStamp)
{
    // A stray 2 locks or hides (becomes 1), asked and reported as such.
    struct Case {
        const char* name;
        MyExamToggle toggle;
        int Exam::*flag;
        int before, after;
        int asked, done;
    };
    // The stray 2 is not treated alike everywhere. For the lock and the share flag only a 1 counts
    // as set, so 2 becomes 1, while for the publish flag a 2 counts as published and becomes 0.
    // The share toggle asks with text 77 in both directions and differs only in the text shown
    // afterwards.
    const Case cases[] = {
        {"locked 2 locks", MyExamToggle::LockButton, &Exam::Locked, 2, 1, 83, 85},
        {"locked 1 unlocks", MyExamToggle::LockButton, &Exam::Locked, 1, 0, 84, 86},
        {"hidden 2 hides", MyExamToggle::Delete, &Exam::DeletedFromInternet, 2, 1, 77, 81},
        {"hidden 1 shares", MyExamToggle::Delete, &Exam::DeletedFromInternet, 1, 0, 77, 82},
        {"published 2 withdraws", MyExamToggle::PublishButton, &Exam::Published, 2, 0, 76, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exam* exam = OwnExam(300);
        exam->*c.flag = c.before;
        // The script brings no ids, so the flag is the only field of the exam that should change
        // with the toggle.
        Run(Ending::AcknowledgedNoIds, [&] {
            if (c.toggle == MyExamToggle::LockButton)
                actions->LockMyExamFromInternetBtnClick();
            else if (c.toggle == MyExamToggle::Delete)
                actions->DeleteMyExamFromInternetBtnClick();
            else
                actions->PublishMyExamToStudentsBtnClick();
        });
        EXPECT_EQ(exam->*c.flag, c.after);
        EXPECT_EQ(dialogs.shown().back().text.toStdU16String(), Msg(c.asked, u"Deneme 1"));
        EXPECT_EQ(Status(), Msg(c.done, u"Deneme 1"));
        Reset();
    }
    // A never-shared exam published and accepted with an id takes the user
    // as its creator; a later publish by another user keeps it.
    Exam* exam = OwnExam(0);
    Run(Ending::Acknowledged, [&] { actions->PublishMyExamToStudentsPopupClick(); });
    EXPECT_EQ(exam->GlobalID, 900);
    EXPECT_EQ(exam->CreatedBy, 42);
    EXPECT_EQ(exam->CreatedSchoolId, 7);
    EXPECT_EQ(exam->CreatedLastName.str(), u"Kaya");
    user.UserID = 43;
    Run(Ending::Acknowledged, [&] { actions->PublishMyExamToStudentsBtnClick(); });
    // The first acceptance set the flag to 1, so this second click withdraws the exam. It has a
    // GlobalID by now, and user 43 is not stamped over user 42.
    EXPECT_EQ(exam->Published, 0);
    EXPECT_EQ(exam->CreatedBy, 42);
}

TEST_F(OwnExamActionsTest, NothingStartsWithoutTheControlsRights)
{
    Exam* exam = OwnExam(0);
    auto everyOwnAction = [this] {
        actions->SendMyExamsToInternetClick();
        actions->SendMyExamToInternetPopupClick();
        actions->PublishMyExamToStudentsBtnClick();
        actions->PublishMyExamToStudentsPopupClick();
        actions->DeleteMyExamFromInternetPopupClick();
        actions->LockMyExamFromInternetPopupClick();
    };
    // Replies are ready although none should be needed. An action that started after all would run
    // through and be seen in the log.
    service.onPost("ExamResults", ScriptFor(Ending::AcknowledgedNoIds).replies);
    // Types 4 and 5 have none of these controls.
    for (const int type : {4, 5}) {
        user.UserType = static_cast<std::int8_t>(type);
        everyOwnAction();
    }
    user.UserType = 2;
    // The toggles follow the right to send own results; lock and share need
    // an exam the service knows.
    user.SendMyExamResultsAuthorized = 0;
    actions->PublishMyExamToStudentsPopupClick();
    user.SendMyExamResultsAuthorized = 1;
    // The right is back, but the exam has GlobalID 0, and that alone has to stop the lock and the
    // share toggle.
    actions->LockMyExamFromInternetPopupClick();
    actions->DeleteMyExamFromInternetBtnClick();
    // No question either: the conditions are tested before the user is asked, so nobody confirms
    // something that cannot start.
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(Bodies().empty());

    // An exam its maker keeps from publishing: the button says so, the
    // popup item publishes it.
    exam->SUC = 1;
    actions->PublishMyExamToStudentsBtnClick();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // A plain message with nothing to answer, so the click ends there and no chunk is posted.
    EXPECT_FALSE(dialogs.shown()[0].question);
    EXPECT_EQ(dialogs.shown()[0].text.toStdU16String(), Msg(122, u"Deneme 1"));
    EXPECT_TRUE(Bodies().empty());
    EXPECT_EQ(exam->Published, 0);
    Run(Ending::AcknowledgedNoIds, [&] { actions->PublishMyExamToStudentsPopupClick(); });
    EXPECT_EQ(exam->Published, 1);

    // No current exam: nothing at all.
    current = {};
    const std::size_t shown = dialogs.shown().size();
    everyOwnAction();
    actions->PublishExamToStudentsBtnClick();
    EXPECT_EQ(dialogs.shown().size(), shown);
}

TEST_F(OwnExamActionsTest, CataloguePublishMarksTheSittingWhoseSheetsWent)
{
    for (const Ending e : kEndings) {
        SCOPED_TRACE(Name(e));
        Exam* exam = OwnExam(300, false);
        const int posts = Run(e, [&] { actions->PublishExamToStudentsBtnClick(); });
        ExpectPosts(e, posts);
        EXPECT_EQ(dialogs.shown().back().text.toStdU16String(), Msg(75, u"Deneme 1"));
        const bool accepted = Accepted(e);
        EXPECT_EQ(exam->Published, accepted ? 1 : 0);
        // The publish of a catalogue exam stores the ids like that of an own exam, provided the
        // exchange was accepted and brought them.
        EXPECT_EQ(exam->GlobalID, e == Ending::Acknowledged ? 900 : 300);
        EXPECT_EQ(exam->MHavremontIID, e == Ending::Acknowledged ? 62 : 12);
        EXPECT_EQ(exam->instances.head->SendStatus, accepted ? 1 : 0);
        EXPECT_EQ(exam->instances.head->next->SendStatus, 0);
        // The sittings are shown anew only when a send mark has changed, which takes an
        // acceptance.
        EXPECT_EQ(instanceShows, accepted ? 1 : 0);
        if (accepted) {
            EXPECT_EQ(Status(), Msg(79, u"Deneme 1"));
            EXPECT_FALSE(publish.isEnabled());
        } else if (e == Ending::ReasonGiven) {
            EXPECT_EQ(Status(), u"Sınav kilitli");
            // After a refusal the button stays off, while after a failure, further down, it can be
            // pressed again at once.
            EXPECT_FALSE(publish.isEnabled());
        } else if (e != Ending::AnsweredNo) {
            EXPECT_EQ(Status(), Msg(78, u"Deneme 1"));
            EXPECT_TRUE(publish.isEnabled());
        }
        Reset();
    }
    // A type 4 exam needs ScreenAuthorized; without the right to send
    // results nothing starts at all.
    Exam* exam = OwnExam(300, false);
    exam->Type = 4;
    user.ScreenAuthorized = 0;
    actions->PublishExamToStudentsBtnClick();
    ASSERT_FALSE(dialogs.shown().empty());
    // The missing screen right is told in a message, not a question, so there is no way to go on
    // from it.
    EXPECT_FALSE(dialogs.shown().back().question);
    EXPECT_TRUE(dialogs.shown().back().text.endsWith(QString::fromStdU16String(Msg(13))));
    const std::size_t shown = dialogs.shown().size();
    user.ScreenAuthorized = 1;
    user.SendExamResultsAuthorized = 0;
    actions->PublishExamToStudentsBtnClick();
    // Without the right to send results the click is ignored silently, in contrast to the missing
    // screen right. The unchanged number of dialogs shows that.
    EXPECT_EQ(dialogs.shown().size(), shown);
    EXPECT_EQ(exam->Published, 0);
}

} // namespace
} // namespace zembrik
