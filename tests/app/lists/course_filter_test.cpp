/*
 * Checks two lookups against case tables: the course codes offered for a type and grade, and the
 * code behind a picked item.
 */
#include "lists/course_filter.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

TEST(CourseFilter, ItemsByTypeAndGrade)
{
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6};
    // Order matters, as vectors compare element by element: code 7 at index 2 pushes code 2 to
    // index 3.
    const std::vector<int> young{0, 1, 7, 2};
    struct Case {
        int type, grade;
        std::vector<int> codes;
        bool shown;
    } cases[] = {
        {0, 0, {0}, false}, {4, 9, {0}, false},  {5, 12, {0}, false}, {2, 6, all, true},   {3, 15, all, true},
        {6, 7, all, true},  {2, 4, young, true}, {3, 1, young, true}, {6, 5, young, true}, {2, 0, {0}, false},
        {1, 7, all, true},  {1, 6, {0}, false},  {1, 3, {0}, false},  {1, 0, {0}, false},  {7, 10, {0}, false},
    };
    for (const Case& c : cases) {
        const CourseChoice choice = CourseItems(c.type, c.grade);
        // A mismatch doesn't stop the loop, so the type/grade suffix, such as "6/5", tells which
        // row failed.
        EXPECT_EQ(choice.codes, c.codes) << c.type << "/" << c.grade;
        EXPECT_EQ(choice.shown, c.shown) << c.type << "/" << c.grade;
    }
}

TEST(CourseFilter, ItemToCourseCode)
{
    // Items act as positions in the lists above: at grade 4, item 3 gives 2, while item 4 is past
    // the end and gives 0.
    struct Case {
        int item, grade, course;
    } cases[] = {
        {0, 9, 0},
        {3, 0, 0},
        {1, 9, 1},
        {6, 9, 6},
        {7, 9, 0},
        // In the first three years item 2 is "Hayat Bilgisi".
        {1, 4, 1},
        {2, 4, 7},
        {3, 4, 2},
        {4, 4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CourseOfItem(c.item, c.grade), c.course) << c.item << "/" << c.grade;
}

} // namespace
} // namespace zembrik
