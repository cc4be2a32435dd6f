#include "report_model/record_index.h"

#include "model/sitting_sheets.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zembrik {

namespace {

template <class Map, class L, class Id>
void IndexFirst(Map& map, const L& list, Id id)
{
    map.reserve(static_cast<std::size_t>(list.count > 0 ? list.count : 0));
    for (auto* r = list.head; r != nullptr; r = r->next) map.emplace(id(*r), r); // emplace keeps the first
}

template <class T, class L>
void IndexFirst(IdTable<T>& map, const L& list)
{
    IndexFirst(map, list, [](const T& r) { return r.SID; });
}

// A large roll's records lie wherever they were made, and a walk from the
// head waits for each record before it can find the next. This walk goes
// from both ends at once, so two waits overlap, and keeps the first record
// of each id as a walk from the head does. A list whose tail or back links
// do not agree with its forward links gets the walk from the head.
template <class T, class L>
void IndexFirstFromBothEnds(IdTable<T>& map, const L& list)
{
    map.reserve(static_cast<std::size_t>(list.count > 0 ? list.count : 0));
    std::vector<std::pair<int, T*>> back; // from the tail
    back.reserve(static_cast<std::size_t>(list.count > 0 ? list.count / 2 + 1 : 0));
    T* front = list.head;
    T* rear = list.tail;
    bool met = front == nullptr && rear == nullptr;
    if (rear != nullptr && rear->next != nullptr) rear = nullptr;
    while (front != nullptr && rear != nullptr) {
        map.emplace(front->SID, front);
        if (front == rear) {
            met = true;
            break;
        }
        back.emplace_back(rear->SID, rear);
        if (front->next == rear) {
            met = true;
            break;
        }
        T* before = rear->prev;
        if (before == nullptr || before->next != rear) break;
        front = front->next;
        rear = before;
    }
    if (!met) {
        map = IdTable<T>{};
        IndexFirst(map, list);
        return;
    }
    for (auto it = back.rbegin(); it != back.rend(); ++it) map.emplace(it->first, it->second);
}

std::int64_t GroupKey(int id, int section)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 32 |
                                     static_cast<std::uint32_t>(section));
}

template <class T, class L, class Id>
void IndexGroups(IdTable<T, std::int64_t>& map, const L& list, Id id)
{
    map.reserve(static_cast<std::size_t>(list.count > 0 ? list.count : 0));
    for (T* r = list.head; r != nullptr; r = r->next) map.emplace(GroupKey(id(*r), r->SectionID), r);
}

} // namespace

template <class V>
void RecordIndex::Grouped<V>::build(const std::vector<std::pair<int, V>>& keyed, std::size_t ids)
{
    // The ranges' places are fixed before the table points at them.
    groups_.reserve(keyed.size());
    ranges_.reserve(ids);
    std::vector<std::uint32_t> groupOf;
    groupOf.reserve(keyed.size());
    for (const auto& [id, value] : keyed) {
        Range* r = ranges_.find(id);
        if (r == nullptr) {
            r = &groups_.emplace_back();
            ranges_.emplace(id, r);
        }
        ++r->size;
        groupOf.push_back(static_cast<std::uint32_t>(r - groups_.data()));
    }
    std::size_t at = 0;
    for (Range& r : groups_) {
        r.begin = at;
        at += r.size;
        r.size = 0;
    }
    values_.resize(keyed.size());
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        Range& r = groups_[groupOf[k]];
        values_[r.begin + r.size++] = keyed[k].second;
    }
}

