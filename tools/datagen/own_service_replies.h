#pragma once
// The web service's replies of the user's own data, from generated records:
// own exams with their sittings, the own school, the user's topic trees in
// enciphered chunks and the maker's course tree. Plain XML; the loopback
// enciphers it. Also the shared own exam these replies and the benchmarks use.

#include "model/list_registry.h"

#include <cstdint>
#include <string>

namespace zembrik::datagen {

// An own exam shared on the service (GlobalID `globalId`): `questions`
// questions in sections of at most 50, booklets A to D with every
// per-question list, a fill-in and an open-ended item, and one sitting of
// `sheets` sheets of students `firstStudent` on, who are appended to the
// Students list. Not linked anywhere; the caller owns it.
Exam* SharedOwnExam(ListRegistry& lists, std::uint64_t seed, int globalId, int questions, int sheets, int firstStudent);

// Each exam as one "MyExam" of a "MyExams" reply, then Result 1.
std::string MyExamsReply(const RecordList<Exam>& exams);
// One exam element (for replies that tests assemble).
std::string MyExamElement(const Exam& exam);

// The own-school lists as a "SchoolData" reply; a record without a GbID
// gets 5000 plus its id. Result 1 last.
std::string MySchoolReply(const ListRegistry& lists);

// The trees as a "TopicTreeData" reply of enciphered chunks keyed with
// `keyText`, `chunkUnits` UTF-16 units each, then Result 1.
std::string TopicTreeReply(const RecordList<TopicTree>& trees, std::u16string_view keyText,
                           std::size_t chunkUnits = 16384);

// A "HavremontCourseTreeData" reply: `grades` grades of `courses` courses,
// each with `items` items of types 1 to 4 in a seeded order, then Result 1.
std::string CourseTreeReply(std::uint64_t seed, int grades, int courses, int items);

} // namespace zembrik::datagen
