#pragma once
// The one sequence every download of the web service runs: address, client
// preparation, fetch, decipher, debug copy, parse, root check, walk. A
// command describes what differs. The walk builds fresh records off the UI
// thread; they reach the lists in reply order on the UI thread, so a failure
// keeps what came before it.

#include "model/list_registry.h"
#include "platform/http_client.h"
#include "web/reply_values.h"
#include "web/service_endpoint.h"

#include <tinyxml2.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zembrik {

enum class DownloadResult : std::uint8_t { Done = 1, Refused = 2, Failed = 3 };

enum class ResultRule {
    None,
    ZeroRefuses,        // a Result of 0 refuses the reply
    BeforeRecordRefuses // a Result before any record refuses the reply
};

// Appends one record built by the walk; it owns the record until then.
using RecordAppend = std::function<void(ListRegistry&)>;
// An effect of a walk of its own; true when it counts towards the result.
using CountedEffect = std::function<bool(ListRegistry&)>;
struct DownloadWalk;

struct ListWalker {
    std::string listName;
    std::string itemName;
    // The record of one item, or an empty function when it is dropped.
    // Throws WebError when a number does not convert.
    std::function<RecordAppend(const tinyxml2::XMLElement& item)> build;
};

struct DownloadCommand {
    std::string cmd;
    std::vector<std::pair<std::string, std::string>> query; // after cmd, before session_id
    // The debug copy's file name in the log folder; "%s" takes the host.
    std::string debugCopyName;
    std::string root;
    std::vector<ListWalker> lists;
    ResultRule resultRule = ResultRule::None;
    // A walk of the root's children of its own in place of `lists` and
    // `resultRule`. It adds its effects to the walk as it goes, so that what
    // came before a WebError stays.
    std::function<void(const tinyxml2::XMLElement& root, DownloadWalk& walk)> walkRoot;
};

struct DownloadContext {
    ServiceEndpoint endpoint;
    std::u16string sessionId;
    std::optional<InternetSettings> proxy; // the settings in force, if any
    std::filesystem::path logFolder;
    int debugMode = 0;
    bool fullStop = false; // the main window's failure text
};

// What the walk made of a reply, before it reaches the lists.
struct DownloadWalk {
    std::vector<RecordAppend> appends;
    std::vector<CountedEffect> effects;
    // The reply said it succeeded: done even when nothing changed.
    bool succeeded = false;
    bool refused = false;
    bool failed = false;
    std::string error;                 // for the log; never a secret
    HttpLimit limit = HttpLimit::None; // the client's limit that ended the request
    // What the reply held that cannot be taken in, for the user.
    std::u16string detail;
};

struct DownloadOutcome {
    DownloadResult result = DownloadResult::Failed;
    // For the status bar; empty when it stays as it is.
    std::u16string statusText;
    std::string error; // why it failed, for the log
};

// Decipher, debug copy, parse, root check and walk of one reply.
DownloadWalk WalkDownloadReply(const HttpReply& reply, const DownloadCommand& command, const DownloadContext& context);
// The request for the command; throws WebError.
HttpRequest DownloadRequest(const DownloadCommand& command, const DownloadContext& context);
// Appends the walk's records in order and gives the result. UI thread.
DownloadOutcome ApplyDownload(DownloadWalk& walk, const DownloadContext& context, ListRegistry& lists);

// The whole download on the calling thread.
DownloadOutcome RunDownload(HttpClient& client, const DownloadCommand& command, const DownloadContext& context,
                            ListRegistry& lists);
// The same with fetch and walk on the client's worker; `done` runs on
// `owner`'s thread (and not at all once owner is gone). False when the
// client is busy.
bool StartDownload(HttpClient& client, const DownloadCommand& command, const DownloadContext& context,
                   ListRegistry& lists, QObject* owner, std::function<void(DownloadOutcome)> done,
                   std::function<void(HttpEvent)> events = {});

// The fields one item element sets in its record.
template <class T>
class ItemFields {
public:
    ItemFields& number(std::string name, int T::*field)
    {
        setters_.push_back(
            {std::move(name), [field](T& r, std::string_view v, std::string_view n) { r.*field = ReplyNumber(v, n); }});
        return *this;
    }
    template <std::size_t N>
    ItemFields& text(std::string name, WText<N> T::*field)
    {
        setters_.push_back(
            {std::move(name), [field](T& r, std::string_view v, std::string_view) { (r.*field).setUtf8(v); }});
        return *this;
    }
    void apply(const tinyxml2::XMLElement& item, T& record) const
    {
        for (const tinyxml2::XMLElement* e = item.FirstChildElement(); e; e = e->NextSiblingElement())
            for (const auto& s : setters_)
                if (s.name == e->Name()) s.set(record, ReplyValue(*e), s.name);
    }

private:
    struct Setter {
        std::string name;
        std::function<void(T&, std::string_view, std::string_view)> set;
    };
    std::vector<Setter> setters_;
};

// A walker whose items become records of T, kept when their id is 1 or more.
template <class T>
ListWalker MakeListWalker(std::string listName, std::string itemName, ItemFields<T> fields, int T::*id, T* (*make)(),
                          void (*append)(ListRegistry&, T*), void (*release)(T*))
{
    ListWalker w{std::move(listName), std::move(itemName), {}};
    // Frees the record unless a list took it.
    struct Held {
        T* record;
        void (*release)(T*);
        ~Held()
        {
            if (record) release(record);
        }
    };
    w.build = [fields = std::move(fields), id, make, append, release](const tinyxml2::XMLElement& item) {
        std::shared_ptr<Held> held(new Held{make(), release});
        fields.apply(item, *held->record);
        if (held->record->*id < 1) return RecordAppend();
        return RecordAppend(
            [held, append](ListRegistry& lists) { append(lists, std::exchange(held->record, nullptr)); });
    };
    return w;
}

} // namespace zembrik
