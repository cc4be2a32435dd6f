/*
 * Checks how scored records are summed over a tree of topics or sections into flat lists of cells,
 * for a student and for class, school and general groups. Each test builds a tree and an exam
 * instance by hand in a RollUpFixture, calls the roll-ups and compares cells, mostly after Read
 * has copied them out and freed the list. Cells come in walk order, a node before its children.
 * Student roll-ups add counts, while the section roll-ups of a class express an average net as a
 * share of 10000. Two tests hold two ways of computing the same figures against each other.
 */
#include "scoring/rollups.h"

#include "scoring/statistics_formulas.h"

#include "model/topic_trees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembrik {
namespace {

// The level is set by hand and not derived from where the node is linked, so a caller must pass
// one that fits the tree being built.
Topic* Node(int id, int level, int questions = 0)
{
    Topic* n = NewTopicNode();
    n->ID = id;
    n->Level = level;
    n->QuestionCount = questions;
    return n;
}

// Entry i of the four vectors belongs to the same cell, so a test can compare a whole column in
// one expectation.
struct Cells {
    std::vector<int> ids;
    std::vector<int> right;
    std::vector<int> wrong;
    std::vector<int> empty;
};

// Takes over the list and frees it after copying, so a roll-up's result can be passed in directly
// and must not be touched afterwards. NOpen, NFibCorr and Points are not copied, which is why
// tests that need them walk the list themselves.
Cells Read(RollUpList* list)
{
    Cells c;
    for (const EvalTopic* cell = list->cells.head; cell != nullptr; cell = cell->next) {
        c.ids.push_back(cell->TopicID);
        c.right.push_back(cell->NCorr);
        c.wrong.push_back(cell->NWrong);
        c.empty.push_back(cell->NEmpty);
    }
    FreeRollUpList(list);
    return c;
}

struct RollUpFixture {
    ExamInstance* instance = NewExamInstance();
    ExamTreeMap* map = NewExamTreeMap();
    ~RollUpFixture()
    {
        FreeExamInstance(instance);
        FreeExamTreeMap(map);
    }

