#pragma once
// The schools reply: schools, classes, students and teachers as fresh
// records, built on the client's worker and staged on the UI thread.

#include "model/list_registry.h"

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
// not convert, leaving in `out` what came before.
void WalkSchoolsReply(const tinyxml2::XMLElement& root, SchoolsReader reader, SchoolsWalk& out);

// Moves the walk's records behind the staging lists' records; the number of
// schools staged.
int StageSchoolsWalk(ListRegistry& lists, SchoolsWalk& walk);

} // namespace zembrik
