/*
 * Turns the settings file into what a request needs: an address, limits and a proxy.
 * ReadInternetConnections parses the file into a ServiceEndpoint and the registry's proxy object,
 * and LoadServiceEndpoint chooses between that file and the built-in defaults. The URL builders
 * split the stored path into segments for BuildHttpUrl, while PrepareHttpClient puts limits and
 * proxy on a client. CurrentServiceEndpoint hands out one shared object without a lock, so it has
 * to be filled before other threads read it.
 */
#include "web/service_endpoint.h"

#include "platform/http_client.h"

#include <tinyxml2.h>

#include <charconv>

namespace zembrik {

namespace {

std::u16string ElementText(const tinyxml2::XMLElement* e)
{
    // An element with child elements counts as empty, so nested markup is not taken as a setting's
    // value.
    if (e->FirstChildElement()) return {};
    const char* text = e->GetText();
    return text ? Utf8ToUtf16(text) : std::u16string();
}

std::vector<std::string> PathSegments(const ServiceEndpoint& endpoint)
{
    std::vector<std::string> segments;
    const std::string path = endpoint.ServicePath.utf8();
    std::size_t start = 0;
    // Empty segments are dropped, so "/qb//zembrik/" gives "qb" and "zembrik". When no slash
    // follows, the end of the text serves as one; start then passes size() and ends the loop.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) segments.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return segments;
}

// Leading and trailing blanks allowed, as a number typed into a file.
bool ParseDecimal(std::string_view text, long& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so end must be the end of the text:
    // "80a" is refused, as are an empty text and a number too large for long.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// A limit typed into the file: a whole number above 0, else the default stays.
bool PositiveSetting(std::u16string_view text, long& value)
{
    long read = 0;
    if (!ParseDecimal(Utf16ToUtf8(text), read) || read < 1) return false;
    value = read;
    return true;
}

} // namespace

ServiceEndpoint& CurrentServiceEndpoint()
{
    static ServiceEndpoint endpoint = [] {
        ServiceEndpoint e;
        ResetServiceEndpoint(e);
        return e;
    }();
    return endpoint;
}

void ResetServiceEndpoint(ServiceEndpoint& endpoint)
{
    endpoint.ServiceHost = kUnsetServiceText;
    endpoint.ServicePath = kUnsetServiceText;
    endpoint.Scheme = "http";
    endpoint.limits = {};
}

void SetDefaultServiceEndpoint(ServiceEndpoint& endpoint, std::u16string_view host)
{
    endpoint.ServiceHost = host;
    endpoint.ServicePath = kDefaultServicePath;
    endpoint.Scheme = "http";
    endpoint.limits = {};
}

int ReadInternetConnections(const std::filesystem::path& file, ServiceEndpoint& endpoint, ListRegistry& lists)
{
    // The old proxy settings go before the file is opened, so a failed read ends with no proxy
    // instead of the previous one. The pointer is cleared because the returns below would
    // otherwise leave it dangling.
    delete lists.CurrentInternetSettings;
    lists.CurrentInternetSettings = nullptr;

    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS) return 0;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::string_view(root->Name()) != "InternetConnections") return 0;

