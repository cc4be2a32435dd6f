/*
 * Judges single answers and turns them into credits, marks and scores. A position in a key is
 * first translated to booklet A's question, which leads to a fill-in or open-ended item if there
 * is one; without an item the caller compares letters. Weighted scores combine a section's share
 * with a question's share, and the plain net takes only counts. Orders and walks are kept per key
 * address, so keys must stay in place and unchanged during a run.
 */
#include "scoring/sheet_scoring.h"

#include "model/exam_links.h"
#include "model/exam_lookups.h"
#include "model/number_lists.h"
#include "model/record_copies.h"
#include "model/text_helpers.h"

#include <algorithm>
#include <cmath>

namespace zembrik {

namespace {

bool IsBlank(char16_t c) { return c == u' '; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
    return text;
}

// Stops at the first character that is no digit: "12a" gives 12, "a12" gives 0, and "007" equals
// "7". The cap at each step keeps long digit strings from overflowing.
long long LeadingNumber(std::u16string_view text)
{
    long long value = 0;
    for (char16_t c : text) {
        if (!IsDigit(c)) break;
        value = std::min<long long>(value * 10 + (c - u'0'), 1'000'000'000'000LL);
    }
    return value;
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToUpperInvariant(a[i]) != ToUpperInvariant(b[i])) return false;
    return true;
}

} // namespace

// A numeric answer without a digit in its first three boxes is blank, not wrong, though the
// comparison then reads the whole text. For text, " paris " against "Paris" gives 1.
int CheckFibAnswer(const Fib& answer, const Fib& question)
{
    // Only the leading boxes are looked at; an answer shorter than them is
    // blank when all it holds is blanks, the empty one too.
    auto blankLead = [&answer](std::size_t boxes) {
        const std::u16string_view lead = answer.Answer.view().substr(0, boxes);
        return std::all_of(lead.begin(), lead.end(), IsBlank);
    };
    if (answer.Type == 1) {
        const std::u16string_view lead = answer.Answer.view().substr(0, 3);
        if (blankLead(3) || std::none_of(lead.begin(), lead.end(), IsDigit)) return 0;
        return LeadingNumber(Trim(answer.Answer.view())) == LeadingNumber(Trim(question.Answer.view())) ? 1 : 2;
    }
    if (blankLead(10)) return 0;
    return EqualIgnoringCase(Trim(answer.Answer.view()), Trim(question.Answer.view())) ? 1 : 2;
}

int EssayChoiceCredit(const Essay& question, char16_t mark)
{
    if (mark < u'A' || mark > u'E') return 0;
    int credits[5] = {};
    // Credits start at 0, so fields the list lacks stay 0: with "100,50" mark B earns 50 and mark
    // C nothing.
    SplitInts(credits, question.Answer.view());
    return credits[mark - u'A'];
}

char16_t BestEssayChoice(const Essay& question)
{
    int credits[5];
    for (int i = 0; i < 5; ++i) credits[i] = EssayChoiceCredit(question, static_cast<char16_t>(u'A' + i));
    int index = 0;
    MaxIntWithIndex(credits, 5, index);
    return static_cast<char16_t>(u'A' + index);
}

int MaxIntWithIndex(const int* values, int count, int& index)
{
    int best = -1000;
    for (int i = 0; i < count; ++i) {
        // The strict comparison keeps the first of equal values. index is left untouched when
        // nothing exceeds -1000, so callers set it beforehand.
        if (values[i] > best) {
            best = values[i];
            index = i;
        }
    }
    return best;
}

// Weights above 1 are percentages, so 25 becomes 0.25 while 1 stays the whole. A weighted question
// in an unweighted section gets an equal share instead: 0.25 with four sections.
double SectionWeightFraction(const Exam& exam, const Section& section, double questionWeight)
{
    double w = section.Weight > 1.0 ? section.Weight / 100.0 : section.Weight;
    if (questionWeight > 0.0 && w == 0.0 && exam.sections.count > 0) w = 1.0 / exam.sections.count;
    return w;
}

// Also hands back the section's fraction in weight. A question without its own weight takes an
// equal part of a weighted section, 0.05 with 20 valid questions; a negative weight gives 0.
double QuestionValue(const Exam& exam, const AnswerKey& key, const Section& section, int position, double& weight)
{
    double v = key.QWs != 0 && position >= 0 && position < kMaxKeyQuestions ? key.Qweights[position] : 0.0;
    weight = SectionWeightFraction(exam, section, v);
    if (weight > 0.0 && v > 0.0) return v;
    if (weight > 0.0 && v == 0.0) return section.ValidQS > 0 ? 1.0 / section.ValidQS : 0.0;
    return 0.0;
}

bool HasScoreWeights(const Exam& exam)
{
    if (exam.Evaluation != 0) return false;
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next)
        if (s->Weight > 0.0) return true;
    for (const AnswerKey* key = exam.answerKeys.head; key != nullptr; key = key->next) {
        if (key->QWs == 0) continue;
        const int n = KeyLength(*key);
        for (int p = 0; p < n; ++p)
            if (key->Qweights[p] > 0.0) return true;
    }
    return false;
}

// Section weight 25, question value 0.05 and half credit add 100 * 0.25 * 0.05 * 0.5 = 0.625.
double WeightedEssayScore(const Exam& exam, const AnswerKey& key, const Section& section, int position, double fraction)
{
    double w = 0.0;
    const double v = QuestionValue(exam, key, section, position, w);
    return w > 0.0 && v > 0.0 ? 100.0 * w * v * fraction : 0.0;
}

