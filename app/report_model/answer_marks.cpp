#include "report_model/answer_marks.h"

#include "report_model/frame_parts.h"

#include <cmath>

namespace zembrik {

AnswerMark MarkOfVerdict(const QuestionVerdict& verdict)
{
    if (verdict.cancelled) return verdict.kind == Verdict::Cancelled ? AnswerMark{} : AnswerMark{ShownMark::Right};
    switch (verdict.kind) {
    case Verdict::Right:
    case Verdict::FibRight:
        return {ShownMark::Right};
    case Verdict::Wrong:
    case Verdict::FibWrong:
        return {ShownMark::Wrong};
    case Verdict::Blank:
    case Verdict::FibBlank:
        return {ShownMark::Blank};
    case Verdict::Open:
        return {ShownMark::Credit, static_cast<int>(std::lround(100.0 * verdict.fraction))};
    case Verdict::Cancelled:
        break;
    }
    return {};
}

FrameColor CreditTextColour(int credit)
{
    return ByCreditBand(credit, colours::kGreen, colours::kOlive, colours::kMaroon);
}

FrameColor CreditBackground(int credit) { return ByCreditBand(credit, colours::kLime, kFrameYellow, colours::kRed); }

} // namespace zembrik
