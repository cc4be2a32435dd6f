#pragma once
// One named HTTP client of the program (LoginHTTP, ResultsHTTP, ...) on
// libcurl. A client serves one request at a time: either on the calling
// thread (Perform) or on its own worker (Start), whose events and
// completion reach a QObject's thread by queued calls and are dropped when
// that object is gone. Cookies live as long as the client. Redirects are
// followed to http and https only, at most maxRedirects times. Passwords and
// the request address never reach an error text; verbose output stays off.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zembrik {

struct HttpClientOptions {
    std::string name;
    // Extra request headers besides Accept and User-Agent, "Name: value".
    std::vector<std::string> headers;
    long maxRedirects = 35;
    long connectTimeoutMs = 600000;
    // A transfer slower than lowSpeedBytes per second for lowSpeedSeconds is
    // ended as a failure (the stall limit).
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 60;
    // The whole request, connection included, ends after this long: a server
    // that trickles bytes passes the stall limit. Long enough for the largest
    // download on a slow line.
    long totalTimeoutMs = 600000;
    // A reply growing past this many bytes is refused while it is read.
    std::int64_t maxReplyBytes = std::int64_t{64} << 20;
    // Certificates trusted for https besides the system store; empty for none.
    std::string caFile;
};

struct HttpProxy {
    std::string host; // empty: direct connection
    long port = 0;
    bool basicAuth = false;
    std::string user;
    std::string password;
};

struct HttpRequest {
    std::string url;
    bool post = false;
    std::string body;
    // The caller's own stop: ends the request when set, before or during it.
    // Unlike cancel(), a new request does not clear it, so a stop that comes
    // just before the request starts is not lost.
    std::shared_ptr<const std::atomic<bool>> stop;
};

// The limit that ended a request, if one did.
enum class HttpLimit { None, Total, Stall, Size };

struct HttpReply {
    bool ok = false;
    long httpStatus = 0;
    std::string body;
    // Why the request failed; names neither the address nor a secret.
    std::string error;
    HttpLimit limit = HttpLimit::None;
};

// The client's course, as the status texts need it.
struct HttpEvent {
    enum class Kind { Connected, Disconnected, Status, Work };
    // Status codes.
    static constexpr int kResolving = 0, kConnecting = 1, kConnected = 2, kDisconnected = 4, kStatusText = 5;
    Kind kind = Kind::Status;
    int status = 0;
    int workMode = 0; // 0 read, 1 write
    std::int64_t count = 0;
    // With Work: the size the other side announced, 0 when it did not.
    std::int64_t total = 0;
};

using HttpEventSink = std::function<void(const HttpEvent&)>;

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options);
    ~HttpClient(); // cancels and waits for a running request
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientOptions& options() const { return options_; }
    void setConnectTimeoutMs(long ms);
    void setLowSpeed(long bytesPerSecond, long seconds);
    void setLimits(long totalTimeoutMs, std::int64_t maxReplyBytes);
    void setCaFile(std::string path);
    // Kept for later requests until set again.
    void setProxy(HttpProxy proxy);

    bool busy() const { return busy_.load(); }

    // Runs the request on the calling thread; events go to `events` there.
    // A second request while one runs fails at once ("busy").
    HttpReply perform(const HttpRequest& request, const HttpEventSink& events = {});

    // Runs the request on the client's worker. Events and the reply are
    // queued to `context`'s thread and dropped if `context` is destroyed
    // first. `onWorker`, when given, works on the reply on the worker before
    // it is queued (deciphering, parsing). False (nothing started) while
    // another request runs.
    bool start(const HttpRequest& request, QObject* context, std::function<void(HttpReply)> done,
               std::function<void(HttpEvent)> events = {}, std::function<void(HttpReply&)> onWorker = {});

    // Ends the running request (it completes as failed "cancelled").
    void cancel() { cancel_.store(true); }

private:
    HttpReply run(const HttpRequest& request, const HttpEventSink& events);

    HttpClientOptions options_;
    HttpProxy proxy_;
    mutable std::mutex settings_;
    void* curl_ = nullptr; // CURL*, used by one request at a time
    std::atomic<bool> busy_{false};
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

// "scheme://host/path?key=value&..." with the values percent-encoded; empty
// when libcurl refuses the host or the parts.
std::string BuildHttpUrl(std::string_view scheme, std::string_view host, const std::vector<std::string>& pathSegments,
                         const std::vector<std::pair<std::string, std::string>>& query);

} // namespace zembrik
