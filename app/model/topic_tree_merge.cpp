/*
 * Empties DownloadedTopicTrees from its head: each record is freed, appended to TopicTrees or
 * stripped of its nodes for the matching local tree. A matched local tree keeps its own record and
 * ItemID, so references by id stay valid, but pointers to its former nodes do not. The save comes
 * last, once the lists are settled.
 */
#include "model/topic_tree_merge.h"

#include "model/topic_store.h"
#include "model/topic_tree_edits.h"

namespace zembrik {

namespace {

TopicTree* LocalTreeOf(const ListRegistry& r, const TopicTree& downloaded)
{
    // The course tree shares GlobalID 0 with trees never sent, so its id pair has to be tested
    // first.
    if (IsCourseTopicTree(downloaded))
        return FindFirst(r.TopicTrees, [](const TopicTree& t) { return IsCourseTopicTree(t); });
    // A tree never sent (GlobalID 0) is nobody's copy.
    return downloaded.GlobalID >= 1 ? FindTopicTreeByGlobalId(r, downloaded.GlobalID) : nullptr;
}

bool IdTaken(const ListRegistry& r, int itemId)
{
    // FindTopicTree skips trees marked deleted, but their ids are taken too.
    return FindFirst(r.TopicTrees, [itemId](const TopicTree& t) { return t.ItemID == itemId; }) != nullptr;
}

void FreeRoots(TopicTree* tree)
{
    while (Topic* root = tree->firstRoot) {
        tree->firstRoot = root->next;
        FreeTopicNode(root);
    }
    tree->lastRoot = nullptr;
    tree->RootCount = 0;
}

} // namespace

bool IsCourseTopicTree(const TopicTree& tree) { return tree.ItemID == kCourseTopicTreeId && tree.GlobalID == 0; }

TopicTreeMergeResult MergeDownloadedTopicTrees(ListRegistry& r, const std::filesystem::path& topicsPath)
{
    while (TopicTree* d = r.DownloadedTopicTrees.head) {
        Unlink(r.DownloadedTopicTrees, d);
        d->next = d->prev = nullptr;
        if (d->Deleted != 0) {
            FreeTopicTree(d);
            continue;
        }
        TopicTree* local = LocalTreeOf(r, *d);
        if (local == nullptr) {
            // With local trees 2 and 7 and a counter no higher than 8, a downloaded 7 becomes 8.
            if (!IsCourseTopicTree(*d) && (d->ItemID < kFirstUserTopicTreeId || IdTaken(r, d->ItemID)))
                d->ItemID = TakeNextTopicTreeId(r);
            AppendTopicTree(r, d);
            continue;
        }
        FreeRoots(local);
        local->firstRoot = d->firstRoot;
        local->lastRoot = d->lastRoot;
        local->RootCount = d->RootCount;
        for (Topic* root = local->firstRoot; root != nullptr; root = root->next) root->parent = nullptr;
        // d->Deleted is 0 here, so a match marked deleted locally comes back.
        local->Deleted = d->Deleted;
        local->ItemName = d->ItemName;
        // The nodes belong to local now; FreeTopicTree would otherwise free them through d.
        d->firstRoot = d->lastRoot = nullptr;
        d->RootCount = 0;
        FreeTopicTree(d);
    }
    r.DownloadedTopicTrees = {};
    TopicTreeMergeResult out;
    const StoreResult saved = SaveTopicsXml(r, topicsPath);
    if (!saved.ok && !saved.nothingWritten) {
        out.error = saved.error;
        return out;
    }
    out.result = 1;
    return out;
}

} // namespace zembrik
