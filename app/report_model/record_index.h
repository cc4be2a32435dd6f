#pragma once
// Id-to-record look-ups made once per page build: the students of the
// lists and the sheets and statistics of the build's sitting and of every
// other sitting of the lists' exams (the cards' earlier results). Rows of a
// page look their records up here in constant time; each id keeps its first
// record, as a walk of the list from its head finds it. The constructor makes
// the build's sitting's sheets; its group and pupil statistics and
// another sitting's look-ups are made at their first question (once,
// whichever thread asks), so a page that reads one sitting does not index
// them all. The sheets by pupil come from the
// sitting's shared index (SittingSheetIndex), made once per change of its
// sheets. A sitting whose sheets changed since is answered from that index as
// it is now, one whose statistics changed (a card runs a stale sitting's
// evaluation) by walking its lists, so no look-up returns a record that is
// gone.

#include "model/grouped_by_id.h"
#include "model/id_table.h"
#include "model/list_registry.h"
#include "model/sitting_sheets.h"
#include "scoring/instance_evaluation.h"
#include "scoring/rollups.h"

#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zembrik {

class RecordIndex : public StudentRecordLookup {
public:
    RecordIndex(const ListRegistry& lists, const ExamInstance* instance);

    Student* student(int id) const { return students_.find(id); }
    Scan* scan(int id) const { return scanIn(instance_, id); }
    Class* cls(int id) const { return classes_.find(id); }
    School* school(int id) const { return schools_.find(id); }
    Teacher* teacher(int id) const { return teachers_.find(id); }
    Eval* eval(int id) const { return evalIn(instance_, id); }

    // The students of the sitting's counted sheets in one class, once each,
    // in sheet order.
    std::vector<const Student*> sheetStudentsOf(int classId) const;
    // The same with each pupil's id and number, read when the index is made:
    // a roll of every class is put in order without reading each pupil's
    // record again.
    struct SheetPupil {
        const Student* student = nullptr;
        int id = 0;     // SID
        int number = 0; // ZembrikID
    };
    std::vector<SheetPupil> sheetPupilsOf(int classId) const;
    // The same without a copy: the index's own group while the sitting's
    // sheets are as it found them, else the walk's, made in `spare`. A page
    // of every class asks thousands of times.
    std::span<const SheetPupil> sheetPupilsOf(int classId, std::vector<SheetPupil>& spare) const;

    // The sitting's group statistics by id and section, the first record of
    // each.
    EvalClass* evalClass(int classId, int sectionId) const;
    EvalSchool* evalSchool(int schoolId, int sectionId) const;
    EvalGeneral* evalGeneral(int groupKey, int sectionId) const;
    bool of(const ExamInstance* instance) const { return instance == instance_; }
    const ListRegistry* lists() const { return lists_; }

    // Every class of a school, in list order.
    std::span<const Class* const> classesOf(int schoolId) const { return schoolClasses_.of(schoolId); }
    // Every class of the id (one, but for a roll that holds it twice), in
    // list order.
    std::span<const Class* const> classesWithId(int classId) const { return classesById_.of(classId); }

    // The listed classes of the sitting's whole-exam class records, in
    // record order, of one school.
    std::vector<const Class*> recordedClassesOf(int schoolId) const;

    // The same in any sitting.
    Scan* scanIn(const ExamInstance* instance, int id) const override;
    Eval* evalIn(const ExamInstance* instance, int id) const override;
    Class* classOf(int id) const override { return cls(id); }
    const GroupRecords* groupsIn(const ExamInstance* instance) const override;
    std::vector<const Class*> recordedClassesIn(const ExamInstance* instance, int schoolId) const override;

    // Made for these lists and this sitting, and no sheet read and no
    // evaluation run in any sitting it holds since: a later build may take it.
    bool covers(const ListRegistry* lists, const ExamInstance* instance) const;

private:
    // Records by id, each id's first in list order. Ids of a compact range
    // (a roll numbered from some start) are found by their place in one
    // array, a few bytes each; others through a hash table.
    template <class T>
    class ById {
    public:
        // `ids` and `records` side by side, in list order.
        void build(const std::vector<int>& ids, const std::vector<T*>& records);
        T* find(int id) const
        {
            if (!dense_) return table_.find(id);
            const std::int64_t at = std::int64_t{id} - first_;
            return at >= 0 && at < static_cast<std::int64_t>(slots_.size()) ? slots_[static_cast<std::size_t>(at)]
                                                                            : nullptr;
        }

    private:
        bool dense_ = false;
        std::int64_t first_ = 0;
        std::vector<T*> slots_;
        IdTable<T> table_;
    };

