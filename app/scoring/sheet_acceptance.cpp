/*
 * Decides which sheets take part in scoring and finds the statistics cells their questions count
 * in. The roster is indexed by id once, so that checking a sheet needs no list walk. For each key
 * the questions are numbered into slots per section, and a section's record then turns a slot into
 * a cell when a question first needs it. Sheets of the same key share the slots, while the cells
 * belong to one record.
 */
#include "scoring/sheet_acceptance.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "scoring/sheet_scoring.h"

#include <algorithm>

namespace zembrik {

RosterIndex::RosterIndex(const ListRegistry& lists)
{
    students_.reserve(static_cast<std::size_t>(lists.Students.count));
    classes_.reserve(static_cast<std::size_t>(lists.Classes.count));
    // try_emplace leaves an id that is already present alone, which is what lets the first record
    // of a repeated id win.
    for (const Student* s = lists.Students.head; s != nullptr; s = s->next) students_.try_emplace(s->SID, s);
    for (const Class* c = lists.Classes.head; c != nullptr; c = c->next) classes_.try_emplace(c->CID, c);
}

const Student* RosterIndex::student(int sid) const
{
    auto it = students_.find(sid);
    return it != students_.end() ? it->second : nullptr;
}

const Class* RosterIndex::cls(int cid) const
{
    auto it = classes_.find(cid);
    return it != classes_.end() ? it->second : nullptr;
}

// Fills out only when every check has passed; after a false it still holds what it held before.
bool SheetAcceptance::accept(Scan* sheet, AcceptedSheet& out)
{
    // Every sheet gets its booklet detected, a replaced one too.
    const AnswerKey* key = KeyOfSheet(exam_, sheet);
    // A replaced sheet would count its student twice.
    if (key == nullptr || !counted_.counts(sheet)) return false;
    const Student* student = roster_.student(sheet->SID);
    if (student == nullptr) return false;
    const Class* cls = roster_.cls(student->CID);
    if (cls == nullptr || cls->GradeID != exam_->GradeID) return false;
    out.key = key;
    out.student = student;
    return true;
}

const KeyCellSlots::Slots& KeyCellSlots::of(const AnswerKey& key)
{
    for (const Slots& s : slots_)
        if (s.key == &key) return s;
    Slots s;
    s.key = &key;
    s.topic.assign(kMaxKeyQuestions, -1);
    s.subsect.assign(kMaxKeyQuestions, -1);
    // Numbers ids by first appearance: topics 7, 3, 7 give slots 0, 1, 0. The list starts afresh
    // in each section, so equal slots in two sections may mean different ids.
    auto slotOf = [](std::vector<int>& ids, int id) {
        const auto it = std::find(ids.begin(), ids.end(), id);
        if (it != ids.end()) return static_cast<int>(it - ids.begin());
        ids.push_back(id);
        return static_cast<int>(ids.size()) - 1;
    };
    // The slots of a section are those of the questions it scores.
    const std::vector<int> walk = SectionWalk(exam_, key);
    // Runs on across the sections and moves in the loop header, so a skipped question still uses
    // up its entry of the walk.
    std::size_t n = 0;
    for (const Section* section = exam_->sections.head; section != nullptr; section = section->next) {
        std::vector<int> topicIds, subsectIds;
        for (int k = 1; k <= section->NumQS; ++k, ++n) {
            const int p = walk[n];
            if (p < 0 || p >= kMaxKeyQuestions) continue;
            if (!cancelledToo_ && IsCancelledQuestion(key, p)) continue;
            const auto at = static_cast<std::size_t>(p);
            if (key.TEs != 0) s.topic[at] = slotOf(topicIds, key.Topics[p]);
            if (key.SEs != 0 && key.Subsects[p] > 0) s.subsect[at] = slotOf(subsectIds, key.Subsects[p]);
        }
        s.topics = std::max(s.topics, static_cast<int>(topicIds.size()));
        s.subsects = std::max(s.subsects, static_cast<int>(subsectIds.size()));
    }
    slots_.push_back(std::move(s));
    return slots_.back();
}

// Must run before cells are asked for, and again for each record: nulling the pointers keeps a new
// record from counting into the previous one's cells. The slots are only pointed to and must
// outlive the use.
void RecordCells::reset(EvalSect* record, const KeyCellSlots::Slots& slots)
{
    record_ = record;
    slots_ = &slots;
    topics_.assign(static_cast<std::size_t>(slots.topics), nullptr);
    subsects_.assign(static_cast<std::size_t>(slots.subsects), nullptr);
}

// Remembers the cell under its slot, so later questions with the same topic count into it instead
// of appending a second one.
EvalTopic* RecordCells::newTopic(int p, int slot, StatisticsRecycler& records)
{
    EvalTopic* cell = records.newEvalTopic();
    cell->TopicID = slots_->key->Topics[p];
    AppendEvalSectTopic(record_, cell);
    topics_[static_cast<std::size_t>(slot)] = cell;
    return cell;
}

EvalSubSect* RecordCells::newSubsect(int p, int slot, StatisticsRecycler& records)
{
    EvalSubSect* cell = records.newEvalSubSect();
    cell->ID = slots_->key->Subsects[p];
    AppendEvalSectSubSect(record_, cell);
    subsects_[static_cast<std::size_t>(slot)] = cell;
    return cell;
}

} // namespace zembrik
