#include "model/topic_store.h"

#include "common/heap_setup.h"

#include "model/atomic_file.h"
#include "model/run_log.h"
#include "model/store_xml.h"
#include "model/utf.h"
#include "model/xml_line_writer.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace zembrik {

using tinyxml2::XMLElement;

namespace {

void WriteNode(XmlLineWriter& out, const Topic* node, int level)
{
    const int depth = level + 1;
    out.open("Topic", depth);
    out.integer("ID", depth + 1, node->ID);
    out.integer("altID", depth + 1, node->altID);
    if (level == 1) out.integer("Grade", depth + 1, node->Grade);
    out.text("Desc", depth + 1, node->Desc.view());
    out.text("altType", depth + 1, node->altType.view());
    if (level < kTopicLevels)
        for (const Topic* child = node->firstChild; child != nullptr; child = child->next)
            WriteNode(out, child, level + 1);
    out.close("Topic", depth);
}

// Frees a list a failed read leaves behind.
void FreeTrees(RecordList<TopicTree>& trees)
{
    while (TopicTree* t = trees.head) {
        trees.head = t->next;
        FreeTopicTree(t);
    }
    trees = {};
}

void ReadNode(const XMLElement* e, Topic* node)
{
    for (const XMLElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        const std::string_view n = c->Name();
        if (n == "ID")
            node->ID = StoreInt(c);
        else if (n == "altID")
            node->altID = StoreInt(c);
        else if (n == "Desc")
            node->Desc.setUtf8(StoreValue(c));
        else if (n == "altType")
            node->altType.setUtf8(StoreValue(c));
        else if (n == "Grade" && node->Level == 1)
            node->Grade = StoreInt(c);
        else if (n == "Topic" && node->Level < kTopicLevels) {
            Topic* child = NewTopicNode();
            child->Level = node->Level + 1;
            child->Grade = node->Grade;
            try {
                ReadNode(c, child);
            } catch (...) {
                FreeTopicNode(child);
                throw;
            }
            AppendTopicChild(node, child);
        }
    }
}

void ReadTree(const XMLElement* e, TopicTree* tree)
{
    for (const XMLElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
        const std::string_view n = c->Name();
        if (n == "ItemID")
            tree->ItemID = StoreInt(c);
        else if (n == "GlobalID")
            tree->GlobalID = StoreInt(c);
        else if (n == "Locked")
            tree->Locked = StoreInt(c);
        else if (n == "Deleted")
            tree->Deleted = StoreInt(c);
        else if (n == "ItemName")
            tree->ItemName.setUtf8(StoreValue(c));
        else if (n == "Topic") {
            Topic* root = NewTopicNode();
            root->Level = 1;
            try {
                ReadNode(c, root);
            } catch (...) {
                FreeTopicNode(root);
                throw;
            }
            AppendTopicRoot(tree, root);
        }
    }
}

std::filesystem::path AsidePath(const std::filesystem::path& path, std::time_t now, std::string_view why)
{
    std::tm t{};
    localtime_r(&now, &t);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    const std::string stem = path.stem().string() + "_" + std::string(why) + "_" + stamp;
    std::filesystem::path aside = path.parent_path() / (stem + ".xml");
    std::error_code ec;
    for (int i = 2; std::filesystem::exists(aside, ec); ++i) {
        // Never over a file kept before: with every name taken the file stays.
        if (i > 1000) return {};
        aside = path.parent_path() / (stem + "_" + std::to_string(i) + ".xml");
    }
    return aside;
}

} // namespace

std::string BuildTopicsXml(const RecordList<TopicTree>& trees)
{
    XmlLineWriter out;
    out.declaration();
    out.open("Topics", 0);
    for (const TopicTree* t = trees.head; t != nullptr; t = t->next) {
        out.open("TopicListItem", 1);
        out.integer("ItemID", 2, t->ItemID);
        out.integer("GlobalID", 2, t->GlobalID);
        out.text("ItemName", 2, t->ItemName.view());
        out.integer("Locked", 2, t->Locked);
        out.integer("Deleted", 2, t->Deleted);
        for (const Topic* root = t->firstRoot; root != nullptr; root = root->next) WriteNode(out, root, 1);
        out.close("TopicListItem", 1);
    }
    out.close("Topics", 0);
    return out.take();
}

