/*
 * Runs an httplib server on a thread of its own and answers with replies queued beforehand. GET
 * and POST both end in handle(), which logs the request, checks any proxy credentials, picks a
 * reply and sends it. The mutex guards the reply tables, served counts, credentials and log, which
 * the test's thread and the server's threads share. Replies must be queued before the client asks,
 * as a request with no match gets a 404. The free functions at the end build replies, find a port
 * without a listener and write a certificate for https.
 */
#include "support/loopback_service.h"

#include "model/cipher_text.h"
#include "model/utf.h"

#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace zembrik::test {

namespace {

// Takes the name after the first '<' that neither '?' nor '!' follows, which passes over an XML
// declaration. Text without one gives an empty name.
std::string RootName(const std::string& xml)
{
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos) {
        const char next = at + 1 < xml.size() ? xml[at + 1] : '\0';
        if (next != '?' && next != '!') break;
        ++at;
    }
    if (at == std::string::npos) return {};
    const std::size_t end = xml.find_first_of(" \t\r\n/>", at + 1);
    return xml.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

std::string Base64(const std::string& in)
{
    // Four characters for each group of three bytes begun, and one for the NUL that
    // EVP_EncodeBlock adds: 5 bytes need 4 * 2 + 1 = 9. It returns 8, without the NUL, so the
    // resize cuts that off.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

} // namespace

LoopbackService::LoopbackService(const LoopbackTls* tls, int port)
{
    if (tls)
        server_ = std::make_unique<httplib::SSLServer>(tls->certFile.c_str(), tls->keyFile.c_str());
    else
        server_ = std::make_unique<httplib::Server>();
    // Headers and body go out in separate writes; without this each reply
    // waits for the client's delayed acknowledgement.
    server_->set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(&req, &res); };
    server_->Get(".*", handler);
    // The body is read by the handler itself: httplib refuses a form body of
    // more than 8 KB when it reads one, and the uploads post chunks of any size.
    server_->Post(".*",
                  [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
                      // handle() looks for the body in req.body, which httplib leaves unfilled on
                      // this kind of route; the request is const, so a copy collects it.
                      httplib::Request whole = req;
                      whole.body.clear();
                      content([&whole](const char* data, std::size_t length) {
                          whole.body.append(data, length);
                          return true;
                      });
                      handle(&whole, &res);
                  });
    // Bound before the thread starts, so port() is right once the constructor returns. A failed
    // bind gives 0 for a named port and a negative number otherwise; the check below catches both.
    port_ = port > 0 ? (server_->bind_to_port("127.0.0.1", port) ? port : 0) : server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback service: no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only ends a server that already runs: one stopped before its
    // thread got that far would accept forever and the join would hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server_->is_running()) {
        thread_.detach();
        throw std::runtime_error("loopback service: did not start");
    }
}