// Builds a key's order on first use and searches by address afterwards. A position outside the
// order comes back unchanged.
int KeyOrders::at(const AnswerKey& key, int p)
{
    auto it = std::find_if(orders_.begin(), orders_.end(), [&](const auto& entry) { return entry.first == &key; });
    if (it == orders_.end()) it = orders_.insert(orders_.end(), {&key, KeyOrder(key)});
    return p >= 0 && p < static_cast<int>(it->second.size()) ? it->second[static_cast<std::size_t>(p)] : p;
}

// Use the reference before asking for another key: adding an entry can move the stored walks.
const std::vector<int>& SectionWalks::of(const AnswerKey& key)
{
    auto it = std::find_if(walks_.begin(), walks_.end(), [&](const auto& entry) { return entry.first == &key; });
    if (it == walks_.end()) it = walks_.insert(walks_.end(), {&key, SectionWalk(exam_, key)});
    return it->second;
}

SheetItems::SheetItems(const Exam* exam) : fibs_(FibsByQuestion(exam)), essays_(EssaysByQuestion(exam)) {}

const Fib* SheetItems::fibAt(const AnswerKey& key, int p)
{
    // Leaving early spares an exam without fill-in items the building of key orders.
    if (fibs_.empty()) return nullptr;
    const int q = orders_.at(key, p);
    return q >= 0 && q < static_cast<int>(fibs_.size()) ? fibs_[static_cast<std::size_t>(q)] : nullptr;
}

const Essay* SheetItems::essayAt(const AnswerKey& key, int p)
{
    if (essays_.empty()) return nullptr;
    const int q = orders_.at(key, p);
    return q >= 0 && q < static_cast<int>(essays_.size()) ? essays_[static_cast<std::size_t>(q)] : nullptr;
}

// In the national kinds a question with both items counts as fill-in and so as Right, the same
// precedence JudgeItem uses.
QuestionVerdict JudgeCancelled(const Exam* exam, SheetItems& items, const AnswerKey& key, int p)
{
    if (!IsNationalEvaluation(exam->Evaluation)) return {Verdict::Cancelled, 0.0, true};
    if (items.fibAt(key, p) == nullptr && items.essayAt(key, p) != nullptr) return {Verdict::Open, 1.0, true};
    return {Verdict::Right, 0.0, true};
}

QuestionVerdict JudgeItem(const Exam* exam, SheetItems& items, const AnswerKey& key, const Scan& sheet, int p,
                          bool& found)
{
    found = true;
    if (const Fib* fib = items.fibAt(key, p)) {
        const Fib* answer = FindScanFibAnswer(exam, &sheet, *fib);
        // A sheet without a record for this item counts as blank, not wrong.
        const int verdict = answer != nullptr ? CheckFibAnswer(*answer, *fib) : 0;
        return {verdict == 1 ? Verdict::FibRight : verdict == 2 ? Verdict::FibWrong : Verdict::FibBlank, 0.0};
    }
    if (const Essay* essay = items.essayAt(key, p))
        return {Verdict::Open, EssayChoiceCredit(*essay, CharAt(sheet.Answers, p)) * 0.01};
    found = false;
    return {};
}

AnswerMark MarkOfVerdict(const QuestionVerdict& verdict)
{
    // Tested before the kind, since a cancelled open-ended question has kind Open and would
    // otherwise show a credit of 100 instead of Right.
    if (verdict.cancelled) return verdict.kind == Verdict::Cancelled ? AnswerMark{} : AnswerMark{ShownMark::Right};
    switch (verdict.kind) {
    case Verdict::Right:
    case Verdict::FibRight:
        return {ShownMark::Right};
    case Verdict::Wrong:
    case Verdict::FibWrong:
        return {ShownMark::Wrong};
    case Verdict::Blank:
    case Verdict::FibBlank:
        return {ShownMark::Blank};
    case Verdict::Open:
        // Rounding undoes the binary error of the 0.01 factor, where truncation could show one
        // percent less.
        return {ShownMark::Credit, static_cast<int>(std::lround(100.0 * verdict.fraction))};
    case Verdict::Cancelled:
        break;
    }
    return {};
}

// With 10 right, 2 fill-in right, 1.5 open points, 6 wrong and d = 4 the net is 13.5 - 1.5 = 12.
// The cast matters, as integer division would take off only 1.
double SheetNet(int correct, int fibCorrect, double openPoints, int wrong, int d)
{
    return correct + fibCorrect + openPoints - (d >= 1 ? static_cast<double>(wrong) / d : 0.0);
}

// Where kind 0 has no weight for the question this returns the bare fraction, unlike
// WeightedEssayScore, which gives 0 there.
double EssayAnswerScore(const Essay& question, const Exam& exam, const AnswerKey& key, const Section& section,
                        int position, char16_t mark, double& fraction)
{
    fraction = EssayChoiceCredit(question, mark) * 0.01;
    if (exam.Evaluation != 0) return fraction;
    double w = 0.0;
    const double v = QuestionValue(exam, key, section, position, w);
    if (w > 0.0) return 100.0 * w * v * fraction;
    return fraction;
}

// Does nothing once a section exists, so repeated calls are harmless. Without a key the section
// gets 0 questions.
void EnsureDefaultSection(Exam* exam, std::u16string_view sectionText)
{
    if (exam->sections.head != nullptr) return;
    Section* section = NewSection();
    section->SectionID = 1;
    std::u16string name(sectionText);
    name += u" 1";
    section->Name.assign(name);
    const AnswerKey* a = exam->answerKeys.head;
    section->NumQS = a != nullptr ? static_cast<int>(a->Answers.size()) : 0;
    AppendSection(exam, section);
}

const AnswerKey* KeyOfSheet(const Exam* exam, const Scan* sheet) { return BookletOfSheet(exam, sheet).key; }

} // namespace zembrik
