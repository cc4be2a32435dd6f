#pragma once
// Lookups that move between an exam's views: sections, subsections, running
// question numbers, fill-in and open-ended items, and the questions of a
// topic or subsection. Linear scans in list order; the first match wins.

#include "model/exam_records.h"

#include <string>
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

// The 0-based running index q as (section id, number): a remainder equal to
// a section's NumQS stays in that section as NumQS + 1, which is how stored
// fill-in and open-ended items are keyed. (0, 0) beyond the sections.
struct SectionNumber {
    int sectionId = 0;
    int number = 0;
};
SectionNumber QuestionToSectionForFib(const Exam* exam, int q);
SectionNumber QuestionToSectionForEssay(const Exam* exam, int q);

Fib* FindFibQuestion(const Exam* exam, int sectionId, int number);
Essay* FindEssayQuestion(const Exam* exam, int sectionId, int number);
Fib* FindFibQuestionByNumber(const Exam* exam, int q);
Essay* FindEssayQuestionByNumber(const Exam* exam, int q);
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
// The fill-in and open-ended items of the question at a key's position p:
// the items are defined in booklet A's order.
Fib* FindFibAtKeyPosition(const Exam* exam, const AnswerKey& key, int p);
Essay* FindEssayAtKeyPosition(const Exam* exam, const AnswerKey& key, int p);

// 1-based question numbers of the first key with booklet `set` whose topic
// (or subsection) link equals the id; empty when no key has that set.
std::vector<int> QuestionsOfTopic(const Exam* exam, int topicId, int set);
std::vector<int> QuestionsOfSubSect(const Exam* exam, int subsectId, int set);

} // namespace zembrik
