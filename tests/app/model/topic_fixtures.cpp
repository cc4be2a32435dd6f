/*
 * Builds topic trees from nested outlines, depth first. A node is linked before its children are
 * added, because a child's level is its parent's level plus one.
 */
#include "topic_fixtures.h"

namespace zembrik::test {

// A null parent makes the node a root at level 1; otherwise tree is not used.
Topic* AddNode(TopicTree* tree, Topic* parent, int id, std::u16string_view desc)
{
    Topic* n = NewTopicNode();
    n->ID = id;
    n->Desc = desc;
    n->Level = parent != nullptr ? parent->Level + 1 : 1;
    if (parent != nullptr)
        AppendTopicChild(parent, n);
    else
        AppendTopicRoot(tree, n);
    return n;
}

namespace {
void AddOutline(TopicTree* tree, Topic* parent, const Outline& o)
{
    Topic* n = AddNode(tree, parent, o.id, o.desc);
    for (const Outline& c : o.children) AddOutline(tree, n, c);
}

} // namespace

TopicTree* MakeTree(int itemId, std::initializer_list<Outline> roots)
{
    TopicTree* tree = NewTopicTree();
    tree->ItemID = itemId;
    for (const Outline& o : roots) AddOutline(tree, nullptr, o);
    return tree;
}

} // namespace zembrik::test
