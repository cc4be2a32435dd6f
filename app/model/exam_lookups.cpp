/*
 * Converts between the ways the code names a question: running number, (section id, number) key,
 * booklet position, and topic or subsection link. QuestionOfItemPlace and ItemPlaceOfQuestion are
 * the two directions of the key conversion, and the item finders, the by-question tables and the
 * rekeying rest on them. KeyOrder and its relatives turn a booklet position into booklet A's
 * question before an item is looked up. Running numbers are summed from NumQS on each call, so a
 * changed count changes what stored keys mean. Code that edits counts takes SectionCountsOf first
 * and passes it to the Keep functions afterwards.
 */
#include "model/exam_lookups.h"

#include "model/exam_links.h"
#include "model/exam_ptr.h"

#include <algorithm>

namespace zembrik {

Section* FindSectionById(const Exam* exam, int sectionId)
{
    return FindFirst(exam->sections, [&](const Section& s) { return s.SectionID == sectionId; });
}

Section* FindSectionFrom(Section* start, int sectionId)
{
    if (sectionId == 0 || start == nullptr) return start;
    // Only the start's id is compared: a later section carrying the id is not
    // found when the start's id is greater. Walkers rely on this.
    if (sectionId < start->SectionID) return nullptr;
    for (Section* s = start; s != nullptr; s = s->next)
        if (s->SectionID == sectionId) return s;
    return nullptr;
}

SubSect* FindSubSect(const Section* section, int subsectId)
{
    return FindFirst(section->subsections, [&](const SubSect& s) { return s.ID == subsectId; });
}

// `first` is the running number of the section's first question. With sections of 5 and 3
// questions, 6 falls in the second (6 to 8) and 9 gives null.
Section* FindSectionOfQuestion(const Exam* exam, int n)
{
    if (n < 1) return nullptr;
    int first = 1;
    for (Section* s = exam->sections.head; s != nullptr; s = s->next) {
        if (first <= n && n < first + s->NumQS) return s;
        first += s->NumQS;
    }
    return nullptr;
}

// n is 1-based and shrinks by each section passed, so what remains is the number within the
// section: with sections of 5 and 3, n = 7 becomes 2 in the second.
void SectionOfQuestion(const Exam* exam, int n, QuestionPlace& place)
{
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        if (s->NumQS >= n) {
            place.sectionName = s->Name.str();
            place.sectionId = s->SectionID;
            place.number = n;
            return;
        }
        n -= s->NumQS;
    }
}

SectionNumber ItemPlaceOfQuestion(const Exam* exam, int q)
{
    int first = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        if (q >= first && q < first + s->NumQS) return {s->SectionID, q - first + 1};
        // A negative count is taken as 0, as in QuestionOfItemPlace, so both directions place the
        // later sections alike.
        first += std::max(s->NumQS, 0);
    }
    return {};
}

// With sections 1 and 2 of 5 and 3 questions, (1, 5) gives 4, and both (2, 1) and the earlier
// keying (1, 6) give 5.
int QuestionOfItemPlace(const Exam* exam, int sectionId, int number)
{
    int first = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        const int n = std::max(s->NumQS, 0);
        if (s->SectionID == sectionId) {
            if (number >= 1 && number <= n) return first + number - 1;
            // The earlier keying of the next section's first question.
            if (number == n + 1 && s->next != nullptr && s->next->NumQS > 0) return first + n;
            // The first section with the id decides. The earlier keying counts only when the very
            // next section has questions.
            return -1;
        }
        first += n;
    }
    return -1;
}

