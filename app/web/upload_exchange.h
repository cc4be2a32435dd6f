#pragma once
// The one exchange every upload to the web service runs: the chunk texts are
// posted one after the other, enciphered, to the session's page; each reply
// is deciphered, parsed and read. The action then decides from what came
// back: which chunks were acknowledged, the kept values (absent is not 0)
// and the id pairs in reply order. The exchange never touches the lists.

#include "platform/http_client.h"
#include "web/service_endpoint.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zembrik {

enum class ReasonRule {
    NotRead,
    Kept,      // kept, reading goes on
    EndsReply, // kept, the rest of that reply is not read
    EndsUpload // kept, later chunks are not sent and the upload is refused
};

struct UploadRules {
    // The root a reply must have to be read at all.
    std::string root;
    // Which of "GlobalID", "MHavremontEID", "MHavremontIID" the action keeps.
    std::vector<std::string> numbers;
    // Whether "SchoolIdInfo", "ClassIdInfo", "TeacherIdInfo" and
    // "StudentIdInfo" are read.
    bool idPairs = false;
    ReasonRule reason = ReasonRule::NotRead;
};

struct UploadIdPair {
    std::string element; // "SchoolIdInfo", ...
    int LID = 0;
    int GID = 0;
};

// What the replies of one chunk carried.
struct ChunkReply {
    bool rootMatched = false;
    std::vector<int> results;
    std::optional<int> GlobalID, MHavremontEID, MHavremontIID;
    std::optional<std::u16string> Reason;
    std::vector<UploadIdPair> ids;
    bool failed = false;
    std::string error; // for the log; never a secret
    HttpLimit limit = HttpLimit::None;
};

struct UploadOutcome {
    bool acknowledged = false;
    // The request or a reply failed (exception path); what came before is kept.
    bool failed = false;
    std::string error;
    // For the status bar on failure; empty otherwise.
    std::u16string statusText;
    int chunksSent = 0;
    std::optional<int> GlobalID, MHavremontEID, MHavremontIID;
    std::optional<std::u16string> Reason;
    std::vector<UploadIdPair> ids;
};

struct UploadContext {
    ServiceEndpoint endpoint;
    std::u16string sessionId;
    std::optional<InternetSettings> proxy; // the settings in force, if any
    // Once set, the chunk on its way ends and no later one goes out.
    std::shared_ptr<const std::atomic<bool>> stop;
};

// The ResultsHTTP form settings: accept charset and encoding "utf-16".
HttpClientOptions ResultsHttpOptions();

// Reads one deciphered reply; never throws.
ChunkReply ReadUploadReply(const std::string& plainXml, const UploadRules& rules);
// "<text> (k / n)" for the status bar while chunk k of n goes out.
std::u16string UploadPartText(int k, int n);

// Called before chunk k (1-based) of n is sent.
using UploadProgress = std::function<void(int k, int n)>;

// The whole upload on the calling thread.
UploadOutcome RunUpload(HttpClient& client, const std::vector<std::string>& chunks, const UploadRules& rules,
                        const UploadContext& context, const UploadProgress& progress = {});

// The same with each request on the client's worker; progress, events and
// `done` run on `owner`'s thread, and nothing runs once owner is gone.
// False when the client is busy.
bool StartUpload(HttpClient& client, std::vector<std::string> chunks, UploadRules rules, UploadContext context,
                 QObject* owner, std::function<void(UploadOutcome)> done, const UploadProgress& progress = {},
                 const std::function<void(HttpEvent)>& events = {});

} // namespace zembrik