    // Limits return to their defaults once the root is accepted, so one absent from the file is
    // not inherited from an earlier read. Host, path and scheme are not reset: an absent element
    // leaves the earlier value.
    endpoint.limits = {};
    InternetSettings* s = NewInternetSettings();
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Name();
        const std::u16string text = ElementText(e);
        if (name == "ProxyEnabled") {
            s->ProxyEnabled = text == u"Enabled" ? 1 : 0;
        } else if (name == "ProxyServer") {
            s->ProxyServer = text;
        } else if (name == "ProxyPort") {
            s->ProxyPort = text;
        } else if (name == "ProxyUsername") {
            s->ProxyUsername = text;
        } else if (name == "ProxyPassword") {
            s->ProxyPassword = text;
        } else if (name == "ProxyAuthReq") {
            // Not a whole number: no authentication asked.
            long value = 0;
            s->ProxyAuthReq = ParseDecimal(Utf16ToUtf8(text), value) ? static_cast<int>(value != 0) : 0;
        } else if (name == "Site") {
            endpoint.ServiceHost = text;
        } else if (name == "URL") {
            endpoint.ServicePath = text == u"qb/zembrik_ng" ? std::u16string(u"qb/zembrik_sc") : text;
        } else if (name == "Scheme") {
            endpoint.Scheme = text == u"https" ? "https" : "http";
        } else if (name == "MediaHost" && !text.empty()) {
            endpoint.MediaHost = Utf16ToUtf8(text);
        } else if (name == "connectTimeoutMs") {
            PositiveSetting(text, endpoint.limits.connectTimeoutMs);
        } else if (name == "totalTimeoutMs") {
            PositiveSetting(text, endpoint.limits.totalTimeoutMs);
        } else if (name == "maxReplyBytes") {
            long bytes = 0;
            // PositiveSetting takes a long while the field has 64 bits, hence the detour; a number
            // too large for long keeps the default.
            if (PositiveSetting(text, bytes)) endpoint.limits.maxReplyBytes = bytes;
        }
    }
    // Without an enabled proxy the object is dropped and the registry stays at null, but the host,
    // path and limits just read remain in force. The 0 returned here is therefore no sign of
    // failure.
    if (!s->ProxyEnabled) {
        delete s;
        return 0;
    }
    lists.CurrentInternetSettings = s;
    return 1;
}

void LoadServiceEndpoint(const std::filesystem::path& dbDir, ServiceEndpoint& endpoint, ListRegistry& lists)
{
    const auto file = dbDir / "InternetConnections.xml";
    std::error_code ec;
    // An empty dbDir would make the name relative to the current directory, so it goes to the
    // defaults. A check that ends in an error counts as no file.
    if (!dbDir.empty() && std::filesystem::exists(file, ec)) {
        (void)ReadInternetConnections(file, endpoint, lists);
        return;
    }
    delete lists.CurrentInternetSettings;
    lists.CurrentInternetSettings = nullptr;
    SetDefaultServiceEndpoint(endpoint);
}

HttpClientOptions LoginHttpOptions(std::string name)
{
    HttpClientOptions o;
    o.name = std::move(name);
    o.headers = {"Content-Type: application/x-www-form-urlencoded", "Accept-Charset: utf-8", "Accept-Encoding: utf-8"};
    return o;
}

void PrepareHttpClient(HttpClient& client, const InternetSettings* settings, const NetworkLimits& limits)
{
    // Set before the early return, so the limits hold without a proxy too.
    client.setConnectTimeoutMs(limits.connectTimeoutMs);
    client.setLimits(limits.totalTimeoutMs, limits.maxReplyBytes);
    if (!settings) return;
    long port = 0;
    if (!ParseDecimal(settings->ProxyPort.utf8(), port) || port < 0 || port > 65535)
        throw WebError("the proxy port is not a number");
    HttpProxy proxy;
    proxy.host = settings->ProxyServer.utf8();
    proxy.port = port;
    proxy.basicAuth = settings->ProxyAuthReq != 0;
    if (proxy.basicAuth) {
        proxy.user = settings->ProxyUsername.utf8();
        proxy.password = settings->ProxyPassword.utf8();
    }
    client.setProxy(std::move(proxy));
}

std::string ServiceQueryUrl(const ServiceEndpoint& endpoint,
                            const std::vector<std::pair<std::string, std::string>>& query)
{
    std::string url = BuildHttpUrl(endpoint.Scheme, endpoint.ServiceHost.utf8(), PathSegments(endpoint), query);
    if (url.empty()) throw WebError("the service address is not valid");
    return url;
}

std::string ServiceSessionUrl(const ServiceEndpoint& endpoint, std::u16string_view sessionId)
{
    std::vector<std::string> segments = PathSegments(endpoint);
    // Added after the path was split, so a slash inside the id does not cut it into two segments.
    segments.push_back(Utf16ToUtf8(sessionId));
    std::string url = BuildHttpUrl(endpoint.Scheme, endpoint.ServiceHost.utf8(), segments, {});
    if (url.empty()) throw WebError("the service address is not valid");
    return url;
}

} // namespace zembrik
