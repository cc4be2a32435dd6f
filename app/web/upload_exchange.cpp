/*
 * Posts the chunks of an upload one at a time and folds their replies into one UploadOutcome.
 * RunUpload does this in a loop on the calling thread, while StartUpload goes through Continue,
 * which starts one request and is called again from its completion callback. Both share UploadRun:
 * request() builds the message for the current chunk, take() merges a reply and moves on, fail()
 * ends the run, and finish() decides whether the whole upload counts as acknowledged. Once stopped
 * is set, no further chunk is sent.
 */
#include "web/upload_exchange.h"

#include "model/cipher_text.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "web/http_status_text.h"
#include "web/service_download.h"
#include "web/web_texts.h"

#include <tinyxml2.h>

#include <algorithm>
#include <memory>

namespace zembrik {

namespace {

bool IsIdPairElement(std::string_view name)
{
    return name == "SchoolIdInfo" || name == "ClassIdInfo" || name == "TeacherIdInfo" || name == "StudentIdInfo";
}

void KeepNumber(ChunkReply& reply, std::string_view name, int value)
{
    if (name == "GlobalID")
        reply.GlobalID = value;
    else if (name == "MHavremontEID")
        reply.MHavremontEID = value;
    else if (name == "MHavremontIID")
        reply.MHavremontIID = value;
}

// The state of one upload between its chunks.
struct UploadRun {
    std::vector<std::string> chunks;
    UploadRules rules;
    UploadContext context;
    // Flag r for "Result" r; sized by the chunk count, so any count can be
    // acknowledged.
    std::vector<char> acks;
    UploadOutcome out;
    bool stopped = false;
    std::size_t next = 0; // index of the chunk to send
    // Carries the parsed reply from the callback that reads it to the completion callback that
    // merges it.
    ChunkReply pending;

    // The flags are sized from the member chunks, already filled because it is declared before
    // acks. Results count from 1, so 3 chunks need 4 flags and slot 0 stays unused.
    UploadRun(std::vector<std::string> c, UploadRules r, UploadContext x)
        : chunks(std::move(c)), rules(std::move(r)), context(std::move(x)), acks(chunks.size() + 1, 0)
    {}

    int count() const { return static_cast<int>(chunks.size()); }

    // Prepares the client and gives the request of the next chunk; throws.
    HttpRequest request(HttpClient& client) const
    {
        HttpRequest r;
        r.url = ServiceSessionUrl(context.endpoint, context.sessionId);
        r.post = true;
        // The chunk is converted from UTF-8 to UTF-16 before it is enciphered; ReadHttpReply
        // undoes the two steps in the opposite order.
        r.body = EncryptText(Utf8ToUtf16(chunks[next]));
        r.stop = context.stop;
        PrepareHttpClient(client, context.proxy ? &*context.proxy : nullptr, context.endpoint.limits);
        return r;
    }

    // Leaves the ids and numbers gathered so far in the outcome, and does not advance next.
    void fail(std::string error, HttpLimit limit = HttpLimit::None)
    {
        out.failed = true;
        out.error = std::move(error);
        out.statusText = WebFailureText(context.endpoint.ServiceHost.view(), true, limit);
        stopped = true;
    }

    // A value in a later reply replaces an earlier one, an absent value replaces nothing, and id
    // pairs pile up in reply order.
    void take(const ChunkReply& reply)
    {
        ++out.chunksSent;
        // The range test guards the index: with 3 chunks, a result of 0 or 4 is ignored.
        for (int r : reply.results)
            if (r >= 1 && r <= count()) acks[static_cast<std::size_t>(r)] = 1;
        if (reply.GlobalID) out.GlobalID = reply.GlobalID;
        if (reply.MHavremontEID) out.MHavremontEID = reply.MHavremontEID;
        if (reply.MHavremontIID) out.MHavremontIID = reply.MHavremontIID;
        if (reply.Reason) out.Reason = reply.Reason;
        out.ids.insert(out.ids.end(), reply.ids.begin(), reply.ids.end());
        // Comes after the merge, so whatever was read before the reply failed is still kept.
        if (reply.failed) fail(reply.error, reply.limit);
        if (reply.Reason && rules.reason == ReasonRule::EndsUpload) stopped = true;
        ++next;
        if (next >= chunks.size()) stopped = true;
    }

