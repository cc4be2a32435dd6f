/*
 * Runs uploads through a real HttpClient against a loopback service and compares the returned
 * outcome with the requests the service logged. RunUpload is called directly for the reply rules,
 * the id pairs, long uploads and the proxy; StartUpload is called under a Qt application for
 * threading and for closing early. The helpers build numbered chunks, replies under the root the
 * rules expect, and a context pointing at the service. Acknowledgement is judged over the whole
 * set of chunks, so the reply scripts matter as a sequence and not one by one.
 */
#include "web/upload_exchange.h"

#include "app/platform/qt_app.h"
#include "support/temp_dir.h"
#include "web_test_support.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::LoopbackReply;
using test::LoopbackService;

// Chunk k of n, as the builders write them.
std::vector<std::string> Chunks(int n)
{
    std::vector<std::string> chunks;
    for (int k = 1; k <= n; ++k)
        chunks.push_back("<ExamResults><TotalSeqNum>" + std::to_string(n) + "</TotalSeqNum><SeqNum>" +
                         std::to_string(k) + "</SeqNum></ExamResults>");
    return chunks;
}

// The root matches the one named in ExamRules, so inner is read. A case that needs a foreign root
// has to call XmlReply itself.
LoopbackReply Exam(const std::string& inner)
{
    return test::XmlReply("<ZembrikExamResult><SessionID>s</SessionID>" + inner + "</ZembrikExamResult>");
}

// The third value is false here, and true in the test that expects id pairs in the outcome. Of the
// three names, the cases below expect a value only for GlobalID, while MHavremontEID serves to
// provoke a failed read.
UploadRules ExamRules(ReasonRule reason = ReasonRule::NotRead)
{
    return {"ZembrikExamResult", {"GlobalID", "MHavremontEID", "MHavremontIID"}, false, reason};
}

// The slash in the session id is deliberate: it must reach the service escaped, as S%2f1, and not
// as one more path segment.
UploadContext ContextFor(const LoopbackService& svc)
{
    UploadContext c;
    c.endpoint = test::LoopbackEndpoint(svc);
    c.sessionId = u"S/1";
    return c;
}

// Rows are positional. The members after sent have defaults, so a plain row stops there, but a row
// that expects a global id must spell out failed first: "1, false, 4" means one request, no
// failure, id 4.
struct UploadCase {
    std::string name;
    int chunks;
    std::vector<LoopbackReply> replies; // one per request, the last repeats
    UploadRules rules;
    bool acknowledged;
    int sent; // requests that reached the service
    bool failed = false;
    std::optional<int> globalId = {};
    std::optional<std::u16string> reason = {};
};

