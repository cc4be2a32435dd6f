#pragma once
// The small pictures of the editors' lists and trees, drawn here.

#include <QIcon>

namespace zembrik {

// A green tick for a right total, a red cross for a wrong one.
QIcon TotalMarkIcon(bool correct);

// The subsection dialog's pictures, by their image-list numbers: 0 a paired
// question, 2 a subsection (or a section without), 3 a section with
// subsections, 4 a subsection in the exam tree, 5 and 6 a section without and
// with subsections, 7 a paired question, 8 a question only booklet A has.
QIcon SubsectionImage(int index);

} // namespace zembrik
