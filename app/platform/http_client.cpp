/*
 * Runs one HTTP request at a time over a single libcurl handle, on the caller's thread (perform)
 * or on a worker (start). Both claim busy_, wait for an earlier worker, clear cancel_ and call
 * run. That copies the settings, sets up the handle and shares a Transfer with the callbacks,
 * which collect the body, report events and end the transfer on a limit or a cancel. Afterwards
 * run turns curl's result and the limit that was hit into one HttpReply. BuildHttpUrl needs no
 * client.
 */
#include "platform/http_client.h"

#include "common/ascii_case.h"

#include <QMetaObject>

#include <curl/curl.h>

#include <chrono>
#include <cstring>

namespace zembrik {

namespace {

// A local static is initialised once even when threads arrive together, so both the constructor
// and BuildHttpUrl can call this.
void GlobalInitOnce()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// Lives on run's stack for one transfer. curl calls the callbacks on the thread inside
// curl_easy_perform, so only the two flags, which other threads may set, are atomic. The pointers
// own nothing.
struct Transfer {
    std::string body;
    std::int64_t maxBytes = 0;
    std::chrono::steady_clock::time_point deadline;
    HttpLimit limit = HttpLimit::None;
    const HttpEventSink* events = nullptr;
    std::atomic<bool>* cancel = nullptr;
    const std::atomic<bool>* stop = nullptr;
    curl_off_t lastRead = -1;
    curl_off_t lastWrite = -1;
    bool connected = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    // Tested before appending, so the body never grows past maxBytes: with 900 bytes held and a
    // limit of 1000, a block of 100 fits and one of 101 ends the transfer.
    if (static_cast<std::int64_t>(t.body.size() + size * count) > t.maxBytes) {
        t.limit = HttpLimit::Size;
        return 0; // ends the transfer
    }
    t.body.append(data, size * count);
    return size * count;
}

void Emit(Transfer& t, HttpEvent e)
{
    if (t.events && *t.events) (*t.events)(e);
}

// curl calls this regularly, even while no bytes move, so a cancel or the deadline is noticed on a
// silent connection too. A non-zero return aborts the transfer.
int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto& t = *static_cast<Transfer*>(user);
    if (t.cancel->load() || (t.stop != nullptr && t.stop->load())) return 1;
    if (std::chrono::steady_clock::now() >= t.deadline) {
        // A cancel aborts with the same curl code; the limit is what lets run tell the two apart.
        t.limit = HttpLimit::Total;
        return 1;
    }
    // Idle calls repeat the same counts, so only a changed count above zero becomes an event.
    if (ulnow != t.lastWrite && ulnow > 0) {
        t.lastWrite = ulnow;
        Emit(t, {HttpEvent::Kind::Work, 0, 1, static_cast<std::int64_t>(ulnow), static_cast<std::int64_t>(ultotal)});
    }
    if (dlnow != t.lastRead && dlnow > 0) {
        t.lastRead = dlnow;
        Emit(t, {HttpEvent::Kind::Work, 0, 0, static_cast<std::int64_t>(dlnow), static_cast<std::int64_t>(dltotal)});
    }
    return 0;
}

// Called once a connection stands, before the request goes out.
int OnConnected(void* user, char*, char*, int, int)
{
    auto& t = *static_cast<Transfer*>(user);
    // A redirect brings a further request and calls this again; the flag keeps it to one
    // Connected, matching the one Disconnected that run sends.
    if (!t.connected) {
        t.connected = true;
        Emit(t, {HttpEvent::Kind::Status, HttpEvent::kConnected, 0, 0});
        Emit(t, {HttpEvent::Kind::Connected, 0, 0, 0});
    }
    return CURL_PREREQFUNC_OK;
}

// Names under the reserved "invalid" domain never resolve, so they fail at
// once without asking a name server.
bool IsReservedInvalidHost(const std::string& url)
{
    CURLU* u = curl_url();
    if (!u) return false;
    char* host = nullptr;
    bool reserved = false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
        std::string h(host);
        while (!h.empty() && h.back() == '.') h.pop_back();
        // The length test asks for a label before the eight characters of ".invalid": "a.invalid"
        // matches with nine. The bare name is covered by the first comparison.
        reserved = AsciiEqualsIgnoreCase(h, "invalid") || (h.size() > 8 && AsciiEndsWithIgnoreCase(h, ".invalid"));
    }
    curl_free(host);
    curl_url_cleanup(u);
    return reserved;
}

struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options))
{
    GlobalInitOnce();
    // On failure curl_ is null, and run answers each request with an error.
    curl_ = curl_easy_init();
}

