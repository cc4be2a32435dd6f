/*
 * Sums topic and subsection statistics into one cell per visited tree node. A public function
 * first gathers the records of a student, class, school or general group as Sources, so that one
 * set of walkers serves them all; the walkers then append cells in pre-order, add the matching
 * figures and link the cells at the end. GroupRecords is an optional index that replaces the walk
 * over the group lists while it still matches the instance. The single-cell functions near the end
 * repeat the student sums for one node without building a list.
 */
#include "scoring/rollups.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace zembrik {

namespace {

// One record that feeds a roll-up: a student's section record or a group
// record of one position.
struct Source {
    // Either sect or groupSubsects is set, and the sums branch on sect being null. The pointers
    // borrow from the instance's records, so a Source must not outlive them.
    int key = 0; // the SectionID of a student record, the position of a group record
    const ChildList<EvalTopic>* topics = nullptr;
    const EvalSect* sect = nullptr; // student records
    const ChildList<EvalSubSectSum>* groupSubsects = nullptr;
    double avrNet = 0.0;
};

std::vector<Source> StudentSources(const Eval* eval)
{
    std::vector<Source> sources;
    if (eval == nullptr || eval->sections.head == nullptr) return sources;
    // The walk starts at the second record because the first holds the whole exam; taking it too
    // would count its figures on top of the sections'.
    for (const EvalSect* r = eval->sections.head->next; r != nullptr; r = r->next)
        sources.push_back({r->SectionID, &r->topics, r, nullptr, 0.0});
    return sources;
}

std::vector<Source> StudentSources(const ExamInstance* instance, int studentId)
{
    return StudentSources(FindEval(instance, studentId));
}

// Works for class, school and general records alike because they share these field names; the null
// sect marks the result as a group record.
template <class Record>
Source GroupSource(const Record& r)
{
    return {r.SectionID, &r.topics, nullptr, &r.subsects, r.AvrNet};
}

// The group's records from its first one of section 1 on, as the walk from
// FindEval*(…, 1) takes them.
template <class Record, class IdOf>
std::vector<Source> GroupSources(const Record* start, int id, IdOf idOf)
{
    std::vector<Source> sources;
    // The walk runs to the end of the list rather than stopping at another id, so a group's
    // records need not be adjacent. Section 0 is the whole-exam record and is left out. A null
    // start gives no sources.
    for (const Record* r = start; r != nullptr; r = r->next)
        if (idOf(*r) == id && r->SectionID != 0) sources.push_back(GroupSource(*r));
    return sources;
}

template <class Record>
std::vector<Source> GroupSources(const GroupRecords::Listed<Record>& listed, int id)
{
    std::vector<Source> sources;
    bool started = false;
    for (const Record* r : listed.of(id)) {
        // Repeats the starting point of the list walk, so both ways yield the same sources: a
        // group listed with sections 2, 1, 0, 3 gives 1 and 3 here as well.
        started = started || r->SectionID == 1;
        if (started && r->SectionID != 0) sources.push_back(GroupSource(*r));
    }
    return sources;
}

// A null or outdated index comes back as null, which sends the callers below to the list walk; a
// stale index therefore costs time but does not change the result.
const GroupRecords* Usable(const GroupRecords* groups, const ExamInstance* instance)
{
    return groups != nullptr && groups->current(instance) ? groups : nullptr;
}

std::vector<Source> ClassSources(const ExamInstance* instance, int classId, const GroupRecords* groups = nullptr)
{
    if (const GroupRecords* g = Usable(groups, instance)) return GroupSources(g->classes(), classId);
    return GroupSources(FindEvalClass(instance, classId, 1), classId, [](const EvalClass& r) { return r.CID; });
}

std::vector<Source> SchoolSources(const ExamInstance* instance, int schoolId, const GroupRecords* groups = nullptr)
{
    if (const GroupRecords* g = Usable(groups, instance)) return GroupSources(g->schools(), schoolId);
    return GroupSources(FindEvalSchool(instance, schoolId, 1), schoolId, [](const EvalSchool& r) { return r.ScID; });
}

std::vector<Source> GeneralSources(const ExamInstance* instance, int groupKey, const GroupRecords* groups = nullptr)
{
    if (const GroupRecords* g = Usable(groups, instance)) return GroupSources(g->generals(), groupKey);
    return GroupSources(FindEvalGeneral(instance, groupKey, 1), groupKey,
                        [](const EvalGeneral& r) { return r.GroupKey; });
}

template <class Record, class IdOf>
const GroupRecords::Listed<Record>& ListGroups(std::once_flag& once, GroupRecords::Listed<Record>& listed,
                                               const ExamInstance* instance, ChildList<Record> ExamInstance::*list,
                                               IdOf idOf)
{
    // Threads that ask at the same time wait here until one of them has built the index, so the
    // reference returned below refers to a finished one. A null instance leaves the index empty.
    std::call_once(once, [&] {
        if (instance == nullptr) return;
        const ChildList<Record>& records = instance->*list;
        std::vector<std::pair<int, const Record*>> keyed;
        // A negative count cast to size_t would ask for a huge reservation, hence the lower bound
        // of 0.
        keyed.reserve(static_cast<std::size_t>(std::max(records.count, 0)));
        // Keys are collected from head to tail, so the records enter the index in list order, on
        // which the section 1 rule in GroupSources depends.
        for (const Record* r = records.head; r != nullptr; r = r->next) keyed.emplace_back(idOf(*r), r);
        // A group has a record per section besides its whole-exam one: a
        // few per id (the table grows if there are more ids).
        listed.build(keyed, keyed.size() / 4 + 1);
    });
    return listed;
}

// Searches depth first, so the first match in pre-order wins when an ID occurs twice. The level
// counts steps from the starting list, not the node's own Level, and nodes deeper than
// kTopicLevels are not found.
const Topic* FindNode(const Topic* first, int id, int level = 1)
{
    for (const Topic* n = first; n != nullptr; n = n->next) {
        if (n->ID == id) return n;
        if (level < kTopicLevels)
            if (const Topic* found = FindNode(n->firstChild, id, level + 1)) return found;
    }
    return nullptr;
}

// A cell is known by its place: the storage may move while the list grows.
// The cells are linked once the list is whole.
std::size_t NewCell(RollUpList* list, int id)
{
    list->storage.emplace_back().TopicID = id;
    return list->storage.size() - 1;
}

// Must come after the last NewCell: the links are addresses inside the vector, and a later growth
// could move the cells away from them.
RollUpList* Linked(RollUpList* list)
{
    for (EvalTopic& cell : list->storage) LinkAtTail(list->cells, &cell);
    return list;
}

// Adds the seven counts and, with them, Points. The template lets topic, subsection and group
// subsection cells share it through their common field names.
template <class Cell>
void AddSeven(EvalTopic& to, const Cell& from)
{
    to.NCorr += from.NCorr;
    to.NWrong += from.NWrong;
    to.NEmpty += from.NEmpty;
    to.NFibCorr += from.NFibCorr;
    to.NFibWrong += from.NFibWrong;
    to.NFibEmpty += from.NFibEmpty;
    to.NOpen += from.NOpen;
    to.Points += from.Points;
}

template <class Cell>
void AddThree(EvalTopic& to, const Cell& from)
{
    to.NCorr += from.NCorr;
    to.NWrong += from.NWrong;
    to.NEmpty += from.NEmpty;
}

// The cells WalkTopics makes from `node` on.
std::size_t WalkedCells(const Topic* node, int depth)
{
    // Has to visit the same nodes as WalkTopics, depth limit included, so that the reservation
    // made from it fits the walk. A node with two childless children gives 3.
    std::size_t n = 1;
    if (depth < kTopicLevels)
        for (const Topic* child = node->firstChild; child != nullptr; child = child->next)
            n += WalkedCells(child, depth + 1);
    return n;
}

// The cells of a node and its children.
std::size_t FamilyCells(const Topic* node)
{
    std::size_t n = 1;
    for (const Topic* child = node->firstChild; child != nullptr; child = child->next) ++n;
    return n;
}

// The path holds the storage indices of this node and of its ancestors up to the start of the
// walk. A matching source cell is added to each of them, so a parent's total grows during the
// descent and needs no second pass: 3 right answers on a node at depth 3 add 3 to three cells.
void WalkTopics(RollUpList* list, const Topic* node, int depth, std::vector<std::size_t>& path,
                const std::vector<Source>& sources)
{
    path.push_back(NewCell(list, node->ID));
    // A level-1 node still gets a cell, filled solely by its descendants.
    if (node->Level > 1) {
        for (const Source& s : sources)
            for (const EvalTopic* c = s.topics->head; c != nullptr; c = c->next)
                if (c->TopicID == node->ID)
                    for (std::size_t target : path) AddSeven(list->storage[target], *c);
    }
    if (depth < kTopicLevels)
        for (const Topic* child = node->firstChild; child != nullptr; child = child->next)
            WalkTopics(list, child, depth + 1, path, sources);
    // Takes this node off again, so the siblings visited next do not add to it.
    path.pop_back();
}

RollUpList* TopicRollUp(const ExamTreeMap* map, const std::vector<Source>& sources, const int* nodeId)
{
    // The list exists before any check, so callers get an empty list rather than null when the map
    // or the node is missing.
    RollUpList* list = NewRollUpList();
    if (map == nullptr) return list;
    std::vector<std::size_t> path;
    // A null pointer asks for the whole map, which leaves every int value free to be a node ID.
    if (nodeId == nullptr) {
        std::size_t cells = 0;
        for (const Topic* root = map->firstRoot; root != nullptr; root = root->next) cells += WalkedCells(root, 1);
        list->storage.reserve(cells);
        for (const Topic* root = map->firstRoot; root != nullptr; root = root->next)
            WalkTopics(list, root, 1, path, sources);
    } else if (const Topic* start = FindNode(map->firstRoot, *nodeId)) {
        // The depth count starts afresh at the found node, here and in the walk below, so the
        // limit applies to the subtree and not to the whole map.
        list->storage.reserve(WalkedCells(start, 1));
        WalkTopics(list, start, 1, path, sources);
    }
    return Linked(list);
}

// What a source record without subsection cells gives the cell of its
// section node.
void AddWholeSection(EvalTopic& cell, const Source& s, const Topic& node, bool sevenCounts)
{
    // Sources of other sections pass through here too and are dropped, so callers can offer the
    // full set for each node.
    if (s.key != node.ID) return;
    if (s.sect != nullptr) {
        // A section with subsection cells is counted through those cells; adding its own figures
        // as well would count its answers twice.
        if (!s.sect->subsects.empty()) return;
        cell.NCorr += s.sect->Correct;
        cell.NWrong += s.sect->Wrong;
        cell.NEmpty += s.sect->Empty;
        if (sevenCounts) {
            cell.NFibCorr += s.sect->FibCorrect;
            cell.NFibWrong += s.sect->FibWrong;
            cell.NFibEmpty += s.sect->FibEmpty;
            cell.NOpen += s.sect->OpenCount;
            cell.Points += s.sect->OpenPoints;
        }
        return;
    }
    if (!s.groupSubsects->empty()) return;
    // A group record has an average net and no answer counts, so the net becomes a share of 10000
    // and the rest counts as blank. For a fresh cell, an average of 12.5 in 40 questions gives
    // 3125 right and 6875 blank. The cast drops fractions, and a node without questions skips the
    // division.
    if (node.QuestionCount > 0) cell.NCorr = static_cast<int>(cell.NCorr + 10000.0 * s.avrNet / node.QuestionCount);
    cell.NEmpty += 10000 - cell.NCorr;
}

// Adds the subsection cells of `id` to the targets.
void AddSubsectCells(const Source& s, int id, bool sevenCounts, EvalTopic* a, EvalTopic* b)
{
    // One generic lambda serves both cell types, which come from lists of different records.
    // Either target may be null, which lets a caller fill a single cell.
    auto add = [&](const auto& c) {
        for (EvalTopic* target : {a, b}) {
            if (target == nullptr) continue;
            if (sevenCounts)
                AddSeven(*target, c);
            else
                AddThree(*target, c);
        }
    };
    if (s.sect != nullptr) {
        for (const EvalSubSect* c = s.sect->subsects.head; c != nullptr; c = c->next)
            if (c->ID == id) add(*c);
    } else {
        for (const EvalSubSectSum* c = s.groupSubsects->head; c != nullptr; c = c->next)
            if (c->ID == id) add(*c);
    }
}

// Covers two tree levels, the sections and their direct children; deeper nodes get no cell. A
// section's cell receives its own figures when it has no subsection cells, and its children's
// figures otherwise.
RollUpList* SubsectRollUp(const ExamTreeMap* map, const std::vector<Source>& sources)
{
    RollUpList* list = NewRollUpList();
    if (map == nullptr) return list;
    std::size_t cells = 0;
    for (const Topic* section = map->firstRoot; section != nullptr; section = section->next)
        cells += FamilyCells(section);
    list->storage.reserve(cells);
    for (const Topic* section = map->firstRoot; section != nullptr; section = section->next) {
        const std::size_t cell = NewCell(list, section->ID);
        for (const Source& s : sources) AddWholeSection(list->storage[cell], s, *section, true);
        for (const Topic* child = section->firstChild; child != nullptr; child = child->next) {
            // The cell is made before the level check, so a skipped child still keeps its place in
            // the pre-order list with nothing added to it.
            const std::size_t childCell = NewCell(list, child->ID);
            if (child->Level <= 1) continue;
            // The two cell addresses are safe to take here because no cell is appended while this
            // loop runs.
            for (const Source& s : sources)
                AddSubsectCells(s, child->ID, true, &list->storage[childCell], &list->storage[cell]);
        }
    }
    return Linked(list);
}

// The start may be a section or a subsection. A section takes its whole-section figures or its
// children's cells, and a node below level 1 also takes the cells stored under its own ID. Just
// three counts are summed, so the fill-in, open and points fields get nothing.
RollUpList* SubsectNodeRollUp(const ExamTreeMap* map, const std::vector<Source>& sources, int nodeId)
{
    RollUpList* list = NewRollUpList();
    const Topic* start = map != nullptr ? FindNode(map->firstRoot, nodeId) : nullptr;
    if (start == nullptr) return list;
    list->storage.reserve(FamilyCells(start));
    const std::size_t cell = NewCell(list, start->ID);
    for (const Source& s : sources) {
        AddWholeSection(list->storage[cell], s, *start, false);
        if (start->Level > 1) AddSubsectCells(s, start->ID, false, &list->storage[cell], nullptr);
    }
    for (const Topic* child = start->firstChild; child != nullptr; child = child->next) {
        const std::size_t childCell = NewCell(list, child->ID);
        if (child->Level <= 1) continue;
        for (const Source& s : sources)
            AddSubsectCells(s, child->ID, false, &list->storage[childCell], &list->storage[cell]);
    }
    return Linked(list);
}

} // namespace

