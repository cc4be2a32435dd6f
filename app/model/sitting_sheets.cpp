#include "model/sitting_sheets.h"

namespace zembrik {

const ExamInstance* SittingOf(const Exam* exam, const ExamInstance* chosen)
{
    if (exam == nullptr) return nullptr;
    for (const ExamInstance* i = exam->instances.head; i != nullptr; i = i->next)
        if (i == chosen) return i;
    return exam->instances.head;
}

CountedSheets::CountedSheets(const ExamInstance* instance)
{
    if (instance == nullptr) return;
    first_.reserve(static_cast<std::size_t>(instance->scans.count));
    for (const Scan* s = instance->scans.head; s != nullptr; s = s->next) first_.try_emplace(s->SID, s);
}

bool CountedSheets::counts(const Scan* sheet) const
{
    if (sheet == nullptr) return false;
    const auto it = first_.find(sheet->SID);
    return it != first_.end() && it->second == sheet;
}

} // namespace zembrik
