#pragma once
// Fill-in and open-ended items: bringing them in line with booklet A's key,
// and the checks of a typed fill-in answer and open-ended credit.

#include "model/exam_records.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

// One fill-in item per "1" or "2" of booklet A's key, keyed by the shared
// question pairing; items of other positions or of the other type go. True
// when the key holds a fill-in question.
bool SyncFibQuestions(Exam* exam);
// The same for open-ended items ("3", type 1).
bool SyncEssayQuestions(Exam* exam);

struct AnswerCheck {
    // What the box shows.
    std::u16string shown;
    // What the item stores; nullopt stores nothing (the item keeps its value).
    std::optional<std::u16string> stored;
    // The text is no answer of the kind: it stays as typed, nothing is
    // stored, and the dialog says why.
    bool refused = false;
};
// A numeric answer (up to three digits, stored without leading zeros) or a
// verbal one (up to ten capital letters of the Turkish alphabet). Any other
// text is refused whole: a character dropped unseen would store another
// answer than the one typed.
AnswerCheck CheckFibAnswer(std::u16string_view text, bool numeric);

inline constexpr int kEssayCredits = 5;
using EssayCredits = std::array<int, kEssayCredits>;
inline constexpr std::u16string_view kDefaultEssayCredits = u"0,25,50,75,100";

// The five credits of an item's answer; missing ones are 0 and values past
// the fifth are not read.
EssayCredits ReadEssayCredits(std::u16string_view answer);
std::u16string WriteEssayCredits(const EssayCredits& credits);

struct CreditCheck {
    std::u16string shown;
    // The credit to store (0 to 100); nullopt stores nothing.
    std::optional<int> credit;
    // Not a whole number from 0 to 100: kept as typed, nothing stored.
    bool refused = false;
};
// A whole number from 0 to 100, shown without leading zeros; any other
// text is refused whole.
CreditCheck CheckEssayCredit(std::u16string_view text);

} // namespace zembrik
