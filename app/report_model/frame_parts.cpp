#include "report_model/frame_parts.h"

#include "model/utf.h"

#include <cstdio>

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
    i.font = std::move(font);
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
    char buf[96];
    std::snprintf(buf, sizeof buf, format, a, b, c, d, e);
    return buf;
}

char16_t BookletLetter(int booklet)
{
    return booklet >= 1 && booklet <= 5 ? static_cast<char16_t>(u'@' + booklet) : u'?';
}

} // namespace zembrik
