#pragma once
// A picture of a region of the X screen with the pointer drawn in, taken on
// a connection of its own: what the user sees while the program's event
// loop is busy. Callable from any thread; null where there is no X server
// (or the tool was built without the X libraries).

#include <QImage>
#include <QRect>

namespace zembrik {

QImage GrabScreenWithPointer(const QRect& region);

} // namespace zembrik
