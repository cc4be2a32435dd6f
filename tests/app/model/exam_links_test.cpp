/*
 * Checks how an exam's booklet keys, sections and subsections are kept in step: copying links and
 * weights from booklet A, sharing out cancelled weights, counting, renumbering and lookup. A key
 * is one run of positions that the sections divide in list order by their NumQS, so the order in
 * which a test adds sections decides which letters belong to which. An asterisk in the letters
 * marks a cancelled question. Each test fills an ExamHolder, calls the function under test on its
 * exam and reads the result through the pointers it kept.
 */
#include "model/exam_links.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrik {
namespace {

// Owns one exam and frees it at the end of the scope, so the pointers its helpers return are valid
// only as long as the holder.
struct ExamHolder {
    Exam* e = NewExam();
    ~ExamHolder() { FreeExam(e); }

    Section* section(int id, int questions)
    {
        Section* s = NewSection();
        s->SectionID = id;
        s->NumQS = questions;
        return AppendSection(e, s);
    }
    AnswerKey* key(const char* answers, int section = 1)
    {
        AnswerKey* k = NewAnswerKey();
        k->Answers.setUtf8(answers);
        k->Len = static_cast<int>(k->Answers.size());
        k->Section = section;
        // Numbers booklets by order of creation across sections, so the first key added is booklet
        // A and the second B.
        k->Set = e->answerKeys.count + 1;
        AppendAnswerKey(e, k);
        return k;
    }
    static SubSect* subsection(Section* s, int id)
    {
        SubSect* sub = NewSubSect();
        sub->ID = id;
        AppendSubSect(s, sub);
        return sub;
    }
};

std::vector<double> Weights(const AnswerKey* k, int n) { return std::vector<double>(k->Qweights, k->Qweights + n); }

TEST(ExamLinks, ValidQuestionsCountTheUncancelledPositionsOfBookletA)
{
    ExamHolder h;
    Section* first = h.section(1, 3);
    Section* allCancelled = h.section(2, 2);
    Section* last = h.section(3, 2);
    // Sections of 3, 2 and 2 questions cut this into "A*C", "**" and "DE", leaving 2, 0 and 2
    // valid questions.
    h.key("A*C**DE");
    h.key("*******"); // only booklet A counts
    CountValidQuestionsPerSection(h.e);
    EXPECT_EQ(first->ValidQS, 2);
    EXPECT_EQ(allCancelled->ValidQS, 0);
    EXPECT_EQ(last->ValidQS, 2);

    ExamHolder keyless;
    Section* s = keyless.section(1, 4);
    // A stale value, so that the reset to 0 without a key can be seen.
    s->ValidQS = 9;
    CountValidQuestionsPerSection(keyless.e);
    EXPECT_EQ(s->ValidQS, 0);
}

TEST(ExamLinks, SubsectionLinksFollowTheOrderMapOrThePositionAndRecountSubsections)
{
    for (int suc : {0, 1}) {
        ExamHolder h;
        Section* s = h.section(1, 3);
        h.subsection(s, 101);
        h.subsection(s, 102);
        h.e->SUC = suc;
        AnswerKey* a = h.key("ABC");
        a->SEs = 1;
        a->Subsects[0] = 101;
        a->Subsects[1] = 102;
        a->Subsects[2] = 102;
        AnswerKey* b = h.key("CA*");
        // With SUC 0, position 0 of B takes A's link at 2, which is 102, and position 1 takes A's
        // at 0, which is 101. With SUC 1 the map is ignored and each position takes A's link at
        // the same position: 101, 102.
        b->Order[0] = 2;
        b->Order[1] = 0;
        b->Order[2] = 1;
        AnswerKey* otherSet = h.key("ABC", 2);

        CopySubsectLinksFromBookletA(h.e);
        EXPECT_EQ(b->SEs, 1);
        if (suc == 0) {
            EXPECT_EQ(b->Subsects[0], 102);
            EXPECT_EQ(b->Subsects[1], 101);
        } else {
            EXPECT_EQ(b->Subsects[0], 101);
            EXPECT_EQ(b->Subsects[1], 102);
        }
        EXPECT_EQ(b->Subsects[2], 0) << "cancelled in booklet B";
        EXPECT_EQ(otherSet->SEs, 0);
        // Counted from booklet A, which links 101 once and 102 twice. B's links would give one
        // each.
        EXPECT_EQ(s->subsections.head->NumQS, 1);
        EXPECT_EQ(s->subsections.tail->NumQS, 2);
    }
}

TEST(ExamLinks, WeightsAreCopiedAndCancelledOnesClearedUnlessNational)
{
    for (int evaluation : {0, 2}) {
        ExamHolder h;
        h.section(1, 3);
        h.e->Evaluation = static_cast<std::int8_t>(evaluation);
        AnswerKey* a = h.key("A*C");
        a->QWs = 1;
        a->Qweights[0] = 1.0;
        a->Qweights[1] = 2.0;
        a->Qweights[2] = 3.0;
        AnswerKey* b = h.key("ABC");
        b->Order[0] = 2;
        b->Order[1] = 1;
        b->Order[2] = 0;
        CopyQuestionWeightsFromBookletA(h.e);
        EXPECT_EQ(b->QWs, 1);
        // B's middle question is not cancelled and gets 2.0 even in the run where A's own entry is
        // cleared, so the copy has to read A's weight before the clearing.
        EXPECT_EQ(Weights(b, 3), (std::vector<double>{3.0, 2.0, 1.0}));
        EXPECT_EQ(a->Qweights[1], evaluation == 0 ? 0.0 : 2.0);
    }
}

TEST(ExamLinks, TopicLinksAreNotCopiedWhenBookletsAreIndependent)
{
    ExamHolder h;
    h.section(1, 2);
    h.e->SUC = 1;
    AnswerKey* a = h.key("AB");
    a->TEs = 1;
    a->Topics[0] = 7;
    AnswerKey* b = h.key("BA");
    b->Topics[0] = 3;
    CopyTopicLinksFromBookletA(h.e);
    EXPECT_EQ(b->TEs, 0);
    EXPECT_EQ(b->Topics[0], 3);

    // Clearing covers each booklet, including B, whose flag was already 0 while its array still
    // held a topic.
    ClearQuestionTopicLinks(h.e);
    EXPECT_EQ(a->TEs, 0);
    EXPECT_EQ(a->Topics[0], 0);
    EXPECT_EQ(b->Topics[0], 0);
}

TEST(ExamLinks, CancelledWeightsAreSharedOverTheSection)
{
    struct Case {
        const char* name;
        const char* answers;
        std::vector<double> weights;
        std::vector<double> expected;
    };
    // The cancelled weight is divided by the number of questions left and added to each that has a
    // weight: 1 / 3 makes 4 / 3 in the first case. In the last case 2 is divided by 3, yet the
    // question weighing 0 stays at 0, so its share of 2 / 3 is not handed out.
    const Case cases[] = {
        {"one of four", "A*CD", {1, 1, 1, 1}, {4.0 / 3, 0, 4.0 / 3, 4.0 / 3}},
        {"all cancelled", "**", {1, 2}, {0, 0}},
        {"weightless cancelled", "*BC", {0, 1, 1}, {0, 1, 1}},
        {"zero weight counts in the divisor", "*BCD", {2, 0, 2, 2}, {0, 0, 2 + 2.0 / 3, 2 + 2.0 / 3}},
    };
    for (const Case& c : cases) {
        ExamHolder h;
        const int n = static_cast<int>(c.weights.size());
        h.section(1, n);
        AnswerKey* k = h.key(c.answers);
        k->QWs = 1;
        std::copy(c.weights.begin(), c.weights.end(), k->Qweights);
        // Has no cancelled letter, so its weights must come through unchanged.
        AnswerKey* untouched = h.key("ABCD");
        untouched->QWs = 1;
        std::copy(c.weights.begin(), c.weights.end(), untouched->Qweights);

        ShareCancelledQuestionWeights(h.e);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(k->Qweights[i], c.expected[i], 1e-12) << c.name << " " << i;
        EXPECT_EQ(Weights(untouched, n), c.weights) << c.name;
        // The first call set the cancelled weights to 0, so a repeat finds nothing left to share
        // and must not raise the others again.
        ShareCancelledQuestionWeights(h.e);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(k->Qweights[i], c.expected[i], 1e-12) << c.name << " again";
    }
}

TEST(ExamLinks, SharingStaysWithinEachSection)
{
    ExamHolder h;
    h.section(1, 2);
    h.section(2, 2);
    AnswerKey* k = h.key("A*CD");
    k->QWs = 1;
    std::fill_n(k->Qweights, 4, 1.0);
    ShareCancelledQuestionWeights(h.e);
    // The cancelled weight goes to the one question left in section 1, giving 1 + 1 = 2; section 2
    // is not touched.
    EXPECT_EQ(Weights(k, 4), (std::vector<double>{2, 0, 1, 1}));
}

TEST(ExamLinks, RenumberingSubsectionsDropsLinksToVanishedOnes)
{
    ExamHolder h;
    h.section(1, 1);
    Section* third = h.section(3, 4);
    for (int id : {11, 12, 13, 14}) h.subsection(third, id);
    AnswerKey* k = h.key("ABCD");
    k->SEs = 1;
    // Renumbering yields section * 100 + position, so 301 to 304, and returns the next free ID
    // 305. Link 302 matches a new ID and stays, 307 belongs to section 3 but has no subsection and
    // is cleared.
    k->Subsects[0] = 302;
    k->Subsects[1] = 307;
    k->Subsects[2] = 905;
    k->Subsects[3] = 0;
    EXPECT_EQ(RenumberSubsections(h.e, third), 305);
    std::vector<int> ids;
    for (SubSect* s = third->subsections.head; s != nullptr; s = s->next) ids.push_back(s->ID);
    EXPECT_EQ(ids, (std::vector<int>{301, 302, 303, 304}));
    EXPECT_EQ(k->Subsects[0], 302);
    EXPECT_EQ(k->Subsects[1], 0);
    EXPECT_EQ(k->Subsects[2], 905) << "no section 9: the link stays";
}

TEST(ExamLinks, SubsectionMapNodesCarryTheirCountsInIdOrder)
{
    ExamHolder h;
    // Sections and subsections are added with the higher ID first, so the ascending order in the
    // map has to come from the builder.
    Section* second = h.section(2, 2);
    Section* first = h.section(1, 2);
    h.subsection(first, 102);
    h.subsection(first, 101);
    AnswerKey* a = h.key("ABCD");
    a->SEs = 1;
    a->Subsects[0] = 101;
    a->Subsects[1] = 101;
    a->Subsects[2] = 102;
    (void)second;
    ExamTreeMap* map = BuildSubsectionMap(h.e);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->firstRoot->ID, 1);
    EXPECT_EQ(map->firstRoot->next->ID, 2);
    EXPECT_EQ(map->firstRoot->firstChild->ID, 101);
    EXPECT_EQ(first->subsections.tail->NumQS, 2) << "recounted from booklet 1";
    // The map is separate from the exam and the holder does not free it.
    FreeExamTreeMap(map);
}

TEST(ExamLinks, FindersTakeTheFirstMatch)
{
    ExamHolder h;
    h.section(4, 1);
    // Two sections share ID 5 and the earlier one must be found.
    Section* dup = h.section(5, 1);
    h.section(5, 2);
    EXPECT_EQ(FindSectionById(h.e, 5), dup);
    EXPECT_EQ(FindSectionById(h.e, 6), nullptr);
    Fib* f = NewFib();
    f->Section = 5;
    f->Index = 2;
    AppendFibQuestion(h.e, f);
    EXPECT_EQ(FindFibQuestion(h.e, 5, 2), f);
    // The arguments are section, then index; swapped, they match nothing.
    EXPECT_EQ(FindFibQuestion(h.e, 2, 5), nullptr);
    EXPECT_EQ(FindEssayQuestion(h.e, 5, 2), nullptr);
}

} // namespace
} // namespace zembrik