// Nothing is indexed yet; the constructor notes which evaluation of the instance the index will
// stand for. The instance is borrowed and has to outlive this object.
GroupRecords::GroupRecords(const ExamInstance* instance)
    : instance_(instance), evaluated_(instance != nullptr ? instance->EvaluatedRevision : 0)
{}

// The first call builds the class index and later ones return the same object. The index holds
// pointers into the instance's list, so callers check current() first, as Usable does.
const GroupRecords::Listed<EvalClass>& GroupRecords::classes() const
{
    return ListGroups(classes_.once, classes_.listed, instance_, &ExamInstance::evalClasses,
                      [](const EvalClass& r) { return r.CID; });
}

const GroupRecords::Listed<EvalSchool>& GroupRecords::schools() const
{
    return ListGroups(schools_.once, schools_.listed, instance_, &ExamInstance::evalSchools,
                      [](const EvalSchool& r) { return r.ScID; });
}

const GroupRecords::Listed<EvalGeneral>& GroupRecords::generals() const
{
    return ListGroups(generals_.once, generals_.listed, instance_, &ExamInstance::evalGenerals,
                      [](const EvalGeneral& r) { return r.GroupKey; });
}

bool GroupRecords::current(const ExamInstance* instance) const
{
    // The null test guards the read of the revision. A new evaluation of the same instance changes
    // the revision, and the index is then passed over because its pointers may belong to replaced
    // records.
    return instance != nullptr && instance == instance_ && instance->EvaluatedRevision == evaluated_;
}

