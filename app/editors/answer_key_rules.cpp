/*
 * Cleans typed key text, spreads a key's length over the section counts and stores key letters in
 * the exam's answer key records. The cleaners and the spreading only compute new values. The
 * writers look a record up by its Set number, append one where needed and leave the content to
 * FillKey. Neither writer tests its letters against the key alphabet.
 */
#include "editors/answer_key_rules.h"

#include <algorithm>

namespace zembrik {

bool IsKeyLetter(char16_t c, bool allowCancelled)
{
    if (c >= u'A' && c <= u'E') return true;
    if (c >= u'1' && c <= u'3') return true;
    return allowCancelled && c == u'*';
}

CleanedText CleanBookletAKey(std::u16string_view typed)
{
    CleanedText out;
    out.text.assign(typed);
    for (char16_t& c : out.text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    // The index moves on only past a kept letter, because an erase brings the next character to
    // the same index: "ax9B" is raised to "AX9B", loses X and 9 at index 1 and ends as "AB" with
    // the caret at 1.
    for (std::size_t i = 0; i < out.text.size();) {
        if (IsKeyLetter(out.text[i], true)) {
            ++i;
            continue;
        }
        out.text.erase(i, 1);
        out.caret = static_cast<int>(i);
    }
    if (out.text.size() > static_cast<std::size_t>(kMaxKeyQuestions)) {
        out.text.resize(kMaxKeyQuestions);
        out.caret = kMaxKeyQuestions;
    }
    return out;
}

CleanedText CleanOtherBookletKey(std::u16string_view typed)
{
    CleanedText out;
    out.text.assign(typed);
    for (char16_t& c : out.text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    // "axb*" is raised to "AXB*", loses only the star and ends as "AXB" with the caret at 3; the X
    // stays.
    while (!out.text.empty() && !IsKeyLetter(out.text.back(), false)) {
        out.text.pop_back();
        out.caret = static_cast<int>(out.text.size());
    }
    if (out.text.size() > static_cast<std::size_t>(kMaxKeyQuestions)) {
        out.text.resize(kMaxKeyQuestions);
        out.caret = kMaxKeyQuestions;
    }
    return out;
}

KeySpread SpreadKeyOverSections(std::span<const int> typed, int length)
{
    KeySpread out;
    const int k = static_cast<int>(typed.size());
    out.counts.assign(typed.begin(), typed.end());
    if (k == 0) return out;
    int sum = 0;
    for (int j = 0; j < k - 1; ++j) {
        // Typed counts 20, 30, 10 with length 40: the second would reach 50, so it is cut to 20,
        // the third becomes 0 and firstSet is 1. With length 60 nothing is cut and the last
        // section gets 10.
        if (sum + typed[j] > length) {
            out.counts[j] = length - sum;
            std::fill(out.counts.begin() + j + 1, out.counts.end(), 0);
            out.firstSet = j;
            return out;
        }
        sum += typed[j];
    }
    out.counts[k - 1] = length - sum;
    out.firstSet = k - 1;
    return out;
}

CountSum SumOfCounts(std::span<const int> counts, int keyLength)
{
    CountSum out;
    for (int c : counts) out.sum += c;
    out.matches = out.sum == keyLength;
    return out;
}

AnswerKey* FindKeyOfSet(const Exam* exam, int set)
{
    return FindFirst(exam->answerKeys, [&](const AnswerKey& k) { return k.Set == set; });
}

namespace {

void FillKey(AnswerKey* key, std::u16string_view letters)
{
    const int n = std::min(static_cast<int>(letters.size()), kMaxKeyQuestions);
    // The whole order is zeroed first, so a shorter key keeps no positions of a longer one.
    std::fill(key->Order, key->Order + kMaxKeyQuestions, 0);
    key->Answers.assign(letters.substr(0, static_cast<std::size_t>(n)));
    key->Len = n;
    for (int i = 0; i < n; ++i) key->Order[i] = i;
}

} // namespace

AnswerKey* WriteBookletAKey(Exam* exam, std::u16string_view letters)
{
    AnswerKey* key = FindKeyOfSet(exam, 1);
    if (key == nullptr) {
        key = NewAnswerKey();
        key->Section = 1;
        key->Set = 1;
        key->OEs = 1;
        AppendAnswerKey(exam, key);
    }
    FillKey(key, letters);
    return key;
}

AnswerKey* WriteOtherBookletKey(Exam* exam, int set, std::u16string_view letters)
{
    if (exam->SUC == 0 || exam->answerKeys.empty()) return nullptr;
    AnswerKey* key = FindKeyOfSet(exam, set);
    if (key == nullptr) {
        key = NewAnswerKey();
        key->Section = 1;
        key->Set = set;
        // With OEs at 0, BookletOrders::Load takes no ordering from this record.
        key->OEs = 0;
        AppendAnswerKey(exam, key);
    }
    FillKey(key, letters);
    return key;
}

} // namespace zembrik