namespace {

// Compares the questions the keys stand for, not the keys themselves, so an item is found under
// either keying. Each item tested costs a walk over the sections; ItemsByQuestion suits readers
// that need many.
template <class Item>
Item* FindItemOfQuestion(const Exam* exam, const ChildList<Item>& items, int q)
{
    if (q < 0) return nullptr;
    return FindFirst(items, [&](const Item& i) { return QuestionOfItemPlace(exam, i.Section, i.Index) == q; });
}

template <class Item>
std::vector<const Item*> ItemsByQuestion(const Exam* exam, const ChildList<Item>& items)
{
    std::vector<const Item*> out;
    // Without items the result has no slots at all, so a reader checks its size before indexing by
    // question.
    if (items.head == nullptr) return out;
    int total = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) total += std::max(s->NumQS, 0);
    // The total clamps counts just as QuestionOfItemPlace does, so each question number that
    // function returns lies below the size.
    out.assign(static_cast<std::size_t>(total), nullptr);
    for (const Item* i = items.head; i != nullptr; i = i->next) {
        const int q = QuestionOfItemPlace(exam, i->Section, i->Index);
        // The first item of a question wins, as the finders find it.
        if (q >= 0 && out[static_cast<std::size_t>(q)] == nullptr) out[static_cast<std::size_t>(q)] = i;
    }
    return out;
}

// Items keyed under `from`'s sections to their questions' keys under `to`'s.
template <class Item>
bool Rekey(const Exam* from, const Exam* to, ChildList<Item>& items)
{
    bool changed = false;
    for (Item* i = items.head; i != nullptr; i = i->next) {
        const int q = QuestionOfItemPlace(from, i->Section, i->Index);
        // A key that stands for no question under `from` stays as it is.
        if (q < 0) continue;
        const SectionNumber at = ItemPlaceOfQuestion(to, q);
        if (at.sectionId == 0) continue; // beyond the sections now: no key to take
        // A key already right is not counted, so the result reports real moves only.
        if (at.sectionId == i->Section && at.number == i->Index) continue;
        i->Section = at.sectionId;
        i->Index = at.number;
        changed = true;
    }
    return changed;
}

} // namespace

bool NormaliseItemPlaces(Exam* exam)
{
    // With the same exam on both sides only the earlier keying moves: (1, 6) in a section of 5
    // becomes (2, 1).
    bool changed = Rekey(exam, exam, exam->fibs);
    // Rekey stands left of || so that it runs even when `changed` is already true; the other way
    // round the essays would be skipped.
    changed = Rekey(exam, exam, exam->essays) || changed;
    for (ExamInstance* instance = exam->instances.head; instance != nullptr; instance = instance->next)
        for (Scan* scan = instance->scans.head; scan != nullptr; scan = scan->next)
            changed = Rekey(exam, exam, scan->fibs) || changed;
    return changed;
}

SectionCounts SectionCountsOf(const Exam* exam)
{
    SectionCounts counts;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) counts.emplace_back(s->SectionID, s->NumQS);
    return counts;
}

namespace {

// An exam of bare sections with those counts: what keys are read against.
ExamPtr SectionsOnly(const SectionCounts& counts)
{
    // Each section is owned by this temporary exam once appended, and ExamPtr frees them together
    // when the caller's scope ends.
    ExamPtr exam(NewExam());
    for (const auto& [id, count] : counts) {
        Section* s = NewSection();
        s->SectionID = id;
        s->NumQS = count;
        AppendSection(exam.get(), s);
    }
    return exam;
}

} // namespace

// Call it once per change of counts. When sections of 5 and 3 become 4 and 3, (2, 1) is question 5
// and moves to (2, 2); a second call with the same `before` would read (2, 2) as question 6 and
// move it on to (2, 3).
bool KeepItemsOnTheirQuestions(Exam* exam, const SectionCounts& before)
{
    const ExamPtr from = SectionsOnly(before);
    bool changed = Rekey(from.get(), exam, exam->fibs);
    return Rekey(from.get(), exam, exam->essays) || changed;
}

bool KeepSheetAnswersOnTheirQuestions(Exam* exam, const SectionCounts& before)
{
    const ExamPtr from = SectionsOnly(before);
    bool changed = false;
    for (ExamInstance* instance = exam->instances.head; instance != nullptr; instance = instance->next)
        for (Scan* scan = instance->scans.head; scan != nullptr; scan = scan->next)
            changed = Rekey(from.get(), exam, scan->fibs) || changed;
    return changed;
}

