#pragma once
// What the topics tab does to the trees, without a widget: new trees with
// ids no tree has, grade levels and topics, removals, the deletion of a tree
// with the topic links of the own exams that used it, and the texts and
// pictures the views show.

#include "model/list_registry.h"

#include <string>
#include <string_view>

namespace zembrik {

// Id 1 is the maker's course tree, which a download adds under that id.
inline constexpr int kCourseTopicTreeId = 1;
inline constexpr int kFirstUserTopicTreeId = 2;

// The id of a new tree: NextTopicTreeId, or more when a tree already has it
// (deleted ones too), never the course tree's; the counter then points past
// it.
int TakeNextTopicTreeId(ListRegistry& r);

// Appends an empty tree named "<prefix>_<id>".
TopicTree* CreateTopicTree(ListRegistry& r, std::u16string_view prefix);

// A root of that grade and name, with the next free node id, at the end of
// the root list; null, with the tree unchanged, when no node id is left.
Topic* AddTopicGradeLevel(TopicTree* tree, int grade, std::u16string_view desc);

// Topics may be added below nodes of levels 1 to 4.
inline constexpr int kTopicAddLevels = 5;
bool CanAddTopicBelow(const Topic* parent);
// A child of `parent` with the parent's grade and the next free node id;
// null when the parent is at the deepest level a topic may be added under or
// no node id is left.
Topic* AddTopicChildNode(TopicTree* tree, Topic* parent, std::u16string_view desc);

// Removes the node's children with their subtrees; the node stays.
void RemoveTopicChildren(TopicTree* tree, Topic* node);

// Own exams paired with the tree lose every topic link of every booklet and
// their topic map, and are paired with no tree. Catalogue exams stay.
// Returns how many exams changed.
int UnpairExamsFromTopicTree(ListRegistry& r, int itemId);

// UnpairExamsFromTopicTree, then the tree is unlinked and freed.
void DeleteTopicTree(ListRegistry& r, TopicTree* tree);

// The node's text in a tree view: its name, with the child count after it
// for nodes of level 3 and deeper that have children.
std::u16string TopicNodeViewText(const Topic* node);

// Picture numbers of the topic views by depth in the view (0 for top nodes).
int TopicNodeImage(int depth, bool hasChildren, bool expanded);

// "name [state]" of a tree in the tree list; the state texts for a locked, a
// never sent and a sent tree.
std::u16string TopicTreeListText(const TopicTree* tree, std::u16string_view locked, std::u16string_view local,
                                 std::u16string_view shared);

// A name typed for a node or a tree, as its field holds it.
inline constexpr std::size_t kTopicDescMax = decltype(Topic::Desc)::capacity;
inline constexpr std::size_t kTopicTreeNameMax = decltype(TopicTree::ItemName)::capacity;

} // namespace zembrik
