#pragma once
// The demo's own school: its name, classes of several grades, their
// teachers and students with four-digit numbers unique in the school.

#include "model/list_registry.h"

#include <cstdint>

namespace zembrik::datagen {

void OwnDemoSchool(ListRegistry& lists, std::uint64_t seed);

} // namespace zembrik::datagen
