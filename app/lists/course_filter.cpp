/*
 * Maps exam type and grade to the course codes on offer, and a chosen item back to its code; both
 * functions must keep the same order.
 */
#include "lists/course_filter.h"

namespace zembrik {

CourseChoice CourseItems(int type, int grade)
{
    const bool singleCourse = type == 2 || type == 3 || type == 6;
    // Grade codes 3 to 5 (years 1 to 3) are taught "Hayat Bilgisi" (7).
    if (singleCourse && grade > 5) return {{0, 1, 2, 3, 4, 5, 6}, true};
    if (singleCourse && grade >= 1) return {{0, 1, 7, 2}, true};
    if (type == 1 && grade > 6) return {{0, 1, 2, 3, 4, 5, 6}, true};
    return {{0}, false};
}

int CourseOfItem(int item, int grade)
{
    if (item <= 0 || grade <= 0) return 0;
    // Above 5 item and code are equal, whatever the type.
    if (grade > 5) return item <= 6 ? item : 0;
    static constexpr int kYoung[] = {0, 1, 7, 2};
    return item <= 3 ? kYoung[item] : 0;
}

} // namespace zembrik
