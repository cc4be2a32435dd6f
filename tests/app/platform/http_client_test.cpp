/*
 * Drives the HTTP client against a scripted server on the loopback interface, so the outcomes need
 * no outside network. Small builders make requests and misbehaving replies; a test scripts the
 * service by command, sends a request with perform() or start(), then checks the reply and often
 * the service's log of what arrived. The blocking tests need no Qt application, while those using
 * start() create one first, because its completion is delivered through the event loop of the
 * context object's thread.
 */
#include "platform/http_client.h"

#include "app/platform/qt_app.h"
#include "model/cipher_text.h"
#include "model/utf.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace zembrik {
namespace {

using test::LoopbackReply;
using test::LoopbackService;

// The service chooses its scripted reply by the cmd value, so cmd here must equal the name given
// to onGet(). Nothing is encoded; pass plain words.
std::string Url(const LoopbackService& s, const std::string& cmd, const std::string& path = "qb/x")
{
    return "http://" + s.host() + "/" + path + "?cmd=" + cmd;
}

HttpClientOptions Named(std::string name)
{
    HttpClientOptions o;
    o.name = std::move(name);
    return o;
}

HttpRequest Get(std::string url)
{
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest Post(std::string url, std::string body)
{
    HttpRequest r = Get(std::move(url));
    r.post = true;
    r.body = std::move(body);
    return r;
}

// The transfer lasts about size / piece * pauseMs. Trickle(2000, 10, 50) is 200 pieces at 50 ms,
// so 10 s, which leaves time to interrupt it.
LoopbackReply Trickle(std::size_t size, std::size_t piece, int pauseMs)
{
    LoopbackReply r = test::XmlReply(std::string(size, 'a'));
    r.trickleBytes = piece;
    r.pause = std::chrono::milliseconds(pauseMs);
    return r;
}

// The reply is built for size bytes but the connection goes after the first `after` of them, so
// the client sees a body cut short.
LoopbackReply Dropping(std::size_t size, std::size_t after)
{
    LoopbackReply r = test::XmlReply(std::string(size, 'a'));
    r.drop = true;
    r.dropAfter = after;
    return r;
}

LoopbackReply Delayed(std::string xml, int ms)
{
    LoopbackReply r = test::XmlReply(std::move(xml));
    r.delay = std::chrono::milliseconds(ms);
    return r;
}

// Reply bodies are held encrypted, so they are decrypted to UTF-16 and converted before a
// comparison with plain literals.
std::string Plain(const HttpReply& r) { return Utf16ToUtf8(DecryptText(r.body)); }

TEST(HttpUrl, ValuesAreEncodedAndBadHostsRefused)
{
    // In a query value & and = are escaped and a space becomes +, so "a&b=c d" stays one value and
    // cannot add a parameter.
    EXPECT_EQ(BuildHttpUrl("http", "svc.example", {"qb", "zembrik"}, {{"cmd", "schools"}, {"session_id", "a&b=c d"}}),
              "http://svc.example/qb/zembrik?cmd=schools&session_id=a%26b%3dc+d");
    // A path segment is escaped as a unit: its slashes and question mark become %2f and %3f, so
    // ".." never stands as a segment of its own.
    EXPECT_EQ(BuildHttpUrl("http", "h", {"qb", "ses/../x?y"}, {}), "http://h/qb/ses%2f..%2fx%3fy");
    // A host that carries path characters, is empty or has a port above 65535 gives an empty
    // string, which callers must take as a refusal.
    EXPECT_EQ(BuildHttpUrl("http", "evil.com/x?", {"p"}, {}), "");
    EXPECT_EQ(BuildHttpUrl("http", "", {"p"}, {}), "");
    EXPECT_EQ(BuildHttpUrl("http", "127.0.0.1:8080", {"p"}, {}), "http://127.0.0.1:8080/p");
    EXPECT_EQ(BuildHttpUrl("http", "h:99999", {"p"}, {}), "");
}

TEST(HttpClient, GetSendsTheClientHeadersAndTakesTheBody)
{
    LoopbackService svc;
    svc.onGet("schools", {test::XmlReply("<Schools/>")});
    HttpClientOptions options;
    options.name = "ResultsHTTP";
    options.headers = {"Accept-Charset: utf-16", "Accept-Encoding: utf-16"};
    HttpClient client(options);
    const HttpReply r = client.perform(Get(Url(svc, "schools")));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Plain(r), "<Schools/>");
    const auto log = svc.log();
    ASSERT_EQ(log.size(), 1u);
    const auto& h = log[0].headers;
    // The options name no Accept or User-Agent header, so these two values are what the client
    // adds by itself.
    EXPECT_EQ(h.find("Accept")->second, "text/html, */*");
    EXPECT_EQ(h.find("Accept-Encoding")->second, "utf-16");
    EXPECT_EQ(h.find("User-Agent")->second, "Mozilla/3.0 (compatible; Indy Library)");
}

TEST(HttpClient, FailuresAreReportedWithoutTheAddress)
{
    LoopbackService svc;
    svc.onGet("err", {test::StatusReply(500)});
    // The reply redirects to its own address, and this single entry answers the repeated requests
    // too.
    svc.onGet("loop", {test::StatusReply(302, "/qb/x?cmd=loop")});
    svc.onGet("ftp", {test::StatusReply(302, "ftp://127.0.0.1/x")});
    svc.onGet("drop", {Dropping(5000, 100)});
    struct Case {
        std::string url;
        std::string what;
    };
    const Case cases[] = {
        {Url(svc, "err"), "HTTP status 500"},
        {"http://127.0.0.1:" + std::to_string(test::RefusingPort()) + "/qb/x?cmd=secret", "refused"},
        {Url(svc, "loop"), "redirect loop"},
        {Url(svc, "ftp"), "redirect to ftp"},
        {Url(svc, "drop"), "dropped"},
    };
    HttpClient client(Named("LoginHTTP"));
    // A reserved name fails before any lookup starts.
    std::vector<HttpEvent> events;
    // The capitals and the trailing dot check that neither hides the reserved name from the test
    // for it.
    HttpReply reserved = client.perform(Get("http://service.zembrik.INVALID./qb/x?cmd=secret"),
                                        [&](const HttpEvent& e) { events.push_back(e); });
    EXPECT_FALSE(reserved.ok);
    EXPECT_EQ(reserved.error, "Couldn't resolve host name");
    EXPECT_TRUE(events.empty());
    // The same client runs the cases one after another, so a failed request must leave it usable.
    // The error may describe the cause, but must not hold the host or the query.
    for (const Case& c : cases) {
        const HttpReply r = client.perform(Get(c.url));
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
        EXPECT_EQ(r.error.find("secret"), std::string::npos) << c.what;
        EXPECT_EQ(r.error.find("127.0.0.1"), std::string::npos) << c.what;
    }
    std::size_t loops = 0;
    // The && yields 0 or 1, which is added up. count() comes first because at() throws when a
    // request has no cmd.
    for (const auto& e : svc.log()) loops += e.query.count("cmd") && e.query.at("cmd") == "loop";
    EXPECT_EQ(loops, 36u); // the first request and 35 redirects
}

TEST(HttpClient, RedirectWithinHttpIsFollowed)
{
    LoopbackService svc;
    svc.onGet("moved", {test::StatusReply(302, "/other")});
    svc.onPath("/other", test::XmlReply("<Done/>"));
    HttpClient client(Named("ResultsHTTP"));
    const HttpReply r = client.perform(Get(Url(svc, "moved")));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Plain(r), "<Done/>");
}