StoreResult SaveTopicsXml(const ListRegistry& r, const std::filesystem::path& path)
{
    if (r.TopicTrees.empty()) return StoreResult::skipped("no topic trees");
    return WriteFileAtomically(path, BuildTopicsXml(r.TopicTrees));
}

namespace {

bool HasTypedNodes(const Topic* first)
{
    for (const Topic* node = first; node != nullptr; node = node->next)
        if (!node->altType.empty() || HasTypedNodes(node->firstChild)) return true;
    return false;
}

// Appends a detached node under `parent` with the parent's grade, one
// level below it. A sub-topic that would fall below the seventh level goes
// beside its own parent instead, so that none is lost to the depth limit.
void PlaceTopicUnder(Topic* parent, Topic* node)
{
    Topic* child = node->firstChild;
    node->firstChild = node->lastChild = nullptr;
    node->ChildCount = 0;
    AppendTopicChild(parent, node);
    node->Level = parent->Level + 1;
    node->Grade = parent->Grade;
    while (child != nullptr) {
        Topic* next = child->next;
        PlaceTopicUnder(node->Level < kTopicLevels ? node : parent, child);
        child = next;
    }
}

using TopicKey = std::pair<std::string, int>;

// One walk in pre-order: a later node with an id already met is dropped and
// its sub-topics go, in their order, under the first node of that id (its
// own fields are the ones the run log names). Returns the nodes dropped.
int MergeRepeatedTopicIds(TopicTree* tree, Topic* first, bool typed, std::map<TopicKey, Topic*>& seen)
{
    int dropped = 0;
    for (Topic* node = first; node != nullptr;) {
        Topic* next = node->next;
        std::string kind = Utf16ToUtf8(node->altType.view());
        if (typed && kind.empty()) kind = "level " + std::to_string(node->Level);
        const auto [at, fresh] =
            node->ID > 0 ? seen.emplace(TopicKey{std::move(kind), node->ID}, node) : std::pair{seen.end(), true};
        if (fresh) {
            dropped += MergeRepeatedTopicIds(tree, node->firstChild, typed, seen);
        } else {
            Topic* kept = at->second;
            WriteRunLog("Topic list " + std::to_string(tree->ItemID) + ": topic id " + std::to_string(node->ID) +
                        " appears again; the later topic \"" + Utf16ToUtf8(node->Desc.view()) +
                        "\" was dropped and its sub-topics went under \"" + Utf16ToUtf8(kept->Desc.view()) + "\"");
            while (Topic* child = node->firstChild) {
                node->firstChild = child->next;
                PlaceTopicUnder(kept, child);
            }
            node->lastChild = nullptr;
            node->ChildCount = 0;
            RemoveTopicNode(tree, node);
            ++dropped;
        }
        node = next;
    }
    return dropped;
}

// A topic id names one topic. A course tree numbers its grades, its courses
// and each item type apart, so there an id is one of its level (untyped
// nodes) or of its type. Moving sub-topics can bring new repeats, and a
// dropped node can take the last typed node with it, which changes the
// rule: the walks go on until one changes nothing, so that a tree read back
// from its own file stays as it is. Returns the nodes dropped.
int DropRepeatedTopicIds(TopicTree* tree)
{
    int dropped = 0;
    for (;;) {
        std::map<TopicKey, Topic*> seen;
        const int now = MergeRepeatedTopicIds(tree, tree->firstRoot, HasTypedNodes(tree->firstRoot), seen);
        if (now == 0) return dropped;
        dropped += now;
    }
}

void ReadTreeElements(const tinyxml2::XMLDocument& doc, RecordList<TopicTree>& trees, int& maxItemId, int* repeatedIds)
{
    maxItemId = 0;
    if (repeatedIds != nullptr) *repeatedIds = 0;
    for (const XMLElement* e = doc.RootElement()->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        if (std::string_view(e->Name()) != "TopicListItem") continue;
        TopicTree* tree = NewTopicTree();
        try {
            ReadTree(e, tree);
        } catch (...) {
            FreeTopicTree(tree);
            throw;
        }
        if (tree->ItemID > maxItemId) maxItemId = tree->ItemID;
        const int dropped = DropRepeatedTopicIds(tree);
        if (repeatedIds != nullptr) *repeatedIds += dropped;
        LinkAtTail(trees, tree);
    }
}

} // namespace

