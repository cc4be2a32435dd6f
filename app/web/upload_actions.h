#pragma once
// What an upload action changes in the records once the exchange is over.
// Nothing is marked sent or stamped, and no exam takes an id, unless the
// service acknowledged the upload; an id the replies did not carry keeps
// its old value (0 would cut the exam's link to the service).

#include "model/exam_records.h"
#include "model/list_registry.h"
#include "web/upload_exchange.h"

#include <string>
#include <vector>

namespace zembrik {

// The reply rules of the three results uploads and the school upload.
UploadRules ExamResultsRules();   // SaveDatabaseBtn
UploadRules WholeExamRules();     // SaveAllBtn
UploadRules MyExamResultsRules(); // SaveMyDatabaseBtn
UploadRules SchoolDataRules();

// GlobalID, MHavremontEID and MHavremontIID that some reply carried.
void KeepCarriedIds(Exam& exam, const UploadOutcome& outcome);

void MarkInstanceSent(ExamInstance& instance, std::u16string_view stamp);

// An own exam's first acknowledged upload (no GlobalID before, one now)
// makes the user its creator; true when it did.
bool StampCreator(Exam& exam, int globalIdBefore, const UploadOutcome& outcome, const User& user);

// An acknowledged own-exam upload: creator, ids and the instance sent.
void ApplyMyExamAcknowledged(Exam& exam, ExamInstance* instance, const UploadOutcome& outcome, const User& user,
                             std::u16string_view stamp);
// An acknowledged catalogue results upload.
void ApplyExamResultsAcknowledged(Exam& exam, ExamInstance& instance, const UploadOutcome& outcome,
                                  std::u16string_view stamp);

// The id pairs of the school upload, applied to the own lists in reply
// order; a pair with a 0 or an unknown local id changes nothing, and so does
// one whose service id another record of the same kind holds (refused).
struct SchoolIdPairsApplied {
    int taken = 0; // records that took an id
    std::vector<UploadIdPair> refused;
};
SchoolIdPairsApplied ApplySchoolIdPairs(ListRegistry& lists, const std::vector<UploadIdPair>& ids);

// The status note on refused pairs: their count and "students 12: 9999" ...
std::u16string RefusedIdPairsNote(const std::vector<UploadIdPair>& refused);

// "%s %s" of the exam's Info and its first instance's ITS, or Info alone.
std::u16string ExamLabel(const Exam& exam);

} // namespace zembrik
