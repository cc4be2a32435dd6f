#pragma once
// Display rules every report frame shares: the school and class columns'
// scope, colours against a parent level, success gauges, the overall
// results' visibility, numbers and names as the frames write them.

#include "report_model/frame_model.h"

#include "model/roster_records.h"

#include <string>
#include <string_view>

namespace zembrik {

// Which of the school and class columns a page needs.
enum ListScope : int {
    kScopeOneClass = 0,    // neither column
    kScopeOneSchool = 1,   // the class column only
    kScopeManySchools = 2, // both
};

// The scope of a page for one class, else one school, else several schools.
int ListScopeFor(bool oneClass, bool oneSchool);

// How far the controls right of the school column move left: both widths
// plus 2 for one class, the school's width plus 1 for one school, else 0.
int ListScopeShift(int scope, int schoolWidth, int classWidth);

// Hides the school item (and for one class the class item) and moves every
// control whose left edge lies right of the school item's left edge by
// ListScopeShift; a header applies it to its column titles the same way.
// Scopes other than 0 and 1, or a missing item, change nothing. Returns
// the shift.
int ApplyListScope(FrameModel& frame, int scope, std::string_view schoolItem, std::string_view classItem);

// Below the parent level means strictly less.
bool BelowParent(double value, double parent);
// Red below the parent level, else black.
FrameColor ComparisonTextColour(double value, double parent);
// Red below the parent level, else the frame's own gauge colour (lime or green).
FrameColor ComparisonGaugeColour(double value, double parent, FrameColor notBelow);

// A success ratio's gauge: ratio * 100 truncated toward zero, 0 for a ratio
// of 0 or less (or not a number), at most 100.
int GaugeProgress(double ratio);
// The text beside a gauge: ratio * 100 as "%4.2f".
std::u16string GaugeText(double ratio);
// Sets the gauge's progress and colour and, when given, the text beside it.
void SetSuccessGauge(GaugeModel& gauge, FrameItem* text, double ratio, FrameColor colour);

// "%<width>.<decimals>f" written the same in every locale.
std::u16string FrameNumber(double value, int width, int decimals);

// Columns and rows of all schools' results are for the overall user only.
bool ShowsGeneralResults(int userType);

// A school's name without its leading bracketed code.
std::u16string SchoolDisplayName(std::u16string_view name);
// First name and last name joined by one blank.
std::u16string StudentDisplayName(const Student& student);

} // namespace zembrik
