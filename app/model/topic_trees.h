#pragma once
// Topic trees (curricula up to seven levels deep) and every operation on
// trees and nodes. Plain data on the UI thread: a worker that reads trees
// builds its own records and hands them over whole (TakeDownloadedTopicTrees).

#include "model/exam_records.h"
#include "model/record_list.h"

#include <string>
#include <vector>

namespace zembrik {

struct ListRegistry;

struct TopicTree {
    int ItemID = 0;
    int GlobalID = 0;
    int Locked = 0;
    int Deleted = 0;
    WText<100> ItemName;
    int RootCount = 0;
    Topic* firstRoot = nullptr;
    Topic* lastRoot = nullptr;
    TopicTree* next = nullptr;
    TopicTree* prev = nullptr;
};

TopicTree* NewTopicTree();
void AppendTopicTree(ListRegistry& r, TopicTree* tree);
void AppendDownloadedTopicTree(ListRegistry& r, TopicTree* tree);
// First tree with that ItemID that is not marked deleted.
TopicTree* FindTopicTree(const ListRegistry& r, int itemId);
// First tree with that GlobalID, deleted ones included.
TopicTree* FindTopicTreeByGlobalId(const ListRegistry& r, int globalId);
// Frees the roots with their subtrees and the record; unlinks nothing.
void FreeTopicTree(TopicTree* tree);
// Unlinks a member of TopicTrees and frees it.
void DestroyTopicTree(ListRegistry& r, TopicTree* tree);
// Frees every tree of TopicTrees; the next new tree gets id 1 again.
void ClearTopicTrees(ListRegistry& r);
// Moves a list of trees that a worker built into DownloadedTopicTrees
// (appended after what is there); `trees` is left empty.
void TakeDownloadedTopicTrees(ListRegistry& r, RecordList<TopicTree>& trees);

void AppendTopicRoot(TopicTree* tree, Topic* node);
// Unlinks the node from its parent (or the root list) and frees its subtree.
void RemoveTopicNode(TopicTree* tree, Topic* node);

// Lookups stop at the first match of a pre-order walk of seven levels.
Topic* FindTopicNode(const TopicTree* tree, int id);
// The same over `first`, its following siblings and their subtrees, seven
// levels from `first`.
Topic* FindTopicNodeInList(Topic* first, int id);
Topic* FindTopicNodeOfLevel(const TopicTree* tree, int id, int level);

inline constexpr int kTopicPathMax = kTopicLevels;
// The node's ID, then its ancestors' up to the root; at most seven entries
// are written (the count of entries written is returned).
int TopicNodeIdPath(const Topic* node, int (&ids)[kTopicPathMax]);
// "root | child | ... | node" of the nodes' descriptions.
std::u16string TopicNodePath(const Topic* node);

// One past the largest node id (1 for an empty tree); kNoTopicNodeIdLeft when
// a node already holds the largest int, and nothing may be added then.
inline constexpr int kNoTopicNodeIdLeft = 0;
int NextTopicNodeId(const TopicTree* tree);
int CountTopicNodes(const TopicTree* tree);
// Nodes before the first one with that id in pre-order; the node count when
// absent.
int TopicNodePreorderPosition(const TopicTree* tree, int id);
// Node count minus the nodes before the first one with that id in the
// mirrored walk; 0 when absent.
int TopicNodeMirrorPosition(const TopicTree* tree, int id);

// The next node of levels 4 to 7 whose description holds `text`
// (case-sensitive) strictly after `start` in pre-order (or the mirrored
// walk); `ordinal` gets the number of matches up to and including it. Null
// (ordinal untouched) when none.
Topic* FindTopicNodeByTextForward(const TopicTree* tree, std::u16string_view text, const Topic* start, int& ordinal);
Topic* FindTopicNodeByTextBackward(const TopicTree* tree, std::u16string_view text, const Topic* start, int& ordinal);

// Visits seven levels from a sibling list, parents before children: siblings
// first to last from `start` (pre-order) or last to first (mirrored; `start`
// is then the last sibling). `visit(node, depth)` returns false to stop.
template <class Visit>
bool WalkTopicNodes(Topic* start, bool mirrored, Visit&& visit);
// The same over a tree's roots.
template <class Visit>
bool WalkTopicTree(const TopicTree* tree, bool mirrored, Visit&& visit);

// ---- implementation of the walk ----

namespace detail {
template <class Visit>
bool WalkLevel(Topic* node, int level, bool mirrored, Visit& visit)
{
    for (; node != nullptr; node = mirrored ? node->prev : node->next) {
        if (!visit(node, level)) return false;
        if (level < kTopicLevels) {
            Topic* child = mirrored ? node->lastChild : node->firstChild;
            if (!WalkLevel(child, level + 1, mirrored, visit)) return false;
        }
    }
    return true;
}
} // namespace detail

template <class Visit>
bool WalkTopicNodes(Topic* start, bool mirrored, Visit&& visit)
{
    return detail::WalkLevel(start, 1, mirrored, visit);
}

template <class Visit>
bool WalkTopicTree(const TopicTree* tree, bool mirrored, Visit&& visit)
{
    return WalkTopicNodes(mirrored ? tree->lastRoot : tree->firstRoot, mirrored, visit);
}

} // namespace zembrik
