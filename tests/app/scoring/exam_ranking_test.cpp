/*
 * Checks the ordering of students by their average score over several exams. A small builder fills
 * exams with ready-made results, so no sheets are scored here; the ranking looks up each exam by
 * id and by an own-or-catalogue flag, averages the results it finds and writes positions in the
 * student array, lowest average first. It can work straight from the registry or from an index
 * built once and reused for several sections.
 */
#include "scoring/exam_ranking.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zembrik {
namespace {

// Exams whose instances hold given scores: {sid: {whole, section 5}}.
struct Exams {
    ListRegistry lists;

    Exams() { lists.followsUseMySchoolInfo = false; }

    // Values take the section ids 0, 5, 10 and so on, so {60, 1} means 60 for the whole exam and 1
    // for section 5. The map hands out students in ascending id order, which fixes who comes first
    // in the list.
    ExamInstance* instance(Exam* exam, const std::map<int, std::vector<double>>& scores)
    {
        ExamInstance* i = NewExamInstance();
        for (const auto& [sid, values] : scores) {
            Eval* e = NewEval();
            e->SID = sid;
            int id = 0;
            for (double v : values) {
                EvalSect* r = NewEvalSect();
                r->SectionID = id;
                r->Score = v;
                AppendEvalSect(e, r);
                id += 5;
            }
            AppendEval(i, e);
        }
        AppendExamInstance(exam, i);
        return i;
    }

    // Own and catalogue exams go into separate lists, so the same id may be used once in each.
    Exam* exam(int eid, bool own)
    {
        Exam* e = NewExam();
        e->EID = eid;
        if (own)
            AppendMyExam(lists, e);
        else
            AppendExam(lists, e);
        return e;
    }
};

TEST(RankStudentsAcrossExams, AveragesOnlyTheExamsWithAResult)
{
    Exams x;
    x.instance(x.exam(1, false), {{10, {60.0, 1.0}}, {11, {90.0, 9.0}}});
    x.instance(x.exam(2, true), {{10, {80.0, 3.0}}, {11, {10.0, 4.0}}, {12, {20.0}}});
    Exam* third = x.exam(3, false);
    x.instance(third, {{11, {50.0, 2.0}}});
    // A later instance of an exam does not count.
    x.instance(third, {{10, {100.0, 100.0}}, {12, {100.0, 100.0}}});

    const int ids[] = {1, 2, 3, 4};
    const int own[] = {0, 1, 0, 0}; // 4 is no exam
    const int students[] = {10, 11, 12, 13};
    // Filled with -1 so that a slot the call leaves alone would show.
    int order[4] = {-1, -1, -1, -1};
    // Averages: 10 -> 70 over two, 11 -> 50 over three, 12 -> 20, 13 -> 0.
    ASSERT_EQ(RankStudentsAcrossExams(x.lists, ids, own, students, order, 0), 4);
    // The output holds indexes into the student array, not student ids, from the lowest average to
    // the highest: 3 stands for student 13.
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 1);
    EXPECT_EQ(order[3], 0);
    // Section key 5: 10 -> 2, 11 -> 5, 12 has no such record -> 0.
    ASSERT_EQ(RankStudentsAcrossExams(x.lists, ids, own, students, order, 5), 4);
    // Student 10 has (1 + 3) / 2 = 2 and student 11 has (9 + 4 + 2) / 3 = 5.
    EXPECT_EQ(order[3], 1);
    EXPECT_EQ(order[2], 0);
    // Students 12 and 13 tie at the bottom, and the order between equals is left open.
    EXPECT_TRUE((order[0] == 2 && order[1] == 3) || (order[0] == 3 && order[1] == 2));
}

// A national -1 (does not qualify) is no result: it leaves the average, and a
// student without any result sorts below every score. In other kinds -1 is a
// score like any other.
TEST(RankStudentsAcrossExams, ANationalNoResultIsLeftOut)
{
    Exams x;
    Exam* tyt = x.exam(1, false);
    // The kind makes the difference: 9 and 10 are national, while the third exam keeps its default
    // kind.
    tyt->Evaluation = 9;
    Exam* ayt = x.exam(2, false);
    ayt->Evaluation = 10;
    Exam* own = x.exam(3, true);
    x.instance(tyt, {{10, {-1.0}}, {11, {200.0}}, {12, {-1.0}}, {14, {150.0}}});
    x.instance(ayt, {{10, {300.0}}, {11, {200.0}}, {12, {-1.0}}, {14, {-1.0}}});
    x.instance(own, {{15, {-1.0}}});
    const int ids[] = {1, 2, 3};
    const int flags[] = {0, 0, 1};
    // 10 -> 300, 11 -> 200, 12 -> none, 13 -> no sheet, 14 -> 150, 15 -> -1.
    const int students[] = {10, 11, 12, 13, 14, 15};
    int order[6] = {};
    ASSERT_EQ(RankStudentsAcrossExams(x.lists, ids, flags, students, order, 0), 6);
    const std::vector<int> none(order, order + 2);
    EXPECT_TRUE((none == std::vector<int>{2, 3}) || (none == std::vector<int>{3, 2}));
    // Student 15's real score of -1 ranks above the two without a result, so a missing result
    // cannot be told apart by value alone and must sort below any score.
    EXPECT_EQ(order[2], 5);
    // Student 14 keeps 150 because his -1 is dropped; averaged in, it would pull him down to 74.5.
    EXPECT_EQ(order[3], 4);
    EXPECT_EQ(order[4], 1);
    EXPECT_EQ(order[5], 0);
}

