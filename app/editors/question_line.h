#pragma once
// A question's line in the exam editors' subsection and topic trees.

#include "model/exam_records.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace zembrik {

// The i-th line under a node: the shown booklet's question with its section
// place ("Q 4 ( S2 1 )"), then booklet A's question beside it when the
// booklets are shown side by side (" [A: 1 ( S1 1 )]"); either part is left
// out when its list is shorter.
QString EditorQuestionLine(const Exam* exam, const std::vector<int>& shown, const std::vector<int>& ofA, std::size_t i);

} // namespace zembrik