LoopbackService::~LoopbackService()
{
    // Ends listen_after_bind(), without which the join would wait forever. The join must come
    // before the members go, since running handlers still use them.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void LoopbackService::onGet(const std::string& cmd, std::vector<LoopbackReply> replies)
{
    std::lock_guard lock(mutex_);
    gets_[cmd] = std::move(replies);
    // A new queue starts at its first reply, even when an older one under this key was partly
    // served.
    served_["GET " + cmd] = 0;
}

void LoopbackService::onPost(const std::string& root, std::vector<LoopbackReply> replies)
{
    std::lock_guard lock(mutex_);
    posts_[root] = std::move(replies);
    served_["POST " + root] = 0;
}

// This reply has no count and does not run out; handle() looks here before it tries the queues,
// whatever the method.
void LoopbackService::onPath(const std::string& path, LoopbackReply reply)
{
    std::lock_guard lock(mutex_);
    paths_[path] = std::move(reply);
}

void LoopbackService::requireProxyAuth(const std::string& userColonPassword)
{
    std::lock_guard lock(mutex_);
    proxyAuth_ = userColonPassword;
}

// Gives a copy, so the caller can walk it while the server's threads go on appending.
std::vector<LoopbackRequest> LoopbackService::log() const
{
    std::lock_guard lock(mutex_);
    return log_;
}

void LoopbackService::handle(const void* request, void* response)
{
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);

    LoopbackRequest entry;
    entry.method = req.method;
    entry.target = req.target;
    entry.path = req.path;
    // A request through a proxy names the whole address.
    if (const auto scheme = entry.path.find("://"); scheme != std::string::npos) {
        const auto slash = entry.path.find('/', scheme + 3);
        entry.path = slash == std::string::npos ? "/" : entry.path.substr(slash);
    }
    // A repeated query key keeps its last value; repeated headers are all kept, as they go into a
    // multimap.
    for (const auto& [k, v] : req.params) entry.query[k] = v;
    for (const auto& [k, v] : req.headers) entry.headers.emplace(k, v);
    entry.body = req.body;
    if (!req.body.empty()) entry.plainBody = Utf16ToUtf8(DecryptText(req.body));

    LoopbackReply reply;
    bool found = false;
    {
        // Held for logging and choosing only. The delay and the sending come after it, or one slow
        // reply would block other requests and log(). A request refused with 407 is logged too,
        // but uses up no reply.
        std::lock_guard lock(mutex_);
        log_.push_back(entry);
        if (!proxyAuth_.empty() && req.get_header_value("Proxy-Authorization") != "Basic " + Base64(proxyAuth_)) {
            res.status = 407;
            res.set_header("Proxy-Authenticate", "Basic realm=\"loopback\"");
            return;
        }
        auto take = [&](std::map<std::string, std::vector<LoopbackReply>>& queues, const std::string& key,
                        const std::string& servedKey) {
            auto it = queues.find(key);
            if (it == queues.end() || it->second.empty()) return;
            std::size_t& n = served_[servedKey];
            // With two replies queued, n goes 0, 1, 2 and the index 0, 1, 1. The check for an
            // empty queue above keeps size() - 1 from wrapping.
            reply = it->second[std::min(n, it->second.size() - 1)];
            ++n;
            found = true;
        };
        if (auto p = paths_.find(entry.path); p != paths_.end()) {
            reply = p->second;
            found = true;
        } else if (req.method == "GET") {
            const std::string cmd = entry.query.count("cmd") ? entry.query["cmd"] : "";
            take(gets_, cmd, "GET " + cmd);
        } else {
            const std::string root = RootName(entry.plainBody);
            take(posts_, root, "POST " + root);
        }
    }
    if (!found) {
        res.status = 404;
        return;
    }
    if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
    res.status = reply.status;
    if (!reply.location.empty()) res.set_header("Location", reply.location);
    const std::string body = reply.useRaw ? reply.raw : EncryptText(Utf8ToUtf16(reply.xml));
    if (reply.drop) {
        const std::size_t keep = std::min(reply.dropAfter, body.size());
        // The announced length is 1000 more than the body, so the client always sees a short
        // reply. The first call writes `keep` bytes; the next has offset equal to keep and returns
        // false, which makes httplib give up the connection. Both providers run after handle() has
        // returned, so they capture copies.
        res.set_content_provider(body.size() + 1000, "text/plain",
                                 [body, keep](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset < keep) sink.write(body.data() + offset, keep - offset);
                                     return offset < keep;
                                 });
    } else if (reply.trickleBytes > 0) {
        const std::size_t piece = reply.trickleBytes;
        const auto pause = reply.pause;
        res.set_content_provider(body.size(), "text/plain",
                                 [body, piece, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(pause);
                                     // A body of 10 bytes in pieces of 4 goes out as 4, 4 and 2,
                                     // with the pause before each, the first included.
                                     const std::size_t n = std::min(piece, body.size() - offset);
                                     return sink.write(body.data() + offset, n);
                                 });
    } else {
        res.set_content(body, "text/plain");
    }
}

LoopbackReply XmlReply(std::string xml)
{
    LoopbackReply r;
    r.xml = std::move(xml);
    return r;
}

LoopbackReply StatusReply(int status, std::string location)
{
    LoopbackReply r;
    r.status = status;
    r.location = std::move(location);
    return r;
}

LoopbackReply RawReply(std::string raw)
{
    LoopbackReply r;
    r.raw = std::move(raw);
    // handle() goes by this flag and not by whether raw is empty, so an empty body can be sent
    // too.
    r.useRaw = true;
    return r;
}

int RefusingPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("refusing port: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    const bool named = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    ::close(fd);
    // Checked after the close, so that a failure does not leave the socket open.
    if (!named) throw std::runtime_error("refusing port: none free");
    return ntohs(addr.sin_port);
}

LoopbackTls MakeTestCertificate(const std::filesystem::path& folder)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Subject and issuer are the same name and the key below signs its own certificate, so a
    // client can be given this one file as its root.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // A client that connects by address looks for it among the IP entries here; CA:TRUE lets the
    // certificate act as its own issuer.
    const std::pair<int, const char*> extensions[] = {
        {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
        {NID_basic_constraints, "critical,CA:TRUE"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // Adds a copy at the end of the list, so ext is still ours to free.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signed last, because the signature covers the names, dates, key and extensions set above.
    X509_sign(cert, key, EVP_sha256());

    LoopbackTls tls{folder / "loopback_cert.pem", folder / "loopback_key.pem"};
    FILE* f = std::fopen(tls.certFile.c_str(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(tls.keyFile.c_str(), "wb");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
    return tls;
}

} // namespace zembrik::test
