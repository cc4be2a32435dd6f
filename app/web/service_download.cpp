/*
 * Runs a download in three steps: DownloadRequest builds the address, WalkDownloadReply turns the
 * reply into pending appends and effects, and ApplyDownload runs those on the lists and picks the
 * result. The walk never touches the lists, which is what lets StartDownload run it on the
 * client's worker while RunDownload does everything on the calling thread. Exceptions end up as a
 * failed walk or outcome, so callers get a DownloadOutcome and need no handler for a bad reply.
 */
#include "web/service_download.h"

#include "model/atomic_file.h"
#include "model/cipher_text.h"
#include "model/file_names.h"
#include "model/utf.h"
#include "web/http_status_text.h"

#include <QPointer>

namespace zembrik {

namespace {

// Puts the cleaned host in place of the first "%s" by plain replacement, so a percent sign in the
// host is not read as a format. A format without "%s" is used as it is.
std::string DebugCopyName(const std::string& format, std::string_view host)
{
    const std::string cleaned = CleanFileNamePart(host, 60);
    std::string name = format;
    if (const auto at = name.find("%s"); at != std::string::npos) name.replace(at, 2, cleaned);
    // The format is the program's own, yet the result must stay one plain name.
    return CleanFileNamePart(name, 200);
}

} // namespace

HttpRequest DownloadRequest(const DownloadCommand& command, const DownloadContext& context)
{
    std::vector<std::pair<std::string, std::string>> query{{"cmd", command.cmd}};
    query.insert(query.end(), command.query.begin(), command.query.end());
    query.emplace_back("session_id", Utf16ToUtf8(context.sessionId));
    HttpRequest request;
    request.url = ServiceQueryUrl(context.endpoint, query);
    return request;
}

DownloadWalk WalkDownloadReply(const HttpReply& reply, const DownloadCommand& command, const DownloadContext& context)
{
    DownloadWalk walk;
    try {
        // Copied before the first throw, because ApplyDownload passes it to the failure text.
        walk.limit = reply.limit;
        if (!reply.ok) throw WebError(reply.error);
        const std::string plain = Utf16ToUtf8(DecryptText(reply.body));
        if (context.debugMode != 0 && !command.debugCopyName.empty()) {
            // A copy that cannot be written does not fail the download.
            (void)WriteFileAtomically(context.logFolder /
                                          DebugCopyName(command.debugCopyName, context.endpoint.ServiceHost.utf8()),
                                      plain, NewFileAccess::OwnerOnly);
        }
        const std::string kept = KeepBlankElementText(plain);
        // The document lives only until this function returns, while the appends and effects run
        // later. Walkers must therefore copy what they need out of the elements.
        tinyxml2::XMLDocument doc;
        if (kept.empty() || doc.Parse(kept.data(), kept.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement())
            throw WebError("the reply is not an XML document");
        const tinyxml2::XMLElement& root = *doc.RootElement();
        // Another root means a refusal, not a failure, so the outcome carries no status text.
        if (command.root != root.Name()) {
            walk.refused = true;
            return walk;
        }
        if (command.walkRoot) {
            command.walkRoot(root, walk);
            return walk;
        }
        for (const tinyxml2::XMLElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string_view name = e->Name();
            if (name == "Result") {
                // Records built before this Result stay in the walk and are still appended; only
                // the result becomes Refused.
                if (command.resultRule == ResultRule::ZeroRefuses && ReplyNumber(ReplyValue(*e), name) == 0) {
                    walk.refused = true;
                    return walk;
                }
                // Only kept records count, so a Result after items that were all dropped still
                // refuses the reply.
                if (command.resultRule == ResultRule::BeforeRecordRefuses && walk.appends.empty()) {
                    walk.refused = true;
                    return walk;
                }
                continue;
            }
            for (const ListWalker& list : command.lists) {
                if (name != list.listName) continue;
                for (const tinyxml2::XMLElement* item = e->FirstChildElement(); item;
                     item = item->NextSiblingElement()) {
                    if (list.itemName != item->Name()) continue;
                    if (RecordAppend append = list.build(*item)) walk.appends.push_back(std::move(append));
                }
            }
        }
    } catch (const DamagedReply& damaged) {
        // Also keeps the detail, by which ApplyDownload chooses the refused-reply text over the
        // general failure text.
        walk.failed = true;
        walk.error = damaged.what();
        walk.detail = damaged.detail;
    } catch (const std::exception& ex) {
        walk.failed = true;
        walk.error = ex.what();
    }
    return walk;
}

DownloadOutcome ApplyDownload(DownloadWalk& walk, const DownloadContext& context, ListRegistry& lists)
{
    // Runs before the failure is looked at. If the third item throws, the first two are in the
    // lists and the result is still Failed.
    for (RecordAppend& append : walk.appends) append(lists);
    int counted = static_cast<int>(walk.appends.size());
    for (CountedEffect& effect : walk.effects)
        if (effect(lists)) ++counted;
    DownloadOutcome outcome;
    // Failure outranks refusal. Otherwise a walk in which nothing counted is refused, unless the
    // reply itself reported success.
    if (walk.failed) {
        outcome.result = DownloadResult::Failed;
        outcome.error = walk.error;
        outcome.statusText =
            walk.detail.empty()
                ? WebFailureText(context.endpoint.ServiceHost.view(), context.fullStop, walk.limit)
                : WebReplyRefusedText(context.endpoint.ServiceHost.view(), walk.detail, context.fullStop);
    } else if (walk.refused || (counted == 0 && !walk.succeeded)) {
        outcome.result = DownloadResult::Refused;
    } else {
        outcome.result = DownloadResult::Done;
    }
    // Destroying the functions frees records no list took, and a second call with this walk would
    // add nothing.
    walk.appends.clear();
    walk.effects.clear();
    return outcome;
}

DownloadOutcome RunDownload(HttpClient& client, const DownloadCommand& command, const DownloadContext& context,
                            ListRegistry& lists)
{
    DownloadWalk walk;
    try {
        const HttpRequest request = DownloadRequest(command, context);
        PrepareHttpClient(client, context.proxy ? &*context.proxy : nullptr, context.endpoint.limits);
        // The walk catches its own errors, so the handler below serves the request, the
        // preparation and the fetch.
        walk = WalkDownloadReply(client.perform(request), command, context);
    } catch (const std::exception& ex) {
        walk.failed = true;
        walk.error = ex.what();
    }
    return ApplyDownload(walk, context, lists);
}

// True means that an outcome is on its way, even when the preparation failed; on false `done` is
// not called.
bool StartDownload(HttpClient& client, const DownloadCommand& command, const DownloadContext& context,
                   ListRegistry& lists, QObject* owner, std::function<void(DownloadOutcome)> done,
                   std::function<void(HttpEvent)> events)
{
    // Tested before PrepareHttpClient, so that a request in progress does not have its client set
    // up anew.
    if (client.busy()) return false;
    HttpRequest request;
    try {
        request = DownloadRequest(command, context);
        PrepareHttpClient(client, context.proxy ? &*context.proxy : nullptr, context.endpoint.limits);
    } catch (const std::exception&) {
        // Fails like any other error, yet still by a queued call.
        DownloadOutcome failed;
        failed.statusText = WebFailureText(context.endpoint.ServiceHost.view(), context.fullStop);
        failed.error = "the request could not be prepared";
        QMetaObject::invokeMethod(
            owner, [failed, done] { done(failed); }, Qt::QueuedConnection);
        return true;
    }
    // Shared by the worker's callback, which fills it, and the owner's callback, which applies it;
    // neither could use a local of this function.
    auto walk = std::make_shared<DownloadWalk>();
    // The command and context are copied into the callbacks, but `lists` is held by reference and
    // must outlive the request.
    return client.start(
        request, owner,
        [walk, context, &lists, done = std::move(done)](const HttpReply&) {
            done(ApplyDownload(*walk, context, lists));
        },
        std::move(events),
        [walk, command, context](HttpReply& reply) { *walk = WalkDownloadReply(reply, command, context); });
}

} // namespace zembrik
