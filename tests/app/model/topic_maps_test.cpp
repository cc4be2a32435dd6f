/*
 * Checks that an exam's topic map counts each linked question on the nodes of its topic's path,
 * from the root down. Small cases run on the fixed tree of MapTest and compare a text dump of the
 * map; fifty seeded trees compare the indexed builder with a plain one kept here. The last test
 * goes through save, load and copy, which must build the map from the topic trees. A test frees
 * the exams and maps it holds itself, while an exam appended to a registry is left to that
 * registry.
 */
#include "model/database_load.h"
#include "model/database_save.h"
#include "model/list_registry.h"
#include "model/record_copies.h"
#include "model/store_secrets.h"
#include "model/topic_maps.h"

#include "datagen/topic_trees.h"
#include "support/temp_dir.h"
#include "topic_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrik {
namespace {

// The map builder written out step by step, without indexes: the reference
// the indexed builder must agree with.
ExamTreeMap* PlainTopicMap(const ListRegistry& r, Exam* exam)
{
    // Only the first answer key is used, and TEs of 0 means that it has no topic links.
    const AnswerKey* key = exam->answerKeys.head;
    if (key == nullptr || key->TEs == 0) return nullptr;
    const TopicTree* tree = FindTopicTree(r, exam->ATTID);
    if (tree == nullptr) return nullptr;
    ExamTreeMap* map = NewExamTreeMap();
    for (int q = 0; q < key->Len; ++q) {
        int t = key->Topics[q];
        if (t == 0) continue;
        Topic* node = FindTopicNode(tree, t);
        if (node == nullptr) continue;
        int ids[kTopicPathMax];
        int depth = TopicNodeIdPath(node, ids);
        // slots[level] is the map node that this question's path uses at that level; index 0 stays
        // unused. It starts out empty for each question, so a node cannot end up under the path of
        // another question.
        Topic* slots[kTopicLevels + 1] = {};
        // ids starts with the node itself and ends with its root, so counting down goes from the
        // root to the node. With depth 4, j = 3 is level 1 and j = 0 is level 4.
        for (int j = depth - 1; j >= 0; --j) {
            int id = ids[j];
            int level = depth - j;
            Topic* src = FindTopicNodeOfLevel(tree, id, level);
            if (src == nullptr) continue;
            Topic* m = FindMapNodeOfLevel(map, id, level);
            if (m == nullptr) {
                // When the parent was left out of this path there is nothing to hang the node
                // from, so it is left out as well.
                if (level >= 2 && slots[level - 1] == nullptr) continue;
                m = NewTopicNode();
                CopyTopicNodeFields(m, src);
                // Levels 1 and 2 are kept sorted, while deeper nodes stay in the order in which
                // questions first reach them.
                if (level == 1)
                    InsertExamTreeMapRootSorted(map, m);
                else if (level == 2)
                    InsertTopicChildSorted(slots[1], m);
                else
                    AppendTopicChild(slots[level - 1], m);
            }
            slots[level] = m;
            ++m->QuestionCount;
        }
    }
    return map;
}

// "id/level/count" of every node in pre-order, with the depth as indentation.
std::string Describe(const ExamTreeMap* map)
{
    if (map == nullptr) return "null";
    std::string out;
    WalkTopicNodes(map->firstRoot, false, [&](Topic* n, int depth) {
        out += std::string(static_cast<std::size_t>(depth), ' ') + std::to_string(n->ID) + "/" +
               std::to_string(n->Level) + "/" + std::to_string(n->QuestionCount) + "\n";
        // A node whose parent is not exactly one level above leaves a marker line in the dump,
        // which the seeded test searches for.
        if (n->parent != nullptr && n->parent->Level != n->Level - 1) out += "!parent\n";
        return true;
    });
    return out;
}

// TEs becomes the number of topics, so an empty list would give a key without links. The key is
// handed to the exam, and the caller frees the exam.
Exam* ExamLinkedTo(int treeId, std::initializer_list<int> topics)
{
    Exam* exam = NewExam();
    exam->ATTID = treeId;
    AnswerKey* key = NewAnswerKey();
    key->Set = 1;
    for (int t : topics) key->Topics[key->Len++] = t;
    key->TEs = key->Len;
    AppendAnswerKey(exam, key);
    return exam;
}

// The outline lists node 6 before node 2, so a map that shows 2 first proves sorting by id and not
// by tree order.
struct MapTest : ::testing::Test {
    ListRegistry r;
    void SetUp() override
    {
        // 1 Matematik > 2 Sayılar > 3 Tam Sayılar > 4 Toplama, 5 Çarpma
        //             > 6 Geometri > 7 Açılar > 8 Ölçme
        // 9 Fen
        AppendTopicTree(
            r, test::MakeTree(1, {{1,
                                   u"Matematik",
                                   {{6, u"Geometri", {{7, u"Açılar", {{8, u"Ölçme"}}}}},
                                    {2, u"Sayılar", {{3, u"Tam Sayılar", {{4, u"Toplama"}, {5, u"Çarpma"}}}}}}},
                                  {9, u"Fen"}}));
    }
};

TEST_F(MapTest, CountsQuestionsOnTheWholePath)
{
    // Topic 4 appears twice and counts 2 on all four levels. The 0 is an unlinked question and 77
    // is not in the tree, so neither adds anything.
    Exam* exam = ExamLinkedTo(1, {4, 4, 0, 77});
    ExamTreeMap* map = BuildExamTopicMap(r, exam);
    EXPECT_EQ(Describe(map), " 1/1/2\n  2/2/2\n   3/3/2\n    4/4/2\n");
    EXPECT_EQ(TopicNodePath(FindMapNodeOfLevel(map, 4, 4)), u"Matematik | Sayılar | Tam Sayılar | Toplama");
    FreeExamTreeMap(map);
    FreeExam(exam);
}

TEST_F(MapTest, LevelTwoSortedByIdDeeperByFirstQuestion)
{
    // The first question brings in 6, 7 and 8, the second 2, 3 and 5, the third only 4. Level 2 is
    // sorted, so 2 precedes 6; level 4 keeps first use, so 5 precedes 4. Node 1 lies on all three
    // paths.
    Exam* exam = ExamLinkedTo(1, {8, 5, 4});
    ExamTreeMap* map = BuildExamTopicMap(r, exam);
    EXPECT_EQ(Describe(map), " 1/1/3\n  2/2/2\n   3/3/2\n    5/4/1\n    4/4/1\n  6/2/1\n   7/3/1\n    8/4/1\n");
    FreeExamTreeMap(map);
    FreeExam(exam);
}

TEST_F(MapTest, NoMapWithoutKeyLinksOrTree)
{
    Exam* noKey = NewExam();
    noKey->ATTID = 1;
    Exam* noLinks = ExamLinkedTo(1, {4});
    noLinks->answerKeys.head->TEs = 0;
    Exam* noTree = ExamLinkedTo(5, {4});
    Exam* deletedTree = ExamLinkedTo(1, {4});
    for (Exam* e : {noKey, noLinks, noTree}) EXPECT_EQ(BuildExamTopicMap(r, e), nullptr);
    // The tree stays in the list, but once marked deleted it counts as absent.
    r.TopicTrees.head->Deleted = 1;
    EXPECT_EQ(BuildExamTopicMap(r, deletedTree), nullptr);
    for (Exam* e : {noKey, noLinks, noTree, deletedTree}) FreeExam(e);
}

TEST_F(MapTest, ANodeThatBreaksTheLevelRuleIsLeftOut)
{
    // Node 5's level says 7, though it sits at depth 4.
    FindTopicNode(r.TopicTrees.head, 5)->Level = 7;
    // Node 7's parent claims level 5: its children cannot hang under level 2.
    FindTopicNode(r.TopicTrees.head, 6)->Level = 5;
    // Topic 5 is not found at level 4, so its question counts on 1, 2 and 3 only. For topic 8,
    // node 6 is not found at level 2, so 7 and 8 have no parent and only node 1 counts it. Topic 4
    // counts on its whole path, which gives 3, 2, 2 and 1.
    Exam* exam = ExamLinkedTo(1, {5, 8, 4});
    ExamTreeMap* map = BuildExamTopicMap(r, exam);
    EXPECT_EQ(Describe(map), " 1/1/3\n  2/2/2\n   3/3/2\n    4/4/1\n");
    FreeExamTreeMap(map);
    FreeExam(exam);
}

TEST(TopicMaps, IndexedBuilderAgreesWithTheStepsOnSeededData)
{
    for (std::uint32_t seed = 1; seed <= 50; ++seed) {
        ListRegistry r;
        TopicTree* tree = datagen::RandomTopicTree(seed, 1, 1 + static_cast<int>(seed % 7), 200, seed % 2 == 0);
        // Every fifth seed shifts the level of one node, if that id exists, so the builders must
        // also agree on what they leave out.
        if (seed % 5 == 0) // break the level rule somewhere
            if (Topic* n = FindTopicNode(tree, 1 + static_cast<int>(seed % 17))) n->Level += 1;
        AppendTopicTree(r, tree);
        Exam* exam = NewExam();
        exam->ATTID = 1;
        AnswerKey* key = NewAnswerKey();
        key->Len = 120;
        key->TEs = 1;
        // A fixed formula makes each seed repeatable. The remainder gives ids from 0 to 229, where
        // 0 leaves the question unlinked.
        for (int q = 0; q < key->Len; ++q) key->Topics[q] = static_cast<int>((seed * 7919u + q * 104729u) % 230);
        AppendAnswerKey(exam, key);

        ExamTreeMap* plain = PlainTopicMap(r, exam);
        // One builder serves both calls, so a first run that upset its index would show up in the
        // second dump.
        TopicMapBuilder builder = MakeTopicMapBuilder(r);
        ExamTreeMap* indexed = builder(exam);
        ExamTreeMap* again = builder(exam); // the index is reused
        EXPECT_EQ(Describe(indexed), Describe(plain)) << "seed " << seed;
        EXPECT_EQ(Describe(again), Describe(plain)) << "seed " << seed;
        EXPECT_EQ(Describe(indexed).find("!parent"), std::string::npos);
        for (ExamTreeMap* m : {plain, indexed, again})
            if (m != nullptr) FreeExamTreeMap(m);
        FreeExam(exam);
    }
}

TEST_F(MapTest, DatabaseLoadAndCopyBuildFromTheTrees)
{
    test::TempWorkDir dir;
    const StoreSecrets secrets = DefaultStoreSecrets();
    ListRegistry written;
    Exam* catalogue = ExamLinkedTo(1, {4, 8});
    catalogue->EID = 5;
    AppendExam(written, catalogue);
    ASSERT_TRUE(SaveDatabaseXml(written, "db.xml", secrets, {}));

    // The trees are in r and not in the registry that was saved, so the map on the loaded exam has
    // to be built while reading.
    ASSERT_TRUE(ReadDatabaseXml(r, "db.xml", secrets, {}));
    ASSERT_NE(r.Exams.head, nullptr);
    EXPECT_EQ(Describe(r.Exams.head->topicMap), " 1/1/2\n  2/2/1\n   3/3/1\n    4/4/1\n  6/2/1\n   7/3/1\n    8/4/1\n");

    Exam* copy = NewExam();
    Exam* source = ExamLinkedTo(1, {9});
    // CopyExam is given no registry and uses the program-wide one. The tree must be there before
    // the copy, and it is cleared afterwards so that later tests do not see it.
    ListRegistry& program = Lists();
    AppendTopicTree(program, test::MakeTree(1, {{9, u"Fen"}}));
    CopyExam(copy, source);
    EXPECT_EQ(Describe(copy->topicMap), " 9/1/1\n");
    ClearTopicTrees(program);
    FreeExam(copy);
    FreeExam(source);
}

} // namespace
} // namespace zembrik
