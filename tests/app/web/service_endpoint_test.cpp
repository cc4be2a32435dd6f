/*
 * Checks the path from the settings file to a configured HTTP client. ReadInternetConnections
 * fills a ServiceEndpoint with host, path, scheme and request limits, and leaves proxy settings in
 * the ListRegistry only when the proxy is enabled. The URL functions build request addresses from
 * the endpoint, and PrepareHttpClient puts proxy and limits into an HttpClient before it performs
 * a request. The tests write real files into a temporary directory and use loopback sockets, so no
 * outside service is needed.
 */
#include "web/service_endpoint.h"

#include "model/atomic_file.h"
#include "platform/http_client.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zembrik {
namespace {

// The text that host and path hold after a reset when the file gives no value for them.
std::u16string Unset() { return std::u16string(kUnsetServiceText); }

struct FileCase {
    std::string name;
    std::string xml;
    // The return value of the read: 1 in the rows that enable the proxy, 0 in the others, even
    // when the file is unreadable or has the wrong root.
    int result;
    std::u16string host;
    std::u16string path;
    // Whether CurrentInternetSettings is still set after the read. The three proxy fields that
    // follow are compared only if it is.
    bool proxy;
    std::u16string proxyServer = {};
    std::u16string proxyPort = {};
    int authReq = 0;
    std::string scheme = "http";
};

TEST(ReadInternetConnections, FilesTable)
{
    const std::string longHost(60, 'h');
    // The rows fix the reader's rules. Only the exact text "Enabled" turns the proxy on. A wrong
    // root discards the whole file, and a repeated Site takes the last value. Long values are cut,
    // not rejected: 60 letters of host become 40, and the port "123456789012" becomes "123456789".
    // A ProxyAuthReq that is no number reads as 0, and the path "qb/zembrik_ng" is replaced by
    // "qb/zembrik_sc".
    const FileCase cases[] = {
        {"proxy on", R"(<InternetConnections><ProxyEnabled>Enabled</ProxyEnabled><ProxyServer>px</ProxyServer>
            <ProxyPort>8080</ProxyPort><ProxyAuthReq>1</ProxyAuthReq><Site>svc.example</Site><URL>qb/a</URL>
            </InternetConnections>)",
         1, u"svc.example", u"qb/a", true, u"px", u"8080", 1},
        {"lower-case enabled", R"(<InternetConnections><ProxyEnabled>enabled</ProxyEnabled><ProxyServer>px</ProxyServer>
            <Site>s</Site></InternetConnections>)",
         0, u"s", Unset(), false},
        {"no Site or URL", "<InternetConnections/>", 0, Unset(), Unset(), false},
        {"renamed path", "<InternetConnections><URL>qb/zembrik_ng</URL></InternetConnections>", 0, Unset(),
         u"qb/zembrik_sc", false},
        {"wrong root", "<Other><Site>s</Site><ProxyEnabled>Enabled</ProxyEnabled></Other>", 0, Unset(), Unset(), false},
        {"not xml", "<InternetConnections>", 0, Unset(), Unset(), false},
        {"long values cut",
         "<InternetConnections><Site>" + longHost +
             "</Site><ProxyEnabled>Enabled</ProxyEnabled><ProxyPort>123456789012</ProxyPort></InternetConnections>",
         1, std::u16string(40, u'h'), Unset(), true, u"", u"123456789", 0},
        {"auth not a number", R"(<InternetConnections><ProxyEnabled>Enabled</ProxyEnabled>
            <ProxyAuthReq>yes</ProxyAuthReq></InternetConnections>)",
         1, Unset(), Unset(), true, u"", u"", 0},
        {"last one counts, https", R"(<InternetConnections><Site>a</Site><Site>b</Site><Scheme>https</Scheme>
            </InternetConnections>)",
         0, u"b", Unset(), false, u"", u"", 0, "https"},
    };
    test::TempWorkDir dir;
    for (const FileCase& c : cases) {
        ASSERT_TRUE(WriteFileAtomically("InternetConnections.xml", c.xml).ok);
        ServiceEndpoint endpoint;
        // Puts the unset text into host and path, which the rows without Site or URL expect to
        // find again after the read.
        ResetServiceEndpoint(endpoint);
        ListRegistry lists;
        // Starts out set on purpose, so that a null pointer afterwards shows that the read removed
        // it because the proxy is off.
        lists.CurrentInternetSettings = NewInternetSettings();
        EXPECT_EQ(ReadInternetConnections("InternetConnections.xml", endpoint, lists), c.result) << c.name;
        EXPECT_EQ(endpoint.ServiceHost.str(), c.host) << c.name;
        EXPECT_EQ(endpoint.ServicePath.str(), c.path) << c.name;
        EXPECT_EQ(endpoint.Scheme, c.scheme) << c.name;
        // An assertion that stops the test, because the checks below dereference the pointer.
        ASSERT_EQ(lists.CurrentInternetSettings != nullptr, c.proxy) << c.name;
        if (c.proxy) {
            EXPECT_EQ(lists.CurrentInternetSettings->ProxyServer.str(), c.proxyServer) << c.name;
            EXPECT_EQ(lists.CurrentInternetSettings->ProxyPort.str(), c.proxyPort) << c.name;
            EXPECT_EQ(lists.CurrentInternetSettings->ProxyAuthReq, c.authReq) << c.name;
        }
    }
}

