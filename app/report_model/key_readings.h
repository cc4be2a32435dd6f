#pragma once
// Where each booklet's key holds booklet A's questions and which of them
// are fill-in or open-ended: read once for the rows of a list or the cards
// of a page instead of per question of every row or card.

#include "model/exam_records.h"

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

private:
    struct Key {
        std::vector<int> positions;
        std::vector<Items> items;
    };
    const Key& read(const AnswerKey& key);
    Items direct(const AnswerKey& key, int p) const;

    const Exam* exam_;
    std::unordered_map<const AnswerKey*, Key> keys_;
    // The key read last: a card or row asks for one key question after question.
    const AnswerKey* lastKey_ = nullptr;
    const Key* last_ = nullptr;
};

} // namespace zembrik