RecordIndex::RecordIndex(const ListRegistry& lists, const ExamInstance* instance) : lists_(&lists), instance_(instance)
{
    IndexFirstFromBothEnds(students_, lists.Students);
    IndexFirst(classes_, lists.Classes, [](const Class& c) { return c.CID; });
    IndexFirst(schools_, lists.Schools, [](const School& c) { return c.ScID; });
    IndexFirst(teachers_, lists.Teachers, [](const Teacher& t) { return t.TcID; });
    {
        std::vector<std::pair<int, const Class*>> bySchool, byId;
        const auto classes = static_cast<std::size_t>(std::max(lists.Classes.count, 0));
        bySchool.reserve(classes);
        byId.reserve(classes);
        for (const Class* c = lists.Classes.head; c != nullptr; c = c->next) {
            bySchool.emplace_back(c->ScID, c);
            byId.emplace_back(c->CID, c);
        }
        schoolClasses_.build(bySchool, static_cast<std::size_t>(std::max(lists.Schools.count, 0)));
        classesById_.build(byId, classes);
    }
    for (const RecordList<Exam>* exams : {&lists.Exams, &lists.MyExams})
        for (const Exam* e = exams->head; e != nullptr; e = e->next)
            for (const ExamInstance* i = e->instances.head; i != nullptr; i = i->next) indexSitting(e, i);
    if (instance == nullptr) return;
    indexSitting(nullptr, instance);
    const CountedSheets& counted = SheetsOf(*sittingOf(instance), instance);
    // Only the sheet that counts for its pupil (CountedSheets): another would
    // list him twice.
    const std::vector<CountedSheets::Listed>& listed = counted.inListOrder();
    std::vector<std::pair<int, SheetPupil>> pupils;
    pupils.reserve(listed.size());
    // Each step here is short: the records are asked for further ahead
    // than a page's rows ask, so that they have come from memory in time.
    constexpr std::size_t kAhead = 4 * kFetchAhead;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        if (k + kAhead < listed.size()) FetchStudent(student(listed[k + kAhead].studentId), false);
        // The index holds him by his id: his record's own need not be read.
        if (const Student* st = student(listed[k].studentId))
            pupils.emplace_back(st->CID, SheetPupil{st, listed[k].studentId, st->ZembrikID});
    }
    byClass_.build(pupils, static_cast<std::size_t>(std::max(lists.Classes.count, 0)));
}

const RecordIndex::GroupIndex& RecordIndex::groupIndex() const
{
    // Asked for only while the statistics are as the index found them, so
    // they are indexed as they were then; a page of pupils never asks.
    std::call_once(groupIndexMade_, [this] {
        GroupIndex& g = groupIndex_;
        std::vector<std::pair<int, const Class*>> recorded;
        for (const EvalClass* r = instance_->evalClasses.head; r != nullptr; r = r->next)
            if (r->SectionID == 0)
                if (const Class* c = cls(r->CID)) recorded.emplace_back(c->ScID, c);
        g.recordedClasses.build(recorded, static_cast<std::size_t>(std::max(lists_->Schools.count, 0)));
        IndexGroups(g.classes, instance_->evalClasses, [](const EvalClass& r) { return r.CID; });
        IndexGroups(g.schools, instance_->evalSchools, [](const EvalSchool& r) { return r.ScID; });
        IndexGroups(g.generals, instance_->evalGenerals, [](const EvalGeneral& r) { return r.GroupKey; });
    });
    return groupIndex_;
}

void RecordIndex::indexSitting(const Exam* exam, const ExamInstance* instance)
{
    const auto [it, added] = sittings_.try_emplace(instance);
    if (!added) return;
    Sitting& s = it->second;
    s.exam = exam;
    s.revision = instance->Revision;
    s.evaluated = instance->EvaluatedRevision;
}

const CountedSheets& RecordIndex::SheetsOf(const Sitting& sitting, const ExamInstance* instance)
{
    std::call_once(sitting.sheetsMade, [&] { sitting.sheets = SittingSheetIndex(sitting.exam, instance); });
    return *sitting.sheets;
}

const IdTable<Eval>& RecordIndex::EvalsOf(const Sitting& sitting, const ExamInstance* instance)
{
    // A large roll's statistics records lie as scattered as its pupils'.
    std::call_once(sitting.evalsMade, [&] { IndexFirstFromBothEnds(sitting.evals, instance->evals); });
    return sitting.evals;
}

const RecordIndex::Sitting* RecordIndex::sittingOf(const ExamInstance* instance) const
{
    const auto it = sittings_.find(instance);
    return it != sittings_.end() ? &it->second : nullptr;
}

bool RecordIndex::covers(const ListRegistry* lists, const ExamInstance* instance) const
{
    if (lists != lists_ || instance != instance_) return false;
    for (const auto& [sitting, s] : sittings_)
        if (!s.sheetsCurrent(*sitting) || !s.statisticsCurrent(*sitting)) return false;
    return true;
}

Scan* RecordIndex::scanIn(const ExamInstance* instance, int id) const
{
    if (instance == nullptr) return nullptr;
    const Sitting* s = sittingOf(instance);
    if (s != nullptr && s->sheetsCurrent(*instance)) return SheetsOf(*s, instance).sheetOf(id);
    return SittingSheetIndex(s != nullptr ? s->exam : nullptr, instance)->sheetOf(id);
}

