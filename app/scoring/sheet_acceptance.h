#pragma once
// Which answer sheets of an instance an engine scores: the sheet's booklet
// has a key, its student and the student's class exist, the class is of the
// exam's grade, and it is the sheet that counts for its student
// (model/sitting_sheets.h).

#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/sitting_sheets.h"
#include "scoring/statistics_recycler.h"

#include <unordered_map>
#include <utility>
#include <vector>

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
    // The sitting whose sheets follow, taken before a run frees the old
    // statistics so the allocator can hand their blocks straight back.
    void sitting(const ExamInstance* instance) { counted_ = CountedSheets(instance); }
    // Detects and stores a missing booklet on the way.
    bool accept(Scan* sheet, AcceptedSheet& out);

private:
    const Exam* exam_;
    const RosterIndex& roster_;
    CountedSheets counted_;
};

// The cells a run made for one record, by id, in a dense table: cheaper to
// search than the record's list, which holds the same cells in the same
// order.
template <class Cell>
class CellIndex {
public:
    void reset() { entries_.clear(); }
    Cell* find(int id) const
    {
        for (const auto& [key, cell] : entries_)
            if (key == id) return cell;
        return nullptr;
    }
    void add(int id, Cell* cell) { entries_.emplace_back(id, cell); }

private:
    std::vector<std::pair<int, Cell*>> entries_;
};

// One cell of a record's cell list, created at the tail when missing. The
// index holds every cell of the record.
EvalTopic* TopicCell(EvalSect* record, int id, StatisticsRecycler& records, CellIndex<EvalTopic>& index);
EvalSubSect* SubsectCell(EvalSect* record, int id, StatisticsRecycler& records, CellIndex<EvalSubSect>& index);

} // namespace zembrik