TEST(UploadExchange, RepliesTable)
{
    // The undecipherable reply's line of the engine's cipher log lands here.
    test::TempWorkDir dir;
    test::LoadEnglishTexts();
    // Three chunks with two scripted replies are answered 1, 3, 3, so chunk 2 stays open although
    // all three were sent. With EndsReply, the Result after the Reason goes unread, so chunk 1
    // stays open while chunk 2 is still sent. With EndsUpload, chunks 2 and 3 are not sent, and
    // the GlobalID after the Reason is not reported. Values read before a failure survive it: the
    // row with a child inside MHavremontEID still expects global id 6.
    const UploadCase cases[] = {
        {"result 1", 1, {Exam("<Result>1</Result>")}, ExamRules(), true, 1},
        {"result 0", 1, {Exam("<Result>0</Result>")}, ExamRules(), false, 1},
        {"1, 3, 3 leaves 2 unacknowledged",
         3,
         {Exam("<Result>1</Result>"), Exam("<Result>3</Result>")},
         ExamRules(),
         false,
         3},
        {"2 then 1 counts as a set", 2, {Exam("<Result>2</Result>"), Exam("<Result>1</Result>")}, ExamRules(), true, 2},
        {"result beyond the chunks sets nothing", 1, {Exam("<Result>501</Result>")}, ExamRules(), false, 1},
        {"no result", 1, {Exam("<GlobalID>4</GlobalID>")}, ExamRules(), false, 1, false, 4},
        {"global id absent", 1, {Exam("<Result>1</Result>")}, ExamRules(), true, 1, false, std::nullopt},
        {"global id 0 is not absent",
         1,
         {Exam("<Result>1</Result><GlobalID>0</GlobalID>")},
         ExamRules(),
         true,
         1,
         false,
         0},
        {"global id twice, the later wins",
         2,
         {Exam("<Result>1</Result><GlobalID>5</GlobalID>"), Exam("<GlobalID>7</GlobalID><Result>2</Result>")},
         ExamRules(),
         true,
         2,
         false,
         7},
        {"another root is not read",
         1,
         {test::XmlReply("<ZembrikTopicResult><Result>1</Result><GlobalID>9</GlobalID></ZembrikTopicResult>")},
         ExamRules(),
         false,
         1},
        {"reason not read", 1, {Exam("<Reason>no</Reason><Result>1</Result>")}, ExamRules(), true, 1},
        {"reason kept, reading goes on",
         1,
         {Exam("<Reason>note</Reason><Result>1</Result>")},
         ExamRules(ReasonRule::Kept),
         true,
         1,
         false,
         std::nullopt,
         u"note"},
        {"rule A ends the reply, later chunks still go",
         2,
         {Exam("<Reason>locked</Reason><Result>1</Result>"), Exam("<Result>2</Result>")},
         ExamRules(ReasonRule::EndsReply),
         false,
         2,
         false,
         std::nullopt,
         u"locked"},
        {"rule B ends the upload",
         3,
         {Exam("<Result>1</Result><Reason>locked</Reason><GlobalID>3</GlobalID>")},
         ExamRules(ReasonRule::EndsUpload),
         false,
         1,
         false,
         std::nullopt,
         u"locked"},
        {"children where a number is read: rest unsent",
         3,
         {Exam("<GlobalID>6</GlobalID><Result>1</Result><MHavremontEID><x>1</x></MHavremontEID>")},
         ExamRules(),
         false,
         1,
         true,
         6},
        {"empty number", 2, {Exam("<Result></Result>")}, ExamRules(), false, 1, true},
        {"http 500", 2, {test::StatusReply(500)}, ExamRules(), false, 1, true},
        {"undecipherable", 2, {test::RawReply("%%% no cipher %%%")}, ExamRules(), false, 1, true},
        {"not xml", 2, {test::XmlReply("<ZembrikExamResult><Result>1")}, ExamRules(), false, 1, true},
    };
    for (const UploadCase& c : cases) {
        // A new service for each row keeps the log to that row's requests, which the count and the
        // index k below rely on.
        LoopbackService svc;
        // ExamResults is the root element of the chunks. It does not occur in the request target
        // checked below.
        svc.onPost("ExamResults", c.replies);
        HttpClient client(ResultsHttpOptions());
        const UploadOutcome out = RunUpload(client, Chunks(c.chunks), c.rules, ContextFor(svc));
        EXPECT_EQ(out.acknowledged, c.acknowledged) << c.name;
        EXPECT_EQ(out.failed, c.failed) << c.name << ": " << out.error;
        EXPECT_EQ(out.GlobalID, c.globalId) << c.name;
        EXPECT_EQ(out.Reason, c.reason) << c.name;
        const auto log = svc.log();
        EXPECT_EQ(static_cast<int>(log.size()), c.sent) << c.name;
        // Chunks go out in order, each to the session's page.
        for (std::size_t k = 0; k < log.size(); ++k) {
            EXPECT_EQ(log[k].method, "POST") << c.name;
            EXPECT_EQ(log[k].target, "/qb/zembrik/S%2f1") << c.name;
            EXPECT_EQ(log[k].plainBody, Chunks(c.chunks)[k]) << c.name;
        }
        // An upload can be unacknowledged without having failed, as with result 0, and then there
        // is no status text. The sentence compared here comes from the English language file
        // loaded at the top of the test.
        if (c.failed)
            EXPECT_EQ(out.statusText, u"'" + ContextFor(svc).endpoint.ServiceHost.str() +
                                          u"' could not be reached, or its reply could not be read.")
                << c.name;
        else
            EXPECT_TRUE(out.statusText.empty()) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "decryptString.txt"));
}

