/*
 * Creates, links, finds and frees the records of an exam. A New function hands a record to its
 * caller, an Append function passes it to the list of its owner, and the Remove and Free functions
 * take it down with what it owns. Several edits also stamp a fresh revision on the exam or the
 * sitting, and StatisticsCurrent compares those stamps to tell whether computed results still fit
 * their inputs. Changing a field directly stamps nothing, so that code calls MarkExamChanged or
 * MarkSheetsChanged itself. Topic trees keep their own parent and sibling pointers, apart from the
 * lists.
 */
#include "model/exam_records.h"

#include "model/sitting_sheets.h"

#include <algorithm>
#include <atomic>

namespace zembrik {

// Loops bounded by this stay inside the key's arrays whatever Len holds: a negative Len gives 0,
// one too large gives kMaxKeyQuestions.
int KeyLength(const AnswerKey& key) { return std::clamp(key.Len, 0, kMaxKeyQuestions); }

// The empty braces initialise the record, so one without a constructor of its own starts with
// zeros, nulls or its declared defaults. The caller owns it until it is appended.
Exam* NewExam() { return new Exam{}; }
Section* NewSection() { return new Section{}; }
SubSect* NewSubSect() { return new SubSect{}; }
SsnInfo* NewSession() { return new SsnInfo{}; }
AnswerKey* NewAnswerKey() { return new AnswerKey{}; }
Fib* NewFib() { return new Fib{}; }
Essay* NewEssay() { return new Essay{}; }
ExamInstance* NewExamInstance() { return new ExamInstance{}; }
Scan* NewScan()
{
    Scan* scan = new Scan{};
    // A new sheet starts on booklet 1, so one whose Set is not filled in later still names a
    // booklet.
    scan->Set = 1;
    return scan;
}
Eval* NewEval() { return new Eval{}; }
EvalSect* NewEvalSect() { return new EvalSect{}; }
EvalGeneral* NewEvalGeneral() { return new EvalGeneral{}; }
EvalSchool* NewEvalSchool() { return new EvalSchool{}; }
EvalClass* NewEvalClass() { return new EvalClass{}; }
EvalTopic* NewEvalTopic() { return new EvalTopic{}; }
EvalSubSect* NewEvalSubSect() { return new EvalSubSect{}; }
EvalSubSectSum* NewEvalSubSectSum() { return new EvalSubSectSum{}; }
Topic* NewTopicNode() { return new Topic{}; }
ExamTreeMap* NewExamTreeMap()
{
    // Shared by all maps and atomic, so maps made on several threads get different numbers. The
    // first is 1, and a map allocated at a freed map's address can still be told from it by
    // Revision.
    static std::atomic<std::uint64_t> made{0};
    auto* map = new ExamTreeMap{};
    map->Revision = ++made;
    return map;
}

namespace {
// Gives FreeAll a function to call for records that own no lists; those that do have a Free
// function of their own.
template <class T>
void DeleteOne(T* record)
{
    delete record;
}
} // namespace

// Does not unlink the sheet. One that is in a sitting's list goes through RemoveScan, or the list
// would keep a dangling pointer.
void FreeScan(Scan* scan)
{
    FreeAll(scan->fibs, DeleteOne<Fib>);
    FreeAll(scan->essays, DeleteOne<Essay>);
    delete scan;
}

void FreeEvalSect(EvalSect* sect)
{
    FreeAll(sect->topics, DeleteOne<EvalTopic>);
    FreeAll(sect->subsects, DeleteOne<EvalSubSect>);
    delete sect;
}

void FreeEval(Eval* eval)
{
    FreeAll(eval->sections, FreeEvalSect);
    delete eval;
}

namespace {
// One body serves the general, school and class records, which name their two cell lists alike.
template <class T>
void FreeGroupStats(T* record)
{
    FreeAll(record->topics, DeleteOne<EvalTopic>);
    FreeAll(record->subsects, DeleteOne<EvalSubSectSum>);
    delete record;
}
} // namespace

void FreeEvalGeneral(EvalGeneral* record) { FreeGroupStats(record); }
void FreeEvalSchool(EvalSchool* record) { FreeGroupStats(record); }
void FreeEvalClass(EvalClass* record) { FreeGroupStats(record); }

void FreeSection(Section* section)
{
    FreeAll(section->subsections, DeleteOne<SubSect>);
    delete section;
}

void FreeExamInstance(ExamInstance* instance)
{
    // Comes first, while the sitting and its sheets still exist.
    ForgetSittingSheetIndex(instance);
    FreeAll(instance->scans, FreeScan);
    FreeAll(instance->evals, FreeEval);
    FreeAll(instance->evalGenerals, FreeEvalGeneral);
    FreeAll(instance->evalSchools, FreeEvalSchool);
    FreeAll(instance->evalClasses, FreeEvalClass);
    delete instance;
}

// Needs a real exam, since its lists are read without a check. ExamPtr meets this because
// unique_ptr does not call its deleter on null.
void FreeExam(Exam* exam)
{
    FreeAll(exam->answerKeys, DeleteOne<AnswerKey>);
    FreeAll(exam->instances, FreeExamInstance);
    FreeAll(exam->sections, FreeSection);
    FreeAll(exam->sessions, DeleteOne<SsnInfo>);
    // The exam owns both maps, and either may be null when none was built.
    if (exam->topicMap != nullptr) FreeExamTreeMap(exam->topicMap);
    if (exam->sectionMap != nullptr) FreeExamTreeMap(exam->sectionMap);
    FreeAll(exam->fibs, DeleteOne<Fib>);
    FreeAll(exam->essays, DeleteOne<Essay>);
    delete exam;
}

// Frees the node and everything below it, but leaves its siblings and its parent's pointers alone;
// a caller that keeps the surrounding tree unlinks the node first.
void FreeTopicNode(Topic* node)
{
    // Without recursion, so no depth of tree can exhaust the stack: free the
    // deepest first child until the node itself is a leaf.
    Topic* top = node;
    Topic* n = node;
    while (n != nullptr) {
        if (n->firstChild != nullptr) {
            n = n->firstChild;
            continue;
        }
        // Both pointers are read before the delete, as the walk goes on from them.
        Topic* parent = n->parent;
        Topic* next = n->next;
        // Tested before the parent is touched, so the walk never leaves the subtree it was given.
        if (n == top) {
            delete n;
            return;
        }
        // Moving firstChild on is what turns the parent into a leaf in the end. lastChild and
        // ChildCount are not kept up, because the parent is freed too.
        if (parent != nullptr) parent->firstChild = next;
        if (next != nullptr) next->prev = nullptr;
        delete n;
        // Siblings go first, then the parent: a top with children a and b, where a has child x, is
        // freed in the order x, a, b, top.
        n = next != nullptr ? next : parent;
    }
}

void FreeExamTreeMap(ExamTreeMap* map)
{
    Topic* root = map->firstRoot;
    while (root != nullptr) {
        // FreeTopicNode does not go on to siblings, so the roots are walked here, each next
        // pointer read before its root is freed.
        Topic* next = root->next;
        FreeTopicNode(root);
        root = next;
    }
    delete map;
}

// The exam owns the section from here on.
Section* AppendSection(Exam* exam, Section* section)
{
    LinkAtTail(exam->sections, section);
    MarkExamChanged(exam);
    return section;
}
// Later questions get lower running numbers, while items keep their stored keys. A caller that
// wants items to follow their questions takes SectionCountsOf before this and calls
// KeepItemsOnTheirQuestions after it.
void RemoveSection(Exam* exam, Section* section)
{
    Unlink(exam->sections, section);
    FreeSection(section);
    MarkExamChanged(exam);
}
// No exam is passed, so none is stamped; a caller whose change should make statistics stale calls
// MarkExamChanged. The same holds for RemoveSubSect.
void AppendSubSect(Section* section, SubSect* sub) { LinkAtTail(section->subsections, sub); }
void RemoveSubSect(Section* section, SubSect* sub)
{
    Unlink(section->subsections, sub);
    delete sub;
}
void AppendSession(Exam* exam, SsnInfo* session)
{
    LinkAtTail(exam->sessions, session);
    MarkExamChanged(exam);
}
void RemoveSession(Exam* exam, SsnInfo* session)
{
    Unlink(exam->sessions, session);
    delete session;
    MarkExamChanged(exam);
}
void AppendAnswerKey(Exam* exam, AnswerKey* key)
{
    LinkAtTail(exam->answerKeys, key);
    MarkExamChanged(exam);
}
void RemoveAnswerKey(Exam* exam, AnswerKey* key)
{
    Unlink(exam->answerKeys, key);
    delete key;
    MarkExamChanged(exam);
}
void AppendFibQuestion(Exam* exam, Fib* fib)
{
    LinkAtTail(exam->fibs, fib);
    MarkExamChanged(exam);
}
void RemoveFibQuestion(Exam* exam, Fib* fib)
{
    Unlink(exam->fibs, fib);
    delete fib;
    MarkExamChanged(exam);
}
void AppendEssayQuestion(Exam* exam, Essay* essay)
{
    LinkAtTail(exam->essays, essay);
    MarkExamChanged(exam);
}
void RemoveEssayQuestion(Exam* exam, Essay* essay)
{
    Unlink(exam->essays, essay);
    delete essay;
    MarkExamChanged(exam);
}
// Leaves the exam's revision alone. It is an input to each sitting's statistics, so a stamp here
// would make those of the other sittings stale as well.
void AppendExamInstance(Exam* exam, ExamInstance* instance) { LinkAtTail(exam->instances, instance); }
void RemoveExamInstance(Exam* exam, ExamInstance* instance)
{
    Unlink(exam->instances, instance);
    FreeExamInstance(instance);
}
void MarkSheetsChanged(ExamInstance* instance) { instance->Revision = NextRecordRevision(); }
void MarkExamChanged(Exam* exam) { exam->Revision = NextRecordRevision(); }
// The three parts cover the sheets, the exam and the roster, so a change to any of them makes the
// result differ. A null exam counts as revision 0.
StatisticsInputs StatisticsInputsOf(const Exam* exam, const ExamInstance& instance)
{
    return {instance.Revision, exam != nullptr ? exam->Revision : 0, RosterRevision()};
}
bool StatisticsCurrent(const Exam* exam, const ExamInstance& instance)
{
    // An EvaluatedRevision of 0 is not current whatever the inputs say. The inputs are compared
    // for equality, not for order.
    return instance.EvaluatedRevision != 0 && instance.EvaluatedInputs == StatisticsInputsOf(exam, instance);
}
void AppendScan(ExamInstance* instance, Scan* scan)
{
    LinkAtTail(instance->scans, scan);
    MarkSheetsChanged(instance);
}
// The sheet is freed here, so pointers to it end with this call; the stamp marks the sitting's
// statistics as stale.
void RemoveScan(ExamInstance* instance, Scan* scan)
{
    Unlink(instance->scans, scan);
    FreeScan(scan);
    MarkSheetsChanged(instance);
}
// Does not reach the sitting, so it stamps nothing. A sheet filled first and linked afterwards is
// covered by the stamp in AppendScan; one changed later needs MarkSheetsChanged.
void AppendScanFib(Scan* scan, Fib* fib) { LinkAtTail(scan->fibs, fib); }
void AppendScanEssay(Scan* scan, Essay* essay) { LinkAtTail(scan->essays, essay); }
// Results are not inputs: this and the appends below stamp nothing, since a stamp would make
// statistics stale while they are being built.
void AppendEval(ExamInstance* instance, Eval* eval) { LinkAtTail(instance->evals, eval); }
void AppendEvalGeneral(ExamInstance* instance, EvalGeneral* record) { LinkAtTail(instance->evalGenerals, record); }
void AppendEvalSchool(ExamInstance* instance, EvalSchool* record) { LinkAtTail(instance->evalSchools, record); }
void AppendEvalClass(ExamInstance* instance, EvalClass* record) { LinkAtTail(instance->evalClasses, record); }
EvalSect* AppendEvalSect(Eval* eval, EvalSect* sect)
{
    LinkAtTail(eval->sections, sect);
    return sect;
}
void AppendEvalSectTopic(EvalSect* sect, EvalTopic* cell) { LinkAtTail(sect->topics, cell); }
void AppendEvalSectSubSect(EvalSect* sect, EvalSubSect* cell) { LinkAtTail(sect->subsects, cell); }
void AppendEvalGeneralTopic(EvalGeneral* record, EvalTopic* cell) { LinkAtTail(record->topics, cell); }
void AppendEvalSchoolTopic(EvalSchool* record, EvalTopic* cell) { LinkAtTail(record->topics, cell); }
void AppendEvalClassTopic(EvalClass* record, EvalTopic* cell) { LinkAtTail(record->topics, cell); }
void AppendEvalGeneralSubSect(EvalGeneral* record, EvalSubSectSum* cell) { LinkAtTail(record->subsects, cell); }
void AppendEvalSchoolSubSect(EvalSchool* record, EvalSubSectSum* cell) { LinkAtTail(record->subsects, cell); }
void AppendEvalClassSubSect(EvalClass* record, EvalSubSectSum* cell) { LinkAtTail(record->subsects, cell); }

// Drops the computed records only. The sheets stay, and so do the Evaluated fields that
// StatisticsCurrent reads.
void ClearInstanceStatistics(ExamInstance* instance)
{
    FreeAll(instance->evals, FreeEval);
    FreeAll(instance->evalClasses, FreeEvalClass);
    FreeAll(instance->evalSchools, FreeEvalSchool);
    FreeAll(instance->evalGenerals, FreeEvalGeneral);
}

ExamInstance* SittingForRead(Exam* exam, ExamInstance* selected, std::uint32_t now, std::u16string_view timeText)
{
    // `selected` is only compared with the exam's own sittings and not read through, so null or a
    // pointer to another exam's sitting falls to the next choice.
    for (ExamInstance* i = exam->instances.head; i != nullptr; i = i->next)
        if (i == selected) return i;
    if (exam->instances.head != nullptr) return exam->instances.head;
    // Reached only when the exam has no sitting, so id 1 cannot clash. The exam owns the new
    // sitting, which means that asking for one can add to the exam.
    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = 1;
    instance->ITS.assign(timeText);
    instance->CTS = now;
    AppendExamInstance(exam, instance);
    return instance;
}

ExamInstance* FindExamInstance(const Exam* exam, int instanceId)
{
    return FindFirst(exam->instances, [&](const ExamInstance& r) { return r.InstanceID == instanceId; });
}
SsnInfo* FindSession(const Exam* exam, int group)
{
    return FindFirst(exam->sessions, [&](const SsnInfo& r) { return r.SsnGrp == group; });
}
Scan* FindScan(const ExamInstance* instance, int studentId)
{
    return FindFirst(instance->scans, [&](const Scan& r) { return r.SID == studentId; });
}
Eval* FindEval(const ExamInstance* instance, int studentId)
{
    return FindFirst(instance->evals, [&](const Eval& r) { return r.SID == studentId; });
}
EvalGeneral* FindEvalGeneral(const ExamInstance* instance, int groupKey, int sectionId)
{
    return FindFirst(instance->evalGenerals,
                     [&](const EvalGeneral& r) { return r.GroupKey == groupKey && r.SectionID == sectionId; });
}
EvalSchool* FindEvalSchool(const ExamInstance* instance, int schoolId, int sectionId)
{
    return FindFirst(instance->evalSchools,
                     [&](const EvalSchool& r) { return r.ScID == schoolId && r.SectionID == sectionId; });
}
EvalClass* FindEvalClass(const ExamInstance* instance, int classId, int sectionId)
{
    return FindFirst(instance->evalClasses,
                     [&](const EvalClass& r) { return r.CID == classId && r.SectionID == sectionId; });
}

// Accepts a null eval and searches the whole list. Id 0 is compared like any other here, unlike in
// FindEvalSectFrom.
const EvalSect* FirstEvalSect(const Eval* eval, int sectionId)
{
    for (const EvalSect* r = eval != nullptr ? eval->sections.head : nullptr; r != nullptr; r = r->next)
        if (r->SectionID == sectionId) return r;
    return nullptr;
}

// Walkers call it again from the next record. With ids in ascending order the walk then ends
// early: looking for 2 from a record with id 3 gives null without a search.
EvalSect* FindEvalSectFrom(EvalSect* start, int sectionId)
{
    if (sectionId == 0) return start;
    if (start == nullptr || sectionId < start->SectionID) return nullptr;
    for (EvalSect* r = start; r != nullptr; r = r->next)
        if (r->SectionID == sectionId) return r;
    return nullptr;
}

namespace {
// The field is chosen at compile time: cells with a TopicID are matched by it, the others by ID.
template <class L>
auto* FindCell(const L& list, int id)
{
    return FindFirst(list, [&](const auto& r) {
        if constexpr (requires { r.TopicID; })
            return r.TopicID == id;
        else
            return r.ID == id;
    });
}
} // namespace

EvalTopic* FindEvalSectTopic(const EvalSect* record, int id) { return FindCell(record->topics, id); }
EvalTopic* FindEvalGeneralTopic(const EvalGeneral* record, int id) { return FindCell(record->topics, id); }
EvalTopic* FindEvalSchoolTopic(const EvalSchool* record, int id) { return FindCell(record->topics, id); }
EvalTopic* FindEvalClassTopic(const EvalClass* record, int id) { return FindCell(record->topics, id); }
EvalSubSect* FindEvalSectSubSect(const EvalSect* record, int id) { return FindCell(record->subsects, id); }
EvalSubSectSum* FindEvalGeneralSubSect(const EvalGeneral* record, int id) { return FindCell(record->subsects, id); }
EvalSubSectSum* FindEvalSchoolSubSect(const EvalSchool* record, int id) { return FindCell(record->subsects, id); }
EvalSubSectSum* FindEvalClassSubSect(const EvalClass* record, int id) { return FindCell(record->subsects, id); }

// Adds at the end whatever the ID. The node's own parent and sibling links are overwritten, so it
// must not hang in another tree; its children come along untouched.
void AppendTopicChild(Topic* parent, Topic* node)
{
    ++parent->ChildCount;
    node->parent = parent;
    node->next = nullptr;
    node->prev = parent->lastChild;
    if (parent->lastChild != nullptr)
        parent->lastChild->next = node;
    else
        parent->firstChild = node;
    parent->lastChild = node;
}

namespace {
// Links the node before `at`, or after `last` when `at` is null.
void LinkTopicBefore(Topic*& first, Topic*& last, Topic* at, Topic* node)
{
    // `last` must not be null here; InsertSorted deals with the empty list before it calls.
    if (at == nullptr) {
        node->prev = last;
        last->next = node;
        last = node;
        return;
    }
    node->next = at;
    node->prev = at->prev;
    if (at->prev != nullptr)
        at->prev->next = node;
    else
        first = node;
    at->prev = node;
}

// Ascending ID; equal ids keep their order of insertion: the node goes
// before the first entry with a greater id.
void InsertSorted(Topic*& first, Topic*& last, Topic* node, bool fromTail)
{
    // Old sibling links are cleared first, because the append path in LinkTopicBefore does not set
    // `next`. Adding a 3 to 1, 3, 7 puts it between the old 3 and the 7.
    node->next = nullptr;
    node->prev = nullptr;
    if (first == nullptr || last == nullptr) {
        first = node;
        last = node;
        return;
    }
    Topic* at = nullptr;
    if (fromTail) {
        // The list is in order: the first greater entry follows the last
        // entry that is not greater.
        Topic* c = last;
        while (c != nullptr && c->ID > node->ID) c = c->prev;
        // When the walk runs off the head, every entry is greater and the node becomes the first.
        at = c != nullptr ? c->next : first;
    } else {
        // On a list out of order the two walks differ. Adding 3 to 5, 2 from the head puts it
        // before the 5, while from the tail it would land after the 2.
        at = first;
        while (at != nullptr && at->ID <= node->ID) at = at->next;
    }
    LinkTopicBefore(first, last, at, node);
}
} // namespace

void InsertTopicChildSorted(Topic* parent, Topic* node)
{
    // Children may also come in through AppendTopicChild, in any order, so
    // the walk keeps to the head.
    InsertSorted(parent->firstChild, parent->lastChild, node, false);
    // The list helpers know nothing of parents, so the parent link and the count are kept here.
    node->parent = parent;
    ++parent->ChildCount;
}

void InsertExamTreeMapRootSorted(ExamTreeMap* map, Topic* node)
{
    // Roots come in only through here, so the root list is in order and the
    // walk starts at the tail: a saved map, read in ascending order, costs
    // one comparison per root.
    InsertSorted(map->firstRoot, map->lastRoot, node, true);
    // A root has no parent, even when the node hung under one before.
    node->parent = nullptr;
}

} // namespace zembrik