TEST(HttpClient, StalledTransferEndsAtTheLowSpeedWindow)
{
    LoopbackService svc;
    // One byte each 400 ms is 2.5 bytes a second, under the limit of 10 set below. Left alone, the
    // transfer would take 160 s.
    svc.onGet("slow", {Trickle(400, 1, 400)});
    HttpClient client(Named("ResultsHTTP"));
    client.setLowSpeed(10, 1);
    const HttpReply r = client.perform(Get(Url(svc, "slow")));
    EXPECT_FALSE(r.ok);
    // The first letter is left out so that "Timeout" and "timeout" both match.
    EXPECT_NE(r.error.find("imeout"), std::string::npos) << r.error;
    EXPECT_EQ(r.limit, HttpLimit::Stall);
}

// A server that trickles bytes faster than the stall limit still ends at the
// total deadline; a reply past the size cap is refused while it is read.
TEST(HttpClient, TheTotalDeadlineAndTheSizeCapEndARequest)
{
    LoopbackService svc;
    svc.onGet("trickle", {Trickle(100000, 1, 100)});
    // The replies are served in order: the first request gets 3 MiB, over the 2 MiB cap set below,
    // and the second gets 1 MiB, which fits.
    svc.onGet("big", {test::RawReply(std::string(3 << 20, 'a')), test::RawReply(std::string(1 << 20, 'a'))});
    HttpClient client(Named("ResultsHTTP"));
    // The deadline is 1500 ms. The trickle sends 10 bytes a second and would need 10000 s, so a
    // quick end can come from the deadline alone.
    client.setLimits(1500, 2 << 20);
    const auto start = std::chrono::steady_clock::now();
    const HttpReply slow = client.perform(Get(Url(svc, "trickle")));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(slow.ok);
    EXPECT_EQ(slow.limit, HttpLimit::Total);
    EXPECT_NE(slow.error.find("total timeout"), std::string::npos) << slow.error;
    // Far above the 1.5 s deadline, to leave room for a slow machine.
    EXPECT_LT(took, std::chrono::seconds(5));

    const HttpReply big = client.perform(Get(Url(svc, "big")));
    EXPECT_FALSE(big.ok);
    EXPECT_EQ(big.limit, HttpLimit::Size);
    // What was read before the cap was hit is not handed to the caller.
    EXPECT_TRUE(big.body.empty());
    const HttpReply fits = client.perform(Get(Url(svc, "big")));
    EXPECT_TRUE(fits.ok) << fits.error;
    EXPECT_EQ(fits.body.size(), std::size_t{1} << 20);
    EXPECT_EQ(fits.limit, HttpLimit::None);
}