void ReadTopicTrees(const std::filesystem::path& path, RecordList<TopicTree>& trees, int& maxItemId, int* repeatedIds)
{
    tinyxml2::XMLDocument doc;
    LoadStoreDocument(doc, path);
    ReadTreeElements(doc, trees, maxItemId, repeatedIds);
}

void ReadTopicTreesText(std::string_view text, RecordList<TopicTree>& trees)
{
    // A download walk reads here on the web client's worker thread: no heap
    // set-up, which belongs to the window's thread.
    tinyxml2::XMLDocument doc;
    if (text.empty() || doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr)
        throw StoreReadError("the topic text is not an XML document");
    int maxItemId = 0;
    try {
        ReadTreeElements(doc, trees, maxItemId, nullptr);
    } catch (...) {
        FreeTrees(trees);
        throw;
    }
}

TopicsLoadResult LoadTopicsXml(ListRegistry& r, const std::filesystem::path& path, const StatusSink& status,
                               const TopicsLoadOptions& options)
{
    const LargeStoreLoad heap;
    TopicsLoadResult out;
    RecordList<TopicTree> fresh;
    int maxItemId = 0;
    int repeatedIds = 0;
    const std::time_t now = options.now != 0 ? options.now : std::time(nullptr);
    try {
        ReadTopicTrees(path, fresh, maxItemId, &repeatedIds);
    } catch (const std::exception& e) {
        FreeTrees(fresh);
        out.result = StoreResult::failure(e.what());
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            const auto aside = AsidePath(path, now, "unreadable");
            if (!aside.empty()) std::filesystem::rename(path, aside, ec);
            if (!aside.empty() && !ec) out.movedAside = aside;
        }
        if (status) status(StatusMessage{kTopicsUnreadableText, StatusLayout::PathThenText, {path.u16string()}});
        return out;
    }
    ClearTopicTrees(r);
    r.TopicTrees = fresh;
    r.NextTopicTreeId = std::max(1, maxItemId) + 1;
    out.result = StoreResult::success();
    out.repeatedIds = repeatedIds;
    if (repeatedIds > 0) {
        // The next save writes the merged trees: the file as it was stays
        // beside it, and the status line says where.
        const std::filesystem::path copy = AsidePath(path, now, "repeated_ids");
        std::error_code ec;
        if (!copy.empty() && std::filesystem::copy_file(path, copy, ec) && !ec) out.keptCopy = copy;
        if (status)
            status(out.keptCopy.empty()
                       ? StatusMessage{kTopicsRepeatedIdsText, StatusLayout::PathThenText, {path.u16string()}}
                       : StatusMessage{kTopicsRepeatedIdsKeptText, StatusLayout::PathThenText, {copy.u16string()}});
    }
    return out;
}

TopicTree* ReselectCurrentTopicTree(const ListRegistry& r, int& currentId, int& defaultItem)
{
    if (TopicTree* t = FindTopicTree(r, currentId)) return t;
    TopicTree* first = FindFirst(r.TopicTrees, [](const TopicTree& t) { return t.Deleted == 0; });
    if (first != nullptr) {
        currentId = first->ItemID;
        defaultItem = first->ItemID;
    }
    return first;
}

} // namespace zembrik
