#include "web/service_endpoint.h"

#include "model/atomic_file.h"
#include "platform/http_client.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

std::u16string Unset() { return std::u16string(kUnsetServiceText); }

struct FileCase {
    std::string name;
    std::string xml;
    int result;
    std::u16string host;
    std::u16string path;
    bool proxy;
    std::u16string proxyServer = {};
    std::u16string proxyPort = {};
    int authReq = 0;
    std::string scheme = "http";
};

TEST(ReadInternetConnections, FilesTable)
{
    const std::string longHost(60, 'h');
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
        ResetServiceEndpoint(endpoint);
        ListRegistry lists;
        lists.CurrentInternetSettings = NewInternetSettings();
        EXPECT_EQ(ReadInternetConnections("InternetConnections.xml", endpoint, lists), c.result) << c.name;
        EXPECT_EQ(endpoint.ServiceHost.str(), c.host) << c.name;
        EXPECT_EQ(endpoint.ServicePath.str(), c.path) << c.name;
        EXPECT_EQ(endpoint.Scheme, c.scheme) << c.name;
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
    EXPECT_TRUE(e.ServiceHost.str().ends_with(u".invalid"));
    EXPECT_EQ(e.ServicePath.str(), u"qb/zembrik");
    EXPECT_EQ(ServiceQueryUrl(e, {{"cmd", "schools"}, {"session_id", "x&cmd=y"}}),
              "http://service.zembrik.invalid/qb/zembrik?cmd=schools&session_id=x%26cmd%3dy");
    EXPECT_EQ(ServiceSessionUrl(e, u"s/../1"), "http://service.zembrik.invalid/qb/zembrik/s%2f..%2f1");
    e.ServiceHost = u"bad host/x";
    EXPECT_THROW(ServiceQueryUrl(e, {}), WebError);
}

TEST(PrepareHttpClient, PortMustBeANumberAndCredentialsOnlyWhenAsked)
{
    test::LoopbackService proxy;
    proxy.requireProxyAuth("u:p");
    proxy.onGet("x", {test::XmlReply("<A/>")});
    HttpClient client(HttpClientOptions{});
    InternetSettings s;
    s.ProxyEnabled = 1;
    s.ProxyServer = u"127.0.0.1";
    for (const char16_t* bad : {u"", u"80x", u"x"}) {
        s.ProxyPort = bad;
        EXPECT_THROW(PrepareHttpClient(client, &s), WebError);
    }
    const std::string port = std::to_string(proxy.port());
    s.ProxyPort.setUtf8(port);
    s.ProxyUsername = u"u";
    s.ProxyPassword = u"p";
    HttpRequest get;
    get.url = "http://svc.invalid/qb?cmd=x";
    PrepareHttpClient(client, &s);
    EXPECT_EQ(client.perform(get).httpStatus, 407);
    s.ProxyAuthReq = 1;
    PrepareHttpClient(client, &s);
    EXPECT_TRUE(client.perform(get).ok);
    // Without settings the client keeps its proxy.
    PrepareHttpClient(client, nullptr);
    EXPECT_TRUE(client.perform(get).ok);
}

} // namespace
} // namespace zembrik
