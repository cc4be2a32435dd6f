/*
 * Builds the small pieces the frame fillers start from: positioned items and gauges, whole numbers
 * as text, frame names and booklet letters. The two part builders set the fields they are given
 * and leave the rest at their defaults, so a caller adjusts colour or visibility on the returned
 * value. No state is kept between calls.
 */
#include "report_model/frame_parts.h"

#include "model/utf.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace zembrik {

FrameItem PartItem(std::string name, ControlType type, int x, int y, int w, int h, std::u16string caption,
                   FontSpec font, FrameAlign align)
{
    FrameItem i;
    i.name = std::move(name);
    i.type = type;
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = h;
    i.caption = std::move(caption);
    i.font = font;
    i.align = align;
    return i;
}

GaugeModel PartGauge(std::string name, int x, int y, int w, int h, FrameColor color, FrameColor background)
{
    GaugeModel g;
    g.name = std::move(name);
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    g.color = color;
    g.background = background;
    return g;
}

std::u16string IntText(long long value) { return Utf8ToUtf16(std::to_string(value)); }

std::string NameOf(const char* format, int a, int b, int c, int d, int e)
{
    // Names hold only %d and plain characters: written without the C
    // library's formatter, which a page of many thousand frames feels.
    const int values[] = {a, b, c, d, e};
    std::string name;
    std::size_t next = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        // Values are used in argument order: "Q%d_%d" with 7 and 2 gives "Q7_2". Once all five are
        // used, a further %d is copied as plain text instead of reading past the array.
        if (p[0] == '%' && p[1] == 'd' && next < std::size(values)) {
            name += std::to_string(values[next++]);
            ++p;
        } else {
            name += *p;
        }
    }
    return name;
}

char16_t BookletLetter(int booklet)
{
    // '@' is the character just before 'A', so 1 gives 'A' and 5 gives 'E'.
    return booklet >= 1 && booklet <= 5 ? static_cast<char16_t>(u'@' + booklet) : u'?';
}

} // namespace zembrik
