#pragma once
// Why the engine refused a scan or a camera frame, in the user's language.

#include <string>

namespace zembrik {

// The words for one of the engine's SCAN_UNREAD_ reasons; a camera frame's
// missing sheet is a card not in view.
std::u16string RefusalText(int reason, bool camera = false);

} // namespace zembrik
