#pragma once
// The own school reply (cmd=my_school_detail): schools, classes, teachers
// and students as fresh records in reply order, staged on the UI thread
// with the own id counters raised past the ids read.

#include "model/list_registry.h"
#include "model/own_school_merge.h"

#include <tinyxml2.h>

#include <string>
#include <vector>

namespace zembrik {

struct OwnSchoolWalk {
    RecordList<School> schools;
    RecordList<Class> classes;
    RecordList<Student> students;
    RecordList<Teacher> teachers;
    // The largest ids read, kept or not (0: none).
    int maxClassId = 0, maxTeacherId = 0, maxStudentId = 0;
    bool refused = false;
    bool succeeded = false; // a non-zero Result

    OwnSchoolWalk() = default;
    OwnSchoolWalk(const OwnSchoolWalk&) = delete;
    OwnSchoolWalk& operator=(const OwnSchoolWalk&) = delete;
    ~OwnSchoolWalk();
};

// Walks the "SchoolData" root into `out`; throws WebError when a number does
// not convert (an id of the largest int included), leaving what came before,
// and DamagedReply, leaving nothing, when two students have one id.
void WalkOwnSchoolReply(const tinyxml2::XMLElement& root, OwnSchoolWalk& out);

// Raises the counters and stages the records; the number of schools staged.
int StageOwnSchoolWalk(ListRegistry& lists, OwnSchoolWalk& walk);

// The question before a download that would lose own records: the students
// it lacks, or else the counts of the lists it would cut.
std::u16string OwnSchoolLossQuestion(const OwnSchoolLoss& loss);

} // namespace zembrik
