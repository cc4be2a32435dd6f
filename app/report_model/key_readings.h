#pragma once
// Where each booklet's key holds booklet A's questions and which of them
// are fill-in or open-ended: read once for the rows of a list or the cards
// of a page instead of per question of every row or card. The items are the
// ones the judge of a question reads, so a cell shows what was judged.

#include "model/exam_records.h"
#include "scoring/sheet_scoring.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace zembrik {

class KeyReadings {
public:
    struct Items {
        const Fib* fib = nullptr;
        const Essay* essay = nullptr;
    };
    struct Question {
        int position = 0; // in the key
        const Fib* fib = nullptr;
        const Essay* essay = nullptr;
    };
    explicit KeyReadings(const Exam* exam) : exam_(exam) {}
    // Booklet A's question j (0-based) as `key` holds it.
    Question of(const AnswerKey& key, int j);
    // The items of the question at the key's position p.
    Items at(const AnswerKey& key, int p);
    // The exam's items for JudgeQuestion, read on first use.
    SheetItems& items();

private:
    const std::vector<int>& positions(const AnswerKey& key);

    const Exam* exam_;
    std::optional<SheetItems> items_;
    std::unordered_map<const AnswerKey*, std::vector<int>> positions_;
    // The key read last: a card or row asks for one key question after question.
    const AnswerKey* lastKey_ = nullptr;
    const std::vector<int>* last_ = nullptr;
};

} // namespace zembrik