Fib* FindFibQuestion(const Exam* exam, int sectionId, int number)
{
    const int q = QuestionOfItemPlace(exam, sectionId, number);
    // A place outside the section counts has no running number, so only an item stored with
    // exactly that key can match.
    if (q < 0) return FindFirst(exam->fibs, [&](const Fib& f) { return f.Section == sectionId && f.Index == number; });
    return FindItemOfQuestion(exam, exam->fibs, q);
}

Essay* FindEssayQuestion(const Exam* exam, int sectionId, int number)
{
    const int q = QuestionOfItemPlace(exam, sectionId, number);
    if (q < 0)
        return FindFirst(exam->essays, [&](const Essay& e) { return e.Section == sectionId && e.Index == number; });
    return FindItemOfQuestion(exam, exam->essays, q);
}

Fib* FindFibQuestionByNumber(const Exam* exam, int q) { return FindItemOfQuestion(exam, exam->fibs, q); }

Essay* FindEssayQuestionByNumber(const Exam* exam, int q) { return FindItemOfQuestion(exam, exam->essays, q); }

std::vector<const Fib*> FibsByQuestion(const Exam* exam) { return ItemsByQuestion(exam, exam->fibs); }

std::vector<const Essay*> EssaysByQuestion(const Exam* exam) { return ItemsByQuestion(exam, exam->essays); }

// Both keys are turned into running questions, so a question under one keying still finds an
// answer stored under the other.
const Fib* FindScanFibAnswer(const Exam* exam, const Scan* scan, const Fib& question)
{
    const int q = QuestionOfItemPlace(exam, question.Section, question.Index);
    if (q < 0) return FindScanFib(scan, question.Section, question.Index);
    return FindItemOfQuestion(exam, scan->fibs, q);
}

Fib* FindScanFib(const Scan* scan, int sectionId, int number)
{
    return FindFirst(scan->fibs, [&](const Fib& f) { return f.Section == sectionId && f.Index == number; });
}

namespace {

bool HasOrder(const AnswerKey& key)
{
    const int n = KeyLength(key);
    return std::any_of(key.Order, key.Order + n, [](int j) { return j != 0; });
}

// p must lie within the key's arrays. The result may exceed the key's length, so a caller that
// indexes by it checks its own bound, as KeyPositions and SectionWalk do.
int OrderEntry(const AnswerKey& key, int p)
{
    const int j = key.Order[p];
    return j >= 0 && j < kMaxKeyQuestions ? j : p;
}

} // namespace

std::vector<int> KeyOrder(const AnswerKey& key)
{
    const int n = KeyLength(key);
    std::vector<int> order(static_cast<std::size_t>(n));
    // HasOrder scans the key, so it is asked once here and not per position.
    const bool has = HasOrder(key);
    for (int p = 0; p < n; ++p) order[static_cast<std::size_t>(p)] = has ? OrderEntry(key, p) : p;
    return order;
}

int KeyOrderAt(const AnswerKey& key, int p)
{
    // A position outside the key comes back unchanged, negative ones included.
    if (p < 0 || p >= KeyLength(key) || !HasOrder(key)) return p;
    return OrderEntry(key, p);
}

// With Order 2, 0, 1, question 2 is at position 0 and question 0 at position 1. When two positions
// hold the same question, the first wins.
int KeyPositionOf(const AnswerKey& key, int j)
{
    if (!HasOrder(key)) return j;
    const int n = KeyLength(key);
    for (int p = 0; p < n; ++p)
        if (OrderEntry(key, p) == j) return p;
    return j;
}

std::vector<int> KeyPositions(const AnswerKey& key, int count)
{
    std::vector<int> at(static_cast<std::size_t>(std::max(count, 0)), -1);
    const std::vector<int> order = KeyOrder(key);
    for (std::size_t p = 0; p < order.size(); ++p) {
        const int j = order[p];
        // Filling only empty slots lets the first position win, as in KeyPositionOf. Order 2, 0, 1
        // gives 1, 2, 0.
        if (j >= 0 && j < count && at[static_cast<std::size_t>(j)] < 0)
            at[static_cast<std::size_t>(j)] = static_cast<int>(p);
    }
    for (std::size_t j = 0; j < at.size(); ++j)
        if (at[j] < 0) at[j] = static_cast<int>(j);
    return at;
}

