#include "scoring/sheet_acceptance.h"

#include "scoring/sheet_scoring.h"

namespace zembrik {

RosterIndex::RosterIndex(const ListRegistry& lists)
{
    students_.reserve(static_cast<std::size_t>(lists.Students.count));
    classes_.reserve(static_cast<std::size_t>(lists.Classes.count));
    for (const Student* s = lists.Students.head; s != nullptr; s = s->next) students_.try_emplace(s->SID, s);
    for (const Class* c = lists.Classes.head; c != nullptr; c = c->next) classes_.try_emplace(c->CID, c);
}

const Student* RosterIndex::student(int sid) const
{
    auto it = students_.find(sid);
    return it != students_.end() ? it->second : nullptr;
}

const Class* RosterIndex::cls(int cid) const
{
    auto it = classes_.find(cid);
    return it != classes_.end() ? it->second : nullptr;
}

bool SheetAcceptance::accept(Scan* sheet, AcceptedSheet& out)
{
    // Every sheet gets its booklet detected, a replaced one too.
    const AnswerKey* key = KeyOfSheet(exam_, sheet);
    // A replaced sheet would count its student twice.
    if (key == nullptr || !counted_.counts(sheet)) return false;
    const Student* student = roster_.student(sheet->SID);
    if (student == nullptr) return false;
    const Class* cls = roster_.cls(student->CID);
    if (cls == nullptr || cls->GradeID != exam_->GradeID) return false;
    out.key = key;
    out.student = student;
    return true;
}

EvalTopic* TopicCell(EvalSect* record, int id, StatisticsRecycler& records, CellIndex<EvalTopic>& index)
{
    if (EvalTopic* cell = index.find(id)) return cell;
    EvalTopic* cell = records.newEvalTopic();
    cell->TopicID = id;
    AppendEvalSectTopic(record, cell);
    index.add(id, cell);
    return cell;
}

EvalSubSect* SubsectCell(EvalSect* record, int id, StatisticsRecycler& records, CellIndex<EvalSubSect>& index)
{
    if (EvalSubSect* cell = index.find(id)) return cell;
    EvalSubSect* cell = records.newEvalSubSect();
    cell->ID = id;
    AppendEvalSectSubSect(record, cell);
    index.add(id, cell);
    return cell;
}

} // namespace zembrik
