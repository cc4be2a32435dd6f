/*
 * Turns the topic links of an exam's first answer key into a separate tree of copied nodes with
 * question counts. For each linked question the builder finds the topic in an index of the source
 * tree, walks its path from the root down, creates the nodes not yet copied and adds one to each
 * node it passes. The indexes live in the session and are reused across exams, while the table of
 * copied nodes lasts for one build. The source tree is only read; the returned map is a raw
 * pointer the caller takes over.
 */
#include "model/topic_maps.h"

#include "model/exam_links.h"
#include "model/list_registry.h"

#include <unordered_map>

namespace zembrik {

namespace {

std::uint64_t LevelKey(int id, int level)
{
    // The level fills the low byte and the id the bits above: id 5 at level 3 gives 5 * 256 + 3 =
    // 1283. Going through 32 unsigned bits keeps a negative id from spreading its sign over the
    // upper half.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 8) | static_cast<std::uint8_t>(level);
}

} // namespace

Topic* FindMapNodeOfLevel(const ExamTreeMap* map, int id, int level)
{
    Topic* found = nullptr;
    WalkTopicNodes(map->firstRoot, false, [&](Topic* n, int) {
        if (n->ID != id || n->Level != level) return true;
        found = n;
        return false;
    });
    return found;
}

void CopyTopicNodeFields(Topic* target, const Topic* source)
{
    target->ID = source->ID;
    target->Grade = source->Grade;
    target->Code = source->Code;
    target->Level = source->Level;
    target->altID = source->altID;
    target->altType = source->altType;
    target->Desc = source->Desc;
}

// Holds pointers into the source tree without owning them, so freeing a node leaves a dangling
// entry here.
struct TopicMapBuilderSession::TreeIndex {
    std::unordered_map<int, Topic*> byId;
    std::unordered_map<std::uint64_t, Topic*> byIdAndLevel;
};

// Keyed by the tree's address and never refreshed: a tree edited after its first use would still
// be answered from the old index.
struct TopicMapBuilderSession::Cache {
    std::unordered_map<const TopicTree*, TreeIndex> trees;
};

TopicMapBuilderSession::TopicMapBuilderSession(const ListRegistry& registry)
    : registry_(registry), cache_(std::make_unique<Cache>())
{}

// Defined here because destroying the unique_ptr needs the complete Cache type.
TopicMapBuilderSession::~TopicMapBuilderSession() = default;

// The returned reference stays valid when further trees are added, as an unordered_map does not
// move its elements.
const TopicMapBuilderSession::TreeIndex& TopicMapBuilderSession::indexOf(const TopicTree* tree)
{
    auto [it, fresh] = cache_->trees.try_emplace(tree);
    TreeIndex& index = it->second;
    if (fresh) {
        WalkTopicTree(tree, false, [&index](Topic* n, int) {
            index.byId.try_emplace(n->ID, n);
            index.byIdAndLevel.try_emplace(LevelKey(n->ID, n->Level), n);
            return true;
        });
    }
    return index;
}

ExamTreeMap* TopicMapBuilderSession::build(Exam* exam)
{
    const AnswerKey* key = exam->answerKeys.head;
    if (key == nullptr || key->TEs == 0) return nullptr;
    const TopicTree* tree = FindTopicTree(registry_, exam->ATTID);
    if (tree == nullptr) return nullptr;
    const TreeIndex& index = indexOf(tree);

    ExamTreeMap* map = NewExamTreeMap();
    std::unordered_map<std::uint64_t, Topic*> inMap;
    const bool skipCancelled = !IsNationalEvaluation(exam->Evaluation);
    const int length = std::min(key->Len, kMaxKeyQuestions);
    for (int q = 0; q < length; ++q) {
        const int t = key->Topics[q];
        // Cancelled questions count only for exams with a national evaluation; topic 0 means the
        // question has no link.
        if (t == 0 || (skipCancelled && IsCancelledQuestion(*key, q))) continue;
        auto found = index.byId.find(t);
        if (found == index.byId.end()) continue;

        int ids[kTopicPathMax];
        const int depth = TopicNodeIdPath(found->second, ids);
        Topic* slots[kTopicLevels + 1] = {};
        for (int j = depth - 1; j >= 0; --j) {
            const int id = ids[j];
            // The path runs from the node up to its root, so with depth 3 ids[2] is level 1 and
            // ids[0] is level 3. Going backwards ensures a parent is placed before its child.
            const int level = depth - j;
            auto src = index.byIdAndLevel.find(LevelKey(id, level));
            if (src == index.byIdAndLevel.end()) continue;
            Topic*& m = inMap[LevelKey(id, level)];
            if (m == nullptr) {
                // A tree that breaks the level rule leaves the parent slot
                // empty; the node has nowhere to hang and is left out.
                if (level >= 2 && slots[level - 1] == nullptr) {
                    // The lookup above inserted a null entry; removing it keeps only real nodes in
                    // the table.
                    inMap.erase(LevelKey(id, level));
                    continue;
                }
                m = NewTopicNode();
                CopyTopicNodeFields(m, src->second);
                // Roots and second-level nodes are inserted in sorted order; deeper ones follow
                // the order in which questions first reach them.
                if (level == 1)
                    InsertExamTreeMapRootSorted(map, m);
                else if (level == 2)
                    InsertTopicChildSorted(slots[1], m);
                else
                    AppendTopicChild(slots[level - 1], m);
            }
            slots[level] = m;
            // Counts on the whole path, new node or not: two questions on two sibling topics give
            // each 1 and their parent 2.
            ++m->QuestionCount;
        }
    }
    // Reached only when a map was built; the null returns above skip this step.
    CopyTopicLinksFromBookletA(exam, CancelledLinks::Kept);
    return map;
}

ExamTreeMap* BuildExamTopicMap(const ListRegistry& registry, Exam* exam)
{
    TopicMapBuilderSession session(registry);
    return session.build(exam);
}

TopicMapBuilder MakeTopicMapBuilder(const ListRegistry& registry)
{
    // Shared ownership lets the callable be copied although the session cannot be, and all copies
    // use the same indexes. The registry is held by reference and must outlive them.
    auto session = std::make_shared<TopicMapBuilderSession>(registry);
    return [session](Exam* exam) { return session->build(exam); };
}

} // namespace zembrik
