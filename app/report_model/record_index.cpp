/*
 * Answers look-ups by id for the many rows of a report without searching the linked lists each
 * time. The constructor indexes the registry's lists and notes the revisions of each sitting; the
 * sheets of its own sitting are indexed there too, while other sheets and the statistics wait
 * until first asked for. Look-ups into a sitting compare its revisions first and go back to the
 * live lists, or to a newer table, when it has changed. The tables made late are guarded, so
 * threads may share one index. IndexFor decides whether a given index still serves, and the free
 * functions at the end choose between an index and a plain search.
 */
#include "report_model/record_index.h"

#include "model/sitting_sheets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace zembrik {

namespace {

// The order of a list's records as an earlier index found it, kept per
// list. A walk of a large roll waits for each record before it can find the
// next; checking the links of a known order loads each record on its own,
// so the loads overlap. A list changed since is walked on from the first
// link that differs. A kept address is read only once the list's own links
// have led to it, so a record freed since is never read.
template <class T>
struct KnownOrders {
    // Lists remembered per record type; beyond this the one unused longest gives up its place.
    static constexpr std::size_t kLists = 8;
    struct Order {
        // Serves only to recognise the list by its address.
        const void* list = nullptr;
        // The value of `uses` at the last call for this list, so the smallest marks the one to
        // replace.
        std::uint64_t used = 0;
        std::vector<T*> records;
    };
    std::mutex mutex;
    std::uint64_t uses = 0;
    std::vector<Order> orders;
};

// The records of `list` from its head, in order, into `out`.
template <class T, class L>
void RecordsInOrder(const L& list, std::vector<T*>& out)
{
    // Shared by all calls for this record and list type. The lock is held for the whole walk,
    // since another thread could otherwise replace the order being checked.
    static KnownOrders<T> known;
    const std::lock_guard lock(known.mutex);
    auto it = std::find_if(known.orders.begin(), known.orders.end(),
                           [&](const auto& o) { return o.list == static_cast<const void*>(&list); });
    if (it == known.orders.end()) {
        if (known.orders.size() < KnownOrders<T>::kLists) {
            it = known.orders.emplace(known.orders.end());
        } else {
            it = std::min_element(known.orders.begin(), known.orders.end(),
                                  [](const auto& a, const auto& b) { return a.used < b.used; });
            // The addresses belong to another list and would be of no use for this one.
            it->records.clear();
        }
        it->list = &list;
    }
    it->used = ++known.uses;
    std::vector<T*>& records = it->records;
    // How many of the known records the list still holds in that order.
    std::size_t held = 0;
    // The head vouches for the first record, and each confirmed record's link vouches for the
    // next. If a, b, c, d are known and the list now runs a, b, x, d, the check stops at b with
    // two held, and the walk below adds x and d.
    if (!records.empty() && records.front() == list.head) {
        constexpr std::size_t kAhead = 16;
        const std::size_t n = records.size();
        held = 1;
        while (held < n) {
            // Only an address is worked out here. A prefetch of a stale address does not fault, so
            // this may run ahead of the records confirmed so far.
            if (held + kAhead < n) __builtin_prefetch(&records[held + kAhead]->next);
            if (records[held - 1]->next != records[held]) break;
            ++held;
        }
    }
    // Drops the unconfirmed tail before anything can read it. When all records held, the walk
    // starts at the last one's link and picks up what was appended.
    records.resize(held);
    // The count only sizes the vector; the walk itself goes by the links.
    if (list.count > 0) records.reserve(static_cast<std::size_t>(list.count));
    for (T* r = held > 0 ? records.back()->next : list.head; r != nullptr; r = r->next) records.push_back(r);
    // Copied while the lock is held, as the kept order may change as soon as it is released.
    out.assign(records.begin(), records.end());
}

// Runs `make` once, whichever thread asks first. call_once's own check is a
// library call each time, and a page asks once per row.
template <class Make>
void Once(std::once_flag& flag, std::atomic<bool>& done, Make&& make)
{
    // Pairs with the release store below: a thread that sees true also sees everything `make`
    // wrote. If `make` throws, both flag and `done` stay unset and the next caller tries again.
    if (done.load(std::memory_order_acquire)) return;
    std::call_once(flag, [&] {
        make();
        done.store(true, std::memory_order_release);
    });
}

// The ids of `records`, read ahead of use: the records of a large roll lie
// beyond the cache.
template <class T, class Id>
std::vector<int> IdsOf(const std::vector<T*>& records, Id id)
{
    constexpr std::size_t kAhead = 16;
    std::vector<int> ids(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        // `id` has to return a reference to the field, so that its address can be taken without
        // reading the record. That is why the callers' lambdas spell out `const int&`.
        if (k + kAhead < records.size()) __builtin_prefetch(&id(*records[k + kAhead]));
        ids[k] = id(*records[k]);
    }
    return ids;
}

// The records of `list` by their `id`, into `out` (a RecordIndex::ById);
// the records in list order are returned.
template <class Index, class L, class Id>
auto IndexById(Index& out, const L& list, Id id)
{
    std::vector<std::remove_pointer_t<decltype(list.head)>*> records;
    RecordsInOrder(list, records);
    // Ids and records run in parallel: position k in both is the same record.
    out.build(IdsOf(records, id), records);
    return records;
}

// A sitting's statistics records by pupil.
template <class Index>
void IndexEvals(Index& out, const ExamInstance* instance)
{
    IndexById(out, instance->evals, [](const Eval& r) -> const int& { return r.SID; });
}

// Packs the id into the upper 32 bits and the section into the lower: id 3 with section 2 gives 3
// * 2^32 + 2 = 12884901890. Both pass through 32 unsigned bits first, or a negative section would
// spread ones over the id.
std::int64_t GroupKey(int id, int section)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) << 32 |
                                     static_cast<std::uint32_t>(section));
}

