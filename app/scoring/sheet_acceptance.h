#pragma once
// Which answer sheets of an instance an engine scores: the sheet's booklet
// has a key, its student and the student's class exist, the class is of the
// exam's grade, and it is the sheet that counts for its student
// (model/sitting_sheets.h).

#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/sitting_sheets.h"
#include "scoring/statistics_recycler.h"

#include <deque>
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
    void sitting(const ExamInstance* instance) { counted_ = CountedSheets(exam_, instance); }
    // Detects and stores a missing booklet on the way.
    bool accept(Scan* sheet, AcceptedSheet& out);

private:
    const Exam* exam_;
    const RosterIndex& roster_;
    CountedSheets counted_;
};

// Which cell of its section each question of a key counts in: a slot per
// distinct id in the order the section's questions meet the ids, -1 for none
// (topic cells for every id when the key has topic links, subsection cells
// for ids above 0). The same for every sheet of the key, so found once per
// key rather than searched question by question.
class KeyCellSlots {
public:
    struct Slots {
        const AnswerKey* key = nullptr;
        std::vector<int> topic;
        std::vector<int> subsect;
        int topics = 0; // the most slots of any section
        int subsects = 0;
    };
    // `cancelledToo`: cancelled questions have cells as well (national kinds).
    KeyCellSlots(const Exam* exam, bool cancelledToo) : exam_(exam), cancelledToo_(cancelledToo) {}
    const Slots& of(const AnswerKey& key);

private:
    const Exam* exam_;
    bool cancelledToo_;
    std::deque<Slots> slots_; // stays where it is as keys are added
};

// The cells of one section record, made at the record's tail the first time
// one of its questions meets them.
class RecordCells {
public:
    void reset(EvalSect* record, const KeyCellSlots::Slots& slots);
    // Inline: every question of every sheet asks.
    EvalTopic* topic(int p, StatisticsRecycler& records)
    {
        if (p < 0 || p >= kMaxKeyQuestions) return nullptr;
        const int slot = slots_->topic[static_cast<std::size_t>(p)];
        if (slot < 0) return nullptr;
        EvalTopic* cell = topics_[static_cast<std::size_t>(slot)];
        return cell != nullptr ? cell : newTopic(p, slot, records);
    }
    EvalSubSect* subsect(int p, StatisticsRecycler& records)
    {
        if (p < 0 || p >= kMaxKeyQuestions) return nullptr;
        const int slot = slots_->subsect[static_cast<std::size_t>(p)];
        if (slot < 0) return nullptr;
        EvalSubSect* cell = subsects_[static_cast<std::size_t>(slot)];
        return cell != nullptr ? cell : newSubsect(p, slot, records);
    }

private:
    EvalTopic* newTopic(int p, int slot, StatisticsRecycler& records);
    EvalSubSect* newSubsect(int p, int slot, StatisticsRecycler& records);

    EvalSect* record_ = nullptr;
    const KeyCellSlots::Slots* slots_ = nullptr;
    std::vector<EvalTopic*> topics_;
    std::vector<EvalSubSect*> subsects_;
};

} // namespace zembrik
