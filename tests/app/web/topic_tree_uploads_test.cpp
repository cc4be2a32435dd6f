// The Topics tab's send, lock and withdrawal against the loopback service:
// the tree's flags and id, the own exams' topic links, the buttons and the
// status texts for each way an exchange can end.

#include "web/topic_tree_uploads.h"

#include "app/platform/qt_app.h"
#include "datagen/own_service_replies.h"
#include "datagen/topic_trees.h"
#include "model/language_file.h"
#include "model/topic_tree_upload.h"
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

// Wraps a body in the reply's root element with a session id. The body is inserted as it stands,
// so a test controls the order of Result, Reason and GlobalID, and that order decides some cases.
LoopbackReply Topic(const std::string& body, std::chrono::milliseconds delay = {})
{
    LoopbackReply r = XmlReply("<ZembrikTopicResult><SessionID>x</SessionID>" + body + "</ZembrikTopicResult>");
    r.delay = delay;
    return r;
}

std::string Result(int k) { return "<Result>" + std::to_string(k) + "</Result>"; }

// Result k for each of n chunks, with `extra` in the first reply.
std::vector<LoopbackReply> AllAcknowledged(int n, const std::string& extra = {})
{
    // For n = 3 the replies carry Result 1, 2 and 3, and the extra text follows Result 1. A test
    // that needs a fault part-way replaces one element of this list afterwards.
    std::vector<LoopbackReply> r;
    for (int k = 1; k <= n; ++k) r.push_back(Topic(Result(k) + (k == 1 ? extra : std::string())));
    return r;
}

std::u16string Msg(int n) { return GetText("NoForm", "Message", n); }
std::u16string Msg(int n, const std::u16string& label) { return FormatUiText(Msg(n), {label}); }

class TopicUploadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml").ok);
        // The scripted dialogs answer the questions in place of the user and record what was
        // asked. They are registered globally, so TearDown has to take them out again before the
        // fixture goes.
        SetAppDialogs(&dialogs);
        // Big enough for several chunks.
        tree = datagen::RandomTopicTree(7, 4, 5, 900, false);
        // The name has letters outside ASCII, so the status texts and questions also check the
        // conversions between the service's UTF-8 and the program's UTF-16.
        tree->ItemName = u"Fen ağacı";
        tree->GlobalID = 9;
        AppendTopicTree(lists, tree);
        // Whole units plus one: a text of two and a half units gives 3, and one of exactly two
        // units gives 3 as well. The expected numbers of posts are all measured against this
        // value, so it must agree with how the upload splits the text.
        chunks = static_cast<int>(TopicTreeText(*tree, false).size() / kTopicChunkUnits) + 1;
        // A second tree, appended after the first. It is the one that becomes current when the
        // first is withdrawn, and its exam shows that links to other trees stay.
        other = datagen::RandomTopicTree(8, 5, 2, 10, false);
        other->ItemName = u"Diğer";
        AppendTopicTree(lists, other);
        current = tree;

        host.lists = &lists;
        host.currentTree = [this] { return current; };
        host.setCurrentTree = [this](TopicTree* t) { current = t; };
        host.refillTree = [this](TopicTree* t) { refilled.push_back(t); };
        host.refreshTopicTreeList = [this] { ++refreshes; };
        host.topicTreeListChanged = [this] { ++listChanges; };
        host.logFolder = work.path();
        host.keyText = [] { return std::u16string(u"anahtar"); };
        host.context = [this] {
            UploadContext c;
            c.endpoint.ServiceHost.setUtf8(service.host());
            c.endpoint.ServicePath = u"qb/zembrik";
            c.sessionId = u"S1";
            return c;
        };
        host.client = &client;
        host.statusBar = &bar;
        host.SendTopicTreeToInternet = &send;
        host.LockTopicTreeFromInternetBtn = &lock;
        host.DeleteTopicTreeFromInternetBtn = &withdraw;
        // Presses Esc just before chunk escAt goes out. The event is posted, not sent, so it is
        // handled only when the upload next processes events, while it waits for that reply. The
        // event queue takes ownership of the key event.
        host.beforeChunk = [this](int k, int) {
            if (escAt == k)
                QCoreApplication::postEvent(&bar, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        };
        uploads = std::make_unique<TopicTreeUploads>(host);
    }
    // The uploads object goes first because its host points to the lists, the client and the
    // widgets. The dialogs are unregistered before the fixture destroys them, and the lists are
    // freed last.
    void TearDown() override
    {
        uploads.reset();
        SetAppDialogs(nullptr);
        FreeDatabase(lists);
    }

    // Returns the chunks in the order they were sent, over the whole test. A test that remembers
    // Posts() before an action can use that number as the index of the action's first chunk.
    std::vector<std::string> Bodies() const
    {
        std::vector<std::string> b;
        for (const auto& r : service.log())
            if (r.method == "POST" && r.plainBody.find("<TopicTreeData>") != std::string::npos)
                b.push_back(r.plainBody);
        return b;
    }
    int Posts() const { return static_cast<int>(Bodies().size()); }
    std::u16string Status() const { return bar.currentMessage().toStdU16String(); }
    std::u16string Host() const { return Utf8ToUtf16(service.host()); }

    // An own exam on `itemId` with a topic link on every key and a topic map.
    Exam* LinkedExam(int itemId, int seed)
    {
        Exam* exam = datagen::SharedOwnExam(lists, static_cast<std::uint64_t>(seed), 0, 20, 1, 1000 * seed);
        // ATTID holds the ItemID of the tree the exam belongs to. This is what ties the exam to
        // one tree, so two exams made with different ids show which of them a withdrawal touches.
        exam->ATTID = itemId;
        for (AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next) {
            key->TEs = 1;
            key->Topics[0] = 17;
        }
        exam->topicMap = NewExamTreeMap();
        AppendMyExam(lists, exam);
        return exam;
    }
    // True only if every key has its link and the map exists. An exam without keys counts as not
    // linked, so the loop can't pass by having nothing to check. A false result means that at
    // least one part is gone, not all of them.
    static bool Linked(const Exam* exam)
    {
        for (const AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next)
            if (key->TEs != 1 || key->Topics[0] != 17) return false;
        return exam->answerKeys.head != nullptr && exam->topicMap != nullptr;
    }

    // The application object comes first because the status bar and the buttons need it for their
    // whole life.
    test::QtApp app;
    test::TempWorkDir work;
    test::LoopbackService service;
    ListRegistry lists;
    HttpClient client{ResultsHttpOptions()};
    QStatusBar bar;
    QPushButton send, lock, withdraw;
    ScriptedDialogs dialogs;
    TopicTreeUploadsHost host;
    std::unique_ptr<TopicTreeUploads> uploads;
    TopicTree* tree = nullptr;
    TopicTree* other = nullptr;
    TopicTree* current = nullptr;
    int chunks = 0;
    int refreshes = 0, listChanges = 0, escAt = 0;
    std::vector<TopicTree*> refilled;
};

