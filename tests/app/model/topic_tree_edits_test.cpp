/*
 * Runs the edit functions for topic trees against a registry of trees and exams: making and
 * deleting trees, adding and removing nodes, and forming the texts and picture numbers shown for
 * them. Trees are built from nested outlines and appended to the registry, after which the
 * fixture's teardown disposes of them. New ids come from the largest id already present, so the
 * expected numbers follow from the ids in each outline. Refused edits are checked twice, by the
 * null result and by the unchanged counts.
 */
#include "model/topic_tree_edits.h"

#include "topic_fixtures.h"

#include <gtest/gtest.h>

#include <climits>

namespace zembrik {
namespace {

using test::Outline;

// gtest builds a new fixture object per test, so r starts fresh each time. TearDown also runs
// after a failed ASSERT, so trees already appended are still cleared.
class TopicTreeEdits : public ::testing::Test {
protected:
    void TearDown() override
    {
        ClearTopicTrees(r);
        FreeDatabase(r);
    }
    ListRegistry r;
};

TEST_F(TopicTreeEdits, NewTreesNeverTakeAnIdATreeHas)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> trees; // ItemID, Deleted
        int counter;
        int expected;
    };
    // The expected id is the counter, raised where needed above the largest id in the list and
    // above 1. With trees 1 and 4 and counter 2, the result is 4 + 1 = 5.
    const Case cases[] = {
        {"empty list: id 1 is the course tree's", {}, 1, 2},
        {"counter ahead", {{1, 0}}, 6, 6},
        {"counter behind a tree", {{1, 0}, {4, 0}}, 2, 5},
        {"deleted trees count", {{9, 1}}, 3, 10},
        {"counter below 1", {}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTopicTrees(r);
        for (auto [id, deleted] : c.trees) {
            TopicTree* t = test::MakeTree(id, {});
            t->Deleted = deleted;
            AppendTopicTree(r, t);
        }
        // Set after ClearTopicTrees, which puts the counter back to 1.
        r.NextTopicTreeId = c.counter;
        const TopicTree* made = CreateTopicTree(r, u"Konu Ağacı");
        EXPECT_EQ(made->ItemID, c.expected);
        EXPECT_EQ(made->ItemName.utf8(), "Konu Ağacı_" + std::to_string(c.expected));
        EXPECT_EQ(r.TopicTrees.tail, made);
        EXPECT_EQ(r.NextTopicTreeId, c.expected + 1);
        // A second tree made straight away must get a different id, even though nothing reset or
        // raised the counter in between.
        EXPECT_NE(CreateTopicTree(r, u"x")->ItemID, made->ItemID);
    }
}

TEST_F(TopicTreeEdits, GradeLevelsAndTopicsTakeTheNextFreeIdAndTheirLevel)
{
    TopicTree* t = test::MakeTree(2, {Outline{3, u"a", {Outline{11, u"b"}}}});
    AppendTopicTree(r, t);
    // The largest node id is 11, on the nested b, so the new root gets 12. The tree's own ItemID 2
    // plays no part.
    Topic* prep = AddTopicGradeLevel(t, 11, u"Lise Hz.");
    EXPECT_EQ(prep->ID, 12);
    EXPECT_EQ(prep->Level, 1);
    EXPECT_EQ(prep->Grade, 11);
    EXPECT_EQ(t->lastRoot, prep);
    Topic* other = AddTopicGradeLevel(t, 0, u"Diğer");
    EXPECT_EQ(other->ID, 13);
    EXPECT_EQ(t->RootCount, 3);

    // Topics go down to level 5, no further; each takes the parent's grade.
    Topic* parent = prep;
    // Ids 12 and 13 are taken by the two new roots, so level 2 gets 14 and each deeper level one
    // more.
    for (int level = 2; level <= kTopicAddLevels; ++level) {
        Topic* child = AddTopicChildNode(t, parent, u"Yeni");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->Level, level);
        EXPECT_EQ(child->Grade, 11);
        EXPECT_EQ(child->parent, parent);
        EXPECT_EQ(child->ID, 12 + level);
        parent = child;
    }
    // parent is now the deepest node the loop added, so this is the first level where an add is
    // refused.
    EXPECT_FALSE(CanAddTopicBelow(parent));
    EXPECT_EQ(AddTopicChildNode(t, parent, u"x"), nullptr);
    EXPECT_EQ(parent->ChildCount, 0);
    EXPECT_FALSE(CanAddTopicBelow(nullptr));
}