    // The first call for a student also creates the student's record with a blank section in
    // front, which stands for the whole exam; the requested section goes behind it. Later calls
    // find that record and add one more section, so sections 1 and 2 give the list whole exam, 1,
    // 2.
    EvalSect* studentSection(int sid, int sectionId)
    {
        Eval* e = FindEval(instance, sid);
        if (e == nullptr) {
            e = NewEval();
            e->SID = sid;
            AppendEval(instance, e);
            AppendEvalSect(e, NewEvalSect());
        }
        EvalSect* r = NewEvalSect();
        r->SectionID = sectionId;
        return AppendEvalSect(e, r);
    }
    // Appends without looking for a cell of the same id, so two calls with one id give two cells.
    static void Topic(EvalSect* r, int id, int right, int wrong)
    {
        EvalTopic* c = NewEvalTopic();
        c->TopicID = id;
        c->NCorr = right;
        c->NWrong = wrong;
        AppendEvalSectTopic(r, c);
    }
};

// Topic 100 brings 2 right and topic 101 brings 1 wrong. Both flow into 10 and then into 1, so
// those read 2 right and 1 wrong, while root 2 stays at zero. The figures 5 and 9 would show up in
// the sums if a record that must not count were added.
TEST(RollUps, TopicsSumIntoTheirAncestorsWithinTheWalk)
{
    RollUpFixture f;
    zembrik::Topic* root = Node(1, 1);
    InsertExamTreeMapRootSorted(f.map, root);
    zembrik::Topic* course = Node(10, 2);
    AppendTopicChild(root, course);
    AppendTopicChild(course, Node(100, 3));
    AppendTopicChild(course, Node(101, 3));
    InsertExamTreeMapRootSorted(f.map, Node(2, 1));

    EvalSect* r = f.studentSection(7, 1);
    RollUpFixture::Topic(r, 100, 2, 0);
    RollUpFixture::Topic(r, 101, 0, 1);
    RollUpFixture::Topic(r, 1, 5, 0);                                       // linked to a level-1 node: counts nowhere
    RollUpFixture::Topic(f.instance->evals.head->sections.head, 100, 9, 9); // the whole exam never counts

    Cells all = Read(RollUpTopicsForStudent(f.map, f.instance, 7));
    EXPECT_EQ(all.ids, (std::vector<int>{1, 10, 100, 101, 2}));
    EXPECT_EQ(all.right, (std::vector<int>{2, 2, 2, 0, 0}));
    EXPECT_EQ(all.wrong, (std::vector<int>{1, 1, 0, 1, 0}));

    // A subtree starts at the requested node: 10 brings its two children, the leaf 101 only
    // itself, and an id that is not in the tree gives an empty list, not a null one.
    Cells subtree = Read(RollUpTopicSubtreeForStudent(f.map, f.instance, 7, 10));
    EXPECT_EQ(subtree.ids, (std::vector<int>{10, 100, 101}));
    EXPECT_EQ(subtree.right, (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(Read(RollUpTopicSubtreeForStudent(f.map, f.instance, 7, 101)).ids, std::vector<int>{101});
    EXPECT_TRUE(Read(RollUpTopicSubtreeForStudent(f.map, f.instance, 7, 999)).ids.empty());

    // A student without a record still gets a cell for each node, all zero, so an empty list
    // points to an unknown node and not to missing records.
    Cells nobody = Read(RollUpTopicsForStudent(f.map, f.instance, 8));
    EXPECT_EQ(nobody.ids.size(), 5u);
    EXPECT_EQ(nobody.right, (std::vector<int>{0, 0, 0, 0, 0}));
}

// Section 1 has 20 questions and an average net of 12.5: 12.5 / 20 = 0.625, stored as 6250, and
// the remaining 3750 goes to NEmpty. Section 2 has no questions to divide by, so its NCorr stays 0
// and NEmpty takes the full 10000, although its AvrNet is 3.0.
TEST(RollUps, GroupSectionsWithoutSubsectionsInTenThousandths)
{
    RollUpFixture f;
    InsertExamTreeMapRootSorted(f.map, Node(1, 1, 20));
    InsertExamTreeMapRootSorted(f.map, Node(2, 1, 0));
    // Position 0 has no node in the map and yields no cell, hence the count of 2 below.
    for (int position : {0, 1, 2}) {
        EvalClass* c = NewEvalClass();
        c->CID = 5;
        c->SectionID = position;
        c->AvrNet = position == 1 ? 12.5 : 3.0;
        AppendEvalClass(f.instance, c);
    }
    // Not passed through Read, because EvalTopicSuccessRatio needs the cell itself. The references
    // first and second point into this list and are valid only until FreeRollUpList.
    RollUpList* list = RollUpSubsectsForClass(f.map, f.instance, 5);
    ASSERT_EQ(list->cells.count, 2);
    const EvalTopic& first = *list->cells.head;
    EXPECT_EQ(first.NCorr, 6250);
    EXPECT_EQ(first.NEmpty, 3750);
    EXPECT_DOUBLE_EQ(EvalTopicSuccessRatio(first, 4), 0.625);
    const EvalTopic& second = *list->cells.tail;
    EXPECT_EQ(second.NCorr, 0) << "a section of no questions keeps NCorr";
    EXPECT_EQ(second.NEmpty, 10000);
    FreeRollUpList(list);

    Cells one = Read(RollUpSubsectSubtreeForClass(f.map, f.instance, 5, 1));
    EXPECT_EQ(one.right, std::vector<int>{6250});
    EXPECT_EQ(one.empty, std::vector<int>{3750});
    EXPECT_EQ(Read(RollUpSubsectSubtreeForClass(f.map, f.instance, 5, 2)).empty, std::vector<int>{10000});
}

// The group records looked up by id give what the walk of the lists gives,
// whatever their order; made of an older evaluation, they are not used.
TEST(RollUps, GroupRecordsByIdAgreeWithTheWalk)
{
    RollUpFixture f;
    zembrik::Topic* root = Node(1, 1, 20);
    InsertExamTreeMapRootSorted(f.map, root);
    AppendTopicChild(root, Node(10, 2));
    InsertExamTreeMapRootSorted(f.map, Node(2, 1, 10));
    int made = 0;
    // Gives each record figures of its own, since made rises by one per call; a record taken from
    // the wrong place then changes the sums. The auto parameter lets one body serve class, school
    // and general records.
    const auto add = [&](auto* record, int section) {
        record->SectionID = section;
        record->AvrNet = 1.5 * ++made;
        EvalTopic* cell = NewEvalTopic();
        cell->TopicID = 10;
        cell->NCorr = made;
        cell->NWrong = 2 * made;
        LinkAtTail(record->topics, cell);
        return record;
    };
    // {class, section} in list order: class 5's section 2 before its section
    // 1 is skipped by the walk, the others interleave.
    for (auto [id, section] :
         std::vector<std::pair<int, int>>{{5, 2}, {6, 0}, {5, 0}, {6, 1}, {5, 1}, {6, 2}, {5, 2}}) {
        // Three records are made per pair, so the class records carry 1, 4, 7, 10, 13, 16 and 19
        // in list order. Class 5 goes with school 15 and general key 1, class 6 with school 16 and
        // key 2.
        EvalClass* c = add(NewEvalClass(), section);
        c->CID = id;
        AppendEvalClass(f.instance, c);
        EvalSchool* s = add(NewEvalSchool(), section);
        s->ScID = id + 10;
        AppendEvalSchool(f.instance, s);
        EvalGeneral* g = add(NewEvalGeneral(), section);
        g->GroupKey = id - 4;
        AppendEvalGeneral(f.instance, g);
    }
    using Fn = RollUpList* (*)(const ExamTreeMap*, const ExamInstance*, int, const GroupRecords*);
    struct Case {
        Fn fn;
        int id;
    };
    // Class 7 has no record, which covers a group absent from the lists and from the look-up
    // alike.
    const std::vector<Case> cases = {
        {RollUpTopicsForClass, 5},     {RollUpTopicsForClass, 6},   {RollUpTopicsForClass, 7},
        {RollUpSubsectsForClass, 5},   {RollUpSubsectsForClass, 6}, {RollUpTopicsForSchool, 15},
        {RollUpSubsectsForSchool, 16}, {RollUpTopicsForGeneral, 1}, {RollUpSubsectsForGeneral, 2},
    };
    const auto same = [](const Cells& a, const Cells& b) {
        return a.ids == b.ids && a.right == b.right && a.wrong == b.wrong && a.empty == b.empty;
    };
    // Built after the records are appended, because it describes the instance as it stands at this
    // moment.
    const GroupRecords groups(f.instance);
    for (const Case& c : cases) {
        // A null look-up selects the walk of the lists, whose result serves as the reference.
        const Cells walked = Read(c.fn(f.map, f.instance, c.id, nullptr));
        EXPECT_TRUE(same(Read(c.fn(f.map, f.instance, c.id, &groups)), walked)) << c.id;
    }
    // Class 5 holds 1 (section 2), 7 (section 0), 13 (section 1) and 19 (section 2). Counting
    // starts at section 1, so 1 and 7 stay out; topic 10 gets 13 + 19 = 32 and passes it on to
    // root 1, while node 2 gets nothing.
    EXPECT_EQ(Read(RollUpTopicsForClass(f.map, f.instance, 5, &groups)).right, (std::vector<int>{13 + 19, 13 + 19, 0}))
        << "class 5 from its section 1 on";

    // Evaluated again: a new record of class 6 counts, the old look-up is set aside.
    f.instance->EvaluatedRevision = NextRecordRevision();
    // The look-up was built before this record existed, so equal results below show that the
    // roll-up noticed the changed revision and went back to the walk.
    EvalClass* late = add(NewEvalClass(), 1);
    late->CID = 6;
    AppendEvalClass(f.instance, late);
    const Cells walked = Read(RollUpTopicsForClass(f.map, f.instance, 6, nullptr));
    EXPECT_TRUE(same(Read(RollUpTopicsForClass(f.map, f.instance, 6, &groups)), walked));
    EXPECT_FALSE(groups.current(f.instance));
}

// Section 1 has no subsection cells, so its cell is filled from the section's own counts: Correct
// becomes NCorr, OpenCount becomes NOpen and OpenPoints becomes Points. Section 2 has one, so its
// 3 right come from summing subsections, and the 99 set on the section itself must not appear.
TEST(RollUps, StudentSubsectionsCountEverythingIntoTheirSection)
{
    RollUpFixture f;
    InsertExamTreeMapRootSorted(f.map, Node(1, 1, 10));
    zembrik::Topic* second = Node(2, 1, 10);
    InsertExamTreeMapRootSorted(f.map, second);
    // Inserted in descending order, so the expected 201, 202 can come only from the sorting and
    // not from the order of the calls.
    InsertTopicChildSorted(second, Node(202, 2));
    InsertTopicChildSorted(second, Node(201, 2));

    EvalSect* plain = f.studentSection(3, 1);
    plain->Correct = 6;
    plain->Wrong = 2;
    plain->Empty = 1;
    plain->OpenCount = 1;
    plain->OpenPoints = 0.5;
    EvalSect* split = f.studentSection(3, 2);
    split->Correct = 99; // has subsection cells: its own counts are not used
    EvalSubSect* cell = NewEvalSubSect();
    cell->ID = 201;
    cell->NCorr = 3;
    cell->NFibCorr = 1;
    cell->NWrong = 2;
    AppendEvalSectSubSect(split, cell);

    RollUpList* list = RollUpSubsectsForStudent(f.map, f.instance, 3);
    std::vector<int> ids;
    for (const EvalTopic* c = list->cells.head; c != nullptr; c = c->next) ids.push_back(c->TopicID);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 201, 202}));
    const EvalTopic* s1 = list->cells.head;
    EXPECT_EQ(s1->NCorr, 6);
    EXPECT_EQ(s1->NOpen, 1);
    EXPECT_DOUBLE_EQ(s1->Points, 0.5);
    const EvalTopic* s2 = s1->next;
    EXPECT_EQ(s2->NCorr, 3);
    EXPECT_EQ(s2->NFibCorr, 1);
    EXPECT_EQ(s2->next->NFibCorr, 1);
    FreeRollUpList(list);

