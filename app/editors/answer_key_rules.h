#pragma once
// Typing answer keys: the key alphabet, the cleaning of typed key text, how
// booklet A's length spreads over the section counts, and writing a typed key
// into the exam.

#include "model/exam_records.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

// "A" to "E", "1" to "3", and "*" (a cancelled question) where allowed.
bool IsKeyLetter(char16_t c, bool allowCancelled);

struct CleanedText {
    std::u16string text;
    // Where the caret goes after a removal; -1 when nothing was removed.
    int caret = -1;
};

// Booklet A: raised to upper case, then every character outside the
// alphabet removed, the first one first; at most 200 letters.
CleanedText CleanBookletAKey(std::u16string_view typed);
// Booklets B to D: only the last character is tested, again and again until
// it passes ("*" never does); earlier characters stay as they are.
CleanedText CleanOtherBookletKey(std::u16string_view typed);

struct KeySpread {
    // The new count of every section (the typed ones before `firstSet`).
    std::vector<int> counts;
    // Index of the first section whose count the key set.
    int firstSet = 0;
};
// `typed` holds the counts typed in the section rows (the last one is not
// read); the last section takes the remainder of a key of `length` letters,
// and sections that do not fit are cut back from the front.
KeySpread SpreadKeyOverSections(std::span<const int> typed, int length);

// The sum of the section counts against booklet A's length, as the editor
// shows them side by side.
struct CountSum {
    int sum = 0;
    bool matches = true;
};
CountSum SumOfCounts(std::span<const int> counts, int keyLength);

// Booklet A's key (Set 1) takes the text, created when missing.
AnswerKey* WriteBookletAKey(Exam* exam, std::u16string_view letters);
// A typed key of booklet `set` (2 to 4) in independent mode; nothing in
// relation mode or while the exam has no key at all. Returns the key.
AnswerKey* WriteOtherBookletKey(Exam* exam, int set, std::u16string_view letters);

AnswerKey* FindKeyOfSet(const Exam* exam, int set);

} // namespace zembrik
