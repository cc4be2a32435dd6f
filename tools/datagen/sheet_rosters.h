#pragma once
// Rosters and exams for the pre-filled answer sheets: Turkish names of
// every length the sheet's fields meet, class names of 2 to 9 characters,
// school names of 1 to 12 words with double blanks, and the odd students a
// run must cope with.

#include "model/list_registry.h"

#include <cstdint>
#include <vector>

namespace zembrik::datagen {

struct SheetRoster {
    School* school = nullptr;
    std::vector<Class*> classes;
    std::vector<int> studentIds; // in class order
};

// `students` students of one school (ScID `schoolId`) in classes of up to
// 40, numbered from 1; ids from `firstSid`.
SheetRoster SheetSchool(ListRegistry& lists, std::uint64_t seed, int schoolId, int students, int firstSid = 1);

// Students that test a run's edges, appended to the roster's school:
// without a class, without a school record, with a five-digit number and
// with a negative number (in that order).
std::vector<int> OddSheetStudents(ListRegistry& lists, const SheetRoster& roster, int firstSid);

// A catalogue exam of `sections` sections (0 to 7), its first session
// record of layout code `ssnCnt` (none when negative) and, when asked, a
// fill-in question of booklet set 2 first in its list.
Exam* SheetExam(ListRegistry& lists, std::uint64_t seed, int iid, int sections, int ssnCnt, bool fillInSet2 = false);

// Booklet A's answer key of the exam: a letter A to E for every question
// of its sections, drawn from `seed`; appended to the exam's keys.
AnswerKey* SheetAnswerKey(Exam* exam, std::uint64_t seed);

} // namespace zembrik::datagen