HttpClient::~HttpClient()
{
    cancel();
    // The worker uses the handle and other members until it ends, so the join has to come before
    // the cleanup.
    if (worker_.joinable()) worker_.join();
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

void HttpClient::setConnectTimeoutMs(long ms)
{
    // run copies the settings under this lock, so a change made during a transfer counts from the
    // next request on.
    std::lock_guard lock(settings_);
    options_.connectTimeoutMs = ms;
}

void HttpClient::setLowSpeed(long bytesPerSecond, long seconds)
{
    std::lock_guard lock(settings_);
    options_.lowSpeedBytes = bytesPerSecond;
    options_.lowSpeedSeconds = seconds;
}

void HttpClient::setLimits(long totalTimeoutMs, std::int64_t maxReplyBytes)
{
    std::lock_guard lock(settings_);
    options_.totalTimeoutMs = totalTimeoutMs;
    options_.maxReplyBytes = maxReplyBytes;
}

void HttpClient::setCaFile(std::string path)
{
    std::lock_guard lock(settings_);
    options_.caFile = std::move(path);
}

void HttpClient::setProxy(HttpProxy proxy)
{
    std::lock_guard lock(settings_);
    proxy_ = std::move(proxy);
}

HttpReply HttpClient::perform(const HttpRequest& request, const HttpEventSink& events)
{
    bool expected = false;
    // Test and claim are one atomic step, so of two callers only one goes on; the other gets
    // "busy" at once instead of waiting.
    if (!busy_.compare_exchange_strong(expected, true)) return {false, 0, {}, "busy"};
    // The worker clears busy_ shortly before its thread ends, so it may still need joining. The id
    // test keeps a call made on the worker from joining itself.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
    // Cleared only after the claim; otherwise a refused call would wipe out the cancel of the
    // request still running.
    cancel_.store(false);
    HttpReply reply = run(request, events);
    busy_.store(false);
    return reply;
}

bool HttpClient::start(const HttpRequest& request, QObject* context, std::function<void(HttpReply)> done,
                       std::function<void(HttpEvent)> events, std::function<void(HttpReply&)> onWorker)
{
    bool expected = false;
    if (!busy_.compare_exchange_strong(expected, true)) return false;
    // Assigning to a std::thread that is still joinable terminates the program.
    if (worker_.joinable()) worker_.join();
    cancel_.store(false);
    // Turns null once the context is deleted, and then nothing more is posted. With a null context
    // neither events nor done is called, but onWorker still runs.
    QPointer<QObject> target(context);
    worker_ = std::thread(
        [this, request, target, done = std::move(done), events = std::move(events), onWorker = std::move(onWorker)] {
            HttpEventSink sink;
            if (events) {
                sink = [target, events](const HttpEvent& e) {
                    if (target)
                        QMetaObject::invokeMethod(
                            target.data(), [events, e] { events(e); }, Qt::QueuedConnection);
                };
            }
            HttpReply reply = run(request, sink);
            // Runs on the worker and may change the reply before done sees it. busy_ is still set,
            // so a start from in here is refused.
            if (onWorker) onWorker(reply);
            // Cleared before done is posted, so that done can start the next request itself.
            busy_.store(false);
            if (target)
                QMetaObject::invokeMethod(
                    target.data(), [done, reply = std::move(reply)] { done(reply); }, Qt::QueuedConnection);
        });
    return true;
}

HttpReply HttpClient::run(const HttpRequest& request, const HttpEventSink& events)
{
    HttpClientOptions o;
    HttpProxy proxy;
    {
        // Copies keep the lock short: the setters need not wait for the transfer to end.
        std::lock_guard lock(settings_);
        o = options_;
        proxy = proxy_;
    }
    HttpReply reply;
    CURL* c = static_cast<CURL*>(curl_);
    if (!c) {
        reply.error = "HTTP client unavailable";
        return reply;
    }
    // Behind a proxy it is the proxy that looks up the name, so the shortcut is for direct
    // requests only.
    if (proxy.host.empty() && IsReservedInvalidHost(request.url)) {
        reply.error = curl_easy_strerror(CURLE_COULDNT_RESOLVE_HOST);
        return reply;
    }
    if (request.stop != nullptr && request.stop->load()) {
        reply.error = "cancelled";
        return reply;
    }
    Transfer t;
    t.events = &events;
    t.cancel = &cancel_;
    t.maxBytes = o.maxReplyBytes;
    // One deadline for the whole request, redirects included, on a clock that changes of the
    // system time don't move.
    t.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.totalTimeoutMs);
    t.stop = request.stop.get();

    curl_easy_reset(c); // keeps the cookies and open connections
    // Keeps libcurl from using signals for its timeouts, which would not suit a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Holds a redirect to the same two schemes, so a server can't lead the client to a file URL.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, o.maxRedirects);
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, o.lowSpeedBytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, o.lowSpeedSeconds);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // The two checks complement each other: this one tests the certificate's chain, the next that
    // it names the host asked for.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, o.caFile.c_str());

    // An empty proxy name keeps libcurl from taking one from the environment.
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.host.c_str());
    if (!proxy.host.empty()) {
        curl_easy_setopt(c, CURLOPT_PROXYPORT, proxy.port);
        if (proxy.basicAuth) {
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
        }
    }

    curl_slist* raw = curl_slist_append(nullptr, "Accept: text/html, */*");
    for (const std::string& h : o.headers) raw = curl_slist_append(raw, h.c_str());
    // A name with nothing after the colon removes the header. curl would otherwise announce larger
    // posts with it and wait for the server's go-ahead.
    raw = curl_slist_append(raw, "Expect:");
    // curl keeps only the pointer, so the list must outlive the transfer; it is detached from the
    // handle below before it is freed.
    std::unique_ptr<curl_slist, SlistDeleter> headers(raw);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    if (request.post) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // curl doesn't copy the body but reads it from the request while sending, so the request
        // must outlive the transfer; start captures a copy for that. The explicit size lets the
        // body hold zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default; without this line OnProgress would not run, and neither
    // cancel nor deadline would work.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);

    Emit(t, {HttpEvent::Kind::Status, HttpEvent::kResolving, 0, 0});
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.httpStatus);
    if (t.connected) {
        // Marks the end of the request; curl may keep the connection itself open for the next one.
        Emit(t, {HttpEvent::Kind::Status, HttpEvent::kDisconnected, 0, 0});
        Emit(t, {HttpEvent::Kind::Disconnected, 0, 0, 0});
    }
    // Let go of the secrets and the address the handle holds.
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, "");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);

    // curl gives one code for a failed connect and for a transfer that is too slow. Only the
    // latter, after OnConnected ran, is a stall; the former falls through to curl's own text.
    if (t.limit == HttpLimit::None && rc == CURLE_OPERATION_TIMEDOUT && t.connected) t.limit = HttpLimit::Stall;
    reply.limit = t.limit;
    // The limits come before rc, since curl sees them only as a write error or an abort by
    // callback.
    if (t.limit == HttpLimit::Total) {
        reply.error = "total timeout: the request took longer than " + std::to_string(o.totalTimeoutMs) + " ms";
    } else if (t.limit == HttpLimit::Stall) {
        reply.error = "stall timeout: the transfer stayed below " + std::to_string(o.lowSpeedBytes) + " bytes/s for " +
                      std::to_string(o.lowSpeedSeconds) + " s";
    } else if (t.limit == HttpLimit::Size) {
        reply.error = "the reply is larger than " + std::to_string(o.maxReplyBytes) + " bytes";
        t.body.clear();
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        reply.error = "cancelled";
    } else if (rc != CURLE_OK) {
        reply.error = curl_easy_strerror(rc);
    } else if (reply.httpStatus >= 300) {
        // Redirects are followed, so a 3xx that arrives here is one curl did not follow, such as
        // 304.
        reply.error = "HTTP status " + std::to_string(reply.httpStatus);
    } else {
        reply.ok = true;
    }
    // Only the size limit empties the body; after other errors the caller still gets what arrived,
    // such as the page of a 404.
    reply.body = std::move(t.body);
    return reply;
}