std::vector<int> SectionWalk(const Exam* exam, const AnswerKey& key)
{
    // The section (by its place in the list) of each booklet-A question, and
    // each section's first place in the walk.
    std::vector<int> sectionOf;
    // Serves later as a write cursor: each section's next free place in the walk.
    std::vector<int> next;
    int index = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next, ++index) {
        next.push_back(static_cast<int>(sectionOf.size()));
        sectionOf.insert(sectionOf.end(), static_cast<std::size_t>(std::max(s->NumQS, 0)), index);
    }
    const int total = static_cast<int>(sectionOf.size());
    std::vector<int> walk(static_cast<std::size_t>(total));
    // Position by position is the default, returned whenever the order cannot be used.
    for (int p = 0; p < total; ++p) walk[static_cast<std::size_t>(p)] = p;
    if (!HasOrder(key)) return walk;
    std::vector<int> question(static_cast<std::size_t>(total));
    std::vector<bool> held(static_cast<std::size_t>(total), false);
    for (int p = 0; p < total; ++p) {
        const int j = KeyOrderAt(key, p);
        // `total` positions holding values below `total` without a repeat must hold each question
        // once, so this one test proves the order complete.
        if (j < 0 || j >= total || held[static_cast<std::size_t>(j)]) return walk;
        held[static_cast<std::size_t>(j)] = true;
        question[static_cast<std::size_t>(p)] = j;
    }
    // Going through p in ascending order keeps each section's positions ascending. With two
    // sections of 2 and Order 2, 0, 3, 1, positions 1 and 3 hold section one's questions and the
    // walk is 1, 3, 0, 2.
    for (int p = 0; p < total; ++p) {
        const int section = sectionOf[static_cast<std::size_t>(question[static_cast<std::size_t>(p)])];
        walk[static_cast<std::size_t>(next[static_cast<std::size_t>(section)]++)] = p;
    }
    return walk;
}

Fib* FindFibAtKeyPosition(const Exam* exam, const AnswerKey& key, int p)
{
    return FindFibQuestionByNumber(exam, KeyOrderAt(key, p));
}

Essay* FindEssayAtKeyPosition(const Exam* exam, const AnswerKey& key, int p)
{
    return FindEssayQuestionByNumber(exam, KeyOrderAt(key, p));
}

namespace {

// `links` picks the array to search, topics or subsections. An id of 0 matches the positions whose
// link is 0.
std::vector<int> QuestionsLinkedTo(const Exam* exam, int id, int set, const int (AnswerKey::*links)[kMaxKeyQuestions])
{
    std::vector<int> questions;
    const AnswerKey* key = FindFirst(exam->answerKeys, [&](const AnswerKey& k) { return k.Set == set; });
    if (key == nullptr) return questions;
    // A cancelled question keeps its link but belongs nowhere, except in
    // national exams, where it counts.
    const bool skipCancelled = !IsNationalEvaluation(exam->Evaluation);
    const int length = std::clamp(key->Len, 0, kMaxKeyQuestions);
    for (int i = 1; i <= length; ++i)
        if ((key->*links)[i - 1] == id && !(skipCancelled && IsCancelledQuestion(*key, i - 1))) questions.push_back(i);
    return questions;
}

} // namespace

std::vector<int> QuestionsOfTopic(const Exam* exam, int topicId, int set)
{
    return QuestionsLinkedTo(exam, topicId, set, &AnswerKey::Topics);
}

std::vector<int> QuestionsOfSubSect(const Exam* exam, int subsectId, int set)
{
    return QuestionsLinkedTo(exam, subsectId, set, &AnswerKey::Subsects);
}

} // namespace zembrik
