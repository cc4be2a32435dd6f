#include "imports/topic_import_result.h"

#include "model/topic_trees.h"

#include <algorithm>

namespace zembrik {

TopicStage::TopicStage(int level, int grade, int firstFreeId) : holder_(NewTopicNode()), nextId_(firstFreeId)
{
    holder_->Level = level;
    holder_->Grade = grade;
}

TopicStage::~TopicStage() { FreeTopicNode(holder_); }

int TopicStage::takeId()
{
    const int id = static_cast<int>(std::min<long long>(nextId_, INT_MAX));
    noteId(id);
    return id;
}

void TopicStage::noteId(int id) { nextId_ = std::max(nextId_, static_cast<long long>(id) + 1); }

Topic* TopicStage::add(Topic* parent, int id)
{
    Topic* node = NewTopicNode();
    node->ID = id;
    node->Level = parent->Level + 1;
    noteId(id);
    AppendTopicChild(parent, node);
    ++added_;
    return node;
}

void TopicStage::linkUnder(Topic* parent)
{
    while (Topic* child = holder_->firstChild) {
        holder_->firstChild = child->next;
        AppendTopicChild(parent, child);
    }
    holder_->lastChild = nullptr;
    holder_->ChildCount = 0;
}

void TopicStage::linkAsRoots(TopicTree* tree)
{
    while (Topic* child = holder_->firstChild) {
        holder_->firstChild = child->next;
        AppendTopicRoot(tree, child);
    }
    holder_->lastChild = nullptr;
    holder_->ChildCount = 0;
}

} // namespace zembrik