TEST(HttpClient, ProxyCredentialsGoWithEveryRequest)
{
    LoopbackService proxy;
    proxy.requireProxyAuth("ali:s3cret");
    proxy.onGet("schools", {test::XmlReply("<Schools/>")});
    proxy.onPost("Up", {test::XmlReply("<R/>")});
    HttpClient client(Named("ResultsHTTP"));
    // A host that resolves nowhere: only the proxy can answer.
    const std::string url = "http://zembrik.invalid/qb/x?cmd=schools";

    // With the flag false no credentials are sent, and the proxy's own 407 reaches the caller as
    // the status.
    client.setProxy({"127.0.0.1", proxy.port(), false, "", ""});
    HttpReply r = client.perform(Get(url));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.httpStatus, 407);

    client.setProxy({"127.0.0.1", proxy.port(), true, "ali", "wrong"});
    EXPECT_FALSE(client.perform(Get(url)).ok);

    client.setProxy({"127.0.0.1", proxy.port(), true, "ali", "s3cret"});
    r = client.perform(Get(url));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Plain(r), "<Schools/>");
    // This address has no cmd; "Up" occurs just in the body, which the service has to decrypt to
    // find its script.
    r = client.perform(Post("http://zembrik.invalid/qb/x/sid", EncryptText(u"<Up/>")));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(proxy.log().back().plainBody, "<Up/>");
    EXPECT_EQ(proxy.log().back().path, "/qb/x/sid");
}

TEST(HttpClient, HttpsNeedsTheCertificate)
{
    test::TempWorkDir dir;
    // The certificate files land in the current folder, which is the temporary one, so dir has to
    // be created first.
    const test::LoopbackTls tls = test::MakeTestCertificate(std::filesystem::current_path());
    LoopbackService svc(&tls);
    svc.onGet("schools", {test::XmlReply("<Schools/>")});
    const std::string url = "https://" + svc.host() + "/qb/x?cmd=schools";
    HttpClient client(Named("LoginHTTP"));
    EXPECT_FALSE(client.perform(Get(url)).ok);
    // The same server and client now succeed, so the CA file is what made the difference and it
    // takes effect on an existing client.
    client.setCaFile(tls.certFile.string());
    const HttpReply r = client.perform(Get(url));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Plain(r), "<Schools/>");
}

