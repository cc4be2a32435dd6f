#pragma once
// Lookups that move between an exam's views: sections, subsections, running
// question numbers, fill-in and open-ended items, and the questions of a
// topic or subsection. Linear scans in list order; the first match wins.

#include "model/exam_records.h"

#include <string>
#include <utility>
#include <vector>

namespace zembrik {

Section* FindSectionById(const Exam* exam, int sectionId);
// One step of a filtered walk: id 0 gives `start` itself; an id below the
// start's gives null; otherwise the first section from `start` on with that id.
Section* FindSectionFrom(Section* start, int sectionId);
SubSect* FindSubSect(const Section* section, int subsectId);
// The section holding the 1-based running question n; null outside.
Section* FindSectionOfQuestion(const Exam* exam, int n);

struct QuestionPlace {
    int sectionId = 0;
    int number = 0; // within the section
    std::u16string sectionName;
};
// The first section with NumQS >= the remaining n; `place` is left as it is
// when n lies beyond the last section (callers preset it).
void SectionOfQuestion(const Exam* exam, int n, QuestionPlace& place);

// Fill-in and open-ended items, and a sheet's fill-in answers, are keyed
// by (section id, number within the section) of booklet A's question.
struct SectionNumber {
    int sectionId = 0;
    int number = 0;
};
// The key of the 0-based running question q: the section that holds it and
// its number there. (0, 0) beyond the sections.
SectionNumber ItemPlaceOfQuestion(const Exam* exam, int q);
// The 0-based running question a key stands for; -1 when none. Files of
// earlier versions keyed a later section's first question as (previous
// section, its NumQS + 1); such a key still stands for that question.
int QuestionOfItemPlace(const Exam* exam, int sectionId, int number);
// Rekeys the exam's items and its sheets' fill-in answers that carry the
// earlier keying; true when any changed.
bool NormaliseItemPlaces(Exam* exam);

// The question count of each section by id, in list order: what an item's
// key is read against.
using SectionCounts = std::vector<std::pair<int, int>>;
SectionCounts SectionCountsOf(const Exam* exam);
// After the section counts changed from `before`, each item keyed under them
// moves to the key of the same running question under the counts now: an
// item stays on its question of booklet A's key, as the key's letters do.
// True when any moved.
bool KeepItemsOnTheirQuestions(Exam* exam, const SectionCounts& before);
// The same for the fill-in answers of the exam's read sheets.
bool KeepSheetAnswersOnTheirQuestions(Exam* exam, const SectionCounts& before);

// The item at (section, number), under either keying.
Fib* FindFibQuestion(const Exam* exam, int sectionId, int number);
Essay* FindEssayQuestion(const Exam* exam, int sectionId, int number);
// The item of the 0-based running question q.
Fib* FindFibQuestionByNumber(const Exam* exam, int q);
Essay* FindEssayQuestionByNumber(const Exam* exam, int q);
// Every item by the running question it stands for; sized to the exam's
// questions, empty when the exam has no item of that kind.
std::vector<const Fib*> FibsByQuestion(const Exam* exam);
std::vector<const Essay*> EssaysByQuestion(const Exam* exam);
// The sheet's answer to a fill-in question, under either keying.
const Fib* FindScanFibAnswer(const Exam* exam, const Scan* scan, const Fib& question);
// The answer record stored exactly at (section, number), as a reader fills it.
Fib* FindScanFib(const Scan* scan, int sectionId, int number);

// A key's order: the booklet-A question (0-based running index) at each of
// its positions. A key without an order (every entry 0, as booklet A is
// stored) is in booklet A's order, and so is an entry outside the key's
// arrays.
std::vector<int> KeyOrder(const AnswerKey& key);
// The same at one position p.
int KeyOrderAt(const AnswerKey& key, int p);
// The key's position of booklet A's question j; j when no position holds it.
int KeyPositionOf(const AnswerKey& key, int j);
// KeyPositionOf for every j below `count`, in one pass over the key: for
// readers that place every question of many sheets.
std::vector<int> KeyPositions(const AnswerKey& key, int count);
// The key's positions in the order the sections score them: the exam's
// sections in order, each with as many positions as it has questions, the
// positions whose booklet-A question lies in that section, ascending. So a
// sheet of any booklet counts every answer under its booklet-A question's
// section. A key whose order does not hold each question of the sections
// exactly once is scored position by position.
std::vector<int> SectionWalk(const Exam* exam, const AnswerKey& key);
// The fill-in and open-ended items of the question at a key's position p:
// the items are defined in booklet A's order.
Fib* FindFibAtKeyPosition(const Exam* exam, const AnswerKey& key, int p);
Essay* FindEssayAtKeyPosition(const Exam* exam, const AnswerKey& key, int p);

// 1-based question numbers of the first key with booklet `set` whose topic
// (or subsection) link equals the id; empty when no key has that set.
std::vector<int> QuestionsOfTopic(const Exam* exam, int topicId, int set);
std::vector<int> QuestionsOfSubSect(const Exam* exam, int subsectId, int set);

} // namespace zembrik
