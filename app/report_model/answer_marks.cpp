/*
 * Turns an open-ended credit into a text or background colour by offering ByCreditBand three
 * colours to choose from.
 */
#include "report_model/answer_marks.h"

#include "report_model/frame_parts.h"

namespace zembrik {

FrameColor CreditTextColour(int credit)
{
    return ByCreditBand(credit, colours::kGreen, colours::kOlive, colours::kMaroon);
}

FrameColor CreditBackground(int credit) { return ByCreditBand(credit, colours::kLime, kFrameYellow, colours::kRed); }

} // namespace zembrik
