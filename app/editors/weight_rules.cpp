/*
 * Sets, reads and checks the weights of an exam. A section's Weight is its share of the exam and a
 * Qweights entry is a question's share of its section, so a question is worth 100 * Weight *
 * Qweights points. The Apply functions change section weights, booklet A's question weights or
 * both, then pass A's question weights on to the other booklets. CheckExamWeightPolicy recognises
 * the pattern behind the weights, which ShareWeightsAfterCountChange uses to keep it over new
 * question counts. ArrangeLists lays the weights out as rows with totals.
 */
#include "editors/weight_rules.h"

#include "model/exam_links.h"
#include "model/exam_ptr.h"
#include "model/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace zembrik {

namespace {

// Applied to shares of 1 in the policy check, but to percent and points out of 100 in the question
// totals of ArrangeLists.
constexpr double kTolerance = 0.001;

AnswerKey* BookletA(Exam* exam) { return exam->answerKeys.head; }

AnswerKey* KeyOfSet(Exam* exam, int set)
{
    for (AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

// A '*' in the answers marks a cancelled question. A position past the end of the answers counts
// as not cancelled.
bool Cancelled(const AnswerKey* key, int position)
{
    const std::u16string_view letters = key->Answers.view();
    return position < static_cast<int>(letters.size()) && letters[static_cast<std::size_t>(position)] == u'*';
}

bool InKey(int position) { return position >= 0 && position < kMaxKeyQuestions; }

// A ValidQS of 0 may mean that nothing was counted yet, so one such section starts a count for the
// whole exam. A section whose questions are all cancelled keeps its 0 and starts it again on the
// next call.
void RecountWhenAnyZero(Exam* exam)
{
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next)
        if (s->ValidQS == 0) {
            CountValidQuestionsPerSection(exam);
            return;
        }
}

int ValidTotal(const Exam* exam)
{
    int v = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) v += s->ValidQS;
    return v;
}

// q = 1/v_s for the valid questions of every section, 0 for cancelled ones.
void SetEqualQuestionWeights(Exam* exam)
{
    AnswerKey* key = BookletA(exam);
    if (key == nullptr) return;
    key->QWs = 1;
    int p = 0;
    // p is the 0-based position of the section's first question. The step adds NumQS before s
    // moves on; the other order would add the next section's count.
    for (const Section* s = exam->sections.head; s != nullptr; p += s->NumQS, s = s->next)
        for (int i = p; i < p + s->NumQS; ++i) {
            if (!InKey(i)) continue;
            key->Qweights[i] = (Cancelled(key, i) || s->ValidQS <= 0) ? 0.0 : 1.0 / s->ValidQS;
        }
}

bool QuestionsEqualWithinSections(const AnswerKey* key, const Section* s, int p)
{
    // Without a key there are no question weights that could differ.
    if (key == nullptr) return true;
    for (int i = p; i < p + s->NumQS; ++i) {
        if (!InKey(i) || Cancelled(key, i)) continue;
        if (s->ValidQS <= 0 || std::fabs(key->Qweights[i] - 1.0 / s->ValidQS) > kTolerance) return false;
    }
    return true;
}

} // namespace

