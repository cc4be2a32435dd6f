#pragma once
// Totals of topic and subsection statistics over the nodes of an exam's
// tree maps, for a student, a class, a school or everyone. A roll-up list
// holds one cell per visited node, in pre-order; the caller frees it.

#include "model/exam_records.h"

namespace zembrik {

struct RollUpList {
    ChildList<EvalTopic> cells;
};

RollUpList* NewRollUpList();
void FreeRollUpList(RollUpList* list);
void AppendRollUpCell(RollUpList* list, EvalTopic* cell);

// Topic map roll-ups: the whole map, or the node `nodeId` and its subtree
// (an empty list when the map has no such node). Questions linked to a
// level-1 node count nowhere.
RollUpList* RollUpTopicsForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId);
// The same of the student's statistics record, found by the caller.
RollUpList* RollUpTopicsForStudent(const ExamTreeMap* map, const Eval* eval);
RollUpList* RollUpTopicsForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId);
RollUpList* RollUpTopicsForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId);
RollUpList* RollUpTopicsForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey);
RollUpList* RollUpTopicSubtreeForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId,
                                         int nodeId);
RollUpList* RollUpTopicSubtreeForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId, int nodeId);
RollUpList* RollUpTopicSubtreeForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId, int nodeId);
RollUpList* RollUpTopicSubtreeForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey,
                                         int nodeId);

// Section/subsection map roll-ups. A section without subsection cells
// counts its whole-section figures; for a group record the section's
// average net is expressed in ten-thousandths of its question count. The
// single-node members sum right, wrong and blank answers only.
RollUpList* RollUpSubsectsForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId);
RollUpList* RollUpSubsectsForStudent(const ExamTreeMap* map, const Eval* eval);
RollUpList* RollUpSubsectsForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId);
RollUpList* RollUpSubsectsForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId);
RollUpList* RollUpSubsectsForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey);
RollUpList* RollUpSubsectSubtreeForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId,
                                           int nodeId);
RollUpList* RollUpSubsectSubtreeForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId, int nodeId);
RollUpList* RollUpSubsectSubtreeForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId,
                                          int nodeId);
RollUpList* RollUpSubsectSubtreeForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey,
                                           int nodeId);

} // namespace zembrik