// Pairs are collected across both replies in the order they arrive: class (3, 30), student (8, 0),
// school with GID 11. The student element has GID before LID, so the order inside a pair must not
// matter, and 0 is a value like any other.
TEST(UploadExchange, KeptValuesAndIdPairsInReplyOrder)
{
    LoopbackService svc;
    svc.onPost("SchoolData",
               {test::XmlReply("<ZembrikSchoolData><Result>1</Result><ClassIdInfo><LID>3</LID><GID>30</GID>"
                               "</ClassIdInfo><StudentIdInfo><GID>0</GID><LID>8</LID></StudentIdInfo>"
                               "<GlobalID>4</GlobalID></ZembrikSchoolData>"),
                test::XmlReply("<ZembrikSchoolData><SchoolIdInfo><LID>1</LID><GID>10</GID><GID>11</GID>"
                               "</SchoolIdInfo><Result>2</Result><Reason>x</Reason></ZembrikSchoolData>")});
    HttpClient client(ResultsHttpOptions());
    // The list of names is empty, so the GlobalID of 4 in the first reply must not show up in the
    // outcome.
    const UploadRules rules{"ZembrikSchoolData", {}, true, ReasonRule::NotRead};
    std::vector<std::pair<int, int>> progress;
    const UploadOutcome out = RunUpload(client, {"<SchoolData>1</SchoolData>", "<SchoolData>2</SchoolData>"}, rules,
                                        ContextFor(svc), [&](int k, int n) { progress.emplace_back(k, n); });
    EXPECT_TRUE(out.acknowledged);
    EXPECT_FALSE(out.GlobalID) << "not one of the names this action reads";
    EXPECT_FALSE(out.Reason);
    // Stops the test on a wrong count, because the lines below index the vector.
    ASSERT_EQ(out.ids.size(), 3u);
    EXPECT_EQ(out.ids[0].element, "ClassIdInfo");
    EXPECT_EQ(std::pair(out.ids[0].LID, out.ids[0].GID), std::pair(3, 30));
    EXPECT_EQ(std::pair(out.ids[1].LID, out.ids[1].GID), std::pair(8, 0));
    EXPECT_EQ(out.ids[2].element, "SchoolIdInfo");
    EXPECT_EQ(out.ids[2].GID, 11) << "the last GID wins";
    // Progress counts from 1 and comes once for each of the two chunks.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
}

// Reply k acknowledges chunk k. Result 501 sets nothing in the one-chunk row of the table above,
// but here it must count, so the bound has to follow the number of chunks and not a fixed size.
TEST(UploadExchange, ManyChunksCanAllBeAcknowledged)
{
    LoopbackService svc;
    std::vector<LoopbackReply> replies;
    for (int k = 1; k <= 520; ++k) replies.push_back(Exam("<Result>" + std::to_string(k) + "</Result>"));
    svc.onPost("ExamResults", replies);
    HttpClient client(ResultsHttpOptions());
    EXPECT_TRUE(RunUpload(client, Chunks(520), ExamRules(), ContextFor(svc)).acknowledged);
}

TEST(UploadExchange, ProxyPreparedForUploadsToo)
{
    LoopbackService proxy;
    proxy.requireProxyAuth("ali:s3cret");
    proxy.onPost("ExamResults", {Exam("<Result>1</Result>")});
    UploadContext context;
    // Only the proxy can answer for this host.
    context.endpoint.ServiceHost = u"service.zembrik.invalid";
    context.endpoint.ServicePath = u"qb/zembrik";
    context.sessionId = u"S1";
    // The proxy settings are optional and have to exist before the fields below are set.
    context.proxy.emplace();
    context.proxy->ProxyEnabled = 1;
    context.proxy->ProxyServer = u"127.0.0.1";
    context.proxy->ProxyPort.setUtf8(std::to_string(proxy.port()));
    context.proxy->ProxyUsername = u"ali";
    context.proxy->ProxyPassword = u"s3cret";

    // An empty port keeps the real port of the loopback proxy. The requests column tells two
    // failures apart: without credentials the proxy is reached once and refuses, while the port
    // "80a" fails before anything is sent.
    struct Case {
        const char* name;
        int authReq;
        std::u16string port;
        bool acknowledged;
        std::size_t requests;
    } cases[] = {
        {"with credentials", 1, {}, true, 1},
        {"without credentials", 0, {}, false, 1},
        {"port no number", 1, u"80a", false, 0},
    };
    for (const Case& c : cases) {
        HttpClient client(ResultsHttpOptions());
        // Works on a copy, so that a row's port or authentication switch does not carry over to
        // the next row.
        UploadContext x = context;
        x.proxy->ProxyAuthReq = c.authReq;
        if (!c.port.empty()) x.proxy->ProxyPort = c.port;
        // One proxy serves all rows and its log keeps growing, so each row counts only what it
        // added: 0 to 1, 1 to 2, then still 2.
        const std::size_t before = proxy.log().size();
        const UploadOutcome out = RunUpload(client, Chunks(1), ExamRules(), x);
        EXPECT_EQ(out.acknowledged, c.acknowledged) << c.name;
        EXPECT_EQ(out.failed, !c.acknowledged) << c.name;
        // The error text may end up in front of a user or in a log, so the proxy password must not
        // appear in it.
        EXPECT_EQ(out.error.find("s3cret"), std::string::npos) << c.name;
        EXPECT_EQ(proxy.log().size() - before, c.requests) << c.name;
    }
}