TEST_F(TopicTreeEdits, AddsAreRefusedOnceANodeHoldsTheLargestId)
{
    // The last free id is handed out once; after it nothing is added and the
    // tree keeps what it had.
    TopicTree* t = test::MakeTree(2, {Outline{INT_MAX - 1, u"a", {Outline{5, u"b"}}}});
    AppendTopicTree(r, t);
    // The largest id is INT_MAX - 1, so one more still fits in an int.
    Topic* last = AddTopicChildNode(t, t->firstRoot, u"Yeni");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->ID, INT_MAX);
    // Adding 1 to INT_MAX would overflow, so a reserved value is returned instead and both add
    // functions answer null.
    EXPECT_EQ(NextTopicNodeId(t), kNoTopicNodeIdLeft);
    EXPECT_EQ(AddTopicChildNode(t, t->firstRoot, u"x"), nullptr);
    EXPECT_EQ(AddTopicGradeLevel(t, 9, u"9. Sınıf"), nullptr);
    EXPECT_EQ(CountTopicNodes(t), 3);
    EXPECT_EQ(t->RootCount, 1);
    EXPECT_EQ(t->firstRoot->ChildCount, 2);

    // Here the largest id sits on a child while the root has 4, so looking at the roots alone
    // would wrongly give 5.
    TopicTree* full = test::MakeTree(3, {Outline{4, u"a", {Outline{INT_MAX, u"b"}}}});
    AppendTopicTree(r, full);
    EXPECT_EQ(NextTopicNodeId(full), kNoTopicNodeIdLeft);
    EXPECT_EQ(AddTopicGradeLevel(full, 9, u"9. Sınıf"), nullptr);
    EXPECT_EQ(CountTopicNodes(full), 2);
}

TEST_F(TopicTreeEdits, RemovingChildrenKeepsTheNode)
{
    TopicTree* t = test::MakeTree(1, {Outline{1, u"a", {Outline{2, u"b", {Outline{3, u"c"}}}, Outline{4, u"d"}}}});
    AppendTopicTree(r, t);
    // b takes its own child c with it, so the count falls from 4 to 1.
    RemoveTopicChildren(t, t->firstRoot);
    EXPECT_EQ(CountTopicNodes(t), 1);
    EXPECT_EQ(t->firstRoot->ChildCount, 0);
    EXPECT_EQ(t->firstRoot->firstChild, nullptr);
    EXPECT_EQ(t->firstRoot->lastChild, nullptr);
}

// Builds an exam paired with tree attid. Both answer keys link questions 0 and 2 to topics 7 and
// 8. The caller must append the exam to a list.
Exam* ExamWithLinks(int eid, int attid)
{
    Exam* e = NewExam();
    e->EID = eid;
    e->ATTID = attid;
    for (int set = 1; set <= 2; ++set) {
        AnswerKey* k = NewAnswerKey();
        k->Set = set;
        k->Len = 3;
        k->Answers = u"ABC";
        k->TEs = 1;
        k->Topics[0] = 7;
        k->Topics[2] = 8;
        AppendAnswerKey(e, k);
    }
    e->topicMap = NewExamTreeMap();
    return e;
}