// The caller owns the result and ends it with either FreeRollUpList or TakeRollUpCells, not both.
RollUpList* NewRollUpList() { return new RollUpList{}; }

void FreeRollUpList(RollUpList* list) { delete list; }

std::vector<EvalTopic> TakeRollUpCells(RollUpList* list)
{
    if (list == nullptr) return {};
    // The cells are moved out before the list is deleted, so they survive it without being copied.
    std::vector<EvalTopic> cells = std::move(list->storage);
    delete list;
    // The links hold addresses of neighbours in the vector and would go stale once the caller
    // copies or reorders the cells.
    for (EvalTopic& cell : cells) cell.next = cell.prev = nullptr;
    return cells;
}

// A student without statistics still gets the full set of cells, with nothing added to them,
// because the tree decides which cells exist and the sources just fill them.
RollUpList* RollUpTopicsForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId)
{
    return TopicRollUp(map, StudentSources(instance, studentId), nullptr);
}
RollUpList* RollUpTopicsForStudent(const ExamTreeMap* map, const Eval* eval)
{
    return TopicRollUp(map, StudentSources(eval), nullptr);
}
// Passing groups pays off when many classes are rolled up in a row; without it, each call walks
// the class list.
RollUpList* RollUpTopicsForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId,
                                 const GroupRecords* groups)
{
    return TopicRollUp(map, ClassSources(instance, classId, groups), nullptr);
}
RollUpList* RollUpTopicsForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId,
                                  const GroupRecords* groups)
{
    return TopicRollUp(map, SchoolSources(instance, schoolId, groups), nullptr);
}
RollUpList* RollUpTopicsForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey,
                                   const GroupRecords* groups)
{
    return TopicRollUp(map, GeneralSources(instance, groupKey, groups), nullptr);
}
RollUpList* RollUpTopicSubtreeForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId,
                                         int nodeId)
{
    // The address is that of the by-value parameter, which lives until the call returns; the
    // roll-up does not keep it.
    return TopicRollUp(map, StudentSources(instance, studentId), &nodeId);
}
RollUpList* RollUpTopicSubtreeForStudent(const ExamTreeMap* map, const Eval* eval, int nodeId)
{
    return TopicRollUp(map, StudentSources(eval), &nodeId);
}
// The group subtree functions take no index, so they search and walk the instance's list on each
// call.
RollUpList* RollUpTopicSubtreeForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId, int nodeId)
{
    return TopicRollUp(map, ClassSources(instance, classId), &nodeId);
}
RollUpList* RollUpTopicSubtreeForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId, int nodeId)
{
    return TopicRollUp(map, SchoolSources(instance, schoolId), &nodeId);
}
RollUpList* RollUpTopicSubtreeForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey, int nodeId)
{
    return TopicRollUp(map, GeneralSources(instance, groupKey), &nodeId);
}

