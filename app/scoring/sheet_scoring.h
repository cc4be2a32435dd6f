#pragma once
// Scoring of one answer sheet without statistics, and the judges of single
// fill-in and open-ended answers that every engine shares.

#include "model/exam_records.h"

#include <string_view>
#include <utility>
#include <vector>

namespace zembrik {

// 0 empty, 1 right, 2 wrong. Numeric answers (Type 1) compare as integers,
// text answers trimmed and without regard to letter case.
int CheckFibAnswer(const Fib& answer, const Fib& question);

// Percent credit of the mark 'A'..'E' from the question's credit list
// ("100,50,,0,0"; an empty or missing field is 0); 0 for any other mark.
int EssayChoiceCredit(const Essay& question, char16_t mark);
// The mark of the highest credit, the earliest on a tie.
char16_t BestEssayChoice(const Essay& question);
// The largest value (the running maximum starts at -1000) and, when some
// value is above -1000, the index of its first occurrence.
int MaxIntWithIndex(const int* values, int count, int& index);

// Writes the credit fraction of `mark` and returns what it adds to the
// weighted score: the fraction scaled by the question and section weights
// for kind 0, the bare fraction otherwise.
double EssayAnswerScore(const Essay& question, const Exam& exam, const AnswerKey& key, const Section& section,
                        int position, char16_t mark, double& fraction);

// An exam scored by its weights: kind 0 with a section weight above 0 or a
// key with question weights. Every other exam scores its net per question.
bool HasScoreWeights(const Exam& exam);
// What an open-ended credit fraction adds to the weighted score at a key
// position: 0 where the question carries no weight.
double WeightedEssayScore(const Exam& exam, const AnswerKey& key, const Section& section, int position,
                          double fraction);
// The open-ended item of each running question of booklet A, by the
// (section, number) the engines key them by; empty without items.
std::vector<const Essay*> EssaysByPosition(const Exam* exam);

// Each key's order (KeyOrder), made once per run for the keys met.
class KeyOrders {
public:
    // The booklet-A question at the key's position p.
    int at(const AnswerKey& key, int p);

private:
    std::vector<std::pair<const AnswerKey*, std::vector<int>>> orders_;
};

// The section weight as a fraction (25 means 0.25), and the value of a
// question for the weighted score: 0 when the question adds nothing.
double SectionWeightFraction(const Exam& exam, const Section& section, double questionWeight);
double QuestionValue(const Exam& exam, const AnswerKey& key, const Section& section, int position, double& weight);

// Gives an exam without sections its one default section: SectionID 1,
// named "<text> 1", as long as booklet A's key text.
void EnsureDefaultSection(Exam* exam, std::u16string_view sectionText);

// The key of the sheet's booklet (detected and stored when the sheet has
// none yet), or null.
const AnswerKey* KeyOfSheet(const Exam* exam, Scan* sheet);

// The score the student list shows right after reading.
double ComputeStudentScore(Exam* exam, Scan* sheet, std::u16string_view defaultSectionText);

// The character of a key or a sheet at a position; 0 beyond its text.
template <class Text>
char16_t CharAt(const Text& text, int p)
{
    return p >= 0 && p < static_cast<int>(Text::capacity) ? text.buf[p] : u'\0';
}

} // namespace zembrik