TEST(HttpClient, WorkerKeepsTheUiThreadFreeAndCompletesOnIt)
{
    test::QtApp app;
    LoopbackService svc;
    // During these 600 ms a 20 ms timer can fire about 30 times if the UI thread is free.
    svc.onGet("slow", {Delayed("<Schools/>", 600)});
    HttpClient client(Named("ResultsHTTP"));
    QObject owner;
    QEventLoop loop;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    HttpReply got;
    bool onUiThread = false;
    std::vector<HttpEvent> events;
    ASSERT_TRUE(client.start(
        Get(Url(svc, "slow")), &owner,
        [&](HttpReply r) {
            got = std::move(r);
            onUiThread = QThread::currentThread() == owner.thread();
            loop.quit();
        },
        [&](HttpEvent e) { events.push_back(e); }));
    // One client carries one request at a time: while the first runs, both a second start() and a
    // perform() are turned down, not queued.
    EXPECT_FALSE(client.start(Get(Url(svc, "slow")), &owner, [](const HttpReply&) {}));
    EXPECT_FALSE(client.perform(Get(Url(svc, "slow"))).ok);
    // Ends the loop if no completion arrives; got.ok is then still false and the test fails where
    // it would otherwise hang.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(got.ok) << got.error;
    EXPECT_TRUE(onUiThread);
    // A UI thread blocked for the slow reply would see one tick at most; a loaded machine sees fewer than the ideal.
    EXPECT_GE(ticks, 3);
    ASSERT_FALSE(events.empty());
    // The closing event must have been delivered by the time the loop ends, as nothing dispatches
    // events afterwards.
    EXPECT_EQ(events.back().kind, HttpEvent::Kind::Disconnected);
    bool sawRead = false;
    for (const auto& e : events) sawRead |= e.kind == HttpEvent::Kind::Work && e.workMode == 0;
    EXPECT_TRUE(sawRead);
}

TEST(HttpClient, GoneContextGetsNothingAndCancelEndsTheRequest)
{
    test::QtApp app;
    LoopbackService svc;
    svc.onGet("slow", {Trickle(2000, 10, 50)});
    HttpClient client(Named("ResultsHTTP"));
    bool called = false;
    {
        // The context object dies at the end of this block while the request may still be winding
        // down, so the completion has no receiver left.
        QObject owner;
        ASSERT_TRUE(client.start(Get(Url(svc, "slow")), &owner, [&](const HttpReply&) { called = true; }));
        client.cancel();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // No event loop runs here, so the worker has to finish without help from this thread.
    while (client.busy() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(client.busy());
    // Delivers whatever was queued for this thread; without it `called` would stay false even if a
    // completion had been posted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(HttpClient, TheCallersStopEndsTheRequestBeforeOrDuringIt)
{
    LoopbackService svc;
    svc.onGet("slow", {Trickle(2000, 10, 50)});
    svc.onGet("quick", {test::XmlReply("<Done/>")});
    HttpClient client(Named("StatsHTTP"));
    auto stop = std::make_shared<std::atomic<bool>>(true);
    // Set before the request: nothing goes out, though perform() clears cancel().
    HttpRequest before = Get(Url(svc, "quick"));
    before.stop = stop;
    // perform() clears this cancel, so the "cancelled" result below has to come from the stop
    // flag.
    client.cancel();
    HttpReply r = client.perform(before);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cancelled");
    EXPECT_TRUE(svc.log().empty());

    // Set while the reply trickles in: the request ends long before its 10 s.
    stop->store(false);
    HttpRequest during = Get(Url(svc, "slow"));
    during.stop = stop;
    // The lambda copies the shared pointer, so the thread holds its own share of the flag.
    std::thread stopper([stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop->store(true);
    });
    r = client.perform(during);
    // Joined before the checks: destroying a thread that is still joinable ends the process.
    stopper.join();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cancelled");

    // A request without the stop is not touched by it.
    r = client.perform(Get(Url(svc, "quick")));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Plain(r), "<Done/>");
}

} // namespace
} // namespace zembrik