const GroupRecords* RecordIndex::groupsIn(const ExamInstance* instance) const
{
    std::call_once(groupsMade_, [this] { groups_.emplace(instance_); });
    return groups_->current(instance) ? &*groups_ : nullptr;
}

Eval* RecordIndex::evalIn(const ExamInstance* instance, int id) const
{
    if (instance == nullptr) return nullptr;
    const Sitting* s = sittingOf(instance);
    return s != nullptr && s->statisticsCurrent(*instance) ? EvalsOf(*s, instance).find(id) : FindEval(instance, id);
}

std::vector<const Student*> RecordIndex::sheetStudentsOf(int classId) const
{
    std::vector<const Student*> out;
    for (const SheetPupil& p : sheetPupilsOf(classId)) out.push_back(p.student);
    return out;
}

std::vector<RecordIndex::SheetPupil> RecordIndex::sheetPupilsOf(int classId) const
{
    std::vector<SheetPupil> spare;
    const std::span<const SheetPupil> pupils = sheetPupilsOf(classId, spare);
    return {pupils.begin(), pupils.end()};
}

std::span<const RecordIndex::SheetPupil> RecordIndex::sheetPupilsOf(int classId, std::vector<SheetPupil>& spare) const
{
    spare.clear();
    if (instance_ == nullptr) return {};
    if (sittingOf(instance_)->sheetsCurrent(*instance_)) return byClass_.of(classId);
    for (const Scan* sheet = instance_->scans.head; sheet != nullptr; sheet = sheet->next)
        if (const Student* st = student(sheet->SID); st != nullptr && st->CID == classId && scan(sheet->SID) == sheet)
            spare.push_back({st, st->SID, st->ZembrikID});
    return spare;
}

std::vector<const Class*> RecordIndex::recordedClassesOf(int schoolId) const
{
    if (instance_ == nullptr) return {};
    if (sittingOf(instance_)->statisticsCurrent(*instance_)) {
        const std::span<const Class* const> classes = groupIndex().recordedClasses.of(schoolId);
        return {classes.begin(), classes.end()};
    }
    return StudentRecordLookup::recordedClassesIn(instance_, schoolId);
}

std::vector<const Class*> RecordIndex::recordedClassesIn(const ExamInstance* instance, int schoolId) const
{
    return instance != nullptr && instance == instance_ ? recordedClassesOf(schoolId)
                                                        : StudentRecordLookup::recordedClassesIn(instance, schoolId);
}

template <class T>
T* RecordIndex::GetGroup(const IdTable<T, std::int64_t>& map, int id, int section)
{
    return map.find(GroupKey(id, section));
}

EvalClass* RecordIndex::evalClass(int classId, int sectionId) const
{
    if (instance_ == nullptr) return nullptr;
    return sittingOf(instance_)->statisticsCurrent(*instance_) ? GetGroup(groupIndex().classes, classId, sectionId)
                                                               : FindEvalClass(instance_, classId, sectionId);
}
EvalSchool* RecordIndex::evalSchool(int schoolId, int sectionId) const
{
    if (instance_ == nullptr) return nullptr;
    return sittingOf(instance_)->statisticsCurrent(*instance_) ? GetGroup(groupIndex().schools, schoolId, sectionId)
                                                               : FindEvalSchool(instance_, schoolId, sectionId);
}
EvalGeneral* RecordIndex::evalGeneral(int groupKey, int sectionId) const
{
    if (instance_ == nullptr) return nullptr;
    return sittingOf(instance_)->statisticsCurrent(*instance_) ? GetGroup(groupIndex().generals, groupKey, sectionId)
                                                               : FindEvalGeneral(instance_, groupKey, sectionId);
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

const Student* StudentIn(const RecordIndex* index, const ListRegistry& lists, int id)
{
    return index != nullptr && index->lists() == &lists ? index->student(id) : FindStudent(lists, id);
}

const Class* ClassIn(const RecordIndex* index, const ListRegistry& lists, int id)
{
    return index != nullptr && index->lists() == &lists ? index->cls(id) : FindClass(lists, id);
}

const School* SchoolIn(const RecordIndex* index, const ListRegistry& lists, int id)
{
    return index != nullptr && index->lists() == &lists ? index->school(id) : FindSchool(lists, id);
}

} // namespace zembrik