TEST_F(TopicUploadsTest, TheTreeTakesAnIdOnlyFromAnAcknowledgedSendThatCarriedOne)
{
    // The cases change the second reply and press Esc at chunk 2. With at least three chunks that
    // is truly mid-way, and there is still a chunk left that must not be sent.
    ASSERT_GE(chunks, 3);
    const std::chrono::milliseconds slow(400);
    struct Case {
        const char* name;
        std::vector<LoopbackReply> replies;
        int escAt;
        bool acknowledged;
        int posts; // -1: at least one, fewer than all
        int globalId;
        std::u16string status; // empty: the failure text
    };
    std::vector<LoopbackReply> reasonFirst = {Topic(Result(1) + "<Reason>Ağaç kilitli</Reason>")};
    std::vector<LoopbackReply> oneThreeThree = AllAcknowledged(chunks);
    // The second chunk is answered with 3 where 2 is expected, and the third again with 3. The
    // upload still sends all chunks, but a correct last number does not make up for the wrong one
    // before it.
    oneThreeThree[1] = Topic(Result(3));
    std::vector<LoopbackReply> errorMidway = AllAcknowledged(chunks);
    errorMidway[1] = test::StatusReply(500);
    std::vector<LoopbackReply> escaped = AllAcknowledged(chunks);
    // The slow reply leaves time for the posted Esc to be handled while chunk 2 is still waiting.
    // An immediate answer could finish the exchange before the key is seen.
    escaped[1].delay = slow;
    const std::u16string refused = Msg(78, u"Fen ağacı");
    const std::vector<Case> cases = {
        {"acknowledged with an id", AllAcknowledged(chunks, "<GlobalID>700</GlobalID>"), 0, true, chunks, 700, {}},
        {"acknowledged without one", AllAcknowledged(chunks), 0, true, chunks, 700, {}},
        {"a reason ends the upload", reasonFirst, 0, false, 1, 700, u"Ağaç kilitli"},
        {"refused without a reason", {Topic(Result(0))}, 0, false, chunks, 700, refused},
        {"results 1, 3, 3", oneThreeThree, 0, false, chunks, 700, refused},
        {"error mid-way", errorMidway, 0, false, 2, 700, {}},
        {"Esc", escaped, 2, false, -1, 700, {}},
    };
    // The first case starts without an id and must take 700 from the reply. The later ones start
    // with 700 and must keep it, whether the send is acknowledged without an id or fails.
    tree->GlobalID = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.onPost("TopicTreeData", c.replies);
        const int before = Posts();
        const int refreshesBefore = refreshes;
        escAt = c.escAt;
        uploads->SendTopicTreeToInternetClick();
        if (c.posts >= 0) {
            EXPECT_EQ(Posts() - before, c.posts);
        } else {
            // Esc does not stop at an exact chunk, since it depends on when the event is handled.
            // Only the bounds are certain: something was sent, but not everything.
            EXPECT_GE(Posts() - before, 1);
            EXPECT_LT(Posts() - before, chunks);
        }
        EXPECT_EQ(tree->GlobalID, c.globalId);
        EXPECT_EQ(uploads->lastOutcome().acknowledged, c.acknowledged);
        EXPECT_EQ(refreshes - refreshesBefore, c.acknowledged ? 1 : 0);
        if (c.acknowledged)
            EXPECT_EQ(Status(), FormatUiText(Msg(91), {tree->ItemName.str(), Host()}));
        else if (!c.status.empty())
            EXPECT_EQ(Status(), c.status);
        else
            EXPECT_EQ(Status(), u"'" + Host() + u"' " + Msg(10) + u".");
        // Puts the id back after each case, so a wrong id taken in one case can't make the next
        // one fail as well.
        tree->GlobalID = 700;
    }
    // The send asks nothing and never locks.
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(tree->Locked, 0);
    EXPECT_NE(Bodies().front().find("<Locked>0</Locked>"), std::string::npos);
    EXPECT_EQ(Bodies().front().find("ForceUnlock"), std::string::npos);
}

