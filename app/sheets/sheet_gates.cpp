/*
 * Answers the drawing's gate questions from the change lists under one mask number: a hide entry
 * suppresses an element, a style entry supplies its size and colour, a form change of type 0 keeps
 * a bubble empty, and without an entry the element is shown, unstyled, and the bubble filled.
 */
#include "sheets/sheet_gates.h"

#include "model/form_masks.h"
#include "model/list_registry.h"

namespace zembrik {

namespace {
constexpr int kMaskTemplate = 1;
constexpr std::int8_t kHide = 0, kStyle = 1;
} // namespace

bool ChangeListGates::ElementShown(int labelId) const
{
    return FindChangeItem(lists_, kMaskTemplate, mask_, static_cast<std::int8_t>(labelId), kHide) == nullptr;
}

std::optional<SheetLabelStyle> ChangeListGates::ElementStyle(int labelId) const
{
    const ChangeLabel* label = FindChangeItem(lists_, kMaskTemplate, mask_, static_cast<std::int8_t>(labelId), kStyle);
    if (!label) return std::nullopt;
    return SheetLabelStyle{label->FONTSZ, SheetColorOf(label->FONTCL)};
}

bool ChangeListGates::BubbleFilled(int gridX, int gridY) const
{
    const FormChange* change = FindFormChange(lists_, 0, kMaskTemplate, mask_, gridX, gridY);
    return !change || change->TYPE != 0;
}

SheetColor SheetColorOf(int platformColor)
{
    // Past this test, 0x0000ff gives {255, 0, 0} and 0xff0000 gives {0, 0, 255}.
    if (platformColor < 0) return kSheetBlack;
    return {static_cast<std::uint8_t>(platformColor & 0xff), static_cast<std::uint8_t>((platformColor >> 8) & 0xff),
            static_cast<std::uint8_t>((platformColor >> 16) & 0xff)};
}

} // namespace zembrik