template <class T, class L, class Id>
void IndexGroups(IdTable<T, std::int64_t>& map, const L& list, Id id)
{
    // A negative count would turn into a huge size when cast, hence the 0.
    map.reserve(static_cast<std::size_t>(list.count > 0 ? list.count : 0));
    for (T* r = list.head; r != nullptr; r = r->next) map.emplace(GroupKey(id(*r), r->SectionID), r);
}

} // namespace

// Chooses between an array indexed by id and a hash table. `ids` and `records` must be of equal
// length and in the same order.
template <class T>
void RecordIndex::ById<T>::build(const std::vector<int>& ids, const std::vector<T*>& records)
{
    // There is no smallest or largest id to read from an empty vector.
    if (ids.empty()) return;
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    // Widened before subtracting, since the distance between two ints can exceed an int.
    const auto span = static_cast<std::uint64_t>(std::int64_t{*high} - *low) + 1;
    // No more room than a hash table would take.
    dense_ = span <= 2 * static_cast<std::uint64_t>(ids.size()) + 64;
    // 1000 records with ids from 1 to 2000 span 2000, within 2 * 1000 + 64, and get the array;
    // with ids up to 5000 they go to the table.
    if (!dense_) {
        table_.reserve(ids.size());
        for (std::size_t k = 0; k < ids.size(); ++k) table_.emplace(ids[k], records[k]);
        return;
    }
    first_ = *low;
    slots_.assign(static_cast<std::size_t>(span), nullptr);
    for (std::size_t k = 0; k < ids.size(); ++k) {
        // Gaps between ids stay null. For a repeated id the first record in list order keeps the
        // slot, as a search from the head would find it.
        T*& slot = slots_[static_cast<std::size_t>(ids[k] - first_)];
        if (slot == nullptr) slot = records[k];
    }
}

