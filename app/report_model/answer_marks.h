#pragma once
// The colours of an open-ended credit as the reports draw them: the card,
// the answer lists and the answer trees each in their own look.

#include "report_model/frame_model.h"

#include "scoring/sheet_scoring.h"

namespace zembrik {

// An open-ended credit's colour as text (cards, trees) and as a cell's
// background (answer lists).
FrameColor CreditTextColour(int credit);
FrameColor CreditBackground(int credit);

} // namespace zembrik