// Expects the section and subsection map, whose first-level node IDs are compared with the
// SectionIDs of the student's records.
RollUpList* RollUpSubsectsForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId)
{
    return SubsectRollUp(map, StudentSources(instance, studentId));
}
RollUpList* RollUpSubsectsForStudent(const ExamTreeMap* map, const Eval* eval)
{
    return SubsectRollUp(map, StudentSources(eval));
}
RollUpList* RollUpSubsectsForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId,
                                   const GroupRecords* groups)
{
    return SubsectRollUp(map, ClassSources(instance, classId, groups));
}
RollUpList* RollUpSubsectsForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId,
                                    const GroupRecords* groups)
{
    return SubsectRollUp(map, SchoolSources(instance, schoolId, groups));
}
RollUpList* RollUpSubsectsForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey,
                                     const GroupRecords* groups)
{
    return SubsectRollUp(map, GeneralSources(instance, groupKey, groups));
}
RollUpList* RollUpSubsectSubtreeForStudent(const ExamTreeMap* map, const ExamInstance* instance, int studentId,
                                           int nodeId)
{
    return SubsectNodeRollUp(map, StudentSources(instance, studentId), nodeId);
}
RollUpList* RollUpSubsectSubtreeForStudent(const ExamTreeMap* map, const Eval* eval, int nodeId)
{
    return SubsectNodeRollUp(map, StudentSources(eval), nodeId);
}

