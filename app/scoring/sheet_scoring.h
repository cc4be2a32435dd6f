#pragma once
// Scoring of one answer sheet without statistics, and the judges of single
// fill-in and open-ended answers that every engine shares.

#include "model/exam_links.h"
#include "model/exam_records.h"
#include "model/record_copies.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace zembrik {

// The character of a key or a sheet at a position; 0 beyond its text.
template <class Text>
char16_t CharAt(const Text& text, int p)
{
    return p >= 0 && p < static_cast<int>(Text::capacity) ? text.buf[p] : u'\0';
}

// 0 empty, 1 right, 2 wrong. Numeric answers (Type 1) compare as integers,
// text answers trimmed and without regard to letter case.
int CheckFibAnswer(const Fib& answer, const Fib& question);

// Percent credit of the mark 'A'..'E' from the question's credit list
// ("100,50,,0,0"; an empty or missing field is 0); 0 for any other mark.
int EssayChoiceCredit(const Essay& question, char16_t mark);
// The colour of an open-ended credit wherever it is shown, from the
// surface's own three: `high` above 90, `middle` above 30, `low` the rest.
template <class Colour>
Colour ByCreditBand(int credit, Colour high, Colour middle, Colour low)
{
    return credit > 90 ? high : credit > 30 ? middle : low;
}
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

// Each key's order (KeyOrder), made once per run for the keys met.
class KeyOrders {
public:
    // The booklet-A question at the key's position p.
    int at(const AnswerKey& key, int p);

private:
    std::vector<std::pair<const AnswerKey*, std::vector<int>>> orders_;
};

// Each key's SectionWalk, made once per run for the keys met, once the exam
// has its sections.
class SectionWalks {
public:
    explicit SectionWalks(const Exam* exam) : exam_(exam) {}
    const std::vector<int>& of(const AnswerKey& key);

private:
    const Exam* exam_;
    std::vector<std::pair<const AnswerKey*, std::vector<int>>> walks_;
};

// The fill-in and open-ended items of an exam by booklet A's running
// question, and each key's order to reach them: made once per run.
class SheetItems {
public:
    // No items: every question is judged as a multiple-choice one.
    SheetItems() = default;
    explicit SheetItems(const Exam* exam);
    bool empty() const { return fibs_.empty() && essays_.empty(); }
    const Fib* fibAt(const AnswerKey& key, int p);
    const Essay* essayAt(const AnswerKey& key, int p);

private:
    std::vector<const Fib*> fibs_;
    std::vector<const Essay*> essays_;
    KeyOrders orders_;
};

// What one question comes to, by the rule every engine, the student list and
// the answer trees share: a fill-in answer by its item, an open-ended mark by
// its credit, any other mark against the key letter; a mark past the end of
// the sheet's text is blank. A question the key cancels ('*') counts for
// nobody (Cancelled), except in the national kinds, where it is right for
// everybody and an open-ended one earns full credit.
enum class Verdict : std::uint8_t { Right, Wrong, Blank, FibRight, FibWrong, FibBlank, Open, Cancelled };
struct QuestionVerdict {
    Verdict kind = Verdict::Blank;
    // The credit fraction of an open-ended mark.
    double fraction = 0.0;
    // The key cancels the question (kind tells what it counts as).
    bool cancelled = false;
};
QuestionVerdict JudgeItem(const Exam* exam, SheetItems& items, const AnswerKey& key, const Scan& sheet, int p,
                          bool& found);
QuestionVerdict JudgeCancelled(const Exam* exam, SheetItems& items, const AnswerKey& key, int p);
inline QuestionVerdict JudgeQuestion(const Exam* exam, SheetItems& items, const AnswerKey& key, const Scan& sheet,
                                     int p)
{
    if (IsCancelledQuestion(key, p)) return JudgeCancelled(exam, items, key, p);
    if (!items.empty()) {
        bool found = false;
        const QuestionVerdict v = JudgeItem(exam, items, key, sheet, p, found);
        if (found) return v;
    }
    const char16_t a = CharAt(sheet.Answers, p);
    if (a == u'_' || a == u'\0') return {Verdict::Blank, 0.0};
    if (a != u'?' && a == CharAt(key.Answers, p)) return {Verdict::Right, 0.0};
    return {Verdict::Wrong, 0.0};
}

