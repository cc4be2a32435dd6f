#include "report_model/record_index.h"

namespace zembrik {

namespace {

template <class T, class L>
void IndexFirst(std::unordered_map<int, T*>& map, const L& list)
{
    map.reserve(static_cast<std::size_t>(list.count > 0 ? list.count : 0));
    for (T* r = list.head; r != nullptr; r = r->next) map.emplace(r->SID, r); // emplace keeps the first
}

} // namespace

RecordIndex::RecordIndex(const ListRegistry& lists, const ExamInstance* instance) : lists_(&lists), instance_(instance)
{
    IndexFirst(students_, lists.Students);
    if (instance == nullptr) return;
    IndexFirst(scans_, instance->scans);
    IndexFirst(evals_, instance->evals);
    evaluated_ = instance->EvaluatedRevision;
}

Eval* RecordIndex::eval(int id) const
{
    if (instance_ != nullptr && instance_->EvaluatedRevision != evaluated_) {
        evals_.clear();
        IndexFirst(evals_, instance_->evals);
        evaluated_ = instance_->EvaluatedRevision;
    }
    return Get(evals_, id);
}

const std::vector<const Student*>* RecordIndex::sheetStudentsOf(int classId) const
{
    if (!byClassMade_) {
        byClassMade_ = true;
        if (instance_ != nullptr)
            for (const Scan* sheet = instance_->scans.head; sheet != nullptr; sheet = sheet->next)
                if (const Student* st = student(sheet->SID)) byClass_[st->CID].push_back(st);
    }
    const auto it = byClass_.find(classId);
    return it != byClass_.end() ? &it->second : nullptr;
}

RecordIndex::Sitting& RecordIndex::other(const ExamInstance* instance) const
{
    const auto [it, added] = others_.try_emplace(instance);
    if (added) IndexFirst(it->second.scans, instance->scans);
    return it->second;
}

Scan* RecordIndex::scanIn(const ExamInstance* instance, int id) const
{
    if (instance == nullptr) return nullptr;
    if (instance == instance_) return scan(id);
    return Get(other(instance).scans, id);
}

Eval* RecordIndex::evalIn(const ExamInstance* instance, int id) const
{
    if (instance == nullptr) return nullptr;
    if (instance == instance_) return eval(id);
    Sitting& s = other(instance);
    if (!s.evalsMade || s.evaluated != instance->EvaluatedRevision) {
        s.evals.clear();
        IndexFirst(s.evals, instance->evals);
        s.evaluated = instance->EvaluatedRevision;
        s.evalsMade = true;
    }
    return Get(s.evals, id);
}

RecordIndexPtr IndexFor(const RecordIndexPtr& given, const ListRegistry& lists, const ExamInstance* instance)
{
    if (given != nullptr && given->covers(&lists, instance)) return given;
    return std::make_shared<const RecordIndex>(lists, instance);
}

} // namespace zembrik