// Takes a snapshot of the lists and, when `instance` is given, groups its pupils by class. With a
// null instance only the lists and the sittings' entries are set up.
RecordIndex::RecordIndex(const ListRegistry& lists, const ExamInstance* instance) : lists_(&lists), instance_(instance)
{
    IndexById(students_, lists.Students, [](const Student& r) -> const int& { return r.SID; });
    IndexById(teachers_, lists.Teachers, [](const Teacher& t) -> const int& { return t.TcID; });
    const std::size_t schools =
        IndexById(schools_, lists.Schools, [](const School& c) -> const int& { return c.ScID; }).size();
    const std::vector<Class*> classes =
        IndexById(classes_, lists.Classes, [](const Class& c) -> const int& { return c.CID; });
    {
        // The class list is grouped twice, by school and by the class's own id, each group drawing
        // on the list's order.
        std::vector<std::pair<int, const Class*>> bySchool, byId;
        bySchool.reserve(classes.size());
        byId.reserve(classes.size());
        for (const Class* c : classes) {
            bySchool.emplace_back(c->ScID, c);
            byId.emplace_back(c->CID, c);
        }
        schoolClasses_.build(bySchool, schools);
        classesById_.build(byId, classes.size());
    }
    // Both exam lists are entered, so a row may ask about other sittings than the index's own.
    for (const RecordList<Exam>* exams : {&lists.Exams, &lists.MyExams})
        for (const Exam* e = exams->head; e != nullptr; e = e->next)
            for (const ExamInstance* i = e->instances.head; i != nullptr; i = i->next) indexSitting(e, i);
    if (instance == nullptr) return;
    // Must follow the walk above: a sitting already entered there keeps its exam, and only one
    // found in neither list is added with a null exam.
    indexSitting(nullptr, instance);
    own_ = sittingOf(instance);
    // Asked for at once because the grouping by class below needs it.
    const CountedSheets& counted = SheetsOf(*own_, instance);
    // Only the sheet that counts for its pupil (CountedSheets): another would
    // list him twice.
    const std::vector<CountedSheets::Listed>& listed = counted.inListOrder();
    std::vector<std::pair<int, SheetPupil>> pupils;
    pupils.reserve(listed.size());
    // Each step here is short: the records are asked for further ahead
    // than a page's rows ask, so that they have come from memory in time.
    constexpr std::size_t kAhead = 4 * kFetchAhead;
    // A sheet whose pupil is not on the roll is left out of the grouping.
    for (std::size_t k = 0; k < listed.size(); ++k) {
        if (k + kAhead < listed.size()) FetchStudent(student(listed[k + kAhead].studentId), false);
        // The index holds him by his id: his record's own need not be read.
        if (const Student* st = student(listed[k].studentId))
            pupils.emplace_back(st->CID, SheetPupil{st, listed[k].studentId, st->ZembrikID});
    }
    byClass_.build(pupils, static_cast<std::size_t>(std::max(lists.Classes.count, 0)));
}