    // Subsection 202 has no record and comes out as zeros, which leaves section 2 with the same
    // figures as 201.
    Cells node = Read(RollUpSubsectSubtreeForStudent(f.map, f.instance, 3, 2));
    EXPECT_EQ(node.ids, (std::vector<int>{2, 201, 202}));
    EXPECT_EQ(node.right, (std::vector<int>{3, 3, 0}));
    EXPECT_EQ(node.wrong, (std::vector<int>{2, 2, 0}));
}

// The subtree's own cell made alone (a page of every pupil) is the first cell
// of the pupil's subtree roll-up, figure for figure, on a topic map and on a
// section map, for a pupil with records and one without.
TEST(RollUps, ASubtreesOwnCellAloneIsItsRollUpsFirstCell)
{
    // Pupil 7 has topic 100 in two sections, so node 10 has to add over sections as well as over
    // children: 2 + 0 + 1 = 3 right and 0 + 1 + 1 = 2 wrong.
    RollUpFixture topics;
    zembrik::Topic* root = Node(1, 1);
    InsertExamTreeMapRootSorted(topics.map, root);
    zembrik::Topic* course = Node(10, 2);
    AppendTopicChild(root, course);
    AppendTopicChild(course, Node(100, 3));
    AppendTopicChild(course, Node(101, 3));
    EvalSect* r = topics.studentSection(7, 1);
    RollUpFixture::Topic(r, 100, 2, 0);
    RollUpFixture::Topic(r, 101, 0, 1);
    // The tail is the cell of topic 101 appended just before; it gives NOpen and Points values
    // other than zero to compare.
    r->topics.tail->NOpen = 1;
    r->topics.tail->Points = 0.25;
    RollUpFixture::Topic(topics.studentSection(7, 2), 100, 1, 1);

    RollUpFixture sections;
    InsertExamTreeMapRootSorted(sections.map, Node(1, 1, 10));
    zembrik::Topic* second = Node(2, 1, 10);
    InsertExamTreeMapRootSorted(sections.map, second);
    InsertTopicChildSorted(second, Node(202, 2));
    InsertTopicChildSorted(second, Node(201, 2));
    EvalSect* plain = sections.studentSection(7, 1);
    plain->Correct = 6;
    plain->Wrong = 2;
    plain->Empty = 1;
    EvalSect* split = sections.studentSection(7, 2);
    for (const int id : {201, 202}) {
        EvalSubSect* cell = NewEvalSubSect();
        cell->ID = id;
        // 201 gets 2 right and 202 gets 3, so section 2 sums to 5 and the three nodes can be told
        // apart by their figures.
        cell->NCorr = id - 199;
        cell->NEmpty = 1;
        AppendEvalSectSubSect(split, cell);
    }

    const struct Case {
        const char* name;
        // Held by reference, since a copied fixture would carry the same raw pointers and both
        // destructors would free them.
        RollUpFixture& f;
        bool topics;
        std::vector<int> nodes;
    } cases[] = {{"topics", topics, true, {1, 10, 100, 101}}, {"sections", sections, false, {1, 2, 201, 202}}};
    for (const Case& c : cases)
        for (const int pupil : {7, 8})
            for (const int id : c.nodes) {
                SCOPED_TRACE(std::string(c.name) + " pupil " + std::to_string(pupil) + " node " + std::to_string(id));
                // Null for pupil 8, who has no record; the roll-up and the single-cell function
                // both receive that null and must agree on the result.
                const Eval* eval = FindEval(c.f.instance, pupil);
                RollUpList* list = c.topics ? RollUpTopicSubtreeForStudent(c.f.map, eval, id)
                                            : RollUpSubsectSubtreeForStudent(c.f.map, eval, id);
                ASSERT_NE(list->cells.head, nullptr);
                // Copied before the list is freed. Only the figures are used after that, as the
                // copied next pointer no longer leads anywhere valid.
                const EvalTopic want = *list->cells.head;
                FreeRollUpList(list);
                const zembrik::Topic* node = FindTopicNodeInList(c.f.map->firstRoot, id);
                ASSERT_NE(node, nullptr);
                const EvalTopic got =
                    c.topics ? TopicSubtreeCellForStudent(*node, eval) : SubsectSubtreeCellForStudent(*node, eval);
                EXPECT_EQ(got.TopicID, want.TopicID);
                EXPECT_EQ(std::vector<int>({got.NCorr, got.NWrong, got.NEmpty, got.NFibCorr, got.NFibWrong,
                                            got.NFibEmpty, got.NOpen}),
                          std::vector<int>({want.NCorr, want.NWrong, want.NEmpty, want.NFibCorr, want.NFibWrong,
                                            want.NFibEmpty, want.NOpen}));
                EXPECT_EQ(got.Points, want.Points);
            }
}

} // namespace
} // namespace zembrik
