#pragma once
// Who a pupil of a roster is. Sheets and results hang on the SID, so a
// roster that gives one SID to two pupils cannot be taken in at all: which
// of them a sheet meant is lost. A roster that replaces the own school names
// its pupils by school and number instead: each of its pupils takes the
// place of the own pupil of that school and number, and an own pupil no new
// one takes the place of is lost.

#include "model/list_registry.h"

#include <string>
#include <vector>

namespace zembrik {

// The SIDs held by more than one student, each once, in list order.
std::vector<int> RepeatedStudentIds(const RecordList<Student>& students);

// Why a roster with such ids was refused, naming them.
std::u16string RepeatedStudentIdsText(const std::vector<int>& ids);

struct StudentPairs {
    // By incoming student, in list order: the position in the own list of
    // the student it takes the place of, or -1.
    std::vector<int> ownOf;
    // The numbers of the own students no incoming one takes the place of,
    // in list order.
    std::vector<int> lostNumbers;
};

// Each incoming student takes the place of the first own student of its
// school and number that no earlier incoming student took.
StudentPairs PairStudentsByNumber(const RecordList<Student>& own, const RecordList<Student>& incoming);

// "7, 12, 30", cut after the tenth: enough for the user to know what to look
// for.
std::u16string ShortNumberList(const std::vector<int>& numbers);

} // namespace zembrik
