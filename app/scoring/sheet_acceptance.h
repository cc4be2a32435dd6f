#pragma once
// Which answer sheets of an instance an engine scores: the sheet's booklet
// has a key, its student and the student's class exist, the class is of the
// exam's grade, and the student has no earlier sheet in the instance.

#include "model/exam_records.h"
#include "model/list_registry.h"

#include <unordered_map>
#include <unordered_set>

namespace zembrik {

struct AcceptedSheet {
    const AnswerKey* key = nullptr;
    const Student* student = nullptr;
};

// Students and classes by id, the first of equal ids as the list finders
// give them.
class RosterIndex {
public:
    explicit RosterIndex(const ListRegistry& lists);
    const Student* student(int sid) const;
    const Class* cls(int cid) const;

private:
    std::unordered_map<int, const Student*> students_;
    std::unordered_map<int, const Class*> classes_;
};

class SheetAcceptance {
public:
    SheetAcceptance(const Exam* exam, const RosterIndex& roster) : exam_(exam), roster_(roster) {}
    // Detects and stores a missing booklet on the way.
    bool accept(Scan* sheet, AcceptedSheet& out);

private:
    const Exam* exam_;
    const RosterIndex& roster_;
    std::unordered_set<int> seen_;
};

// One cell of a record's cell list, created at the tail when missing.
EvalTopic* TopicCell(EvalSect* record, int id);
EvalSubSect* SubsectCell(EvalSect* record, int id);

} // namespace zembrik
