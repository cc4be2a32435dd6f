/*
 * Fills records from NewTopicTree and NewTopicNode and hands them to the append functions, which
 * set the links. A node's id is drawn before the node is allocated, so a refused addition has
 * nothing to undo. Deleting a tree first detaches the exams in MyExams that name it in ATTID, then
 * frees it. The remaining functions only choose texts and picture numbers for the views.
 */
#include "model/topic_tree_edits.h"

#include "model/exam_links.h"

#include <algorithm>

namespace zembrik {

int TakeNextTopicTreeId(ListRegistry& r)
{
    // With NextTopicTreeId 5 and trees 2 and 9, the walk raises id to 10 and the counter becomes
    // 11.
    int id = std::max(kFirstUserTopicTreeId, r.NextTopicTreeId);
    for (const TopicTree* t = r.TopicTrees.head; t != nullptr; t = t->next) id = std::max(id, t->ItemID + 1);
    r.NextTopicTreeId = id + 1;
    return id;
}

TopicTree* CreateTopicTree(ListRegistry& r, std::u16string_view prefix)
{
    TopicTree* tree = NewTopicTree();
    tree->ItemID = TakeNextTopicTreeId(r);
    std::u16string name(prefix);
    name += u'_';
    for (char c : std::to_string(tree->ItemID)) name += static_cast<char16_t>(c);
    tree->ItemName = name;
    AppendTopicTree(r, tree);
    return tree;
}

Topic* AddTopicGradeLevel(TopicTree* tree, int grade, std::u16string_view desc)
{
    const int id = NextTopicNodeId(tree);
    if (id == kNoTopicNodeIdLeft) return nullptr;
    Topic* node = NewTopicNode();
    node->ID = id;
    node->Level = 1;
    node->Grade = grade;
    node->Desc = desc;
    AppendTopicRoot(tree, node);
    return node;
}

bool CanAddTopicBelow(const Topic* parent) { return parent != nullptr && parent->Level < kTopicAddLevels; }

Topic* AddTopicChildNode(TopicTree* tree, Topic* parent, std::u16string_view desc)
{
    if (!CanAddTopicBelow(parent)) return nullptr;
    const int id = NextTopicNodeId(tree);
    if (id == kNoTopicNodeIdLeft) return nullptr;
    Topic* node = NewTopicNode();
    node->ID = id;
    node->Level = parent->Level + 1;
    node->Grade = parent->Grade;
    node->Desc = desc;
    AppendTopicChild(parent, node);
    return node;
}

// RemoveTopicNode moves firstChild on and lowers ChildCount, so rereading firstChild each turn
// never meets a freed node.
void RemoveTopicChildren(TopicTree* tree, Topic* node)
{
    while (node->firstChild != nullptr) RemoveTopicNode(tree, node->firstChild);
}

int UnpairExamsFromTopicTree(ListRegistry& r, int itemId)
{
    int changed = 0;
    for (Exam* e = r.MyExams.head; e != nullptr; e = e->next) {
        if (e->ATTID != itemId) continue;
        ClearQuestionTopicLinks(e);
        if (e->topicMap != nullptr) FreeExamTreeMap(e->topicMap);
        e->topicMap = nullptr;
        e->ATTID = 0;
        ++changed;
    }
    return changed;
}

void DeleteTopicTree(ListRegistry& r, TopicTree* tree)
{
    // This reads tree->ItemID, so it must run before the tree is freed.
    UnpairExamsFromTopicTree(r, tree->ItemID);
    DestroyTopicTree(r, tree);
}

std::u16string TopicNodeViewText(const Topic* node)
{
    std::u16string text = node->Desc.str();
    // A level 3 node "Sets" with 4 children reads "Sets (4)"; at level 2 it reads "Sets".
    if (node->Level >= 3 && node->ChildCount > 0) {
        text += u" (";
        for (char c : std::to_string(node->ChildCount)) text += static_cast<char16_t>(c);
        text += u')';
    }
    return text;
}

int TopicNodeImage(int depth, bool hasChildren, bool expanded)
{
    // Childless nodes get 2 at any depth; expanded matters only from depth 2 down.
    if (!hasChildren) return 2;
    if (depth == 0) return 3;
    if (depth == 1) return 4;
    return expanded ? 6 : 5;
}

std::u16string TopicTreeListText(const TopicTree* tree, std::u16string_view locked, std::u16string_view local,
                                 std::u16string_view shared)
{
    std::u16string text = tree->ItemName.str();
    text += u" [";
    // Locked wins: a locked tree with GlobalID 0 still shows the locked text.
    text += tree->Locked != 0 ? locked : tree->GlobalID < 1 ? local : shared;
    text += u']';
    return text;
}

} // namespace zembrik
