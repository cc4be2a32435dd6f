/*
 * Checks how topic trees are walked, searched, numbered, cut and kept in lists. Most expectations
 * rest on two orders, plain pre-order and a mirrored walk that takes siblings from last to first;
 * positions and text search hits are counted along them. Sibling links, child counts and first and
 * last pointers have to agree after each removal, or one of the two walks goes wrong. Trees that
 * are not handed to a registry are freed by the test that made them.
 */
#include "model/list_registry.h"
#include "model/topic_trees.h"

#include "datagen/topic_trees.h"
#include "topic_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrik {
namespace {

using test::AddNode;
using test::MakeTree;

// 1 Matematik
//   2 Sayılar
//     3 Tam Sayılar
//       4 Tam sayılarla toplama
//         5 toplama kuralı
//       6 Tam sayılarla çarpma
//   7 Geometri
//     8 Üçgenler
//       9 Üçgende toplama yok
// 10 Türkçe
TopicTree* SampleTree()
{
    // Ids are given in pre-order, so a node's pre-order position is its id minus one. Keep that
    // when adding nodes, since the expected walks, positions and ordinals below depend on it.
    return MakeTree(1, {{1,
                         u"Matematik",
                         {{2,
                           u"Sayılar",
                           {{3,
                             u"Tam Sayılar",
                             {{4, u"Tam sayılarla toplama", {{5, u"toplama kuralı"}}}, {6, u"Tam sayılarla çarpma"}}}}},
                          {7, u"Geometri", {{8, u"Üçgenler", {{9, u"Üçgende toplama yok"}}}}}}},
                        {10, u"Türkçe"}});
}

// Collects ids in visiting order. The callback returns true at each node so that the walk goes on
// to the end.
std::vector<int> Walk(const TopicTree* tree, bool mirrored)
{
    std::vector<int> ids;
    WalkTopicTree(tree, mirrored, [&](Topic* n, int) {
        ids.push_back(n->ID);
        return true;
    });
    return ids;
}

TEST(TopicTrees, WalkOrdersPutParentsBeforeChildren)
{
    TopicTree* tree = SampleTree();
    EXPECT_EQ(Walk(tree, false), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Not the plain order reversed: siblings swap, but a parent still comes before its children.
    // So 10 precedes 1, 7 precedes 2, and 6 precedes 4.
    EXPECT_EQ(Walk(tree, true), (std::vector<int>{10, 1, 7, 8, 9, 2, 3, 6, 4, 5}));
    EXPECT_EQ(CountTopicNodes(tree), 10);
    EXPECT_EQ(NextTopicNodeId(tree), 11);
    FreeTopicTree(tree);
}

TEST(TopicTrees, EmptyTree)
{
    TopicTree* tree = NewTopicTree();
    // An unlikely start value, so that a failed search writing to ordinal would be noticed.
    int ordinal = -7;
    EXPECT_EQ(CountTopicNodes(tree), 0);
    EXPECT_EQ(NextTopicNodeId(tree), 1);
    EXPECT_EQ(TopicNodePreorderPosition(tree, 3), 0);
    EXPECT_EQ(TopicNodeMirrorPosition(tree, 3), 0);
    EXPECT_EQ(FindTopicNodeByTextForward(tree, u"a", nullptr, ordinal), nullptr);
    EXPECT_EQ(FindTopicNodeByTextBackward(tree, u"a", nullptr, ordinal), nullptr);
    EXPECT_EQ(ordinal, -7);
    FreeTopicTree(tree);
}

TEST(TopicTrees, PositionsPathsAndLookups)
{
    TopicTree* tree = SampleTree();
    struct Case {
        int id;
        int preorder;
        int mirror;
    };
    // Mirror position: node count minus the nodes before it in the mirrored walk.
    for (Case c : {Case{1, 0, 9}, Case{5, 4, 1}, Case{10, 9, 10}, Case{8, 7, 7}, Case{99, 10, 0}}) {
        // For id 8 the mirrored walk is 10, 1, 7, 8: three nodes come before it, so 10 - 3 = 7.
        // The unknown id 99 gives the node count 10 in pre-order and 0 in the mirror.
        EXPECT_EQ(TopicNodePreorderPosition(tree, c.id), c.preorder) << c.id;
        EXPECT_EQ(TopicNodeMirrorPosition(tree, c.id), c.mirror) << c.id;
    }
    Topic* five = FindTopicNode(tree, 5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(TopicNodePath(five), u"Matematik | Sayılar | Tam Sayılar | Tam sayılarla toplama | toplama kuralı");
    EXPECT_EQ(TopicNodePath(FindTopicNode(tree, 10)), u"Türkçe");
    int ids[kTopicPathMax];
    // The path runs from the node up to its root, the opposite of the text path above, and the
    // return value says how many entries were filled.
    ASSERT_EQ(TopicNodeIdPath(five, ids), 5);
    EXPECT_EQ((std::vector<int>(ids, ids + 5)), (std::vector<int>{5, 4, 3, 2, 1}));

    // Levels count from 1 at the roots, so node 8, below 7 and 1, is on level 3.
    EXPECT_EQ(FindTopicNodeOfLevel(tree, 8, 3), FindTopicNode(tree, 8));
    EXPECT_EQ(FindTopicNodeOfLevel(tree, 8, 4), nullptr);
    // The sibling-list search starts where it is told.
    EXPECT_EQ(FindTopicNodeInList(FindTopicNode(tree, 7), 5), nullptr);
    // Starting at 7, the search goes down to 9 but cannot reach 5, which lies under the earlier
    // sibling 2.
    EXPECT_EQ(FindTopicNodeInList(FindTopicNode(tree, 7), 9), FindTopicNode(tree, 9));
    FreeTopicTree(tree);
}

TEST(TopicTrees, DuplicateIdsAndDepthBounds)
{
    TopicTree* tree = MakeTree(1, {{4, u"a", {{4, u"b"}}}, {-3, u"c"}});
    EXPECT_EQ(FindTopicNode(tree, 4)->Desc, u"a"); // first in pre-order
    // The level tells the two nodes with id 4 apart: the root is on level 1, its child on level 2.
    EXPECT_EQ(FindTopicNodeOfLevel(tree, 4, 2)->Desc, u"b");
    EXPECT_EQ(NextTopicNodeId(tree), 5);
    FreeTopicTree(tree);

    TopicTree* negative = MakeTree(1, {{0, u"a"}, {-5, u"b"}});
    // Zero and negative ids do not pull the next id below 1.
    EXPECT_EQ(NextTopicNodeId(negative), 1);
    FreeTopicTree(negative);

    // A chain deeper than seven levels: walks stop at seven, the id path
    // never writes more than seven entries, freeing takes everything.
    TopicTree* deep = NewTopicTree();
    Topic* parent = nullptr;
    // Each new node becomes the parent of the next, and the null parent at the start makes node 1
    // a root. Afterwards parent points at node 5000, the deepest.
    for (int i = 1; i <= 5000; ++i) parent = AddNode(deep, parent, i, u"x");
    EXPECT_EQ(CountTopicNodes(deep), 7);
    EXPECT_EQ(FindTopicNode(deep, 8), nullptr);
    int ids[kTopicPathMax];
    // The path starts at the deep end and stops when the array is full, so it holds 5000 down to
    // 4994 and never reaches the root.
    EXPECT_EQ(TopicNodeIdPath(parent, ids), kTopicPathMax);
    EXPECT_EQ(ids[0], 5000);
    FreeTopicTree(deep);
}

TEST(TopicTrees, RemoveNodes)
{
    TopicTree* tree = MakeTree(1, {{1, u"a", {{2, u"b", {{3, u"c"}}}}}, {4, u"d"}, {5, u"e"}});
    Topic* b = FindTopicNode(tree, 2);
    // b loses its only child, so its count and both child pointers must be reset; a pointer left
    // behind would lead to freed memory.
    RemoveTopicNode(tree, FindTopicNode(tree, 3)); // only child
    EXPECT_EQ(b->ChildCount, 0);
    EXPECT_EQ(b->firstChild, nullptr);
    EXPECT_EQ(b->lastChild, nullptr);

    RemoveTopicNode(tree, FindTopicNode(tree, 4)); // a middle root
    // Both directions are walked because a neighbour link left wrong on one side would show in
    // only one of them.
    EXPECT_EQ(Walk(tree, false), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(Walk(tree, true), (std::vector<int>{5, 1, 2}));
    // Node 2 goes along with its parent, leaving 5 as the only root.
    RemoveTopicNode(tree, FindTopicNode(tree, 1)); // a root with a subtree
    RemoveTopicNode(tree, FindTopicNode(tree, 5)); // the only root left
    EXPECT_EQ(tree->RootCount, 0);
    EXPECT_EQ(tree->firstRoot, nullptr);
    EXPECT_EQ(tree->lastRoot, nullptr);
    FreeTopicTree(tree);
}

TEST(TopicTrees, TreeListsAndIds)
{
    ListRegistry r;
    // Both trees get ItemID 3 on purpose, so only the Deleted flag decides which one the lookup
    // returns.
    TopicTree* a = MakeTree(3, {});
    a->GlobalID = 30;
    a->Deleted = 1;
    TopicTree* b = MakeTree(3, {});
    b->GlobalID = 31;
    AppendTopicTree(r, a);
    AppendTopicTree(r, b);
    EXPECT_EQ(FindTopicTree(r, 3), b); // the deleted one is passed over
    // Unlike the lookup by ItemID, the one by GlobalID does return a deleted tree.
    EXPECT_EQ(FindTopicTreeByGlobalId(r, 30), a);
    EXPECT_EQ(FindTopicTree(r, 4), nullptr);

    DestroyTopicTree(r, a);
    EXPECT_EQ(r.TopicTrees.count, 1);
    EXPECT_EQ(r.TopicTrees.head, b);
    // b followed a in the list, so it must become the head with nothing before it.
    EXPECT_EQ(b->prev, nullptr);

    RecordList<TopicTree> fromWorker;
    LinkAtTail(fromWorker, MakeTree(0, {{1, u"x"}}));
    // The trees move over to the registry's own list and the source is left empty, so they have
    // one owner.
    TakeDownloadedTopicTrees(r, fromWorker);
    EXPECT_TRUE(fromWorker.empty());
    EXPECT_EQ(r.DownloadedTopicTrees.count, 1);

    r.NextTopicTreeId = 9;
    ClearTopicTrees(r);
    EXPECT_TRUE(r.TopicTrees.empty());
    EXPECT_EQ(r.TopicTrees.count, 0);
    EXPECT_EQ(r.NextTopicTreeId, 1);
    EXPECT_EQ(r.DownloadedTopicTrees.count, 1); // not touched
}

// Feeds each hit back in as the next start node, so the search resumes after it; a null start
// means the beginning. Ends at the first null result.
std::vector<std::pair<int, int>> AllForward(const TopicTree* tree, std::u16string_view text)
{
    std::vector<std::pair<int, int>> found;
    int ordinal = 0;
    for (Topic* n = FindTopicNodeByTextForward(tree, text, nullptr, ordinal); n != nullptr;
         n = FindTopicNodeByTextForward(tree, text, n, ordinal))
        found.emplace_back(n->ID, ordinal);
    return found;
}

TEST(TopicTrees, TextSearches)
{
    TopicTree* tree = SampleTree();
    using Found = std::vector<std::pair<int, int>>;
    // Levels 1 to 3 are never returned; the search is case-sensitive.
    EXPECT_EQ(AllForward(tree, u"toplama"), (Found{{4, 1}, {5, 2}, {9, 3}}));
    // Node 3 also contains the text but is on level 3, so the first hit is node 4.
    EXPECT_EQ(AllForward(tree, u"Tam"), (Found{{4, 1}, {6, 2}}));
    EXPECT_EQ(AllForward(tree, u"Toplama"), Found{});
    EXPECT_EQ(AllForward(tree, u"Sayılar"), Found{});
    EXPECT_EQ(AllForward(tree, u""), Found{});

    // A matching parent with a matching child: both directions give the
    // child, since both walks visit children after their parent.
    int ordinal = 0;
    Topic* four = FindTopicNode(tree, 4);
    EXPECT_EQ(FindTopicNodeByTextForward(tree, u"toplama", four, ordinal)->ID, 5);
    // The ordinal is the hit's place among all matches of the walk, not a step added to the value
    // passed in: 0 went in and 2 came out.
    EXPECT_EQ(ordinal, 2);
    EXPECT_EQ(FindTopicNodeByTextBackward(tree, u"toplama", four, ordinal)->ID, 5);
    // Mirrored walk: 10 1 7 8 9 2 3 6 4 5 -> matches 9, 4, 5.
    EXPECT_EQ(ordinal, 3);
    // A null start begins the mirrored walk afresh, and its first match is 9, so the ordinal drops
    // from 3 to 1.
    EXPECT_EQ(FindTopicNodeByTextBackward(tree, u"toplama", nullptr, ordinal)->ID, 9);
    EXPECT_EQ(ordinal, 1);

    // A start node that is not in the tree finds nothing and leaves the ordinal.
    Topic stranger;
    // Neither this node nor its id occurs in the tree, so there is no place to resume from.
    stranger.ID = 77;
    ordinal = -1;
    EXPECT_EQ(FindTopicNodeByTextForward(tree, u"toplama", &stranger, ordinal), nullptr);
    EXPECT_EQ(FindTopicNodeByTextBackward(tree, u"toplama", &stranger, ordinal), nullptr);
    EXPECT_EQ(ordinal, -1);
    FreeTopicTree(tree);
}

TEST(TopicTrees, SeededTreesFreeCleanlyAtEveryDepth)
{
    for (int levels = 1; levels <= kTopicLevels; ++levels) {
        TopicTree* tree = datagen::RandomTopicTree(static_cast<std::uint32_t>(levels), 1, levels, 300, true);
        // Counting stops at seven levels, so a node placed deeper would be missing from the 300.
        EXPECT_EQ(CountTopicNodes(tree), 300);
        int deepest = 0;
        WalkTopicTree(tree, false, [&](Topic*, int depth) {
            deepest = std::max(deepest, depth);
            return true;
        });
        // Only an upper bound, as a random tree need not reach its deepest allowed level.
        EXPECT_LE(deepest, levels);
        FreeTopicTree(tree);
    }
}

} // namespace
} // namespace zembrik
