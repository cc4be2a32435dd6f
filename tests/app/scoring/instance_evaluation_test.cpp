/*
 * Runs the scoring code on small in-memory exams and checks the keys, the statistics and a
 * student's result list it leaves behind. The tests build on a ScoringFixture, whose exam, lists,
 * clock and context the calls share. A run is made either directly through EvaluateExamInstance or
 * by EnsureStudentStatisticsFresh and CollectStudentExamResults when the figures are stale.
 * Results are read from an Eval's section list, whose first node stands for the whole exam.
 * EnsureStudentStatisticsFresh returns 1 after making a run and 0 when the figures still stood, so
 * the freshness tests call it twice.
 */
#include "scoring/instance_evaluation.h"

#include "model/exam_lookups.h"
#include "model/record_copies.h"
#include "scoring/coefficient_files.h"
#include "scoring_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace zembrik {
namespace {

using testing::Answers;
using testing::ScoringFixture;

// Booklet B gets its topic and subsection links through its order: position 0 is booklet A's
// question 2 and takes topic 9, while position 2 is A's cancelled question 1 and takes 0.
TEST(EvaluateExamInstance, PreparesTheKeysBeforeScoring)
{
    ScoringFixture f;
    Section* s = f.section(1, 3);
    SubSect* sub = NewSubSect();
    sub->ID = 101;
    AppendSubSect(s, sub);
    AnswerKey* a = f.key("A*C");
    a->TEs = 1;
    a->SEs = 1;
    for (int i = 0; i < 3; ++i) {
        a->Topics[i] = 7 + i;
        a->Subsects[i] = 101;
    }
    AnswerKey* b = f.key("CAB");
    b->Order[0] = 2;
    b->Order[1] = 0;
    b->Order[2] = 1; // booklet A's cancelled question
    f.addClass(10, 1);
    // The first and third answers match the key and the second falls on the cancelled question, so
    // two right answers are expected from three letters.
    f.sitter(1, 10, "AAC");
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);

    EXPECT_EQ(s->ValidQS, 2);
    // Booklet A keeps the links of its cancelled question for the day the
    // cancel is undone; it belongs to no topic or subsection meanwhile.
    EXPECT_EQ(a->Topics[1], 8);
    EXPECT_EQ(a->Subsects[1], 101);
    // The link to topic 8 is still stored, so the lookup itself has to pass over cancelled
    // questions.
    EXPECT_TRUE(QuestionsOfTopic(f.exam, 8, 1).empty());
    EXPECT_EQ(b->TEs, 1);
    EXPECT_EQ(b->Topics[0], 9);
    EXPECT_EQ(b->Topics[2], 0) << "maps to a question cancelled in booklet A";
    EXPECT_EQ(b->Subsects[2], 0);
    EXPECT_EQ(sub->NumQS, 2);
    EXPECT_EQ(FindEval(f.instance, 1)->sections.head->Correct, 2);
}

// Nobody sits this exam, so the run has just the keys to prepare.
TEST(EvaluateExamInstance, NationalKeysKeepTheirCancelledLinks)
{
    ScoringFixture f;
    f.exam->Evaluation = 9;
    f.section(1, 2);
    AnswerKey* a = f.key("A*");
    a->TEs = 1;
    a->Topics[1] = 4;
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    EXPECT_EQ(a->Topics[1], 4);
}

TEST(EvaluateExamInstance, GradeLevelKindGoesToItsOwnEngine)
{
    ScoringFixture f;
    f.section(1, 2);
    f.key("AB");
    f.addClass(10, 1);
    f.sitter(1, 10, "AB");
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    ASSERT_FALSE(f.instance->evals.empty());
    f.exam->Evaluation = 12;
    f.exam->sections.head->ScholarshipWeight = 1;
    f.sitter(2, 10, "B_");
    EXPECT_EQ(EvaluateExamInstance(f.exam, f.instance, 0, f.context), 1);
    // Two results, not three: the second run replaces pupil 1's earlier result instead of adding
    // another.
    ASSERT_EQ(f.instance->evals.count, 2);
    // Pupil 1 has both answers right; pupil 2 has one wrong and one empty.
    EXPECT_DOUBLE_EQ(FindEval(f.instance, 1)->sections.head->SBS, 500.0);
    EXPECT_DOUBLE_EQ(FindEval(f.instance, 2)->sections.head->SBS, 100.0);
}

