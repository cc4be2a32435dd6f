#pragma once
// The mark a report draws for one question of a sheet, read from the one
// judge of a question, and the colours of an open-ended credit: the card,
// the answer lists and the answer trees each draw these in their own look.

#include "report_model/frame_model.h"

#include "scoring/sheet_scoring.h"

#include <cstdint>

namespace zembrik {

enum class ShownMark : std::uint8_t { None, Right, Wrong, Blank, Credit };

struct AnswerMark {
    ShownMark kind = ShownMark::None;
    int credit = 0; // percent, for Credit
};

// A cancelled question that counts (the national kinds) is right, an
// open-ended one included; one that counts for nobody shows nothing.
AnswerMark MarkOfVerdict(const QuestionVerdict& verdict);

// An open-ended credit's colour as text (cards, trees) and as a cell's
// background (answer lists).
FrameColor CreditTextColour(int credit);
FrameColor CreditBackground(int credit);

} // namespace zembrik