// This is not a pure read: it can recount ValidQS and set QWs on booklet A.
int CheckExamWeightPolicy(Exam* exam)
{
    RecountWhenAnyZero(exam);
    const int total = ValidTotal(exam);
    // An exam with nothing to weigh counts as all questions equal, which also keeps the division
    // by the total below from meeting 0.
    if (exam->sections.empty() || total <= 0) return kAllQuestionsEqual;
    AnswerKey* key = BookletA(exam);

    // First pattern: each section weighs its part of the valid questions, so 20 and 30 questions
    // give 0.4 and 0.6. It is tested first, so an exam with sections of equal size, which fits
    // both patterns, is reported as all questions equal.
    bool equalQuestions = true;
    int p = 0;
    for (const Section* s = exam->sections.head; s != nullptr && equalQuestions; p += s->NumQS, s = s->next) {
        if (s->Weight <= 0) continue;
        equalQuestions = std::fabs(s->Weight - static_cast<double>(s->ValidQS) / total) <= kTolerance &&
                         QuestionsEqualWithinSections(key, s, p);
    }
    if (equalQuestions) return kAllQuestionsEqual;

    // Second pattern: every section weighs 1/n, whatever its number of questions. The first
    // section that does not fit makes the weights user-defined.
    const double n = exam->sections.count;
    p = 0;
    for (const Section* s = exam->sections.head; s != nullptr; p += s->NumQS, s = s->next) {
        if (std::fabs(s->Weight - 1.0 / n) > kTolerance) return kUserDefined;
        if (key != nullptr) key->QWs = 1;
        if (!QuestionsEqualWithinSections(key, s, p)) return kUserDefined;
    }
    return kAllSectionsEqual;
}

void ApplyAllQuestionsEqual(Exam* exam)
{
    RecountWhenAnyZero(exam);
    const int total = ValidTotal(exam);
    if (exam->sections.empty() || total <= 0) return;
    // With 1/ValidQS per question inside the section, each valid question comes to 1/total of the
    // exam.
    for (Section* s = exam->sections.head; s != nullptr; s = s->next) s->Weight = s->ValidQS * (1.0 / total);
    SetEqualQuestionWeights(exam);
    CopyQuestionWeightsFromBookletA(exam);
}

void ApplyAllSectionsEqual(Exam* exam)
{
    RecountWhenAnyZero(exam);
    if (exam->sections.empty()) return;
    const double n = exam->sections.count;
    // With 4 sections each weighs 0.25, so in a section of 10 valid questions each one is worth
    // 0.025 of the exam.
    for (Section* s = exam->sections.head; s != nullptr; s = s->next) s->Weight = 1.0 / n;
    SetEqualQuestionWeights(exam);
    CopyQuestionWeightsFromBookletA(exam);
}

void ApplySectionPoints(Exam* exam, double points, const std::vector<int>& rows)
{
    // The set drops repeated rows, which would otherwise make k too large.
    const std::set<int> chosen(rows.begin(), rows.end());
    if (exam->sections.empty() || chosen.empty()) return;
    const double k = static_cast<double>(chosen.size());
    // The points are divided evenly over the chosen sections: 60 points on 2 sections give each 60
    // / 200 = 0.3. The others keep their weight, so the sum can leave 100 until ArrangeLists shows
    // it as correct again.
    for (Section* s = exam->sections.head; s != nullptr; s = s->next)
        if (chosen.count(s->SectionID) != 0) s->Weight = points / (k * 100.0);
    CopyQuestionWeightsFromBookletA(exam);
}

void ApplyQuestionPoints(Exam* exam, double points, const std::vector<int>& questions, bool autoFill)
{
    AnswerKey* key = BookletA(exam);
    const std::set<int> chosen(questions.begin(), questions.end());
    if (exam->sections.empty()) return;
    // Chosen valid questions per section (k_s) and in all (K).
    std::vector<int> chosenIn;
    // Question numbers in `questions` start at 1 and run through the whole exam, positions start
    // at 0; hence the i + 1. Cancelled questions are not counted, as they take no points.
    int all = 0, p = 0;
    for (const Section* s = exam->sections.head; s != nullptr; p += s->NumQS, s = s->next) {
        int k = 0;
        for (int i = p; i < p + s->NumQS; ++i)
            if (chosen.count(i + 1) != 0 && !(key != nullptr && Cancelled(key, i))) ++k;
        chosenIn.push_back(k);
        all += k;
    }
    if (all == 0) return;
    // The points are shared over the chosen questions of all sections together, so this has to
    // wait until the first pass is done.
    const double per = points / all;
    p = 0;
    std::size_t index = 0;
    for (const Section* s = exam->sections.head; s != nullptr; p += s->NumQS, s = s->next, ++index) {
        const double sectionPoints = 100.0 * s->Weight;
        if (key == nullptr || sectionPoints <= 0) continue;
        const int k = chosenIn[index];
        const int rest = s->ValidQS - k;
        // What the section has left goes evenly to its other valid questions. A section of 50
        // points with 10 valid questions, 2 of them chosen at 10 points each, gives (50 - 20) / 8
        // = 3.75. With none or all of them chosen the share is 0 and the others stay as they are.
        const double share = (rest > 0 && rest < s->ValidQS) ? (sectionPoints - k * per) / rest : 0.0;
        for (int i = p; i < p + s->NumQS; ++i) {
            if (!InKey(i) || Cancelled(key, i)) continue;
            // Points become a share of the section again: in that example 10 / 50 = 0.2 and 3.75 /
            // 50 = 0.075, and 2 * 0.2 + 8 * 0.075 = 1.
            if (chosen.count(i + 1) != 0)
                key->Qweights[i] = per / sectionPoints;
            else if (share > 0 && autoFill)
                key->Qweights[i] = share / sectionPoints;
        }
    }
    CopyQuestionWeightsFromBookletA(exam);
}

