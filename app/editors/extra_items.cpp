/*
 * Keeps an exam's fill-in and open-ended items in step with booklet A's letters, and checks what
 * is typed as their answers and credits. The two Sync functions walk the key letter by letter,
 * removing, adding or moving items in the exam itself. The Check functions touch no exam: they
 * return the text to show, the value to store if there is one, and whether the text was refused.
 */
#include "editors/extra_items.h"

#include "model/exam_lookups.h"
#include "model/number_lists.h"

#include <algorithm>
#include <charconv>

namespace zembrik {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Has no guard against overflow, so callers must limit the length first; the checks below allow
// three digits.
int DigitsValue(std::u16string_view digits)
{
    int v = 0;
    for (char16_t c : digits) {
        if (!IsDigit(c)) break;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// to_chars writes no terminating zero, so r.ptr marks the end of the digits.
std::u16string Decimal(int v)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::u16string(buf, r.ptr);
}

// Booklet A's letters, cut to its length.
std::u16string_view KeyLetters(const AnswerKey* key)
{
    if (key == nullptr) return {};
    std::u16string_view letters = key->Answers.view();
    const auto len = static_cast<std::size_t>(KeyLength(*key));
    return letters.substr(0, std::min(len, letters.size()));
}

// Q, W, X and all small letters are missing from the alphabet and so are refused.
bool IsTurkishCapital(char16_t c)
{
    static constexpr std::u16string_view kLetters = u"ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ";
    return kLetters.find(c) != std::u16string_view::npos;
}

} // namespace

bool SyncFibQuestions(Exam* exam)
{
    bool any = false;
    const std::u16string_view letters = KeyLetters(exam->answerKeys.head);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const int q = static_cast<int>(i);
        const char16_t c = letters[i];
        // Type 0 stands for a letter that is not a fill-in, so an item of type 1 or 2 at such a
        // position differs and is removed. A change from 1 to 2 also replaces the item instead of
        // reusing its answer.
        const int type = c == u'1' ? 1 : c == u'2' ? 2 : 0;
        Fib* fib = FindFibQuestionByNumber(exam, q);
        if (fib != nullptr && fib->Type != type) {
            RemoveFibQuestion(exam, fib);
            fib = nullptr;
        }
        if (type == 0) continue;
        any = true;
        const SectionNumber at = ItemPlaceOfQuestion(exam, q);
        if (fib == nullptr) {
            fib = NewFib();
            fib->Numblanks = 1;
            AppendFibQuestion(exam, fib);
        }
        // Kept items get their place written again too, but their answer stays.
        fib->Section = at.sectionId;
        fib->Index = at.number;
        fib->Type = type;
    }
    return any;
}

bool SyncEssayQuestions(Exam* exam)
{
    bool any = false;
    const std::u16string_view letters = KeyLetters(exam->answerKeys.head);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const int q = static_cast<int>(i);
        const bool open = letters[i] == u'3';
        Essay* essay = FindEssayQuestionByNumber(exam, q);
        // An item goes when its letter is no longer 3 or its type is not 1; the latter is then
        // replaced by a new one.
        if (essay != nullptr && (!open || essay->Type != 1)) {
            RemoveEssayQuestion(exam, essay);
            essay = nullptr;
        }
        if (!open) continue;
        any = true;
        const SectionNumber at = ItemPlaceOfQuestion(exam, q);
        if (essay == nullptr) {
            essay = NewEssay();
            essay->NumRubrikItems = 1;
            AppendEssayQuestion(exam, essay);
        }
        essay->Section = at.sectionId;
        essay->Index = at.number;
        essay->Type = 1;
    }
    return any;
}

AnswerCheck CheckFibAnswer(std::u16string_view text, bool numeric)
{
    AnswerCheck out{std::u16string(text), std::nullopt};
    // Empty text is neither refused nor stored.
    if (text.empty()) return out;
    const std::size_t limit = numeric ? 3 : 10;
    const bool fits =
        text.size() <= limit && std::all_of(text.begin(), text.end(), numeric ? IsDigit : IsTurkishCapital);
    if (!fits) {
        out.refused = true;
        return out;
    }
    // Typed 007 is shown and stored as 7. Verbal answers are stored as typed.
    if (numeric) out.shown = Decimal(DigitsValue(text));
    out.stored = out.shown;
    return out;
}

EssayCredits ReadEssayCredits(std::u16string_view answer)
{
    // Starts at zero so that credits missing from the answer read as 0.
    EssayCredits credits{};
    SplitInts(credits, answer);
    return credits;
}

std::u16string WriteEssayCredits(const EssayCredits& credits) { return JoinInts(credits); }

CreditCheck CheckEssayCredit(std::u16string_view text)
{
    CreditCheck out{std::u16string(text), std::nullopt};
    if (text.empty()) return out;
    // Three digits at most, so the value cannot overflow.
    if (text.size() > 3 || !std::all_of(text.begin(), text.end(), IsDigit) || DigitsValue(text) > 100) {
        out.refused = true;
        return out;
    }
    // Typed 050 gives credit 50; 101 was refused above.
    const int v = DigitsValue(text);
    out.shown = Decimal(v);
    out.credit = v;
    return out;
}

} // namespace zembrik
