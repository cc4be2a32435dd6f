/*
 * Returns a null image for whatever region is asked.
 */
#include "screen_grab.h"

namespace zembrik {

QImage GrabScreenWithPointer(const QRect&) { return {}; }

} // namespace zembrik
