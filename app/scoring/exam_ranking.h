#pragma once
// The order of a group of students over several exams: each student's
// Score in one section (0: the whole exam) averaged over the exams where it
// has one, lowest first.

#include "model/list_registry.h"

#include <span>

namespace zembrik {

// `ownFlags[k]` non-zero: exam k is an own exam. Only each exam's first
// instance counts. Fills `order` (as many entries as students) with indexes
// into `studentIds`, the lowest average first; returns the student count.
int RankStudentsAcrossExams(const ListRegistry& lists, std::span<const int> examIds, std::span<const int> ownFlags,
                            std::span<const int> studentIds, std::span<int> order, int sectionId);

} // namespace zembrik
