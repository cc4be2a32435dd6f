#pragma once
// Totals of topic and subsection statistics over the nodes of an exam's
// tree maps, for a student, a class, a school or everyone. A roll-up list
// holds one cell per visited node, in pre-order; the caller frees it.

#include "model/exam_records.h"
#include "model/grouped_by_id.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace zembrik {

// A sitting's class, school and overall statistics records by id, in list
// order, so a page that rolls up many groups reads each record once rather
// than walking the lists per group. Each of the three is made at its first
// question (once, whichever thread asks): a page of schools never indexes
// the classes of a large roll. It answers only while the sitting's
// statistics are the ones it was made of, and is asked only then.
class GroupRecords {
public:
    explicit GroupRecords(const ExamInstance* instance);
    GroupRecords(const GroupRecords&) = delete;
    GroupRecords& operator=(const GroupRecords&) = delete;
    bool current(const ExamInstance* instance) const;

    template <class Record>
    using Listed = GroupedById<const Record*>;
    const Listed<EvalClass>& classes() const;
    const Listed<EvalSchool>& schools() const;
    const Listed<EvalGeneral>& generals() const;

private:
    template <class Record>
    struct Made {
        std::once_flag once;
        Listed<Record> listed;
    };
    const ExamInstance* instance_;
    std::uint64_t evaluated_;
    mutable Made<EvalClass> classes_;
    mutable Made<EvalSchool> schools_;
    mutable Made<EvalGeneral> generals_;
};

// The cells lie side by side in `storage`, linked in order as `cells`: a
// page of a thousand schools makes a thousand lists, and a heap block per
// cell would cost it more than the sums.
struct RollUpList {
    ChildList<EvalTopic> cells;
    std::vector<EvalTopic> storage;
};

RollUpList* NewRollUpList();
void FreeRollUpList(RollUpList* list);
// The list's cells by value, unlinked, in order; the list is freed.
std::vector<EvalTopic> TakeRollUpCells(RollUpList* list);

// Topic map roll-ups: the whole map, or the node `nodeId` and its subtree
// (an empty list when the map has no such node). Questions linked to a
// level-1 node count nowhere.
RollUpList* RollUpTopicsForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId);
// The same of the student's statistics record, found by the caller.
RollUpList* RollUpTopicsForStudent(const ExamTreeMap* map, const Eval* eval);
RollUpList* RollUpTopicsForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId,
                                 const GroupRecords* groups = nullptr);
RollUpList* RollUpTopicsForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId,
                                  const GroupRecords* groups = nullptr);
RollUpList* RollUpTopicsForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey,
                                   const GroupRecords* groups = nullptr);
RollUpList* RollUpTopicSubtreeForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId,
                                         int nodeId);
// The same of the student's statistics record, found by the caller.
RollUpList* RollUpTopicSubtreeForStudent(const ExamTreeMap* map, const Eval* eval, int nodeId);
RollUpList* RollUpTopicSubtreeForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId, int nodeId);
RollUpList* RollUpTopicSubtreeForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId, int nodeId);
RollUpList* RollUpTopicSubtreeForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey,
                                         int nodeId);

// `groups` (null, or made of another state of the sitting: the lists are
// walked) finds the group's records.

// Section/subsection map roll-ups. A section without subsection cells
// counts its whole-section figures; for a group record the section's
// average net is expressed in ten-thousandths of its question count. The
// single-node members sum right, wrong and blank answers only.
RollUpList* RollUpSubsectsForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId);
RollUpList* RollUpSubsectsForStudent(const ExamTreeMap* map, const Eval* eval);
RollUpList* RollUpSubsectsForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId,
                                   const GroupRecords* groups = nullptr);
RollUpList* RollUpSubsectsForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId,
                                    const GroupRecords* groups = nullptr);
RollUpList* RollUpSubsectsForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey,
                                     const GroupRecords* groups = nullptr);
RollUpList* RollUpSubsectSubtreeForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId,
                                           int nodeId);
RollUpList* RollUpSubsectSubtreeForStudent(const ExamTreeMap* map, const Eval* eval, int nodeId);
RollUpList* RollUpSubsectSubtreeForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId, int nodeId);
RollUpList* RollUpSubsectSubtreeForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId,
                                          int nodeId);
RollUpList* RollUpSubsectSubtreeForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey,
                                           int nodeId);

// The first cell of RollUpTopicSubtreeForStudent and of
// RollUpSubsectSubtreeForStudent, the subtree's own, made without the list:
// a page of every pupil asks once a pupil. `node` is the subtree's node in
// the map, as a walk of the map from its first root finds it.
EvalTopic TopicSubtreeCellForStudent(const Topic& node, const Eval* eval);
EvalTopic SubsectSubtreeCellForStudent(const Topic& node, const Eval* eval);

} // namespace zembrik
