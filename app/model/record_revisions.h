#pragma once
// In-memory versions of the records a derived fact is made from. Each is
// renewed by the model's own write functions, so a kept copy (a sitting's
// statistics, an index of its sheets) compares versions, never contents.

#include <cstdint>

namespace zembrik {

// A value no record of this process has had before, so a copy made of one
// record is never taken for another's, even one made at its address.
std::uint64_t NextRecordRevision();

// The version of the roster (schools, classes, pupils): renewed by every
// write of the model's roster functions.
std::uint64_t RosterRevision();
void MarkRosterChanged();

} // namespace zembrik
