#pragma once
// The schools reply: schools, classes, students and teachers as fresh
// records, built on the client's worker and staged on the UI thread.

#include "model/list_registry.h"
#include "model/roster_identity.h"
#include "web/service_endpoint.h"

#include <tinyxml2.h>

namespace zembrik {

// What one reply held, in reply order per kind. Owns its records until they
// are staged.
struct SchoolsWalk {
    RecordList<School> schools;
    RecordList<Class> classes;
    RecordList<Student> students;
    RecordList<Teacher> teachers;
    // A Result came before any school.
    bool refused = false;

    SchoolsWalk() = default;
    SchoolsWalk(const SchoolsWalk&) = delete;
    SchoolsWalk& operator=(const SchoolsWalk&) = delete;
    ~SchoolsWalk();
};

// The login reads ParentID and capitalises the students' names; the main
// window's reload stores the names as received and leaves PUID 0.
enum class SchoolsReader { Login, Reload };

// Walks the root's children into `out`; throws WebError when a number does
// not convert, leaving in `out` what came before. A reply that gives one
// StudentID to two students throws DamagedReply and leaves `out` empty.
void WalkSchoolsReply(const tinyxml2::XMLElement& root, SchoolsReader reader, SchoolsWalk& out);

// Throws DamagedReply when the students of a roster walk (schools, classes,
// students, teachers) repeat an id, after freeing every record of it:
// nothing of such a roster is staged, and the lists keep their pupils.
template <class RosterWalk>
void RefuseRepeatedStudentIds(RosterWalk& walk)
{
    const std::vector<int> ids = RepeatedStudentIds(walk.students);
    if (ids.empty()) return;
    FreeAll(walk.schools, FreeSchool);
    FreeAll(walk.classes, FreeClass);
    FreeAll(walk.students, FreeStudent);
    FreeAll(walk.teachers, FreeTeacher);
    throw DamagedReply("the reply gives one StudentID to more than one student", RepeatedStudentIdsText(ids));
}

// Moves the walk's records behind the staging lists' records; the number of
// schools staged.
int StageSchoolsWalk(ListRegistry& lists, SchoolsWalk& walk);

} // namespace zembrik
