#pragma once
// A stand-in for the web service on 127.0.0.1 at a free port. GETs are
// answered by their `cmd` query value, POSTs by the root element of their
// deciphered body, each from the replies the test queued (the last reply of
// a queue repeats). Replies are enciphered with the service cipher unless
// the test gives raw bytes. Every request is logged. It can also act as a
// proxy that demands basic authentication, and serve https.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace zembrik::test {

struct LoopbackReply {
    std::string xml; // plain reply, enciphered when sent
    std::string raw; // sent as it stands when useRaw
    bool useRaw = false;
    int status = 200;
    std::string location; // with a 3xx status
    std::chrono::milliseconds delay{0};
    // Sends the body in pieces of this many bytes with `pause` between them.
    std::size_t trickleBytes = 0;
    std::chrono::milliseconds pause{0};
    // Sends this many bytes of a longer announced body, then closes.
    std::size_t dropAfter = 0;
    bool drop = false;
};

// Reply helpers, so that tests name only what matters.
LoopbackReply XmlReply(std::string xml);
LoopbackReply StatusReply(int status, std::string location = {});
LoopbackReply RawReply(std::string raw);

struct LoopbackRequest {
    std::string method;
    std::string target; // as the request line had it
    std::string path;
    std::map<std::string, std::string> query;
    std::multimap<std::string, std::string> headers;
    std::string body;      // as sent
    std::string plainBody; // deciphered
};

struct LoopbackTls {
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

class LoopbackService {
public:
    // https when tls is given; any free port unless one is named.
    explicit LoopbackService(const LoopbackTls* tls = nullptr, int port = 0);
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    void onGet(const std::string& cmd, std::vector<LoopbackReply> replies);
    void onPost(const std::string& root, std::vector<LoopbackReply> replies);
    // Answers every request on this path (redirect targets).
    void onPath(const std::string& path, LoopbackReply reply);
    // Demands these proxy credentials ("user:password") of every request;
    // the service then answers as the origin of any host.
    void requireProxyAuth(const std::string& userColonPassword);

    std::vector<LoopbackRequest> log() const;

private:
    void handle(const void* request, void* response);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<LoopbackReply>> gets_;
    std::map<std::string, std::vector<LoopbackReply>> posts_;
    std::map<std::string, LoopbackReply> paths_;
    std::map<std::string, std::size_t> served_;
    std::string proxyAuth_;
    std::vector<LoopbackRequest> log_;
};

// A port on 127.0.0.1 where nothing listens.
int RefusingPort();

// A self-signed certificate for 127.0.0.1 (and localhost) in `folder`.
LoopbackTls MakeTestCertificate(const std::filesystem::path& folder);

} // namespace zembrik::test
