/*
 * Applies the shared display rules to a frame already filled with controls, or turns a value into
 * the colour, progress or text that a control takes. The column rule changes positions in place:
 * it hides the columns a page does not need and closes the gap they leave. The gauge rules go
 * together, one ratio giving both the bar's length and the text beside it.
 */
#include "report_model/frame_rules.h"

#include "model/number_text.h"
#include "model/text_helpers.h"

namespace zembrik {

int ListScopeFor(bool oneClass, bool oneSchool)
{
    if (oneClass) return kScopeOneClass;
    if (oneSchool) return kScopeOneSchool;
    return kScopeManySchools;
}

int ListScopeShift(int scope, int schoolWidth, int classWidth)
{
    if (scope == kScopeOneClass) return schoolWidth + classWidth + 2;
    if (scope == kScopeOneSchool) return schoolWidth + 1;
    return 0;
}

int ApplyListScope(FrameModel& frame, int scope, std::string_view schoolItem, std::string_view classItem)
{
    if (scope != kScopeOneClass && scope != kScopeOneSchool) return 0;
    FrameItem* school = frame.item(schoolItem);
    FrameItem* cls = frame.item(classItem);
    if (school == nullptr || cls == nullptr) return 0;
    // With widths 100 and 80, one school shifts by 101 and one class by 182.
    const int shift = ListScopeShift(scope, school->w, cls->w);
    const int edge = school->x;
    school->visible = false;
    if (scope == kScopeOneClass) cls->visible = false;
    for (FrameItem& i : frame.items) {
        // Hidden columns and items with alignTop keep their place. With one school the class item
        // is not skipped: it moves left into the space the school column had.
        if (&i == school || (scope == kScopeOneClass && &i == cls) || i.alignTop) continue;
        if (i.x > edge) i.x -= shift;
    }
    for (GridModel& g : frame.grids)
        if (g.x > edge) g.x -= shift;
    for (GaugeModel& g : frame.gauges)
        if (g.x > edge) g.x -= shift;
    for (ChartModel& c : frame.charts)
        if (c.x > edge) c.x -= shift;
    return shift;
}

bool BelowParent(double value, double parent) { return value < parent; }

FrameColor ComparisonTextColour(double value, double parent)
{
    return BelowParent(value, parent) ? colours::kRed : colours::kBlack;
}

FrameColor ComparisonGaugeColour(double value, double parent, FrameColor notBelow)
{
    return BelowParent(value, parent) ? colours::kRed : notBelow;
}

int GaugeProgress(double ratio)
{
    // The negated test also catches NaN, which must not reach the conversion to int below.
    if (!(ratio > 0)) return 0;
    const double percent = ratio * 100;
    // The bar cannot show more than full.
    if (percent >= 100) return 100;
    // A ratio of 0.857 gives 85. Infinity and very large ratios have already returned 100, so the
    // conversion stays in range.
    return static_cast<int>(percent);
}

// The text is not capped as the bar is: a ratio of 1.2 reads 120.00 beside a full gauge.
std::u16string GaugeText(double ratio) { return FrameNumber(ratio * 100, 4, 2); }

void SetSuccessGauge(GaugeModel& gauge, FrameItem* text, double ratio, FrameColor colour)
{
    gauge.progress = GaugeProgress(ratio);
    gauge.color = colour;
    if (text != nullptr) text->caption = GaugeText(ratio);
}

std::u16string FrameNumber(double value, int width, int decimals)
{
    std::u16string text = FormatFixedU(value, decimals);
    // The size test comes first because the subtraction is unsigned: a text longer than the width
    // would wrap round. Such a text is kept whole, not cut.
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), u' ');
    return text;
}

bool ShowsGeneralResults(int userType) { return userType == 8; }

std::u16string SchoolDisplayName(std::u16string_view name) { return StripBracketPrefix(name); }

std::u16string StudentDisplayName(const Student& student) { return student.Name.str() + u" " + student.Last.str(); }

} // namespace zembrik
