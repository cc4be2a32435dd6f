/*
 * Keeps topic trees as linked records: a tree owns its roots and a node its children, each list
 * with first and last pointers and a count. The append and remove functions keep links and counts
 * in step. Node lookups, counts and positions run on the header's walk, whose callback returns
 * false to stop, and so share its limit of seven levels. The text searches turn the start node
 * into a position in that walk and take the first match beyond it.
 */
#include "model/topic_trees.h"

#include "model/list_registry.h"

#include <climits>

namespace zembrik {

TopicTree* NewTopicTree() { return new TopicTree{}; }

void AppendTopicTree(ListRegistry& r, TopicTree* tree) { LinkAtTail(r.TopicTrees, tree); }
void AppendDownloadedTopicTree(ListRegistry& r, TopicTree* tree) { LinkAtTail(r.DownloadedTopicTrees, tree); }

TopicTree* FindTopicTree(const ListRegistry& r, int itemId)
{
    return FindFirst(r.TopicTrees, [&](const TopicTree& t) { return t.ItemID == itemId && t.Deleted == 0; });
}

TopicTree* FindTopicTreeByGlobalId(const ListRegistry& r, int globalId)
{
    return FindFirst(r.TopicTrees, [&](const TopicTree& t) { return t.GlobalID == globalId; });
}

void FreeTopicTree(TopicTree* tree)
{
    Topic* root = tree->firstRoot;
    while (root != nullptr) {
        // The sibling is read first because FreeTopicNode releases the node that holds the link.
        Topic* next = root->next;
        FreeTopicNode(root);
        root = next;
    }
    delete tree;
}

void DestroyTopicTree(ListRegistry& r, TopicTree* tree)
{
    // FreeTopicTree leaves the list alone, so the neighbours must let go of the tree before it is
    // freed.
    Unlink(r.TopicTrees, tree);
    FreeTopicTree(tree);
}

void ClearTopicTrees(ListRegistry& r)
{
    FreeAll(r.TopicTrees, FreeTopicTree);
    r.NextTopicTreeId = 1;
}

void TakeDownloadedTopicTrees(ListRegistry& r, RecordList<TopicTree>& trees)
{
    // Taking heads and appending at the tail keeps the worker's order.
    while (TopicTree* t = trees.head) {
        Unlink(trees, t);
        t->next = nullptr;
        t->prev = nullptr;
        LinkAtTail(r.DownloadedTopicTrees, t);
    }
    trees = {};
}

void AppendTopicRoot(TopicTree* tree, Topic* node)
{
    ++tree->RootCount;
    // A null parent is what marks a root; RemoveTopicNode picks the list to mend by it.
    node->parent = nullptr;
    node->next = nullptr;
    node->prev = tree->lastRoot;
    if (tree->lastRoot != nullptr)
        tree->lastRoot->next = node;
    else
        tree->firstRoot = node;
    tree->lastRoot = node;
}

void RemoveTopicNode(TopicTree* tree, Topic* node)
{
    // References to the list's end pointers let the same code unlink a root or a child. A node
    // without a parent must be a root of this tree, or the wrong tree's ends and count would
    // change.
    Topic*& first = node->parent != nullptr ? node->parent->firstChild : tree->firstRoot;
    Topic*& last = node->parent != nullptr ? node->parent->lastChild : tree->lastRoot;
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        last = node->prev;
    if (node->parent != nullptr)
        --node->parent->ChildCount;
    else
        --tree->RootCount;
    FreeTopicNode(node);
}

Topic* FindTopicNodeInList(Topic* first, int id)
{
    Topic* found = nullptr;
    WalkTopicNodes(first, false, [&](Topic* n, int) {
        if (n->ID != id) return true;
        found = n;
        return false;
    });
    return found;
}

Topic* FindTopicNode(const TopicTree* tree, int id) { return FindTopicNodeInList(tree->firstRoot, id); }

Topic* FindTopicNodeOfLevel(const TopicTree* tree, int id, int level)
{
    Topic* found = nullptr;
    WalkTopicTree(tree, false, [&](Topic* n, int) {
        // A node with the right id on another level does not end the walk.
        if (n->ID != id || n->Level != level) return true;
        found = n;
        return false;
    });
    return found;
}

int TopicNodeIdPath(const Topic* node, int (&ids)[kTopicPathMax])
{
    int n = 0;
    // Node 12 under 5 under root 1 gives 12, 5, 1 and returns 3; later entries of ids are left as
    // they were.
    for (; node != nullptr && n < kTopicPathMax; node = node->parent) ids[n++] = node->ID;
    return n;
}

std::u16string TopicNodePath(const Topic* node)
{
    std::u16string text(node->Desc.view());
    // Ancestors are put in front one by one: "Sets" becomes "Numbers | Sets", then "Grade 5 |
    // Numbers | Sets".
    for (const Topic* a = node->parent; a != nullptr; a = a->parent) {
        std::u16string longer(a->Desc.view());
        longer += u" | ";
        longer += text;
        text = std::move(longer);
    }
    return text;
}

int NextTopicNodeId(const TopicTree* tree)
{
    int largest = 0;
    WalkTopicTree(tree, false, [&](Topic* n, int) {
        if (n->ID > largest) largest = n->ID;
        return true;
    });
    // Ids 1, 4 and 9 give 10, so gaps are not filled. The test comes before the addition because
    // INT_MAX + 1 would overflow.
    return largest < INT_MAX ? largest + 1 : kNoTopicNodeIdLeft;
}

int CountTopicNodes(const TopicTree* tree)
{
    int count = 0;
    WalkTopicTree(tree, false, [&](Topic*, int) {
        ++count;
        return true;
    });
    return count;
}

int TopicNodePreorderPosition(const TopicTree* tree, int id)
{
    int before = 0;
    WalkTopicTree(tree, false, [&](Topic* n, int) {
        if (n->ID == id) return false;
        ++before;
        return true;
    });
    return before;
}

int TopicNodeMirrorPosition(const TopicTree* tree, int id)
{
    int before = 0;
    bool found = false;
    // For roots A (with children B, C) and D the mirrored walk goes D, A, C, B, giving positions
    // 4, 3, 2, 1. Positions of nodes found are thus at least 1, which keeps 0 free for an absent
    // id.
    WalkTopicTree(tree, true, [&](Topic* n, int) {
        if (n->ID == id) {
            found = true;
            return false;
        }
        ++before;
        return true;
    });
    return found ? CountTopicNodes(tree) - before : 0;
}

namespace {

bool Searchable(const Topic* n) { return n->Level >= 4 && n->Level <= kTopicLevels; }

bool Holds(const Topic* n, std::u16string_view text)
{
    // find reports a hit for an empty text in any description, so that case is refused first.
    return !text.empty() && n->Desc.view().find(text) != std::u16string_view::npos;
}

} // namespace

Topic* FindTopicNodeByTextForward(const TopicTree* tree, std::u16string_view text, const Topic* start, int& ordinal)
{
    // A start whose id is not in the tree gives the node count, and nothing is found. A null start
    // gives 0, which passes over just the first root.
    const int from = start != nullptr ? TopicNodePreorderPosition(tree, start->ID) : 0;
    int position = 0;
    int matches = 0;
    Topic* found = nullptr;
    WalkTopicTree(tree, false, [&](Topic* n, int) {
        if (Searchable(n) && Holds(n, text)) {
            // Matches up to the start are counted as well: with matches at 4, 7 and 9 and a start
            // at 7, the result is the node at 9 and ordinal 3.
            ++matches;
            if (position > from) {
                found = n;
                return false;
            }
        }
        ++position;
        return true;
    });
    if (found != nullptr) ordinal = matches;
    return found;
}

Topic* FindTopicNodeByTextBackward(const TopicTree* tree, std::u16string_view text, const Topic* start, int& ordinal)
{
    const int total = CountTopicNodes(tree);
    // Positions count down here, so a null start takes the highest one and an absent id gives 0,
    // below which no node lies. With matches at 8, 5 and 2 and a start at 5, the node at 2 is
    // found with ordinal 3, counted from the end of the tree.
    const int from = start != nullptr ? TopicNodeMirrorPosition(tree, start->ID) : total;
    int position = total;
    int matches = 0;
    Topic* found = nullptr;
    WalkTopicTree(tree, true, [&](Topic* n, int) {
        if (Searchable(n) && Holds(n, text)) {
            ++matches;
            if (position < from) {
                found = n;
                return false;
            }
        }
        --position;
        return true;
    });
    if (found != nullptr) ordinal = matches;
    return found;
}

} // namespace zembrik
