/*
 * Fills a registry's own-school lists with one generated school, its classes, teachers and
 * students. There are two builders, a small one with a fixed class table and a larger one that
 * adds classes until a requested number of students is reached. Each mixes the seed with its own
 * constant and takes all its draws from that one stream, so adding, removing or reordering a draw
 * changes the data after it. Both use school id 1 and take the other ids from the registry's
 * counters.
 */
#include "datagen/own_school.h"

#include "datagen/draws.h"
#include "datagen/turkish_names.h"

#include <set>
#include <string>

namespace zembrik::datagen {
namespace {

// Costs one draw. The list must not be empty, because below() divides by its size.
std::string_view PickName(std::span<const std::string_view> names, Draws& d)
{
    return names[static_cast<std::size_t>(d.below(static_cast<int>(names.size())))];
}

} // namespace

void OwnDemoSchool(ListRegistry& lists, std::uint64_t seed)
{
    // Its own stream, so the rest of the demo stays as it was.
    Draws d(seed ^ 0x6F776E5363686F6FULL);
    School* school = NewSchool();
    school->ScID = 1;
    school->Name.setUtf8("Yıldız Koleji");
    AppendMySchool(lists, school);

    struct ClassSpec {
        const char* name;
        int grade;
        bool teacher; // has a class teacher
    };
    // Grades 7, 9 and 10 are the 5th, 7th and 8th year; 12 the first high-school year.
    const ClassSpec classes[] = {{"5-A", 7, true},  {"5-B", 7, true},   {"7-A", 9, true},
                                 {"8-A", 10, true}, {"8-B", 10, false}, {"9-A", 12, true}};
    // Shared by all classes, so a number is unique in the whole school and not just within a
    // class.
    std::set<int> numbers;
    for (const ClassSpec& spec : classes) {
        Class* c = NewClass();
        c->CID = lists.NextMyClassId++;
        c->ScID = 1;
        c->GradeID = spec.grade;
        c->ClassName.setUtf8(spec.name);
        // Class and teacher point at each other by id, so the teacher is made after the class has
        // its id and before the class is inserted. 8-B skips this block and uses no draws for a
        // teacher's name.
        if (spec.teacher) {
            Teacher* t = NewTeacher();
            t->TcID = lists.NextMyTeacherId++;
            t->ScID = 1;
            t->CID = c->CID;
            t->Name.setUtf8(PickName(FirstNames(), d));
            t->Last.setUtf8(PickName(LastNames(), d));
            InsertMyTeacherSorted(lists, t);
            c->TcID = t->TcID;
        }
        InsertMyClassSorted(lists, c);
        // below(5) gives 0 to 4, so a class has 8 to 12 students.
        const int size = 8 + d.below(5);
        for (int k = 0; k < size; ++k) {
            Student* s = NewStudent();
            s->SID = lists.NextMyStudentId++;
            s->ScID = 1;
            s->CID = c->CID;
            int number = 0;
            // Draws again while the number is already taken: insert() reports false in second for
            // a duplicate. Six classes need at most 72 of the 9999 numbers, so repeats are rare.
            do number = 1 + d.below(9999);
            while (!numbers.insert(number).second);
            s->ZembrikID = number;
            s->Name.setUtf8(PickName(FirstNames(), d));
            s->Last.setUtf8(PickName(LastNames(), d));
            AppendMyStudent(lists, s);
        }
    }
    // Teachers without a class of their own.
    for (int k = 0; k < 2; ++k) {
        Teacher* t = NewTeacher();
        t->TcID = lists.NextMyTeacherId++;
        t->ScID = 1;
        t->Name.setUtf8(PickName(FirstNames(), d));
        t->Last.setUtf8(PickName(LastNames(), d));
        InsertMyTeacherSorted(lists, t);
    }
}

} // namespace zembrik::datagen

namespace zembrik::datagen {

void OwnRosterSchool(ListRegistry& lists, std::uint64_t seed, int students)
{
    Draws d(seed ^ 0x526F737465725363ULL);
    School* school = NewSchool();
    school->ScID = 1;
    school->Name.setUtf8("Atatürk Anadolu Lisesi");
    AppendMySchool(lists, school);
    std::set<int> numbers;
    int made = 0;
    // The loop ends by students made, not by classes. With 0 students no class is made, but the
    // school and the three teachers at the end still are.
    for (int k = 0; made < students; ++k) {
        // Evaluated from left to right: k = 0 to 25 are sections A to Z of year 1, k = 26 starts
        // year 2, and k = 312 is back at year 1, section A.
        const int year = 1 + k / 26 % 12;
        Class* c = NewClass();
        c->CID = lists.NextMyClassId++;
        c->ScID = 1;
        // Years 1 to 8 become grades 3 to 10 and years 9 to 12 become 12 to 15, so 11 is left out.
        c->GradeID = year <= 8 ? year + 2 : year + 3;
        c->ClassName.setUtf8(std::to_string(year) + static_cast<char>('A' + k % 26));
        // Four of the five possible draws give the class a teacher.
        if (d.below(5) != 0) {
            Teacher* t = NewTeacher();
            t->TcID = lists.NextMyTeacherId++;
            t->ScID = 1;
            t->CID = c->CID;
            t->Name.setUtf8(PickName(FirstNames(), d));
            t->Last.setUtf8(PickName(LastNames(), d));
            InsertMyTeacherSorted(lists, t);
            c->TcID = t->TcID;
        }
        InsertMyClassSorted(lists, c);
        // n limits the class and made limits the school: 90 students give classes of 40, 40 and
        // 10.
        for (int n = 0; n < 40 && made < students; ++n, ++made) {
            Student* s = NewStudent();
            s->SID = lists.NextMyStudentId++;
            s->ScID = 1;
            s->CID = c->CID;
            int number = 0;
            // There are 99,999 possible numbers, so students must not exceed that or the search
            // for a free one cannot end.
            do number = 1 + d.below(99999);
            while (!numbers.insert(number).second);
            s->ZembrikID = number;
            s->Name.setUtf8(PickName(FirstNames(), d));
            s->Last.setUtf8(PickName(LastNames(), d));
            AppendMyStudent(lists, s);
        }
    }
    for (int k = 0; k < 3; ++k) {
        Teacher* t = NewTeacher();
        t->TcID = lists.NextMyTeacherId++;
        t->ScID = 1;
        t->Name.setUtf8(PickName(FirstNames(), d));
        t->Last.setUtf8(PickName(LastNames(), d));
        InsertMyTeacherSorted(lists, t);
    }
}

} // namespace zembrik::datagen
