#pragma once
// The captions of the program's message boxes: a question asks the user to
// confirm, a warning or an error tells what went wrong.

#include "model/store_status.h"

namespace zembrik {

inline constexpr UiTextRef kQuestionCaptionText{"NoForm", "MessageHdr", 0};
inline constexpr UiTextRef kWarningCaptionText{"NoForm", "MessageHdr", 1};

} // namespace zembrik