// Tables over the own sitting's class, school and general statistics. Callers check that there is
// a sitting and that its statistics are current before asking.
const RecordIndex::GroupIndex& RecordIndex::groupIndex() const
{
    // Asked for only while the statistics are as the index found them, so
    // they are indexed as they were then; a page of pupils never asks.
    Once(groupIndexMade_, groupIndexDone_, [this] {
        GroupIndex& g = groupIndex_;
        std::vector<std::pair<int, const Class*>> recorded;
        // Section 0 is the whole exam, so a class is listed once per whole-exam record and not
        // again for its sections. Records of classes missing from the roll are passed over.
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
    // The first entry for a sitting stands, along with its exam.
    if (!added) return;
    Sitting& s = it->second;
    s.exam = exam;
    // The revisions as they were when the index was made; later comparisons tell whether what was
    // indexed still holds.
    s.revision = instance->Revision;
    s.evaluated = instance->EvaluatedRevision;
}

// Made on the first ask and kept. Later callers must have checked that the sheets are unchanged,
// because this does not look at the revision again.
const CountedSheets& RecordIndex::SheetsOf(const Sitting& sitting, const ExamInstance* instance)
{
    Once(sitting.sheetsMade, sitting.sheetsDone, [&] { sitting.sheets = SittingSheetIndex(sitting.exam, instance); });
    return *sitting.sheets;
}

const RecordIndex::ById<Eval>& RecordIndex::EvalsOf(const Sitting& sitting, const ExamInstance* instance)
{
    Once(sitting.evalsMade, sitting.evalsDone, [&] { IndexEvals(sitting.evals, instance); });
    return sitting.evals;
}

// Null when the index has no entry for the sitting. Rows ask mostly about one sitting, so the own
// one is answered without a look-up in the map; until the constructor sets `own_`, the map answers
// for it as well.
const RecordIndex::Sitting* RecordIndex::sittingOf(const ExamInstance* instance) const
{
    if (own_ != nullptr && instance == instance_) return own_;
    const auto it = sittings_.find(instance);
    return it != sittings_.end() ? &it->second : nullptr;
}

// Strict on purpose of reuse: one changed sitting anywhere in the index, or a changed roster, is
// enough to refuse, even if the page would not read that part.
bool RecordIndex::covers(const ListRegistry* lists, const ExamInstance* instance) const
{
    if (lists != lists_ || instance != instance_ || roster_ != RosterRevision()) return false;
    for (const auto& [sitting, s] : sittings_)
        if (!s.sheetsCurrent(*sitting) || !s.statisticsCurrent(*sitting)) return false;
    return true;
}

// Uses the kept sheets while they are current. For a changed sitting, or one without an entry, it
// asks SittingSheetIndex anew, passing a null exam in the latter case.
Scan* RecordIndex::scanIn(const ExamInstance* instance, int id) const
{
    if (instance == nullptr) return nullptr;
    const Sitting* s = sittingOf(instance);
    if (s != nullptr && s->sheetsCurrent(*instance)) return SheetsOf(*s, instance).sheetOf(id);
    return SittingSheetIndex(s != nullptr ? s->exam : nullptr, instance)->sheetOf(id);
}

// The groups are made for the index's own sitting whichever one is asked about; null tells the
// caller they do not answer for `instance`.
const GroupRecords* RecordIndex::groupsIn(const ExamInstance* instance) const
{
    Once(groupsMade_, groupsDone_, [this] { groups_.emplace(instance_); });
    return groups_->current(instance) ? &*groups_ : nullptr;
}

// Keeps one table per sitting for statistics newer than the index. It may have to be made again,
// which a once_flag does not allow, so a mutex guards it. Made at revision 5, it serves all asks
// at 5 and is replaced on the first ask at 6.
std::shared_ptr<const RecordIndex::ById<Eval>> RecordIndex::RescoredEvalsOf(const Sitting& sitting,
                                                                            const ExamInstance* instance)
{
    const std::lock_guard lock(sitting.rescoredMade);
    if (sitting.rescored == nullptr || sitting.rescoredAt != instance->EvaluatedRevision) {
        auto made = std::make_shared<ById<Eval>>();
        IndexEvals(*made, instance);
        // Replaced rather than refilled: a thread still reading the older table holds its own
        // share of it.
        sitting.rescored = std::move(made);
        sitting.rescoredAt = instance->EvaluatedRevision;
    }
    return sitting.rescored;
}

Eval* RecordIndex::evalIn(const ExamInstance* instance, int id) const
{
    if (instance == nullptr) return nullptr;
    const Sitting* s = sittingOf(instance);
    // A sitting without an entry has nowhere to keep a table, so its list is searched.
    if (s == nullptr) return FindEval(instance, id);
    if (s->statisticsCurrent(*instance)) return EvalsOf(*s, instance).find(id);
    // Scored again since: the new records are indexed once for every pupil
    // after, where a search of the list for each would grow with the
    // square of the roll.
    return RescoredEvalsOf(*s, instance)->find(id);
}

std::vector<const Student*> RecordIndex::sheetStudentsOf(int classId) const
{
    std::vector<const Student*> out;
    for (const SheetPupil& p : sheetPupilsOf(classId)) out.push_back(p.student);
    return out;
}

// Returns copies because the span may view `spare`, which ends with this call.
std::vector<RecordIndex::SheetPupil> RecordIndex::sheetPupilsOf(int classId) const
{
    std::vector<SheetPupil> spare;
    const std::span<const SheetPupil> pupils = sheetPupilsOf(classId, spare);
    return {pupils.begin(), pupils.end()};
}

// The span views either the index or the caller's `spare`, so it holds only while both live and
// until `spare` is used again.
std::span<const RecordIndex::SheetPupil> RecordIndex::sheetPupilsOf(int classId, std::vector<SheetPupil>& spare) const
{
    spare.clear();
    if (instance_ == nullptr) return {};
    if (sittingOf(instance_)->sheetsCurrent(*instance_)) return byClass_.of(classId);
    // The sheets changed since the index was made, so the live list is walked. A sheet is taken
    // only if it is the very one `scan` returns for its pupil, which keeps a pupil with two sheets
    // from appearing twice.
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
    // The base class is named because this class's own recordedClassesIn would send its own
    // sitting straight back here, without end.
    return StudentRecordLookup::recordedClassesIn(instance_, schoolId);
}

std::vector<const Class*> RecordIndex::recordedClassesIn(const ExamInstance* instance, int schoolId) const
{
    // The index groups recorded classes for its own sitting alone; others take the base class's
    // way.
    return instance != nullptr && instance == instance_ ? recordedClassesOf(schoolId)
                                                        : StudentRecordLookup::recordedClassesIn(instance, schoolId);
}

template <class T>
T* RecordIndex::GetGroup(const IdTable<T, std::int64_t>& map, int id, int section)
{
    return map.find(GroupKey(id, section));
}

// Answers for the index's own sitting, from the table while its statistics are current and by
// searching the list after that. Section 0 asks for the whole exam.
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

// evalClass takes no sitting and would answer from the index's own, so the index has to confirm
// the sitting first. The school and general versions below follow the same rule.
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

// Loads the records a batch of rows is about to read and returns nothing; leaving it out would
// change speed, not results.
void FetchEvalCells(std::span<const Eval* const> evals, EvalCells cells)
{
    std::array<const EvalSect*, kEvalCellsBatch> sections{};
    // Entries past the batch size are not fetched.
    const std::size_t n = std::min(evals.size(), sections.size());
    for (std::size_t k = 0; k < n; ++k) sections[k] = evals[k] != nullptr ? evals[k]->sections.head : nullptr;
    // The cell lists' heads, then their links, a step each in turn.
    thread_local std::vector<const EvalSubSect*> subsects;
    thread_local std::vector<const EvalTopic*> topics;
    // These vectors outlive the call to keep their room, so the pointers of the call before must
    // go first.
    subsects.clear();
    topics.clear();
    // Each round moves one section on in every pupil's list. Loads for different pupils do not
    // depend on each other and can overlap, while one list followed to its end waits at each link.
    // Three pupils with five sections take five rounds.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t k = 0; k < n; ++k) {
            const EvalSect* r = sections[k];
            if (r == nullptr) continue;
            // Its id, links and counts lead the record.
            __builtin_prefetch(r);
            __builtin_prefetch(&r->OpenPoints);
            if (cells == EvalCells::Subsections && r->subsects.head != nullptr) subsects.push_back(r->subsects.head);
            if (cells == EvalCells::Topics && r->topics.head != nullptr) topics.push_back(r->topics.head);
            sections[k] = r->next;
            more = more || r->next != nullptr;
        }
    }
    // Goes down all the lists in step, as above; reading `next` is what brings a cell in, and a
    // list that has ended stays null.
    auto follow = [](auto& cells) {
        for (bool more = true; more;) {
            more = false;
            for (auto& c : cells) {
                if (c == nullptr) continue;
                c = c->next;
                more = more || c != nullptr;
            }
        }
    };
    follow(subsects);
    follow(topics);
}

// Reuses the given index only while it still covers the lists and the sitting. A new one is not
// stored anywhere here, so a caller that keeps passing a stale index pays for a full build each
// time.
RecordIndexPtr IndexFor(const RecordIndexPtr& given, const ListRegistry& lists, const ExamInstance* instance)
{
    if (given != nullptr && given->covers(&lists, instance)) return given;
    return std::make_shared<const RecordIndex>(lists, instance);
}

// Records belong to one registry, so an index made over another is passed by in favour of a search
// of `lists`.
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