    // One sitting as it was when the index was made. Its look-ups are made
    // at the first question and read only while the records they answer for
    // are as they were then.
    struct Sitting {
        const Exam* exam = nullptr;  // null for a sitting of no listed exam
        std::uint64_t revision = 0;  // of its sheets
        std::uint64_t evaluated = 0; // of its statistics
        bool sheetsCurrent(const ExamInstance& instance) const { return instance.Revision == revision; }
        bool statisticsCurrent(const ExamInstance& instance) const { return instance.EvaluatedRevision == evaluated; }
        mutable std::once_flag sheetsMade, evalsMade;
        mutable std::atomic<bool> sheetsDone{false}, evalsDone{false};
        mutable std::shared_ptr<const CountedSheets> sheets;
        mutable ById<Eval> evals;
        // The statistics as scored again after the index was made (a page
        // may score a sitting on its way), and the scoring they are of.
        mutable std::mutex rescoredMade;
        mutable std::shared_ptr<const ById<Eval>> rescored;
        mutable std::uint64_t rescoredAt = 0;
    };
    void indexSitting(const Exam* exam, const ExamInstance* instance);
    // The sitting as indexed; null when the index does not hold it.
    const Sitting* sittingOf(const ExamInstance* instance) const;
    // The sitting's sheets and its statistics by pupil, each made at its
    // first call: a page that reads no pupil's statistics never walks them.
    static const CountedSheets& SheetsOf(const Sitting& sitting, const ExamInstance* instance);
    static const ById<Eval>& EvalsOf(const Sitting& sitting, const ExamInstance* instance);
    static std::shared_ptr<const ById<Eval>> RescoredEvalsOf(const Sitting& sitting, const ExamInstance* instance);
    template <class T>
    static T* GetGroup(const IdTable<T, std::int64_t>& map, int id, int section);

    const ListRegistry* lists_;
    const ExamInstance* instance_;
    std::uint64_t roster_ = RosterRevision(); // the roster's version it indexed
    ById<Student> students_;
    ById<Class> classes_;
    ById<School> schools_;
    ById<Teacher> teachers_;
    GroupedById<const Class*> schoolClasses_, classesById_;
    std::unordered_map<const ExamInstance*, Sitting> sittings_;
    // The build's own sitting among them: its rows ask per row.
    const Sitting* own_ = nullptr;
    // Of the build's sitting.
    GroupedById<SheetPupil> byClass_;
    // The sitting's class, school and general statistics, read only while
    // they are current.
    struct GroupIndex {
        GroupedById<const Class*> recordedClasses;
        // Flat: a page of pupils asks for each row's class and school.
        IdTable<EvalClass, std::int64_t> classes;
        IdTable<EvalSchool, std::int64_t> schools;
        IdTable<EvalGeneral, std::int64_t> generals;
    };
    const GroupIndex& groupIndex() const;
    mutable std::once_flag groupIndexMade_;
    mutable std::atomic<bool> groupIndexDone_{false};
    mutable GroupIndex groupIndex_;
    // Made at the first question: only the topic pages roll groups up.
    mutable std::once_flag groupsMade_;
    mutable std::atomic<bool> groupsDone_{false};
    mutable std::optional<GroupRecords> groups_;
};

using RecordIndexPtr = std::shared_ptr<const RecordIndex>;

// A sitting's group statistics through `index` when it was made for that
// sitting, else by walking its lists (the same first record either way).
EvalClass* EvalClassOf(const RecordIndex* index, const ExamInstance* instance, int classId, int sectionId);
EvalSchool* EvalSchoolOf(const RecordIndex* index, const ExamInstance* instance, int schoolId, int sectionId);
EvalGeneral* EvalGeneralOf(const RecordIndex* index, const ExamInstance* instance, int groupKey, int sectionId);

// A pupil, class or school by id through `index` when there is one of these
// lists, else by
// walking the lists (the same first record either way): a row filled alone
// needs no index, a page's rows all share one.
const Student* StudentIn(const RecordIndex* index, const ListRegistry& lists, int id);
const Class* ClassIn(const RecordIndex* index, const ListRegistry& lists, int id);
const School* SchoolIn(const RecordIndex* index, const ListRegistry& lists, int id);

// A walk of a large roll reads pupils' records that have left the cache, and
// each row would wait for its own in turn: the walk asks for the record of
// the row kFetchAhead rows on while it works on this one. `withName` adds
// the lines of his name to those of his ids.
inline constexpr std::size_t kFetchAhead = 8;
inline void FetchStudent(const Student* st, bool withName)
{
    if (st == nullptr) return;
    // The ids and links lead the record, the name follows them.
    const char* first = reinterpret_cast<const char*>(st);
    const char* last =
        withName ? reinterpret_cast<const char*>(&st->Last + 1) - 1 : reinterpret_cast<const char*>(&st->prev + 1) - 1;
    for (const char* at = first; at < last; at += 64) __builtin_prefetch(at);
    __builtin_prefetch(last);
}

// A row's statistics asked for ahead in two strides: the pupil's record of
// them first (FetchEval), and a stride later, when it has come, the figures
// of his first section (FetchFirstSection).
inline void FetchEval(const Eval* eval)
{
    if (eval != nullptr) __builtin_prefetch(&eval->sections);
}
inline void FetchFirstSection(const Eval* eval)
{
    if (eval == nullptr || eval->sections.head == nullptr) return;
    // The scores and then the counts: two lines.
    const char* at = reinterpret_cast<const char*>(eval->sections.head);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
}

// Brings the section records of `evals` and their topic or subsection cells
// into the cache, for a walk of each pupil's cells that follows. The links
// are followed for all the pupils side by side, a step each in turn, so the
// loads of a step overlap; a walk of one pupil after another waits for each
// link. A batch at a time, so the records are still cached when read.
enum class EvalCells : std::uint8_t { Subsections, Topics };
void FetchEvalCells(std::span<const Eval* const> evals, EvalCells cells);
inline constexpr std::size_t kEvalCellsBatch = 16;

// `given` when it was made for these lists and sitting, else a new index.
RecordIndexPtr IndexFor(const RecordIndexPtr& given, const ListRegistry& lists, const ExamInstance* instance);

} // namespace zembrik