TEST(UploadExchange, WorkerKeepsTheUiResponsiveAndReportsEachChunkOnIt)
{
    test::QtApp app;
    test::LoadEnglishTexts();
    LoopbackService svc;
    // Two replies of 300 ms each keep the upload going for about 600 ms, room for up to some 30
    // ticks of the 20 ms timer started below.
    LoopbackReply first = Exam("<Result>1</Result>");
    first.delay = std::chrono::milliseconds(300);
    LoopbackReply second = Exam("<Result>2</Result><GlobalID>12</GlobalID>");
    second.delay = std::chrono::milliseconds(300);
    svc.onPost("ExamResults", {first, second});
    HttpClient client(ResultsHttpOptions());
    QObject owner;
    QEventLoop loop;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    UploadOutcome got;
    bool onUi = false;
    std::vector<std::u16string> texts;
    // The callbacks write to locals of this test by reference, so the loop has to run until the
    // upload has reported before those locals go away.
    ASSERT_TRUE(StartUpload(
        client, Chunks(2), ExamRules(), ContextFor(svc), &owner,
        [&](const UploadOutcome& o) {
            got = o;
            onUi = QThread::currentThread() == owner.thread();
            loop.quit();
        },
        [&](int k, int n) { texts.push_back(UploadPartText(k, n)); }));
    // The first reply is still being held back, so the client is busy and a second upload must be
    // turned down.
    EXPECT_FALSE(StartUpload(client, Chunks(1), ExamRules(), ContextFor(svc), &owner, [](const UploadOutcome&) {}));
    // Bounds the wait: if the outcome never arrives, the loop ends after five seconds and the
    // checks fail on an untouched result instead of hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(got.acknowledged) << got.error;
    EXPECT_EQ(got.GlobalID, 12);
    EXPECT_TRUE(onUi);
    // A UI thread blocked for the slow reply would see one tick at most; a loaded machine sees fewer than the ideal.
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Sending data (1 / 2)", u"Sending data (2 / 2)"}));
}

TEST(UploadExchange, ClosingTheOwnerEndsTheUploadWithTheRestUnsent)
{
    test::QtApp app;
    LoopbackService svc;
    // The reply trickles out in small pieces with pauses, so the upload is still under way when it
    // is cancelled.
    LoopbackReply slow = Exam("<Result>1</Result>");
    slow.trickleBytes = 4;
    slow.pause = std::chrono::milliseconds(50);
    svc.onPost("ExamResults", {slow});
    HttpClient client(ResultsHttpOptions());
    bool called = false;
    {
        // The owner dies at the end of this block, possibly while the worker is still finishing.
        // The flag is declared outside, so a late callback would still have a valid place to write
        // and would be noticed.
        QObject owner;
        ASSERT_TRUE(StartUpload(client, Chunks(3), ExamRules(), ContextFor(svc), &owner,
                                [&](const UploadOutcome&) { called = true; }));
        client.cancel();
    }
    // Polls without running an event loop, with a limit of five seconds so that a worker that does
    // not stop fails the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client.busy() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(client.busy());
    // Delivers whatever the worker may have queued for this thread. Without it the flag would be
    // false even if an outcome had been posted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    // Cancelling may come before or after the first request reaches the service, so none or one is
    // right; chunks 2 and 3 must not go out.
    EXPECT_LE(svc.log().size(), 1u);
}

} // namespace
} // namespace zembrik
