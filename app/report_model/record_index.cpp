#include "report_model/record_index.h"

namespace zembrik {

namespace {

template <class T, class L, class Id>
void IndexFirst(std::unordered_map<int, T*>& map, const L& list, Id id)
{
    map.reserve(static_cast<std::size_t>(list.count > 0 ? list.count : 0));
    for (T* r = list.head; r != nullptr; r = r->next) map.emplace(id(*r), r); // emplace keeps the first
}

template <class T, class L>
void IndexFirst(std::unordered_map<int, T*>& map, const L& list)
{
    IndexFirst(map, list, [](const T& r) { return r.SID; });
}

std::int64_t GroupKey(int id, int section)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 32 |
                                     static_cast<std::uint32_t>(section));
}

template <class T, class L, class Id>
void IndexGroups(std::unordered_map<std::int64_t, T*>& map, const L& list, Id id)
{
    map.clear();
    for (T* r = list.head; r != nullptr; r = r->next) map.emplace(GroupKey(id(*r), r->SectionID), r);
}

} // namespace

RecordIndex::RecordIndex(const ListRegistry& lists, const ExamInstance* instance) : lists_(&lists), instance_(instance)
{
    IndexFirst(students_, lists.Students);
    IndexFirst(classes_, lists.Classes, [](const Class& c) { return c.CID; });
    IndexFirst(schools_, lists.Schools, [](const School& c) { return c.ScID; });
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
            for (const Scan* sheet = instance_->scans.head; sheet != nullptr; sheet = sheet->next) {
                // Only the sheet that counts for its pupil (his first in the
                // sitting, as CountedSheets has it): a replaced one would list him twice.
                if (scan(sheet->SID) != sheet) continue;
                if (const Student* st = student(sheet->SID)) byClass_[st->CID].push_back(st);
            }
    }
    const auto it = byClass_.find(classId);
    return it != byClass_.end() ? &it->second : nullptr;
}

const std::vector<const Class*>* RecordIndex::recordedClassesOf(int schoolId) const
{
    if (!recordedClassesMade_ || (instance_ != nullptr && instance_->EvaluatedRevision != recordedAt_)) {
        recordedClassesMade_ = true;
        recordedClasses_.clear();
        recordedAt_ = instance_ != nullptr ? instance_->EvaluatedRevision : 0;
        if (instance_ != nullptr)
            for (const EvalClass* r = instance_->evalClasses.head; r != nullptr; r = r->next)
                if (r->SectionID == 0)
                    if (const Class* c = cls(r->CID)) recordedClasses_[c->ScID].push_back(c);
    }
    const auto it = recordedClasses_.find(schoolId);
    return it != recordedClasses_.end() ? &it->second : nullptr;
}

const RecordIndex::Groups& RecordIndex::groups() const
{
    if (instance_ != nullptr && (!groups_.made || groups_.evaluated != instance_->EvaluatedRevision)) {
        IndexGroups(groups_.classes, instance_->evalClasses, [](const EvalClass& r) { return r.CID; });
        IndexGroups(groups_.schools, instance_->evalSchools, [](const EvalSchool& r) { return r.ScID; });
        IndexGroups(groups_.generals, instance_->evalGenerals, [](const EvalGeneral& r) { return r.GroupKey; });
        groups_.evaluated = instance_->EvaluatedRevision;
        groups_.made = true;
    }
    return groups_;
}

template <class T>
T* RecordIndex::GetGroup(const std::unordered_map<std::int64_t, T*>& map, int id, int section)
{
    const auto it = map.find(GroupKey(id, section));
    return it != map.end() ? it->second : nullptr;
}

EvalClass* RecordIndex::evalClass(int classId, int sectionId) const
{
    return GetGroup(groups().classes, classId, sectionId);
}
EvalSchool* RecordIndex::evalSchool(int schoolId, int sectionId) const
{
    return GetGroup(groups().schools, schoolId, sectionId);
}
EvalGeneral* RecordIndex::evalGeneral(int groupKey, int sectionId) const
{
    return GetGroup(groups().generals, groupKey, sectionId);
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

EvalClass* EvalClassOf(const RecordIndex* index, const ExamInstance* instance, int classId, int sectionId)
{
    return index != nullptr && index->of(instance) ? index->evalClass(classId, sectionId)
                                                   : FindEvalClass(instance, classId, sectionId);
}
EvalSchool* EvalSchoolOf(const RecordIndex* index, const ExamInstance* instance, int schoolId, int sectionId)
{
    return index != nullptr && index->of(instance) ? index->evalSchool(schoolId, sectionId)
                                                   : FindEvalSchool(instance, schoolId, sectionId);
}
EvalGeneral* EvalGeneralOf(const RecordIndex* index, const ExamInstance* instance, int groupKey, int sectionId)
{
    return index != nullptr && index->of(instance) ? index->evalGeneral(groupKey, sectionId)
                                                   : FindEvalGeneral(instance, groupKey, sectionId);
}

RecordIndexPtr IndexFor(const RecordIndexPtr& given, const ListRegistry& lists, const ExamInstance* instance)
{
    if (given != nullptr && given->covers(&lists, instance)) return given;
    return std::make_shared<const RecordIndex>(lists, instance);
}

} // namespace zembrik
