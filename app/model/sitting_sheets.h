#pragma once
// Which sitting of an exam a report reads, and which sheet of a sitting
// counts for its pupil. A merge, an import or an old file can leave one
// pupil two sheets in a sitting: his first sheet in the sitting's list
// counts, the one every later read of him updates (FindScan). His other
// sheets are replaced by it and stay out of scoring, the lists and the
// reports.

#include "model/exam_records.h"

#include <memory>
#include <unordered_map>

namespace zembrik {

// The sitting a report reads of an exam: the chosen one when it is the
// exam's, else the exam's first (null when it has none).
const ExamInstance* SittingOf(const Exam* exam, const ExamInstance* chosen);

// The sheets that count in a sitting, looked up once per sheet.
class CountedSheets {
public:
    CountedSheets() = default;
    explicit CountedSheets(const ExamInstance* instance);
    bool counts(const Scan* sheet) const;
    // The pupil's sheet that counts, as FindScan finds it; null when none.
    Scan* sheetOf(int studentId) const;
    // The sheets that count: one per pupil.
    int count() const { return static_cast<int>(first_.size()); }

private:
    std::unordered_map<int, Scan*> first_;
};

// The counted sheets of a sitting as they are now, made once per change of
// its sheets (its Revision) and shared by every list and page until the
// next; an empty one for no sitting. Safe from any thread that may read the
// sitting.
std::shared_ptr<const CountedSheets> SittingSheetIndex(const ExamInstance* instance);
// Lets go of what was made of a sitting that is being freed.
void ForgetSittingSheetIndex(const ExamInstance* instance);

} // namespace zembrik
