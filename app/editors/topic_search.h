#pragma once
// The topic search of the pairing dialog: hits are nodes of levels 4 to 7
// whose description holds the text, ranked in pre-order.

#include "model/topic_trees.h"

#include <string>
#include <string_view>

namespace zembrik {

inline constexpr std::size_t kTopicSearchMax = 100;
// A typed search needs this many characters.
inline constexpr std::size_t kTopicSearchMin = 3;

// The typed text as searched: cut to 100 characters.
std::u16string TopicSearchText(std::u16string_view typed);

struct TopicHit {
    const Topic* node = nullptr;
    int rank = 0; // 1-based among all hits in pre-order
    int total = 0;
};

int CountTopicHits(const TopicTree* tree, std::u16string_view text);
// The first hit; the hit after `from` in pre-order; the hit before `from`.
TopicHit FirstTopicHit(const TopicTree* tree, std::u16string_view text);
TopicHit NextTopicHit(const TopicTree* tree, std::u16string_view text, const Topic* from);
TopicHit PreviousTopicHit(const TopicTree* tree, std::u16string_view text, const Topic* from);

// "rank / total", or "0" without hits.
std::u16string TopicHitCountText(const TopicHit& hit);

} // namespace zembrik