TEST(ServiceEndpoint, DefaultsNameAReservedHost)
{
    ServiceEndpoint e;
    SetDefaultServiceEndpoint(e);
    // The top-level name "invalid" is reserved and never resolves, so unconfigured defaults cannot
    // reach a real server.
    EXPECT_TRUE(e.ServiceHost.str().ends_with(u".invalid"));
    EXPECT_EQ(e.ServicePath.str(), u"qb/zembrik");
    // The session value tries to add a second cmd parameter. With '&' and '=' escaped it stays a
    // single value.
    EXPECT_EQ(ServiceQueryUrl(e, {{"cmd", "schools"}, {"session_id", "x&cmd=y"}}),
              "http://service.zembrik.invalid/qb/zembrik?cmd=schools&session_id=x%26cmd%3dy");
    // The slashes are escaped, so the session remains one path segment and its ".." cannot climb
    // to another path.
    EXPECT_EQ(ServiceSessionUrl(e, u"s/../1"), "http://service.zembrik.invalid/qb/zembrik/s%2f..%2f1");
    // A blank and a slash cannot be part of a host name; the URL is refused with an exception
    // instead of being built.
    e.ServiceHost = u"bad host/x";
    EXPECT_THROW(ServiceQueryUrl(e, {}), WebError);
}

TEST(PrepareHttpClient, PortMustBeANumberAndCredentialsOnlyWhenAsked)
{
    // The loopback service plays the proxy here. The requested host ends in ".invalid" and cannot
    // resolve, so an answer proves that the request went through the proxy.
    test::LoopbackService proxy;
    proxy.requireProxyAuth("u:p");
    proxy.onGet("x", {test::XmlReply("<A/>")});
    HttpClient client(HttpClientOptions{});
    InternetSettings s;
    s.ProxyEnabled = 1;
    s.ProxyServer = u"127.0.0.1";
    // Covers an empty port, digits followed by a letter and no digits at all. "80x" must not pass
    // as 80.
    for (const char16_t* bad : {u"", u"80x", u"x"}) {
        s.ProxyPort = bad;
        EXPECT_THROW(PrepareHttpClient(client, &s, NetworkLimits{}), WebError);
    }
    const std::string port = std::to_string(proxy.port());
    s.ProxyPort.setUtf8(port);
    s.ProxyUsername = u"u";
    s.ProxyPassword = u"p";
    HttpRequest get;
    get.url = "http://svc.invalid/qb?cmd=x";
    PrepareHttpClient(client, &s, NetworkLimits{});
    // 407 is the status for missing proxy credentials. User name and password are already filled
    // in, but they are not sent until ProxyAuthReq is set to 1.
    EXPECT_EQ(client.perform(get).httpStatus, 407);
    s.ProxyAuthReq = 1;
    PrepareHttpClient(client, &s, NetworkLimits{});
    EXPECT_TRUE(client.perform(get).ok);
    // Without settings the client keeps its proxy.
    PrepareHttpClient(client, nullptr, NetworkLimits{});
    EXPECT_TRUE(client.perform(get).ok);
}