void ShareWeightsAfterCountChange(Exam* exam, const SectionCounts& before)
{
    AnswerKey* key = BookletA(exam);
    // Without question weights in use on booklet A there is nothing to carry over.
    if (key == nullptr || key->QWs == 0 || exam->sections.empty()) return;
    // The policy is read against the counts the weights were set for.
    ExamPtr was(NewExam());
    bool sectionWeights = false;
    for (const auto& [id, count] : before) {
        Section* s = NewSection();
        s->SectionID = id;
        s->NumQS = count;
        // Counts come from `before` and weights from the exam as it is now, matched by section
        // number. A section that no longer exists has no weight to bring.
        if (const Section* now = FindSectionById(exam, id)) s->Weight = now->Weight;
        sectionWeights = sectionWeights || s->Weight > 0;
        AppendSection(was.get(), s);
    }
    AnswerKey* copy = NewAnswerKey();
    copy->Set = 1;
    copy->Len = key->Len;
    copy->Answers = key->Answers;
    copy->QWs = 1;
    // The check works on a copy of the key, so counting and flagging there leave the exam itself
    // alone.
    std::copy(std::begin(key->Qweights), std::end(key->Qweights), std::begin(copy->Qweights));
    AppendAnswerKey(was.get(), copy);
    CountValidQuestionsPerSection(was.get());
    // Two sections of 20 questions weigh 0.5 each. If one grows to 30, the old counts still show
    // all questions equal and the weights become 0.4 and 0.6; read against the new counts they
    // would look user-defined.
    const int policy = CheckExamWeightPolicy(was.get());
    // From here on the exam's new counts apply, and the code below divides by them.
    CountValidQuestionsPerSection(exam);
    // Sections without a weight of their own share the exam evenly in
    // scoring: giving them one would change every score.
    if (sectionWeights && policy == kAllQuestionsEqual) return ApplyAllQuestionsEqual(exam);
    if (sectionWeights && policy == kAllSectionsEqual) return ApplyAllSectionsEqual(exam);
    // Weights set by hand keep their proportions and are scaled to a sum of 1 per section: 0.5,
    // 0.2 and 0.1 add up to 0.8 and become 0.625, 0.25 and 0.125. A section whose weights are all
    // 0 gets equal ones.
    int p = 0;
    for (const Section* s = exam->sections.head; s != nullptr; p += s->NumQS, s = s->next) {
        double sum = 0.0;
        for (int i = p; i < p + s->NumQS; ++i)
            if (InKey(i) && !Cancelled(key, i)) sum += key->Qweights[i];
        for (int i = p; i < p + s->NumQS; ++i) {
            if (!InKey(i)) continue;
            if (Cancelled(key, i) || s->ValidQS <= 0)
                key->Qweights[i] = 0.0;
            else
                key->Qweights[i] = sum > 0.0 ? key->Qweights[i] / sum : 1.0 / s->ValidQS;
        }
    }
    CopyQuestionWeightsFromBookletA(exam);
}