TEST(StatisticsFreshness, AChangeInTheSecondOfTheRunStillCounts)
{
    ScoringFixture f;
    f.section(1, 2);
    f.key("AB");
    f.addClass(10, 1);
    Student* s = f.student(1, 10);
    f.sheet(1, "AB");
    MarkInstanceChanged(f.instance, f.context);
    EXPECT_EQ(f.instance->LastModified, f.clockValue);
    // No run has been made yet, so the first call makes one; the second finds nothing changed
    // since.
    EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, s, f.context), 1);
    EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, s, f.context), 0);

    // Same second: the timestamps alone could not tell.
    f.instance->scans.head->Answers.setUtf8("B_");
    MarkInstanceChanged(f.instance, f.context);
    EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, s, f.context), 1);
    // Against the key AB the sheet now has a wrong first answer and an empty second; the old count
    // of 2 would show here if the run had been skipped.
    EXPECT_EQ(FindEval(f.instance, 1)->sections.head->Correct, 0);
}

// If a missing result counted as stale, every look at such a student would evaluate the whole
// instance again. The second call must therefore return 0 for him as well.
TEST(StatisticsFreshness, AStudentTheRunLeftOutForcesNoRerun)
{
    ScoringFixture f;
    f.section(1, 2);
    f.key("AB");
    f.addClass(10, 1);
    f.addClass(11, 1, 9);
    Student* outsider = f.student(2, 11);
    f.sitter(1, 10, "AB");
    f.sheet(2, "AB");
    EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, outsider, f.context), 1);
    EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, outsider, f.context), 0);
}

// Statistics read from a file say nothing of the roster or the definition
// they were made from: they are made once before they are read, whatever
// their timestamps say.
TEST(StatisticsFreshness, StatisticsReadFromAFileAreMadeAgainOnce)
{
    ScoringFixture f;
    f.section(1, 2);
    f.key("AB");
    f.addClass(10, 1);
    Student* s = f.student(1, 10);
    f.sheet(1, "AB");
    EvaluateExamInstance(f.exam, f.instance, 0, f.context);
    // As after a load: no run of this session, timestamps that look fresh.
    f.instance->EvaluatedRevision = 0;
    // Set to the clock's present value so that the timestamp gives no cause for a run; the zeroed
    // EvaluatedRevision alone has to force it.
    f.instance->LastModified = static_cast<std::uint32_t>(f.clockValue);
    EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, s, f.context), 1);
    EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, s, f.context), 0);
}

// Each input of a run, changed through the model's own functions, makes
// the statistics stale, and the figures read afterwards are those of a run
// made from the inputs as they are now.
TEST(StatisticsFreshness, AChangeOfAnyInputMakesThemAgain)
{
    // The exam as an editor applies a changed copy of it.
    auto edited = [](ScoringFixture& f, const std::function<void(Exam&)>& change) {
        std::unique_ptr<Exam, void (*)(Exam*)> copy(NewExam(), FreeExam);
        const TopicMapBuilder noMap = [](Exam*) -> ExamTreeMap* { return nullptr; };
        CopyExam(copy.get(), f.exam, noMap);
        change(*copy);
        // The change reaches f.exam only through CopyExam, so that call has to make the statistics
        // stale. The tests go on using f.instance, so copying over an exam must leave its instance
        // in place.
        CopyExam(f.exam, copy.get(), noMap);
    };
    struct Case {
        const char* what;
        std::function<void(ScoringFixture&)> change;
    };
    const Case cases[] = {
        {"pupil moved to another class",
         [](ScoringFixture& f) {
             std::unique_ptr<Student, void (*)(Student*)> copy(NewStudent(), FreeStudent);
             CopyStudentValues(copy.get(), FindStudent(f.lists, 1));
             // Pupil 1 no longer stands behind pupil 2, who has three right answers to his two, so
             // his class rank changes.
             copy->CID = 12;
             CopyStudentValues(FindStudent(f.lists, 1), copy.get());
         }},
        {"pupil of a read sheet added to his class", [](ScoringFixture& f) { f.student(4, 10); }},
        {"key changed",
         [&](ScoringFixture& f) { edited(f, [](Exam& e) { e.answerKeys.head->Answers.setUtf8("AACD"); }); }},
        {"question cancelled",
         [&](ScoringFixture& f) { edited(f, [](Exam& e) { e.answerKeys.head->Answers.setUtf8("A*CD"); }); }},
        {"weights changed",
         [&](ScoringFixture& f) {
             edited(f, [](Exam& e) {
                 e.sections.head->Weight = 1;
                 AnswerKey* a = e.answerKeys.head;
                 a->QWs = 1;
                 // With weights 3, 1, 1, 1 his two right answers are worth 4 of 6 instead of 2 of
                 // 4.
                 a->Qweights[0] = 3;
                 a->Qweights[1] = a->Qweights[2] = a->Qweights[3] = 1;
             });
         }},
    };
    // The first pupil's class rank and whole-exam score.
    auto figures = [](const ScoringFixture& f) {
        const EvalSect& whole = *FindEval(f.instance, 1)->sections.head;
        // The pair holds values, not references, so a copy taken earlier stays good when a later
        // run replaces the Eval records.
        return std::pair{whole.ClassOrder, whole.Score[0]};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoringFixture f;
        f.section(1, 4);
        f.key("ABCD");
        f.addClass(10, 1);
        f.addClass(11, 1);
        f.addClass(12, 1);
        f.sitter(1, 10, "AB__");
        f.sitter(2, 10, "ABC_");
        f.sitter(3, 11, "ABCD");
        // This sheet has no student record yet. The case that adds student 4 to class 10 puts his
        // four right answers ahead of pupil 1's two.
        f.sheet(4, "ABCD");
        Student* first = FindStudent(f.lists, 1);
        EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, first, f.context), 1);
        EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, first, f.context), 0);
        const auto before = figures(f);

        c.change(f);
        first = FindStudent(f.lists, 1);
        EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, first, f.context), 1);
        EXPECT_EQ(EnsureStudentStatisticsFresh(f.exam, f.instance, first, f.context), 0);
        const auto shown = figures(f);
        EXPECT_NE(shown, before) << "the change changes his figures";
        // A full run made now must give the same figures, which shows that the rerun used the
        // changed inputs and not a mix of old and new.
        EvaluateExamInstance(f.exam, f.instance, 0, f.context);
        EXPECT_EQ(shown, figures(f));
    }
}

