#include "model/exam_lookups.h"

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

SectionNumber QuestionToSectionForFib(const Exam* exam, int q)
{
    int r = q;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        r -= s->NumQS;
        if (r <= 0) return {s->SectionID, r + s->NumQS + 1};
    }
    return {};
}

SectionNumber QuestionToSectionForEssay(const Exam* exam, int q) { return QuestionToSectionForFib(exam, q); }

Fib* FindFibQuestion(const Exam* exam, int sectionId, int number)
{
    return FindFirst(exam->fibs, [&](const Fib& f) { return f.Section == sectionId && f.Index == number; });
}

Essay* FindEssayQuestion(const Exam* exam, int sectionId, int number)
{
    return FindFirst(exam->essays, [&](const Essay& e) { return e.Section == sectionId && e.Index == number; });
}

Fib* FindFibQuestionByNumber(const Exam* exam, int q)
{
    SectionNumber at = QuestionToSectionForFib(exam, q);
    return FindFibQuestion(exam, at.sectionId, at.number);
}

Essay* FindEssayQuestionByNumber(const Exam* exam, int q)
{
    SectionNumber at = QuestionToSectionForEssay(exam, q);
    return FindEssayQuestion(exam, at.sectionId, at.number);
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
    const bool has = HasOrder(key);
    for (int p = 0; p < n; ++p) order[static_cast<std::size_t>(p)] = has ? OrderEntry(key, p) : p;
    return order;
}

int KeyOrderAt(const AnswerKey& key, int p)
{
    if (p < 0 || p >= KeyLength(key) || !HasOrder(key)) return p;
    return OrderEntry(key, p);
}

int KeyPositionOf(const AnswerKey& key, int j)
{
    if (!HasOrder(key)) return j;
    const int n = KeyLength(key);
    for (int p = 0; p < n; ++p)
        if (OrderEntry(key, p) == j) return p;
    return j;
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

std::vector<int> QuestionsLinkedTo(const Exam* exam, int id, int set, const int (AnswerKey::*links)[kMaxKeyQuestions])
{
    std::vector<int> questions;
    const AnswerKey* key = FindFirst(exam->answerKeys, [&](const AnswerKey& k) { return k.Set == set; });
    if (key == nullptr) return questions;
    const int length = std::clamp(key->Len, 0, kMaxKeyQuestions);
    for (int i = 1; i <= length; ++i)
        if ((key->*links)[i - 1] == id) questions.push_back(i);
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
