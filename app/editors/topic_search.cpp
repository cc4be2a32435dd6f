/*
 * Steps through the topics that match a search text and gives each hit its rank and the total.
 * Every step counts all hits anew, so the total fits the tree as it is now and no state is kept
 * between calls.
 */
#include "editors/topic_search.h"

#include "model/number_text.h"

namespace zembrik {

std::u16string TopicSearchText(std::u16string_view typed) { return std::u16string(typed.substr(0, kTopicSearchMax)); }

int CountTopicHits(const TopicTree* tree, std::u16string_view text)
{
    if (tree == nullptr || text.empty()) return 0;
    int total = 0, ordinal = 0;
    // Each search starts from the last hit, and a null start means the beginning of the tree. The
    // ordinal is needed only as an argument here.
    for (const Topic* hit = FindTopicNodeByTextForward(tree, text, nullptr, ordinal); hit != nullptr;
         hit = FindTopicNodeByTextForward(tree, text, hit, ordinal))
        ++total;
    return total;
}

TopicHit FirstTopicHit(const TopicTree* tree, std::u16string_view text)
{
    TopicHit hit;
    hit.total = CountTopicHits(tree, text);
    if (hit.total == 0) return hit;
    hit.node = FindTopicNodeByTextForward(tree, text, nullptr, hit.rank);
    return hit;
}

TopicHit NextTopicHit(const TopicTree* tree, std::u16string_view text, const Topic* from)
{
    TopicHit hit;
    hit.total = CountTopicHits(tree, text);
    if (hit.total == 0 || from == nullptr) return hit;
    hit.node = FindTopicNodeByTextForward(tree, text, from, hit.rank);
    // Past the last hit the total stays and the rank goes back to 0.
    if (hit.node == nullptr) hit.rank = 0;
    return hit;
}

TopicHit PreviousTopicHit(const TopicTree* tree, std::u16string_view text, const Topic* from)
{
    TopicHit hit;
    hit.total = CountTopicHits(tree, text);
    if (hit.total == 0 || from == nullptr) return hit;
    int fromLast = 0;
    hit.node = FindTopicNodeByTextBackward(tree, text, from, fromLast);
    // The backward search counts from the end: with 5 hits, a count of 2 from the end is rank 5 -
    // 2 + 1 = 4.
    hit.rank = hit.node != nullptr ? hit.total - fromLast + 1 : 0;
    return hit;
}

std::u16string TopicHitCountText(const TopicHit& hit)
{
    if (hit.total <= 0) return u"0";
    return FormatIntU(hit.rank) + u" / " + FormatIntU(hit.total);
}

} // namespace zembrik