// Entries are numbered as the lists are walked, Exams before MyExams, and order holds entry
// numbers by rising CTS. Entries 0, 1 and 2 have the times 300, 100 and 200, so order is 1, 2, 0.
TEST(CollectStudentExamResults, OrdersTheInstancesByCreation)
{
    ScoringFixture f;
    f.addClass(10, 1);
    Student* s = f.student(1, 10);
    auto exam = [&](RecordList<Exam>& list, int evaluation, const std::vector<std::uint32_t>& created) {
        Exam* e = NewExam();
        e->GradeID = 10;
        e->Evaluation = static_cast<std::int8_t>(evaluation);
        Section* sec = NewSection();
        sec->SectionID = 1;
        sec->NumQS = 1;
        AppendSection(e, sec);
        AnswerKey* k = NewAnswerKey();
        k->Answers.setUtf8("A");
        k->Len = 1;
        k->Set = 1;
        AppendAnswerKey(e, k);
        for (std::uint32_t cts : created) {
            ExamInstance* i = NewExamInstance();
            i->CTS = cts;
            Scan* sheet = NewScan();
            sheet->SID = 1;
            sheet->Answers.setUtf8("A");
            AppendScan(i, sheet);
            AppendExamInstance(e, i);
        }
        LinkAtTail(list, e);
        return e;
    };
    Exam* catalogue = exam(f.lists.Exams, 0, {300, 100});
    Exam* own = exam(f.lists.MyExams, 12, {200});
    Exam* deleted = exam(f.lists.Exams, 0, {50});
    // Its instance has time 50, so counting it would spoil both the total of 3 and the first place
    // in the order.
    deleted->DeletedFromInternet = 1;

    StudentExamResults out;
    ASSERT_EQ(CollectStudentExamResults(s, out, 255, f.lists, f.context), 3);
    EXPECT_EQ(out.exams[0], catalogue);
    EXPECT_EQ(out.exams[2], own);
    EXPECT_EQ(out.ownFlags[2], 1);
    EXPECT_EQ(out.order[0], 1);
    EXPECT_EQ(out.order[1], 2);
    EXPECT_EQ(out.order[2], 0);
    EXPECT_NE(out.evals[0], nullptr) << "stale instances are evaluated first";
    ASSERT_NE(out.evals[2], nullptr) << "the grade-level instance is evaluated too";
    EXPECT_EQ(out.evals[2]->sections.head->Correct, 1);

    // With 255 the kinds 0 and 12 both came through; 12 keeps just the exam of that kind. The same
    // out is filled again, so nothing of the previous call may remain in it.
    EXPECT_EQ(CollectStudentExamResults(s, out, 12, f.lists, f.context), 1);
    EXPECT_EQ(out.exams[0], own);

    Student* classless = f.student(9, 99);
    EXPECT_EQ(CollectStudentExamResults(classless, out, 255, f.lists, f.context), 0);

    // No cap on the entries: 120 more sittings, made newest first.
    std::vector<std::uint32_t> many;
    for (std::uint32_t t = 1000; t > 880; --t) many.push_back(t);
    exam(f.lists.Exams, 0, many);
    ASSERT_EQ(CollectStudentExamResults(s, out, 255, f.lists, f.context), 123);
    // The new exam's instances become entries 2 to 121, with times 1000 down to 881, and the own
    // exam moves to entry 122. By time that gives 100 (1), 200 (122), 300 (0), 881 (121), 882
    // (120), and entry 2 with time 1000 comes last.
    const std::vector<int> oldestFirst{1, 122, 0, 121, 120};
    EXPECT_EQ(std::vector<int>(out.order.begin(), out.order.begin() + 5), oldestFirst);
    EXPECT_EQ(out.order.back(), 2);
    EXPECT_EQ(out.exams[122], own);
}