std::u16string FilterPointsText(std::u16string text)
{
    // Only the last character is looked at, and a second point passes; ReadPointsText decides
    // whether the whole text is a number.
    if (!text.empty() && std::u16string_view(u"0123456789.").find(text.back()) == std::u16string_view::npos)
        text.pop_back();
    return text;
}

bool ReadPointsText(std::u16string_view text, double& value)
{
    std::string ascii;
    for (char16_t c : text) {
        // Refused before the narrowing cast, which could turn another character into a digit.
        if (c > 0x7f) return false;
        ascii.push_back(static_cast<char>(c));
    }
    double parsed = 0.0;
    // The finite test also stops NaN, which the comparison with 0 would let through. `value` is
    // written only on success, so the caller's number survives a bad text.
    if (!ParseDoubleStrict(ascii, parsed) || !std::isfinite(parsed) || parsed < 0.0) return false;
    value = parsed;
    return true;
}

std::u16string FormatPoints(double value)
{
    std::u16string text = FormatFixedU(value, 2);
    // Pads on the left to five characters, so "7.50" gets one space and lines up with "12.50".
    if (text.size() < 5) text.insert(0, 5 - text.size(), u' ');
    return text;
}

std::u16string FormatGeneral(double value)
{
    char buffer[64];
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads 0.3. The result is not
    // null-terminated, which is why the end pointer is needed.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    return std::u16string(buffer, end);
}

WeightLists ArrangeLists(Exam* exam)
{
    RecountWhenAnyZero(exam);
    WeightLists out;
    WeightRow total;
    total.total = true;
    total.section = u"Toplam";
    int row = 0;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        WeightRow r;
        r.number = ++row;
        r.section = s->Name.str();
        r.within = s->ValidQS;
        // A section's share is measured against the whole exam, so its percent and its points are
        // the same number.
        r.percent = r.points = 100.0 * s->Weight;
        out.sections.push_back(r);
        total.within += s->ValidQS;
        total.percent += r.percent;
        total.points += r.points;
    }
    // The sections must add up to the whole exam: a total of 0 % or 200 % is wrong too.
    total.correct = std::fabs(total.percent / 100.0 - 1.0) <= kTolerance;
    out.sections.push_back(total);
    // Applying needs a correct section total and, when there is a key, correct sums in every
    // section below.
    out.apply = total.correct;

    const AnswerKey* key = KeyOfSet(exam, 1);
    if (key == nullptr) return out;
    int p = 0;
    for (const Section* s = exam->sections.head; s != nullptr; p += s->NumQS, s = s->next) {
        WeightRow sum;
        sum.total = true;
        sum.section = u"Bölüm Toplam";
        for (int i = p; i < p + s->NumQS; ++i) {
            WeightRow r;
            r.number = i + 1;
            r.section = s->Name.str();
            r.within = i - p + 1;
            // A cancelled question, or one past the key's room, still gets its row, but without
            // values and without a part in the sums.
            r.shown = InKey(i) && !Cancelled(key, i);
            if (r.shown) {
                r.percent = 100.0 * key->Qweights[i];
                // In a section of weight 0.5, a question weight of 0.1 shows as 10 percent of the
                // section and 5 points of the exam.
                r.points = 100.0 * s->Weight * key->Qweights[i];
                sum.percent += r.percent;
                sum.points += r.points;
            }
            out.questions.push_back(r);
        }
        // A section without questions has nothing to share: it is right as
        // long as it is worth nothing.
        sum.correct = s->NumQS <= 0 ? std::fabs(s->Weight) < kTolerance / 100.0
                                    : std::fabs(sum.percent - 100.0) < kTolerance &&
                                          std::fabs(100.0 * s->Weight - sum.points) < kTolerance;
        // One section that does not add up is enough to block applying.
        out.apply = out.apply && sum.correct;
        out.questions.push_back(sum);
    }
    return out;
}

} // namespace zembrik
