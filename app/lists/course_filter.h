#pragma once
// The course combo of the catalogue exam list: which courses it offers for
// an exam type and grade, and the course code a chosen item stands for.

#include <vector>

namespace zembrik {

struct CourseChoice {
    // Course codes of the items in order; item 0 is always 0 (all courses).
    std::vector<int> codes;
    bool shown = false;
};

// `type` the exam type filter, `grade` the grade filter (0 = all).
CourseChoice CourseItems(int type, int grade);
// The course filter for item `item` under grade filter `grade`: 0 for item 0,
// no grade, or an item the combo does not hold.
int CourseOfItem(int item, int grade);

} // namespace zembrik
