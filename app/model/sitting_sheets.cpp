#include "model/sitting_sheets.h"

#include "model/record_copies.h"

namespace zembrik {

const ExamInstance* SittingOf(const Exam* exam, const ExamInstance* chosen)
{
    if (exam == nullptr) return nullptr;
    for (const ExamInstance* i = exam->instances.head; i != nullptr; i = i->next)
        if (i == chosen) return i;
    return exam->instances.head;
}

bool CanBeScored(const Exam* exam, const Scan* sheet)
{
    return exam != nullptr && sheet != nullptr && ScoringKeyOf(exam, sheet) != nullptr;
}

void CountedSheets::Offer(Counted& counted, Scan* sheet, const Exam* exam)
{
    if (counted.sheet != nullptr && counted.scored) return;
    const bool scored = CanBeScored(exam, sheet);
    if (counted.sheet == nullptr || scored) counted = {sheet, scored};
}

CountedSheets::CountedSheets(const Exam* exam, const ExamInstance* instance)
{
    if (instance == nullptr) return;
    counted_.reserve(static_cast<std::size_t>(instance->scans.count));
    for (Scan* s = instance->scans.head; s != nullptr; s = s->next) Offer(counted_[s->SID], s, exam);
}

bool CountedSheets::counts(const Scan* sheet) const { return sheet != nullptr && of(sheet->SID) == sheet; }

Scan* CountedSheets::of(int studentId) const
{
    const auto it = counted_.find(studentId);
    return it != counted_.end() ? it->second.sheet : nullptr;
}

Scan* CountedSheet(const Exam* exam, const ExamInstance* instance, int studentId)
{
    if (instance == nullptr) return nullptr;
    CountedSheets::Counted counted;
    for (Scan* s = instance->scans.head; s != nullptr && !counted.scored; s = s->next)
        if (s->SID == studentId) CountedSheets::Offer(counted, s, exam);
    return counted.sheet;
}

} // namespace zembrik