// Gives an empty string when curl refuses one of the parts.
std::string BuildHttpUrl(std::string_view scheme, std::string_view host, const std::vector<std::string>& pathSegments,
                         const std::vector<std::pair<std::string, std::string>>& query)
{
    GlobalInitOnce();
    CURLU* u = curl_url();
    if (!u) return {};
    std::string path;
    for (const std::string& s : pathSegments) {
        // Each segment is escaped by itself, so a slash inside it doesn't split the path: "a/b"
        // becomes "/a%2Fb".
        char* e = curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
        path += '/';
        if (e) path += e;
        curl_free(e);
    }
    const std::string schemeText(scheme);
    // A host may name its port.
    std::string hostText(host);
    std::string portText;
    // Only digits after the last colon are a port: "host:8080" splits into "host" and "8080". A
    // bracket after that colon means it belongs to an IPv6 address, so "[::1]" stays whole while
    // "[::1]:8080" splits.
    if (const auto colon = hostText.rfind(':');
        colon != std::string::npos && colon + 1 < hostText.size() && hostText.find(']', colon) == std::string::npos &&
        hostText.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        portText = hostText.substr(colon + 1);
        hostText.resize(colon);
    }
    bool ok = curl_url_set(u, CURLUPART_SCHEME, schemeText.c_str(), 0) == CURLUE_OK && !hostText.empty() &&
              curl_url_set(u, CURLUPART_HOST, hostText.c_str(), 0) == CURLUE_OK &&
              (portText.empty() || curl_url_set(u, CURLUPART_PORT, portText.c_str(), 0) == CURLUE_OK) &&
              curl_url_set(u, CURLUPART_PATH, path.empty() ? "/" : path.c_str(), 0) == CURLUE_OK;
    for (const auto& [key, value] : query) {
        if (!ok) break;
        std::string pair = key;
        pair += '=';
        pair += value;
        // curl puts the "&" between pairs and leaves the first "=" unescaped, so "a" with "b&c"
        // becomes "a=b%26c".
        ok = curl_url_set(u, CURLUPART_QUERY, pair.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) == CURLUE_OK;
    }
    std::string result;
    char* full = nullptr;
    if (ok && curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK) result = full;
    curl_free(full);
    curl_url_cleanup(u);
    return result;
}

} // namespace zembrik