namespace {

// The pupil's section records after the whole exam's, as StudentSources
// takes them, each given to `add`.
template <class Add>
void ForEachStudentSource(const Eval* eval, Add add)
{
    if (eval == nullptr || eval->sections.head == nullptr) return;
    for (const EvalSect* r = eval->sections.head->next; r != nullptr; r = r->next)
        add(Source{r->SectionID, &r->topics, r, nullptr, 0.0});
}

// What WalkTopics adds to the cell it starts with, in its order.
void AddTopicSubtree(EvalTopic& cell, const Topic& node, int depth, const Eval* eval)
{
    // Adds straight into the one cell, where WalkTopics adds along a path. Level rule, depth limit
    // and visiting order have to stay the same in both, or this cell and the first cell of the
    // list would differ.
    if (node.Level > 1)
        ForEachStudentSource(eval, [&](const Source& s) {
            for (const EvalTopic* c = s.topics->head; c != nullptr; c = c->next)
                if (c->TopicID == node.ID) AddSeven(cell, *c);
        });
    if (depth < kTopicLevels)
        for (const Topic* child = node.firstChild; child != nullptr; child = child->next)
            AddTopicSubtree(cell, *child, depth + 1, eval);
}

} // namespace

EvalTopic TopicSubtreeCellForStudent(const Topic& node, const Eval* eval)
{
    EvalTopic cell;
    cell.TopicID = node.ID;
    // Depth starts at 1 as in TopicRollUp, so the subtree is cut off at the same level.
    AddTopicSubtree(cell, node, 1, eval);
    return cell;
}