TEST_F(TopicUploadsTest, ALockIsKeptOnlyWhenEveryChunkIsAcknowledged)
{
    const std::chrono::milliseconds slow(400);
    struct Case {
        const char* name;
        int lockedBefore;
        bool answerYes;
        std::vector<LoopbackReply> replies;
        int escAt;
        int lockedAfter;
        int posts; // -1: at least one, fewer than all
        std::u16string status;
    };
    std::vector<LoopbackReply> reasonAndAll = AllAcknowledged(chunks);
    // Result 1 stands before the reason, so chunk 1 counts as acknowledged. The reason ends the
    // reading of this reply, and the Result 2 behind it must not be taken for the answer to the
    // next chunk.
    reasonAndAll[0] = Topic(Result(1) + "<Reason>not read further</Reason>" + Result(2));
    std::vector<LoopbackReply> reasonMissing = AllAcknowledged(chunks);
    // The same parts in the other order: the reason comes first, so the Result 1 behind it is not
    // read and chunk 1 stays unacknowledged. The remaining chunks are still sent, but the lock is
    // not kept.
    reasonMissing[0] = Topic("<Reason>Ağaç başkasına ait</Reason>" + Result(1));
    std::vector<LoopbackReply> errorMidway = AllAcknowledged(chunks);
    errorMidway[1] = test::StatusReply(500);
    std::vector<LoopbackReply> escaped = AllAcknowledged(chunks);
    escaped[1].delay = slow;
    std::vector<LoopbackReply> badId = AllAcknowledged(chunks);
    // The id is no number, which ends the exchange after this first reply although Result 1 came
    // before it.
    badId[0] = Topic(Result(1) + "<GlobalID>yok</GlobalID>");
    const std::u16string label = u"Fen ağacı";
    // Only the value 1 counts as locked: 1 turns into 0, while 0 and 2 both turn into 1. The first
    // case also carries the id 555, which a lock must ignore; the loop expects GlobalID to stay 9
    // in each case.
    const std::vector<Case> cases = {
        {"locked", 0, true, AllAcknowledged(chunks, "<GlobalID>555</GlobalID>"), 0, 1, chunks, Msg(85, label)},
        {"unlocked", 1, true, AllAcknowledged(chunks), 0, 0, chunks, Msg(86, label)},
        {"2 counts as unlocked", 2, true, AllAcknowledged(chunks), 0, 1, chunks, Msg(85, label)},
        // A reason ends only its reply: the rest still goes, and every chunk
        // acknowledged accepts the lock.
        {"a reason after the result", 0, true, reasonAndAll, 0, 1, chunks, Msg(85, label)},
        {"a reason before the result", 0, true, reasonMissing, 0, 0, chunks, u"Ağaç başkasına ait"},
        {"refused without a reason", 0, true, {Topic(Result(0))}, 0, 0, chunks, Msg(78, label)},
        {"error mid-way", 0, true, errorMidway, 0, 0, 2, Msg(78, label)},
        {"an id that is no number", 0, true, badId, 0, 0, 1, Msg(78, label)},
        {"Esc", 1, true, escaped, 2, 1, -1, Msg(78, label)},
        {"answered No", 0, false, AllAcknowledged(chunks), 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->Locked = c.lockedBefore;
        service.onPost("TopicTreeData", c.replies);
        const int before = Posts();
        const int refreshesBefore = refreshes;
        const std::size_t questions = dialogs.shown().size();
        // Clears the message so that the case answered No can expect an empty status. Otherwise
        // the text of the case before it would still be showing.
        bar.clearMessage();
        lock.setEnabled(true);
        dialogs.answer(c.answerYes);
        escAt = c.escAt;
        uploads->LockTopicTreeFromInternetBtnClick();
        ASSERT_EQ(dialogs.shown().size(), questions + 1);
        // The question depends on the value before the click: 90 when the tree is locked and would
        // be unlocked, 119 when it would be locked. It is asked in every case, also in the one
        // answered No.
        EXPECT_EQ(dialogs.shown().back().text.toStdU16String(), Msg(c.lockedBefore == 1 ? 90 : 119, label));
        if (c.posts >= 0) {
            EXPECT_EQ(Posts() - before, c.posts);
        } else {
            EXPECT_GE(Posts() - before, 1);
            EXPECT_LT(Posts() - before, chunks);
        }
        EXPECT_EQ(tree->Locked, c.lockedAfter);
        EXPECT_EQ(tree->GlobalID, 9);
        EXPECT_EQ(Status(), c.status);
        EXPECT_TRUE(lock.isEnabled());
        // Texts 85 and 86 appear only for an accepted change, so the expected status also tells
        // whether the tree list should have been refreshed. Failed and declined cases must leave
        // it alone.
        const bool accepted = c.status == Msg(85, label) || c.status == Msg(86, label);
        EXPECT_EQ(refreshes - refreshesBefore, accepted ? 1 : 0);
        if (c.answerYes) {
            // The chunks carry the new value and ask for the unlock.
            const std::string sent = Bodies()[static_cast<std::size_t>(before)];
            // The chunk must carry the new value although the tree itself keeps the old one when
            // the exchange fails. For a tree with 1 it says 0, for 0 and 2 it says 1. ForceUnlock
            // is sent in both directions.
            EXPECT_NE(sent.find("<Locked>" + std::to_string(c.lockedBefore == 1 ? 0 : 1) + "</Locked>"),
                      std::string::npos);
            EXPECT_NE(sent.find("<ForceUnlock>1</ForceUnlock>"), std::string::npos);
        }
    }
}

TEST_F(TopicUploadsTest, OnlyAWithdrawnTreeTakesTheOwnExamsTopicLinksWithIt)
{
    // One exam on each tree, both fully linked. Without the second one, a withdrawal that cleared
    // the links of every exam would go unnoticed.
    Exam* onTree = LinkedExam(tree->ItemID, 3);
    Exam* onOther = LinkedExam(other->ItemID, 4);
    const std::u16string label = u"Fen ağacı";

    // Refused with a reason: nothing changes, the button comes back and the
    // list's handler runs.
    service.onPost("TopicTreeData", {Topic("<Reason>Sınavlarda kullanılıyor</Reason>")});
    dialogs.answer(true);
    uploads->DeleteTopicTreeFromInternetBtnClick();
    EXPECT_EQ(dialogs.shown().back().text.toStdU16String(), Msg(92, label));
    // The reply has a reason and no result, and the upload ends after this single post. The later
    // count of 1 + chunks includes it.
    EXPECT_EQ(Posts(), 1);
    EXPECT_EQ(tree->Deleted, 0);
    EXPECT_EQ(Status(), u"Sınavlarda kullanılıyor");
    EXPECT_TRUE(withdraw.isEnabled());
    EXPECT_EQ(listChanges, 1);
    EXPECT_TRUE(Linked(onTree));
    EXPECT_EQ(current, tree);

    // Acknowledged: the links go, the next tree not withdrawn becomes current.
    service.onPost("TopicTreeData", AllAcknowledged(chunks));
    dialogs.answer(true);
    uploads->DeleteTopicTreeFromInternetBtnClick();
    EXPECT_EQ(Posts(), 1 + chunks);
    EXPECT_EQ(tree->Deleted, 1);
    EXPECT_EQ(Status(), Msg(85, label));
    EXPECT_FALSE(Linked(onTree));
    // Linked turns false as soon as one part is missing, so each part is checked separately: the
    // exam's tie to the tree, its map, and the link count and first topic of every key.
    EXPECT_EQ(onTree->ATTID, 0);
    EXPECT_EQ(onTree->topicMap, nullptr);
    for (const AnswerKey* key = onTree->answerKeys.head; key != nullptr; key = key->next) {
        EXPECT_EQ(key->TEs, 0);
        EXPECT_EQ(key->Topics[0], 0);
    }
    EXPECT_TRUE(Linked(onOther));
    EXPECT_EQ(current, other);
    ASSERT_EQ(refilled.size(), 1u);
    EXPECT_EQ(refilled.back(), other);
    // One refresh in total so far: the refused withdrawal before this one caused none, and ran the
    // list's handler instead.
    EXPECT_EQ(refreshes, 1);

    // Restored: a tree shared again keeps whatever links it has.
    onTree->ATTID = tree->ItemID;
    for (AnswerKey* key = onTree->answerKeys.head; key != nullptr; key = key->next) {
        key->TEs = 1;
        key->Topics[0] = 17;
    }
    onTree->topicMap = NewExamTreeMap();
    // The withdrawal made the other tree current. The click works on the current tree, so the
    // withdrawn one has to be chosen again before it can be restored.
    current = tree;
    service.onPost("TopicTreeData", AllAcknowledged(chunks));
    dialogs.answer(true);
    uploads->DeleteTopicTreeFromInternetBtnClick();
    EXPECT_EQ(dialogs.shown().back().text.toStdU16String(), Msg(90, label));
    EXPECT_EQ(tree->Deleted, 0);
    EXPECT_EQ(Status(), Msg(86, label));
    EXPECT_TRUE(Linked(onTree));
    EXPECT_EQ(onTree->ATTID, tree->ItemID);
    // The first tree not withdrawn is the restored one.
    EXPECT_EQ(current, tree);

    // Refused without a reason: the flag goes back, the text says so.
    service.onPost("TopicTreeData", {Topic(Result(0))});
    dialogs.answer(true);
    uploads->DeleteTopicTreeFromInternetBtnClick();
    EXPECT_EQ(tree->Deleted, 0);
    EXPECT_EQ(Status(), Msg(78, label));
    EXPECT_TRUE(Linked(onTree));
    // Two in total, one for each refused exchange. The acknowledged withdrawal and the restore in
    // between did not run this handler.
    EXPECT_EQ(listChanges, 2);
}

TEST_F(TopicUploadsTest, TheActionsCheckWhatEnablesTheirButtons)
{
    service.onPost("TopicTreeData", AllAcknowledged(chunks));
    // The first flag is for the send button, the second for lock and withdrawal together, since
    // those two depend on the same conditions.
    struct Case {
        const char* name;
        TopicTree* current;
        int itemId, globalId;
        bool sends, toggles;
    };
    // A tree with ItemID 1 can't be sent, locked or withdrawn, even with a global id. Any other
    // tree here can be sent, but lock and withdrawal also need a GlobalID other than 0, so a tree
    // that was never sent has only the first action.
    const Case cases[] = {
        {"no tree", nullptr, 0, 0, false, false},
        {"the maker's course tree", tree, 1, 9, false, false},
        {"never sent", tree, 4, 0, true, false},
        {"sent", tree, 4, 9, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = c.current;
        tree->ItemID = c.itemId;
        tree->GlobalID = c.globalId;
        const std::size_t questions = dialogs.shown().size();
        int before = Posts();
        // The scripted replies carry no id, so the tree that was never sent still has GlobalID 0
        // after this send, and the two actions below stay closed to it.
        uploads->SendTopicTreeToInternetClick();
        EXPECT_EQ(Posts() > before, c.sends);
        before = Posts();
        // Where the actions may run they ask first; No ends them.
        if (c.toggles) {
            // One answer for the lock and one for the withdrawal, in the order of the clicks
            // below. They are given only where a question is expected, so no unused answer is left
            // for a later case.
            dialogs.answer(false);
            dialogs.answer(false);
        }
        uploads->LockTopicTreeFromInternetBtnClick();
        uploads->DeleteTopicTreeFromInternetBtnClick();
        EXPECT_EQ(Posts(), before);
        EXPECT_EQ(dialogs.shown().size() - questions, c.toggles ? 2u : 0u);
        EXPECT_EQ(tree->Locked, 0);
        EXPECT_EQ(tree->Deleted, 0);
    }
}

} // namespace
} // namespace zembrik
