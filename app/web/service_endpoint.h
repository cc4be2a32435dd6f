#pragma once
// Where the web service is and how a client reaches it: host, path and
// scheme, the proxy settings of InternetConnections.xml, and the preparation
// every requester makes right before its request.

#include "model/list_registry.h"
#include "model/wtext.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace zembrik {

class HttpClient;
struct HttpClientOptions;

// A request that could not be prepared or carried out.
class WebError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reply that arrived whole but cannot be taken in; `detail` tells the
// user why. A walk throws it like a WebError.
class DamagedReply : public WebError {
public:
    DamagedReply(const std::string& what, std::u16string detail) : WebError(what), detail(std::move(detail)) {}
    std::u16string detail;
};

// The limits of every request to the service: the connection phase (name
// lookup, connect, TLS), so that a login to a service that cannot be reached
// goes offline soon; the whole request; the reply's size. InternetConnections.xml
// may set each ("connectTimeoutMs", "totalTimeoutMs", "maxReplyBytes"); a
// value that is not a whole number above 0 keeps the default.
struct NetworkLimits {
    long connectTimeoutMs = 15000;
    long totalTimeoutMs = 600000;
    std::int64_t maxReplyBytes = std::int64_t{64} << 20;
};

struct ServiceEndpoint {
    WText<41> ServiceHost;
    WText<41> ServicePath;
    // "http" unless InternetConnections.xml says "https".
    std::string Scheme = "http";
    // The host of the answer-sheet pictures ("MediaHost" of
    // InternetConnections.xml); none real until the owner names it.
    std::string MediaHost = "media.zembrik.invalid";
    NetworkLimits limits;
};

// Host and path before any setting is read.
inline constexpr std::u16string_view kUnsetServiceText = u"1234567890123456789012345678901234567890";
// The host used when no file names one, until the owner names the service's.
inline constexpr std::u16string_view kDefaultServiceHost = u"service.zembrik.invalid";
inline constexpr std::u16string_view kDefaultServicePath = u"qb/zembrik";

// The program's endpoint (set on the UI thread at login, read afterwards).
ServiceEndpoint& CurrentServiceEndpoint();

// Both texts at their unset value, http.
void ResetServiceEndpoint(ServiceEndpoint& endpoint);
// The built-in defaults for a missing InternetConnections.xml.
void SetDefaultServiceEndpoint(ServiceEndpoint& endpoint, std::u16string_view host = kDefaultServiceHost);

// Reads InternetConnections.xml into the endpoint and the registry's proxy
// settings (replaced whatever the file holds). 1 when the proxy ends up
// enabled, else 0. An unreadable file or another root leaves host and path
// untouched and no proxy in force.
int ReadInternetConnections(const std::filesystem::path& file, ServiceEndpoint& endpoint, ListRegistry& lists);

// What the login dialog's creation does: InternetConnections.xml in `dbDir`
// when it exists, else the built-in defaults.
void LoadServiceEndpoint(const std::filesystem::path& dbDir, ServiceEndpoint& endpoint, ListRegistry& lists);

// The form settings of LoginHTTP and TemplatesHTTP.
HttpClientOptions LoginHttpOptions(std::string name = "LoginHTTP");

// Applies the proxy settings in force (none: the client's proxy stays as it
// is) and the limits. Throws WebError when the proxy port is not a decimal
// number.
void PrepareHttpClient(HttpClient& client, const InternetSettings* settings, const NetworkLimits& limits);

// http(s)://host/path?key=value... with every part encoded; throws WebError
// when the address cannot be built (a host libcurl refuses).
std::string ServiceQueryUrl(const ServiceEndpoint& endpoint,
                            const std::vector<std::pair<std::string, std::string>>& query);
// http(s)://host/path/sessionId, the session id one encoded segment.
std::string ServiceSessionUrl(const ServiceEndpoint& endpoint, std::u16string_view sessionId);

} // namespace zembrik
