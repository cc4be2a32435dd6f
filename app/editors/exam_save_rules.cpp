/*
 * Decides whether the editor's working exam may be stored and what a store would disturb. Nothing
 * here changes an exam: each check walks its linked lists of keys, sections and scans, taking the
 * head key as booklet A. ValidateExamForSave returns the first failure it meets and hands the keys
 * of the other booklets to CheckIndependentBookletKeys. SUC decides which booklet check has work:
 * that one when it is not 0, BookletOrdersFit when it is 0. SheetsRescoredByStore compares the
 * stored exam with the edited one.
 */
#include "editors/exam_save_rules.h"

#include "editors/answer_key_rules.h"

#include <algorithm>
#include <vector>

namespace zembrik {

SaveButtons UpdateSaveButtons(const ListRegistry& lists, const Exam& working, bool applyNow)
{
    const AnswerKey* first = working.answerKeys.head;
    const bool hasQuestions = first != nullptr && first->Len >= 1;
    SaveButtons out;
    // An exam found in the list by its EID can be applied once its first key has a question. For
    // an exam not listed, the caller's state is passed back unchanged.
    out.apply = FindMyExam(lists, working.EID) != nullptr ? hasQuestions : applyNow;
    out.create = hasQuestions;
    return out;
}

namespace {

// The two allowed section counts are equal where a kind takes just one count.
struct KindRule {
    int kind;
    int allowedA;
    int allowedB;
    int message;
};

// A kind without a row here, such as 0, passes with any number of sections.
constexpr KindRule kKindRules[] = {
    {1, 5, 6, 57}, {8, 3, 6, 101}, {2, 4, 4, 95}, {9, 4, 4, 107}, {10, 4, 4, 109}, {11, 1, 1, 110},
    {3, 1, 2, 96}, {4, 3, 3, 97},  {5, 2, 2, 98}, {6, 3, 3, 99},  {7, 1, 1, 100},
};

} // namespace

SaveCheck ValidateExamForSave(const Exam& exam)
{
    SaveCheck out;
    const int n = exam.sections.count;
    for (const KindRule& r : kKindRules) {
        if (r.kind != exam.Evaluation) continue;
        // Kind 1 passes with 5 or 6 sections; with 4 it is refused with message 57.
        if (n != r.allowedA && n != r.allowedB) {
            out.kind = SaveCheck::SectionCountForKind;
            out.message = r.message;
            return out;
        }
        break;
    }
    // This runs with or without a key: 160 questions pass, 161 do not.
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next)
        if (s->NumQS > kMaxSectionQuestions) {
            out.kind = SaveCheck::SectionTooLong;
            out.sectionId = s->SectionID;
            return out;
        }
    const AnswerKey* a = exam.answerKeys.head;
    if (a != nullptr) {
        std::vector<int> counts;
        for (const Section* s = exam.sections.head; s != nullptr; s = s->next) {
            // The weights editor could never share a section of no questions.
            if (s->NumQS <= 0) {
                out.kind = SaveCheck::EmptySection;
                out.sectionId = s->SectionID;
                return out;
            }
            counts.push_back(s->NumQS);
        }
        // The figure the editor shows beside the key while counts are typed.
        const CountSum sum = SumOfCounts(counts, KeyLength(*a));
        // The tail is null when the exam has no sections, and sectionId below is read from it.
        if (!sum.matches && exam.sections.tail != nullptr) {
            out.kind = SaveCheck::CountsDoNotFitKey;
            // The last section takes the remainder of the key.
            out.sectionId = exam.sections.tail->SectionID;
            out.found = sum.sum;
            out.expected = KeyLength(*a);
            return out;
        }
        // SaveCheck converts to true when it passed, so a refusal is returned whole, with its
        // booklet and figures.
        if (const SaveCheck keys = CheckIndependentBookletKeys(exam); !keys) return keys;
    }
    // The totals are compared, not the positions: two cancelled questions need two weights of 0 or
    // less.
    if (exam.Evaluation == 0 && a != nullptr && a->QWs != 0) {
        int cancelled = 0, weightless = 0;
        const int len = KeyLength(*a);
        const std::u16string_view letters = a->Answers.view();
        for (int i = 0; i < len; ++i) {
            // The answer text can be shorter than the key length; positions past its end are not
            // cancelled, but their weights still count.
            if (static_cast<std::size_t>(i) < letters.size() && letters[static_cast<std::size_t>(i)] == u'*')
                ++cancelled;
            if (a->Qweights[i] <= 0.0) ++weightless;
        }
        if (cancelled != weightless) out.kind = SaveCheck::CancelledWeights;
    }
    return out;
}

namespace {

// Choices (and cancelled questions) are one kind; each fill-in and open-ended digit its own.
char16_t LetterKind(char16_t c) { return c >= u'1' && c <= u'3' ? c : u'A'; }

// True when a later booklet up to 4 has a non-empty key or a scan carries this one. With a key for
// booklet 4, an empty booklet 3 is in use even before a sheet is read.
bool BookletInUse(const Exam& exam, int booklet)
{
    for (const AnswerKey* k = exam.answerKeys.head; k != nullptr; k = k->next)
        if (k->Set > booklet && k->Set <= 4 && KeyLength(*k) > 0) return true;
    for (const ExamInstance* i = exam.instances.head; i != nullptr; i = i->next)
        for (const Scan* s = i->scans.head; s != nullptr; s = s->next)
            if (s->Set == booklet) return true;
    return false;
}

} // namespace

