/*
 * Builds new topic nodes under a holder of their own, so that a failed import can drop them with
 * the tree untouched. Callers take ids, add nodes, check outOfIds() and only then call a link
 * method, which moves the holder's children over.
 */
#include "imports/topic_import_result.h"

#include "model/topic_trees.h"

#include <algorithm>

namespace zembrik {

TopicImport NoNodeIdLeft(TopicImport out)
{
    out.problem = TopicImportProblem::NoNodeIdLeft;
    out.nodesAdded = 0;
    return out;
}

TopicStage::TopicStage(int level, int grade, int firstFreeId)
    : holder_(NewTopicNode()), nextId_(firstFreeId == kNoTopicNodeIdLeft ? INT_MAX + 1LL : firstFreeId)
{
    holder_->Level = level;
    holder_->Grade = grade;
}

TopicStage::~TopicStage() { FreeTopicNode(holder_); }

int TopicStage::takeId()
{
    // The counter is wider than int so that it can stand at INT_MAX + 1: INT_MAX itself is still
    // handed out, and the call after that sets the flag.
    if (nextId_ > INT_MAX) {
        outOfIds_ = true;
        return INT_MAX;
    }
    const int id = static_cast<int>(nextId_);
    noteId(id);
    return id;
}

int TopicStage::nextId() const { return nextId_ > INT_MAX ? kNoTopicNodeIdLeft : static_cast<int>(nextId_); }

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
    // The holder must end up empty, because the destructor still frees it while the moved nodes
    // now belong to the parent.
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