    UploadOutcome finish()
    {
        // Skips the unused slot 0. Flags may be set by any reply, not just that of their own
        // chunk. For an empty upload this range is empty and all_of gives true, hence the separate
        // test for chunks below.
        const bool all = std::all_of(acks.begin() + 1, acks.end(), [](char f) { return f != 0; });
        out.acknowledged = !out.failed && !chunks.empty() && all &&
                           !(rules.reason == ReasonRule::EndsUpload && out.Reason.has_value());
        return out;
    }
};

ChunkReply ReadHttpReply(const HttpReply& reply, const UploadRules& rules)
{
    if (!reply.ok) {
        ChunkReply failed;
        failed.failed = true;
        failed.error = reply.error;
        failed.limit = reply.limit;
        return failed;
    }
    return ReadUploadReply(Utf16ToUtf8(DecryptText(reply.body)), rules);
}

// `done` always runs by a queued call, never inside the step that ends.
void Finish(const std::shared_ptr<UploadRun>& run, QObject* owner,
            const std::shared_ptr<std::function<void(UploadOutcome)>>& done)
{
    // The lambda holds shares of the run and the callback, keeping both alive until the event loop
    // of the owner's thread gets to the call.
    QMetaObject::invokeMethod(
        owner, [run, done] { (*done)(run->finish()); }, Qt::QueuedConnection);
}

// Sends one chunk or ends the run. The callback holds the client by reference, so the client must
// outlive the upload; the run itself is shared.
void Continue(HttpClient& client, const std::shared_ptr<UploadRun>& run, QObject* owner,
              const std::shared_ptr<std::function<void(UploadOutcome)>>& done, const UploadProgress& progress,
              const std::function<void(HttpEvent)>& events)
{
    if (run->stopped) {
        Finish(run, owner, done);
        return;
    }
    if (progress) progress(static_cast<int>(run->next) + 1, run->count());
    HttpRequest request;
    try {
        request = run->request(client);
    } catch (const std::exception& e) {
        run->fail(e.what());
        Finish(run, owner, done);
        return;
    }
    const bool started = client.start(
        request, owner,
        [&client, run, owner, done, progress, events](const HttpReply&) {
            run->take(run->pending);
            Continue(client, run, owner, done, progress, events);
        },
        events, [run](HttpReply& reply) { run->pending = ReadHttpReply(reply, run->rules); });
    // A refused start is turned into a failed outcome, so the caller still gets its done call.
    if (!started) {
        run->fail("the client is busy");
        Finish(run, owner, done);
    }
}

} // namespace

HttpClientOptions ResultsHttpOptions()
{
    HttpClientOptions o;
    o.name = "ResultsHTTP";
    o.headers = {"Accept-Charset: utf-16", "Accept-Encoding: utf-16"};
    return o;
}

std::u16string UploadPartText(int k, int n)
{
    const std::string counts = " (" + std::to_string(k) + " / " + std::to_string(n) + ")";
    return GetText(kWebUploadPartText) + Utf8ToUtf16(counts);
}

ChunkReply ReadUploadReply(const std::string& plainXml, const UploadRules& rules)
{
    ChunkReply reply;
    try {
        tinyxml2::XMLDocument doc;
        if (plainXml.empty() || doc.Parse(plainXml.data(), plainXml.size()) != tinyxml2::XML_SUCCESS ||
            !doc.RootElement())
            throw WebError("the reply is not an XML document");
        const tinyxml2::XMLElement& root = *doc.RootElement();
        // Another root is not a failure: the reply comes back empty and later chunks still go out.
        // Its chunk stays unacknowledged unless some other reply lists it, and then finish()
        // refuses the upload.
        if (rules.root != root.Name()) return reply;
        reply.rootMatched = true;
        for (const tinyxml2::XMLElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string_view name = e->Name();
            if (name == "SessionID") continue;
            if (name == "Result") {
                reply.results.push_back(ReplyNumber(ReplyValue(*e), name));
            } else if (std::find(rules.numbers.begin(), rules.numbers.end(), name) != rules.numbers.end()) {
                KeepNumber(reply, name, ReplyNumber(ReplyValue(*e), name));
            } else if (name == "Reason" && rules.reason != ReasonRule::NotRead) {
                reply.Reason = Utf8ToUtf16(ReplyValue(*e));
                // Under EndsReply and EndsUpload, elements placed after the Reason are skipped,
                // even results; those placed before it are already kept.
                if (rules.reason != ReasonRule::Kept) break;
            } else if (rules.idPairs && IsIdPairElement(name)) {
                // A missing child leaves its id at 0, and ApplySchoolIdPairs passes over such a
                // pair.
                UploadIdPair pair{std::string(name), 0, 0};
                for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                    const std::string_view child = c->Name();
                    if (child == "LID") pair.LID = ReplyNumber(ReplyValue(*c), child);
                    if (child == "GID") pair.GID = ReplyNumber(ReplyValue(*c), child);
                }
                reply.ids.push_back(std::move(pair));
            }
        }
    } catch (const std::exception& e) {
        reply.failed = true;
        reply.error = e.what();
    }
    return reply;
}

UploadOutcome RunUpload(HttpClient& client, const std::vector<std::string>& chunks, const UploadRules& rules,
                        const UploadContext& context, const UploadProgress& progress)
{
    UploadRun run(chunks, rules, context);
    // With no chunks there is nothing for request() to index; the run ends at once and finish()
    // reports it as not acknowledged.
    run.stopped = chunks.empty();
    while (!run.stopped) {
        if (progress) progress(static_cast<int>(run.next) + 1, run.count());
        try {
            const HttpRequest request = run.request(client);
            run.take(ReadHttpReply(client.perform(request), rules));
        } catch (const std::exception& e) {
            // Also sets stopped, which is what ends the loop after an exception.
            run.fail(e.what());
        }
    }
    return run.finish();
}

bool StartUpload(HttpClient& client, std::vector<std::string> chunks, UploadRules rules, UploadContext context,
                 QObject* owner, std::function<void(UploadOutcome)> done, const UploadProgress& progress,
                 const std::function<void(HttpEvent)>& events)
{
    // On this path done is never called; the return value is the only sign.
    if (client.busy()) return false;
    auto run = std::make_shared<UploadRun>(std::move(chunks), std::move(rules), std::move(context));
    run->stopped = run->chunks.empty();
    auto finished = std::make_shared<std::function<void(UploadOutcome)>>(std::move(done));
    // The first progress call happens in here, before StartUpload returns, whereas done comes
    // later through the event loop.
    Continue(client, run, owner, finished, progress, events);
    return true;
}

} // namespace zembrik