TEST(RankStudentsAcrossExams, OwnFlagChoosesTheList)
{
    // Both lists hold an exam with id 7 and opposite scores, so a lookup in the wrong list would
    // turn the order round.
    Exams x;
    x.instance(x.exam(7, true), {{1, {10.0}}, {2, {30.0}}});
    x.instance(x.exam(7, false), {{1, {50.0}}, {2, {20.0}}});
    const int ids[] = {7};
    const int students[] = {1, 2};
    int order[2] = {};
    const int own[] = {1};
    RankStudentsAcrossExams(x.lists, ids, own, students, order, 0);
    EXPECT_EQ(order[1], 1);
    const int catalogue[] = {0};
    RankStudentsAcrossExams(x.lists, ids, catalogue, students, order, 0);
    EXPECT_EQ(order[1], 0);
}

// One index serves every section of a build; a student's first sheet in an
// instance counts, a repeated one does not.
TEST(RankStudentsAcrossExams, OneIndexServesEverySectionWithTheFirstSheet)
{
    Exams x;
    ExamInstance* first = x.instance(x.exam(1, false), {{10, {40.0, 8.0}}, {11, {70.0, 2.0}}});
    x.instance(x.exam(2, false), {{10, {50.0, 6.0}}, {11, {30.0, 7.0}}});
    Eval* again = NewEval();
    again->SID = 10;
    for (int id : {0, 5}) {
        EvalSect* r = NewEvalSect();
        r->SectionID = id;
        r->Score = 100.0;
        AppendEvalSect(again, r);
    }
    // Appended behind the student's first result, which is therefore the one that counts.
    AppendEval(first, again);

    const int ids[] = {1, 2, 9}; // 9 is no exam
    const int own[] = {0, 0, 0};
    const ExamRankingIndex index(x.lists, ids, own);
    EXPECT_EQ(index.examCount(), 2u);
    // Looked up by the exam's position in `ids`, not by its id. The unknown id 9 keeps position 2,
    // where any search finds nothing.
    EXPECT_EQ(index.find(0, 10), first->evals.head);
    EXPECT_EQ(index.find(1, 12), nullptr);
    EXPECT_EQ(index.find(2, 10), nullptr);

    const int students[] = {10, 11, 12};
    // Averages: section 0: 10 -> 45 (70 were the repeat counted), 11 -> 50,
    // 12 -> 0; section 5: 10 -> 7, 11 -> 4.5, 12 -> 0.
    const struct {
        int section;
        std::vector<int> order;
    } cases[] = {{0, {2, 0, 1}}, {5, {2, 1, 0}}};
    for (const auto& c : cases) {
        // The ranking from the shared index must agree with the one made directly from the
        // registry.
        std::vector<int> order(3, -1), fresh(3, -1);
        ASSERT_EQ(RankStudentsAcrossExams(index, students, order, c.section), 3);
        EXPECT_EQ(order, c.order) << "section " << c.section;
        ASSERT_EQ(RankStudentsAcrossExams(x.lists, ids, own, students, fresh, c.section), 3);
        EXPECT_EQ(fresh, c.order) << "section " << c.section;
    }
}

TEST(RankStudentsAcrossExams, NoStudentsOrNoExams)
{
    Exams x;
    const int ids[] = {1};
    const int own[] = {0};
    int order[1] = {-1};
    EXPECT_EQ(RankStudentsAcrossExams(x.lists, ids, own, {}, order, 0), 0);
    // With no students the output is not written at all.
    EXPECT_EQ(order[0], -1);
    const int students[] = {4};
    // Without exams a student is still placed, since he simply has no result.
    EXPECT_EQ(RankStudentsAcrossExams(x.lists, {}, {}, students, order, 0), 1);
    EXPECT_EQ(order[0], 0);
}

} // namespace
} // namespace zembrik
