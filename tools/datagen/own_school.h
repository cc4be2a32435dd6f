#pragma once
// The demo's own school: its name, classes of several grades, their
// teachers and students with four-digit numbers unique in the school.

#include "model/list_registry.h"

#include <cstdint>

namespace zembrik::datagen {

void OwnDemoSchool(ListRegistry& lists, std::uint64_t seed);

} // namespace zembrik::datagen

namespace zembrik::datagen {

// An own school as roster tables carry it: class names of a school year and
// a section letter ("9A", "10C"), 40 students a class up to `students` (at
// most 12,480 with names apart),
// a class teacher for most classes and a few teachers without one.
void OwnRosterSchool(ListRegistry& lists, std::uint64_t seed, int students);

} // namespace zembrik::datagen