// The request limits are settings of InternetConnections.xml; what is
// missing or unusable keeps its default, and the connection phase is short.
TEST(ReadInternetConnections, RequestLimitsAreSettings)
{
    // Each limit falls back on its own. Zero, a negative number and text all give the default,
    // while a single good value is used beside the defaults of the other two. Blanks around a
    // number are accepted. The default size, 64 << 20, is 67108864 bytes.
    struct Case {
        std::string elements;
        long connect, total;
        std::int64_t bytes;
    } cases[] = {
        {"", 15000, 600000, std::int64_t{64} << 20},
        {"<connectTimeoutMs>300</connectTimeoutMs><totalTimeoutMs>90000</totalTimeoutMs>"
         "<maxReplyBytes>1048576</maxReplyBytes>",
         300, 90000, 1048576},
        {"<connectTimeoutMs>0</connectTimeoutMs><totalTimeoutMs>-5</totalTimeoutMs><maxReplyBytes>x</maxReplyBytes>",
         15000, 600000, std::int64_t{64} << 20},
        {"<totalTimeoutMs> 120000 </totalTimeoutMs>", 15000, 120000, std::int64_t{64} << 20},
    };
    test::TempWorkDir dir;
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileAtomically("InternetConnections.xml",
                                        "<InternetConnections><Site>s</Site>" + c.elements + "</InternetConnections>")
                        .ok);
        ServiceEndpoint endpoint;
        endpoint.limits.connectTimeoutMs = 1; // a value left from an earlier read does not stay
        ListRegistry lists;
        (void)ReadInternetConnections("InternetConnections.xml", endpoint, lists);
        EXPECT_EQ(endpoint.limits.connectTimeoutMs, c.connect) << c.elements;
        EXPECT_EQ(endpoint.limits.totalTimeoutMs, c.total) << c.elements;
        EXPECT_EQ(endpoint.limits.maxReplyBytes, c.bytes) << c.elements;
        // Follows the same numbers one step further, from the endpoint into the options the client
        // works with.
        HttpClient client(HttpClientOptions{});
        PrepareHttpClient(client, nullptr, endpoint.limits);
        EXPECT_EQ(client.options().connectTimeoutMs, c.connect) << c.elements;
        EXPECT_EQ(client.options().totalTimeoutMs, c.total) << c.elements;
        EXPECT_EQ(client.options().maxReplyBytes, c.bytes) << c.elements;
    }
}

// A service that takes the connection and never answers the TLS handshake
// ends at the connection phase's own limit, long before the request's.
TEST(PrepareHttpClient, AServiceThatNeverAnswersEndsAtTheConnectionLimit)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port stays 0, so the system picks a free one at bind; getsockname then writes the chosen
    // port back into this structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0); // never accepted: the kernel holds the connection
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    test::TempWorkDir dir;
    ASSERT_TRUE(WriteFileAtomically("InternetConnections.xml",
                                    "<InternetConnections><connectTimeoutMs>400</connectTimeoutMs>"
                                    "</InternetConnections>")
                    .ok);
    ServiceEndpoint endpoint;
    ListRegistry lists;
    (void)ReadInternetConnections("InternetConnections.xml", endpoint, lists);
    HttpClient client(HttpClientOptions{});
    PrepareHttpClient(client, nullptr, endpoint.limits);
    HttpRequest get;
    // https matters here: the TCP connection succeeds through the listen queue, and only the TLS
    // handshake is left waiting. The port is stored in network byte order, hence ntohs.
    get.url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/qb?cmd=login";
    // Bounds the test itself should the limit not hold.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    get.stop = stop;
    // Polls 200 times at 50 ms, so it cancels the request after about 10 seconds. It shares
    // ownership of the flag and leaves early once the flag is set.
    std::thread guard([stop] {
        for (int i = 0; i < 200 && !stop->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop->store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    const HttpReply reply = client.perform(get);
    const auto took = std::chrono::steady_clock::now() - start;
    // Set before the join; otherwise the join would wait for the rest of the guard's 10 seconds.
    stop->store(true);
    guard.join();
    ::close(listener);
    EXPECT_FALSE(reply.ok);
    // An error that mentions cancelling would mean that the guard ended the request and not the
    // connection limit.
    EXPECT_EQ(reply.error.find("cancel"), std::string::npos) << reply.error;
    // Leaves a loaded machine plenty of room above the 400 ms limit, yet stays below both the
    // guard's 10 seconds and the default connection limit of 15.
    EXPECT_LT(took, std::chrono::seconds(5));
}

} // namespace
} // namespace zembrik
