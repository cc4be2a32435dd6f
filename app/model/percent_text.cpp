#include "model/percent_text.h"

#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"

namespace zembrik {

std::u16string PercentText(std::u16string_view number)
{
    std::u16string text = GetText(kScorePercentText);
    if (text.empty() || UiTextConversions(text) != "d") text = u"%%%d";
    // The language's integer conversion takes the written figure, so that
    // decimals keep the place the language gives the sign.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%') continue;
        if (text[i + 1] == u'%') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && (text[end] < u'a' || text[end] > u'z') && (text[end] < u'A' || text[end] > u'Z'))
            ++end;
        if (end < text.size()) text[end] = u's';
        break;
    }
    return FormatUiText(text, {std::u16string(number)});
}

} // namespace zembrik
