#pragma once
// Booklet links of an exam's answer keys and its section/subsection map:
// the parts of scoring that loading and copying an exam rely on.

#include "model/exam_records.h"

#include <functional>

namespace zembrik {

// The national exam formats among the Evaluation kinds.
bool IsNationalEvaluation(int evaluation);

// Gives the other booklets of booklet A's key set booklet A's topic links
// (through their order maps) and clears the links of cancelled questions
// unless the exam is national.
void CopyTopicLinksFromBookletA(Exam* exam);

// The exam's sections as level-1 nodes with their subsections as level-2
// children; null when the exam has no key or booklet A has no subsection
// links. Completes the subsection links of the other booklets on the way.
ExamTreeMap* BuildSubsectionMap(Exam* exam);

// Builds an exam's topic map from the topic trees. The trees live elsewhere;
// without a builder no map is built (as when no tree is found).
using TopicMapBuilder = std::function<ExamTreeMap*(Exam*)>;

} // namespace zembrik