// The mark a verdict shows wherever a sheet's answers are drawn (the report
// card, the answer lists and trees, the Reading tab's answer view), each in
// its own look. A cancelled question that counts (the national kinds) is
// right, an open-ended one included; one that counts for nobody shows
// nothing.
enum class ShownMark : std::uint8_t { None, Right, Wrong, Blank, Credit };
struct AnswerMark {
    ShownMark kind = ShownMark::None;
    int credit = 0; // percent, for Credit
};
AnswerMark MarkOfVerdict(const QuestionVerdict& verdict);

// Counts a verdict other than Open into a section's record, the whole
// exam's record and the question's topic and subsection cells (either may
// be null); Cancelled counts nowhere.
template <class Cell>
void CountVerdictInCell(Cell* cell, Verdict kind)
{
    if (cell == nullptr) return;
    switch (kind) {
    case Verdict::Right:
        ++cell->NCorr;
        break;
    case Verdict::Wrong:
        ++cell->NWrong;
        break;
    case Verdict::Blank:
        ++cell->NEmpty;
        break;
    case Verdict::FibRight:
        ++cell->NFibCorr;
        break;
    case Verdict::FibWrong:
        ++cell->NFibWrong;
        break;
    case Verdict::FibBlank:
        ++cell->NFibEmpty;
        break;
    case Verdict::Open:
    case Verdict::Cancelled:
        break;
    }
}
inline void CountVerdict(Verdict kind, EvalSect& section, EvalSect& whole, EvalTopic* topic, EvalSubSect* subsect)
{
    switch (kind) {
    case Verdict::Right:
        ++section.Correct, ++whole.Correct;
        break;
    case Verdict::Wrong:
        ++section.Wrong, ++whole.Wrong;
        break;
    case Verdict::Blank:
        ++section.Empty, ++whole.Empty;
        break;
    case Verdict::FibRight:
        ++section.FibCorrect, ++whole.FibCorrect;
        break;
    case Verdict::FibWrong:
        ++section.FibWrong, ++whole.FibWrong;
        break;
    case Verdict::FibBlank:
        ++section.FibEmpty, ++whole.FibEmpty;
        break;
    case Verdict::Open:
    case Verdict::Cancelled:
        return;
    }
    CountVerdictInCell(topic, kind);
    CountVerdictInCell(subsect, kind);
}

// Counts an open-ended question's credit fraction into a section's record,
// the whole exam's record and the question's cells (either may be null).
inline void CountOpen(double fraction, EvalSect& section, EvalSect& whole, EvalTopic* topic, EvalSubSect* subsect)
{
    for (EvalSect* rec : {&section, &whole}) {
        ++rec->OpenCount;
        rec->OpenPoints += fraction;
    }
    if (topic != nullptr) {
        topic->Points += fraction;
        ++topic->NOpen;
    }
    if (subsect != nullptr) {
        subsect->Points += fraction;
        ++subsect->NOpen;
    }
}

// The net every engine and the list give: right answers, right fill-in
// answers and open-ended credit, less the wrong multiple-choice answers over
// d when d is 1 or more.
double SheetNet(int correct, int fibCorrect, double openPoints, int wrong, int d);

// The section weight as a fraction (25 means 0.25), and the value of a
// question for the weighted score: 0 when the question adds nothing.
double SectionWeightFraction(const Exam& exam, const Section& section, double questionWeight);
double QuestionValue(const Exam& exam, const AnswerKey& key, const Section& section, int position, double& weight);

// Gives an exam without sections its one default section: SectionID 1,
// named "<text> 1", as long as booklet A's key text.
void EnsureDefaultSection(Exam* exam, std::u16string_view sectionText);

// A sheet's key as BookletOfSheet (model/record_copies.h) decides it. The
// sheet keeps the booklet it was read with: a detected one is not stored.
const AnswerKey* KeyOfSheet(const Exam* exam, const Scan* sheet);

} // namespace zembrik