SaveCheck CheckIndependentBookletKeys(const Exam& exam)
{
    SaveCheck out;
    const AnswerKey* a = exam.answerKeys.head;
    if (exam.SUC == 0 || a == nullptr) return out;
    const int length = KeyLength(*a);
    const std::u16string_view lettersA = a->Answers.view();
    for (int booklet = 2; booklet <= 4; ++booklet) {
        const AnswerKey* k = FindKeyOfSet(&exam, booklet);
        const int n = k != nullptr ? KeyLength(*k) : 0;
        // Set before the tests, so each refusal below names its booklet.
        out.booklet = booklet;
        if (n == 0) {
            if (BookletInUse(exam, booklet)) {
                out.kind = SaveCheck::BookletKeyEmpty;
                return out;
            }
            continue;
        }
        if (n != length) {
            out.kind = SaveCheck::BookletKeyLength;
            out.found = n;
            out.expected = length;
            return out;
        }
        const std::u16string_view letters = k->Answers.view();
        // Letters are compared by kind at the same position, as far as both texts reach. B against
        // D or * passes; 1 against B at index 4 is refused with found 5.
        for (std::size_t i = 0; i < letters.size() && i < lettersA.size(); ++i)
            if (LetterKind(letters[i]) != LetterKind(lettersA[i])) {
                out.kind = SaveCheck::BookletKindDiffers;
                out.found = static_cast<int>(i) + 1;
                return out;
            }
    }
    // A fresh result, because out already carries the last booklet's number.
    return SaveCheck{};
}

bool BookletOrdersFit(const Exam& exam)
{
    if (exam.SUC != 0) return true;
    const AnswerKey* a = exam.answerKeys.head;
    const int length = a != nullptr ? KeyLength(*a) : 0;
    for (const AnswerKey* k = exam.answerKeys.head; k != nullptr; k = k->next) {
        if (k == a || k->Set < 2 || k->Set > 4) continue;
        // The length must match before Order is read, since the loop below takes as many entries
        // as booklet A has questions.
        if (k->OEs == 0 || k->Len != length) return false;
        std::vector<bool> seen(static_cast<std::size_t>(length), false);
        for (int i = 0; i < length; ++i) {
            const int q = k->Order[i];
            // With as many entries as questions, no entry out of range and none repeated, each
            // question occurs once. For length 3, the order 0, 2, 1 fits, while 0, 2, 2 fails at
            // the second 2.
            if (q < 0 || q >= length || seen[static_cast<std::size_t>(q)]) return false;
            seen[static_cast<std::size_t>(q)] = true;
        }
    }
    return true;
}

namespace {

// What scoring reads of an exam's definition (not its names or topic links).
bool SameScoring(const Exam& a, const Exam& b)
{
    if (a.Evaluation != b.Evaluation || a.NumWPT != b.NumWPT || a.SUC != b.SUC) return false;
    // Lists are walked in step, so the same records in another order count as a change.
    auto sameList = [](const auto& x, const auto& y, auto same) {
        if (x.count != y.count) return false;
        for (auto *p = x.head, *q = y.head; p != nullptr && q != nullptr; p = p->next, q = q->next)
            if (!same(*p, *q)) return false;
        return true;
    };
    const bool sections = sameList(a.sections, b.sections, [](const Section& x, const Section& y) {
        return x.SectionID == y.SectionID && x.NumQS == y.NumQS && x.Weight == y.Weight;
    });
    const bool keys = sameList(a.answerKeys, b.answerKeys, [](const AnswerKey& x, const AnswerKey& y) {
        // The lengths are compared before std::equal runs, because it reads n weights from both
        // keys.
        const int n = KeyLength(x);
        return x.Set == y.Set && n == KeyLength(y) && x.Answers.view() == y.Answers.view() && x.QWs == y.QWs &&
               std::equal(x.Qweights, x.Qweights + n, y.Qweights);
    });
    auto sameItem = [](const auto& x, const auto& y) {
        return x.Section == y.Section && x.Index == y.Index && x.Type == y.Type && x.Set == y.Set &&
               x.Answer.view() == y.Answer.view();
    };
    return sections && keys && sameList(a.fibs, b.fibs, sameItem) && sameList(a.essays, b.essays, sameItem);
}

} // namespace

// Returns the sheets of all instances together, not just those whose score would move: with 30 and
// 25 scans, one changed weight gives 55, a changed name alone gives 0.
int SheetsRescoredByStore(const Exam& stored, const Exam& edited)
{
    int sheets = 0;
    for (const ExamInstance* i = stored.instances.head; i != nullptr; i = i->next) sheets += i->scans.count;
    return sheets > 0 && !SameScoring(stored, edited) ? sheets : 0;
}

} // namespace zembrik
