/*
 * Exercises the topic search on a small hand-built tree: counting the hits, stepping forward and
 * back from a given node, the "rank / total" text, and the cut of long search texts. The fixture
 * builds the tree afresh for each test and keeps the four expected hits in tree order, so a test
 * can name a starting node by its index.
 */
#include "editors/topic_search.h"

#include "model/exam_records.h"

#include <gtest/gtest.h>

#include <memory>

namespace zembrik {
namespace {

struct TreeFree {
    void operator()(TopicTree* t) const { FreeTopicTree(t); }
};

Topic* Add(TopicTree* tree, Topic* parent, int id, std::u16string_view desc)
{
    Topic* n = NewTopicNode();
    n->ID = id;
    n->Desc = desc;
    // The level is taken from the parent, so a parent must be added before its children; a root
    // gets level 1.
    n->Level = parent != nullptr ? parent->Level + 1 : 1;
    if (parent != nullptr)
        AppendTopicChild(parent, n);
    else
        AppendTopicRoot(tree, n);
    return n;
}

// Seven levels; "Sayılar" stands on levels 1 and 3 (never hits) and on
// levels 4, 6 and 7, no hit under another.
class TopicSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TopicTree* t = tree_.get();
        Topic* l1 = Add(t, nullptr, 1, u"Sayılar ve İşlemler");
        Topic* l2 = Add(t, l1, 2, u"Matematik");
        Topic* l3 = Add(t, l2, 3, u"Doğal Sayılar");
        // In tree order the hits have IDs 4, 7, 6, 9, so a walk ordered by ID would give other
        // ranks.
        hits_[0] = Add(t, l3, 4, u"Doğal Sayılarla Toplama");
        Topic* l4 = Add(t, l3, 5, u"Zihinden işlem");
        Topic* l5 = Add(t, l4, 10, u"Kesirler");
        Topic* l6 = Add(t, l5, 11, u"Kesir işlemleri");
        hits_[1] = Add(t, l6, 7, u"Ondalık Sayılar");
        hits_[2] = Add(t, l5, 6, u"Kesirli Sayılar");
        Add(t, l3, 8, u"Geometri Şekiller");
        hits_[3] = Add(t, l3, 9, u"Tam Sayılar");
    }

    std::unique_ptr<TopicTree, TreeFree> tree_{NewTopicTree()};
    // Plain pointers into the tree that tree_ owns; nothing is freed through them.
    Topic* hits_[4] = {};
};

TEST_F(TopicSearchTest, CountsAndRanksBothWays)
{
    // An id and rank of 0 mean no further hit: stepping past either end does not wrap, yet the
    // total stays 4.
    struct Step {
        bool next;
        int from; // index into hits_
        int id, rank;
    } steps[] = {
        {true, 0, 7, 2},  {true, 1, 6, 3},  {true, 2, 9, 4},  {true, 3, 0, 0},
        {false, 3, 6, 3}, {false, 1, 4, 1}, {false, 0, 0, 0},
    };
    const TopicHit first = FirstTopicHit(tree_.get(), u"Sayılar");
    ASSERT_NE(first.node, nullptr);
    EXPECT_EQ(first.node->ID, 4);
    EXPECT_EQ(first.total, 4);
    EXPECT_EQ(TopicHitCountText(first), u"1 / 4");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from);
        const TopicHit hit = s.next ? NextTopicHit(tree_.get(), u"Sayılar", hits_[s.from])
                                    : PreviousTopicHit(tree_.get(), u"Sayılar", hits_[s.from]);
        EXPECT_EQ(hit.node != nullptr ? hit.node->ID : 0, s.id);
        EXPECT_EQ(hit.rank, s.rank);
        EXPECT_EQ(hit.total, 4);
    }
}

TEST_F(TopicSearchTest, CaseMattersAndLongTextsAreCut)
{
    EXPECT_EQ(CountTopicHits(tree_.get(), u"sayılar"), 0);
    // Without a hit the text is a bare "0", not "0 / 0".
    EXPECT_EQ(TopicHitCountText(FirstTopicHit(tree_.get(), u"sayılar")), u"0");
    EXPECT_EQ(CountTopicHits(tree_.get(), u"Geometri"), 1);
    EXPECT_EQ(CountTopicHits(nullptr, u"Geometri"), 0);
    EXPECT_EQ(TopicSearchText(std::u16string(150, u'a')).size(), kTopicSearchMax);
    EXPECT_EQ(TopicSearchText(u"Tam"), u"Tam");
}

} // namespace
} // namespace zembrik
