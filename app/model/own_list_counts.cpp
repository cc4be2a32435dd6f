/*
 * Builds one line with a phrase per entry, each holding the kind's name and its two counts; an
 * empty vector gives an empty text.
 */
#include "model/own_list_counts.h"

#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"

namespace zembrik {
namespace {

constexpr UiTextRef kCountText{"NoForm", "ImportDetails", 40, "sdd"};
// Entries 41 to 44 name the kinds 0 to 3.
constexpr int kFirstKindText = 41;

} // namespace

std::u16string OwnListCountsText(const std::vector<OwnListShrink>& counts)
{
    std::u16string text;
    for (const OwnListShrink& s : counts) {
        if (!text.empty()) text += u", ";
        // s.kind must lie in 0 to 3: kind 2 takes entry 41 + 2 = 43 as its name.
        text += FormatUiText(GetText(kCountText), {GetText("NoForm", "ImportDetails", kFirstKindText + s.kind),
                                                   std::int64_t{s.before}, std::int64_t{s.after}});
    }
    return text;
}

} // namespace zembrik