EvalTopic SubsectSubtreeCellForStudent(const Topic& node, const Eval* eval)
{
    EvalTopic cell;
    cell.TopicID = node.ID;
    // Loops by record and then by node, the reverse of SubsectNodeRollUp for the children. The
    // result is the same, since these are plain additions of counts.
    ForEachStudentSource(eval, [&](const Source& s) {
        AddWholeSection(cell, s, node, false);
        if (node.Level > 1) AddSubsectCells(s, node.ID, false, &cell, nullptr);
        for (const Topic* child = node.firstChild; child != nullptr; child = child->next)
            if (child->Level > 1) AddSubsectCells(s, child->ID, false, &cell, nullptr);
    });
    return cell;
}
// For a section without subsection cells the result is in ten-thousandths of the question count,
// not in answers, as AddWholeSection converts the group's average net.
RollUpList* RollUpSubsectSubtreeForClass(const ExamTreeMap* map, const ExamInstance* instance, int classId, int nodeId)
{
    return SubsectNodeRollUp(map, ClassSources(instance, classId), nodeId);
}
RollUpList* RollUpSubsectSubtreeForSchool(const ExamTreeMap* map, const ExamInstance* instance, int schoolId,
                                          int nodeId)
{
    return SubsectNodeRollUp(map, SchoolSources(instance, schoolId), nodeId);
}
RollUpList* RollUpSubsectSubtreeForGeneral(const ExamTreeMap* map, const ExamInstance* instance, int groupKey,
                                           int nodeId)
{
    return SubsectNodeRollUp(map, GeneralSources(instance, groupKey), nodeId);
}

} // namespace zembrik