// Booklet B puts booklet A's question 6 (section 2) in the place of its
// question 2 (section 1) and the other way round, and reverses section 3.
// Twins give the same answer to every question of booklet A.
struct CrossingBooklet : ScoringFixture {
    explicit CrossingBooklet(int kind)
    {
        exam->Evaluation = static_cast<std::int8_t>(kind);
        exam->NumWPT = 4;
        if (kind == 9) LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
        for (int id = 1; id <= 4; ++id) {
            Section* s = section(id, 4);
            s->ScholarshipWeight = id;
            for (int sub = 1; sub <= 2; ++sub) {
                SubSect* x = NewSubSect();
                x->ID = id * 100 + sub;
                AppendSubSect(s, x);
            }
        }
        const std::string letters = "ABCDABCDABCDABCD";
        AnswerKey* a = key(letters);
        a->TEs = 1;
        a->SEs = 1;
        for (int q = 0; q < 16; ++q) {
            a->Topics[q] = 50 + q % 3;
            // Each section has two subsections of two questions: q = 5 gives (5 / 4 + 1) * 100 + 1
            // / 2 + 1 = 201.
            a->Subsects[q] = (q / 4 + 1) * 100 + (q % 4) / 2 + 1;
        }
        int order[16];
        for (int p = 0; p < 16; ++p) order[p] = p;
        // order[p] is booklet A's question at B's position p, both counted from 0, so the swap of
        // 1 and 5 crosses a section border while the reversal below stays within section 3.
        std::swap(order[1], order[5]);
        std::reverse(order + 8, order + 12);
        std::string b(16, ' ');
        for (int p = 0; p < 16; ++p) b[p] = letters[order[p]];
        AnswerKey* k = key(b);
        k->OEs = 1;
        std::copy(order, order + 16, k->Order);
        addClass(10, 1);
        // Question 2 right and question 6 wrong: the swap shows in both sections.
        const std::string twin = "AB_DACBA_BCACB_D";
        std::string inB(16, ' ');
        // Counted by position, this sheet would have 2 right and 1 wrong in section 1, and 2 right
        // and 2 wrong in section 2. Carried back to booklet A's questions it has 3 and 0, then 1
        // and 3, like its twin.
        for (int p = 0; p < 16; ++p) inB[p] = twin[order[p]];
        sitter(1, 10, twin);
        sitter(2, 10, inB)->Set = 2;
        sitter(3, 10, "ABCDABCDABCDABCD");
    }
};

// Keyed by ID so that lists holding the same cells in a different order compare equal. The key's
// member is passed in because the two cell types name it differently.
template <class Cell>
std::map<int, std::array<int, 3>> CountsById(const ChildList<Cell>& cells, int Cell::*id)
{
    std::map<int, std::array<int, 3>> out;
    for (const Cell* c = cells.head; c != nullptr; c = c->next) out[c->*id] = {c->NCorr, c->NWrong, c->NEmpty};
    return out;
}

TEST(EvaluateExamInstance, ABookletBSheetCountsEachAnswerInItsBookletAQuestionsSection)
{
    for (int kind : {0, 1, 12, 9}) {
        SCOPED_TRACE(kind);
        CrossingBooklet f(kind);
        EvaluateExamInstance(f.exam, f.instance, 0, f.context);
        const EvalSect* a = FindEval(f.instance, 1)->sections.head;
        const EvalSect* b = FindEval(f.instance, 2)->sections.head;
        for (int position = 0; a != nullptr && b != nullptr; ++position, a = a->next, b = b->next) {
            SCOPED_TRACE(position);
            EXPECT_EQ(std::tuple(b->Correct, b->Wrong, b->Empty), std::tuple(a->Correct, a->Wrong, a->Empty));
            EXPECT_DOUBLE_EQ(b->Net, a->Net);
            EXPECT_DOUBLE_EQ(b->Score[0], a->Score[0]);
            EXPECT_EQ(CountsById(b->subsects, &EvalSubSect::ID), CountsById(a->subsects, &EvalSubSect::ID));
            EXPECT_EQ(CountsById(b->topics, &EvalTopic::TopicID), CountsById(a->topics, &EvalTopic::TopicID));
        }
        // The loop stops at the shorter list, so both pointers must be null for the two results to
        // have equally many sections.
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
}

} // namespace
} // namespace zembrik
