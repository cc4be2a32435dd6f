#pragma once
// The pictures of the topic views, drawn here, by their image-list numbers:
// 2 a node without children, 3 a grade level, 4 a course, 5 and 6 a unit
// closed and open.

#include <QIcon>

namespace zembrik {

QIcon TopicImage(int index);

} // namespace zembrik
