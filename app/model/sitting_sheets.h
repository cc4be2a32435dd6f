#pragma once
// Which sitting of an exam a report reads, and which sheet of a sitting
// counts for its pupil. A merge, an import or an old file can leave one
// pupil two sheets in a sitting: his first sheet in the sitting's list that
// can be scored counts (his first when none can). His other sheets stay out
// of scoring, the lists, the reports and the upload.

#include "model/exam_records.h"
#include "model/id_table.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace zembrik {

// The sitting a report reads of an exam: the chosen one when it is the
// exam's, else the exam's first (null when it has none).
const ExamInstance* SittingOf(const Exam* exam, const ExamInstance* chosen);

// Whether scoring can score the sheet: its booklet has a key.
bool CanBeScored(const Exam* exam, const Scan* sheet);

// The sheets that count in a sitting of `exam`, looked up once per sheet.
class CountedSheets {
public:
    CountedSheets() = default;
    CountedSheets(const Exam* exam, const ExamInstance* instance);
    bool counts(const Scan* sheet) const;
    // The pupil's counted sheet; null when he has none.
    Scan* sheetOf(int studentId) const;
    // The sheets that count: one per pupil.
    int count() const { return static_cast<int>(sheets_.size()); }
    // The same in the sitting's list order, each with its pupil's id: a walk
    // of them reads no sheet.
    struct Listed {
        int studentId = 0;
        Scan* sheet = nullptr;
    };
    const std::vector<Listed>& inListOrder() const { return listed_; }

    // A pupil's sheets are offered in list order: the first that can be
    // scored counts, else the first.
    struct Counted {
        Scan* sheet = nullptr;
        bool scored = false;
    };
    static void Offer(Counted& counted, Scan* sheet, const Exam* exam);

private:
    // Flat: a page of a large roll asks once per row.
    IdTable<Scan> sheets_;
    std::vector<Listed> listed_;
};

// One pupil's counted sheet, for a single look-up.
Scan* CountedSheet(const Exam* exam, const ExamInstance* instance, int studentId);

// The counted sheets of a sitting as they are now, made once per change of
// its sheets (its Revision) and shared by every list and page until the
// next; an empty one for no sitting. Safe from any thread that may read the
// sitting. The exam decides which sheets can be scored.
std::shared_ptr<const CountedSheets> SittingSheetIndex(const Exam* exam, const ExamInstance* instance);
// Lets go of what was made of a sitting that is being freed.
void ForgetSittingSheetIndex(const ExamInstance* instance);

} // namespace zembrik