TEST_F(TopicTreeEdits, DeletingATreeUnpairsOnlyTheOwnExamsThatUsedIt)
{
    // All three exams link to topics 7 and 8, so topic ids alone cannot decide what is unpaired.
    // The exam must name tree 3 in ATTID and be in the own list: other fails the first condition,
    // catalogue the second.
    AppendTopicTree(r, test::MakeTree(3, {{7, u"a"}, {8, u"b"}}));
    Exam* used = ExamWithLinks(1, 3);
    Exam* other = ExamWithLinks(2, 4);
    Exam* catalogue = ExamWithLinks(3, 3);
    AppendMyExam(r, used);
    AppendMyExam(r, other);
    AppendExam(r, catalogue);

    DeleteTopicTree(r, r.TopicTrees.head);

    EXPECT_TRUE(r.TopicTrees.empty());
    EXPECT_EQ(used->ATTID, 0);
    EXPECT_EQ(used->topicMap, nullptr);
    // Walks both sets, since clearing only the first key would leave stale topic links in the
    // second.
    for (const AnswerKey* k = used->answerKeys.head; k != nullptr; k = k->next) {
        EXPECT_EQ(k->TEs, 0);
        EXPECT_EQ(k->Topics[0], 0);
        EXPECT_EQ(k->Topics[2], 0);
        EXPECT_EQ(k->Answers.utf8(), "ABC"); // the keys stay
    }
    for (const Exam* kept : {other, catalogue}) {
        EXPECT_NE(kept->ATTID, 0);
        EXPECT_NE(kept->topicMap, nullptr);
        EXPECT_EQ(kept->answerKeys.head->Topics[0], 7);
    }
}

TEST_F(TopicTreeEdits, ViewTextsAndPictures)
{
    TopicTree* t = test::MakeTree(
        1, {Outline{1, u"Kök", {Outline{2, u"Ders", {Outline{3, u"Ünite", {Outline{4, u"x"}, Outline{5, u"y"}}}}}}}});
    AppendTopicTree(r, t);
    const Topic* unit = t->firstRoot->firstChild->firstChild;
    EXPECT_EQ(TopicNodeViewText(t->firstRoot), u"Kök");
    EXPECT_EQ(TopicNodeViewText(t->firstRoot->firstChild), u"Ders");
    // The child count depends on the level: the two nodes above also have a child but show none,
    // while this one on level 3 shows its two.
    EXPECT_EQ(TopicNodeViewText(unit), u"Ünite (2)");
    EXPECT_EQ(TopicNodeViewText(unit->firstChild), u"x");

    struct Case {
        int depth;
        bool children, expanded;
        int image;
    };
    // Without children the picture is 2, whatever the depth or the expanded flag. With children,
    // depth 0 gives 3, depth 1 gives 4, and depths 2 and 5 give 6 when expanded; depth 2 gives 5
    // when closed.
    for (const Case& c :
         {Case{0, true, false, 3}, Case{0, false, false, 2}, Case{1, true, true, 4}, Case{1, false, false, 2},
          Case{2, true, false, 5}, Case{2, true, true, 6}, Case{5, true, true, 6}, Case{4, false, true, 2}})
        EXPECT_EQ(TopicNodeImage(c.depth, c.children, c.expanded), c.image) << c.depth << c.children << c.expanded;

    TopicTree* s = test::MakeTree(2, {});
    s->ItemName = u"Ağaç";
    struct State {
        int locked, global;
        const char16_t* text;
    };
    // The lock wins over GlobalID: locked with 5 still gives L. Unlocked, a positive GlobalID
    // gives S, and zero or below gives N.
    for (const State& c : {State{1, 5, u"Ağaç [L]"}, State{1, 0, u"Ağaç [L]"}, State{0, 0, u"Ağaç [N]"},
                           State{0, -3, u"Ağaç [N]"}, State{0, 1, u"Ağaç [S]"}}) {
        s->Locked = c.locked;
        s->GlobalID = c.global;
        EXPECT_EQ(TopicTreeListText(s, u"L", u"N", u"S"), c.text);
    }
    // s was never appended to r, so TearDown does not reach it.
    FreeTopicTree(s);
}

} // namespace
} // namespace zembrik
