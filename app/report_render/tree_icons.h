#pragma once
// The pictures of the result trees' nodes, on screen and in the exports.

#include <QImage>
#include <QPixmap>

#include <vector>

namespace zembrik {

// The node pictures by index (2 leaf, 3 first level, 4 second level, 5 and 6
// a deeper node closed and open, 7 question); the main window shares it.
const std::vector<QPixmap>& ResultTreeIcons();

// The picture of an icon index as an image; a null image outside 0-7.
QImage TreeIconImage(int index);

} // namespace zembrik
