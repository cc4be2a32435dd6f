#pragma once
// An exam's topic map: a private copy of the topic-tree nodes that booklet
// A's questions link to, each with the number of questions under it.

#include "model/exam_links.h"
#include "model/exam_records.h"
#include "model/topic_trees.h"

#include <memory>

namespace zembrik {

struct ListRegistry;

Topic* FindMapNodeOfLevel(const ExamTreeMap* map, int id, int level);
// Copies ID, Grade, Code, Level, altID, altType and Desc; counts and links
// of the target stay.
void CopyTopicNodeFields(Topic* target, const Topic* source);

// Builds maps for many exams against the registry's trees, indexing each
// tree once (by id, and by id and level, first node in pre-order winning).
// The trees must not change while a builder is alive.
class TopicMapBuilderSession {
public:
    explicit TopicMapBuilderSession(const ListRegistry& registry);
    ~TopicMapBuilderSession();
    TopicMapBuilderSession(const TopicMapBuilderSession&) = delete;
    TopicMapBuilderSession& operator=(const TopicMapBuilderSession&) = delete;

    // The exam's new map, or null when booklet A carries no topic links or
    // the exam names no (undeleted) tree. The exam's current map is neither
    // read nor freed. Nodes whose level is not their depth are left out.
    ExamTreeMap* build(Exam* exam);

private:
    struct TreeIndex;
    const TreeIndex& indexOf(const TopicTree* tree);

    const ListRegistry& registry_;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

ExamTreeMap* BuildExamTopicMap(const ListRegistry& registry, Exam* exam);

// A builder for the database load and CopyExam that indexes the trees once
// for all the exams it is called on.
TopicMapBuilder MakeTopicMapBuilder(const ListRegistry& registry);

} // namespace zembrik
