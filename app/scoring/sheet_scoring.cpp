#include "scoring/sheet_scoring.h"

#include "model/exam_links.h"
#include "model/number_lists.h"
#include "model/record_copies.h"
#include "model/text_helpers.h"

#include <algorithm>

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

int CheckFibAnswer(const Fib& answer, const Fib& question)
{
    const char16_t* buf = answer.Answer.buf;
    if (answer.Type == 1) {
        if (std::all_of(buf, buf + 3, IsBlank)) return 0;
        if (std::none_of(buf, buf + 3, IsDigit)) return 0;
        return LeadingNumber(Trim(answer.Answer.view())) == LeadingNumber(Trim(question.Answer.view())) ? 1 : 2;
    }
    if (std::all_of(buf, buf + 10, IsBlank)) return 0;
    return EqualIgnoringCase(Trim(answer.Answer.view()), Trim(question.Answer.view())) ? 1 : 2;
}

int EssayChoiceCredit(const Essay& question, char16_t mark)
{
    if (mark < u'A' || mark > u'E') return 0;
    int credits[5] = {};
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
        if (values[i] > best) {
            best = values[i];
            index = i;
        }
    }
    return best;
}

double SectionWeightFraction(const Exam& exam, const Section& section, double questionWeight)
{
    double w = section.Weight > 1.0 ? section.Weight / 100.0 : section.Weight;
    if (questionWeight > 0.0 && w == 0.0 && exam.sections.count > 0) w = 1.0 / exam.sections.count;
    return w;
}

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

double WeightedEssayScore(const Exam& exam, const AnswerKey& key, const Section& section, int position, double fraction)
{
    double w = 0.0;
    const double v = QuestionValue(exam, key, section, position, w);
    return w > 0.0 && v > 0.0 ? 100.0 * w * v * fraction : 0.0;
}

std::vector<const Essay*> EssaysByPosition(const Exam* exam)
{
    std::vector<const Essay*> essays;
    if (exam->essays.head == nullptr) return essays;
    for (const Section* section = exam->sections.head; section != nullptr; section = section->next)
        for (int k = 1; k <= section->NumQS; ++k) essays.push_back(FindEssayQuestion(exam, section->SectionID, k));
    return essays;
}

int KeyOrders::at(const AnswerKey& key, int p)
{
    auto it = std::find_if(orders_.begin(), orders_.end(), [&](const auto& entry) { return entry.first == &key; });
    if (it == orders_.end()) it = orders_.insert(orders_.end(), {&key, KeyOrder(key)});
    return p >= 0 && p < static_cast<int>(it->second.size()) ? it->second[static_cast<std::size_t>(p)] : p;
}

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

const AnswerKey* KeyOfSheet(const Exam* exam, Scan* sheet)
{
    if (sheet->Set == 0) sheet->Set = DetectBookletSet(exam, sheet);
    for (const AnswerKey* key = exam->answerKeys.head; key != nullptr; key = key->next)
        if (key->Set == sheet->Set) return key;
    return nullptr;
}

double ComputeStudentScore(Exam* exam, Scan* sheet, std::u16string_view defaultSectionText)
{
    const AnswerKey* key = KeyOfSheet(exam, sheet);
    if (key == nullptr) return 0.0;
    EnsureDefaultSection(exam, defaultSectionText);

    int right = 0;
    int wrong = 0;
    int blank = 0;
    double score = 0.0;
    bool unweighted = false;
    const bool weighted = exam->Evaluation == 0;
    const std::vector<const Essay*> essays = EssaysByPosition(exam);
    int p = 0;
    for (const Section* section = exam->sections.head; section != nullptr; section = section->next) {
        double openScore = 0.0;
        for (int k = 1; k <= section->NumQS; ++k, ++p) {
            const char16_t keyChar = CharAt(key->Answers, p);
            if (keyChar == u'*') continue;
            const char16_t a = CharAt(sheet->Answers, p);
            const int q = KeyOrderAt(*key, p);
            if (const Essay* essay = q < static_cast<int>(essays.size()) ? essays[q] : nullptr) {
                double fraction = 0.0;
                openScore += EssayAnswerScore(*essay, *exam, *key, *section, p, a, fraction);
                continue;
            }
            int sign = 0;
            if (a == u'_') {
                ++blank;
            } else if (a != u'?' && a == keyChar) {
                ++right;
                sign = 1;
            } else {
                ++wrong;
                sign = -1;
            }
            if (!weighted || sign == 0) continue;
            if (sign < 0 && exam->NumWPT <= 0) continue;
            double w = 0.0;
            const double v = QuestionValue(*exam, *key, *section, p, w);
            const double raw = key->QWs != 0 && p < kMaxKeyQuestions ? key->Qweights[p] : 0.0;
            if (w == 0.0 && raw == 0.0) {
                unweighted = true;
                continue;
            }
            if (w <= 0.0 || v <= 0.0) continue;
            score += sign > 0 ? 100.0 * w * v : -100.0 * w * v / exam->NumWPT;
        }
        score += openScore;
    }
    const int total = right + wrong + blank;
    if (unweighted && total > 0) {
        const double net = exam->NumWPT <= 0 ? right : right - static_cast<double>(wrong) / exam->NumWPT;
        score = net * 100.0 / total;
    }
    return score;
}

} // namespace zembrik
