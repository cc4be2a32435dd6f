/*
 * Builds small exams and checks what the pre-save rules say about them. In most tests a table row
 * sets up sections, key and evaluation kind, ValidateExamForSave walks the finished exam, and the
 * returned SaveCheck carries a kind plus the details that belong to it, such as a section id, a
 * booklet or the found and expected numbers. Because one exam could break several rules, each
 * failing row is shaped so that the rule under test is the one that speaks. BookletOrdersFit and
 * UpdateSaveButtons are tested beside it, the latter against a ListRegistry that holds the stored
 * exams.
 */
#include "editors/exam_save_rules.h"

#include "editor_fixtures.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::MakeExam;

TEST(ExamSaveRules, EvaluationKindsNeedTheirSectionCounts)
{
    // Each pair of rows for a kind brackets its rule from both sides: kind 1 fails with 4 sections
    // and passes with 6, kind 3 passes with 2 and fails with 3. The message number differs per
    // kind, so a row also proves that the text fits the kind and not merely that the save was
    // refused.
    struct Case {
        int kind, sections;
        SaveCheck::Kind result;
        int message;
    } cases[] = {
        {0, 3, SaveCheck::Passed, 0},
        {1, 4, SaveCheck::SectionCountForKind, 57},
        {1, 6, SaveCheck::Passed, 0},
        {2, 3, SaveCheck::SectionCountForKind, 95},
        {2, 4, SaveCheck::Passed, 0},
        {3, 2, SaveCheck::Passed, 0},
        {3, 3, SaveCheck::SectionCountForKind, 96},
        {4, 2, SaveCheck::SectionCountForKind, 97},
        {5, 3, SaveCheck::SectionCountForKind, 98},
        {6, 1, SaveCheck::SectionCountForKind, 99},
        {7, 2, SaveCheck::SectionCountForKind, 100},
        {8, 4, SaveCheck::SectionCountForKind, 101},
        {8, 3, SaveCheck::Passed, 0},
        {9, 5, SaveCheck::SectionCountForKind, 107},
        {10, 1, SaveCheck::SectionCountForKind, 109},
        {11, 2, SaveCheck::SectionCountForKind, 110},
        {12, 8, SaveCheck::Passed, 0},
    };
    for (const Case& c : cases) {
        // The exam starts without sections or a key, and the loop below appends as many sections
        // as the row asks for. Ten questions each keep clear of the empty-section and too-long
        // rules, and with no key there is no total to compare, which leaves the section count as
        // the one thing that can fail.
        auto exam = MakeExam({}, u"");
        for (int i = 1; i <= c.sections; ++i) {
            Section* s = NewSection();
            s->SectionID = i;
            s->NumQS = 10;
            AppendSection(exam.get(), s);
        }
        exam->Evaluation = static_cast<std::int8_t>(c.kind);
        const SaveCheck r = ValidateExamForSave(*exam);
        EXPECT_EQ(r.kind, c.result) << "kind " << c.kind;
        EXPECT_EQ(r.message, c.message) << "kind " << c.kind;
    }
}

TEST(ExamSaveRules, ASectionOverOneHundredSixtyQuestionsIsNamed)
{
    // Sections 2 and 3 are both over the limit, and the first one in order is named. The exam
    // below with a single section of 160 shows that the limit itself still passes.
    auto exam = MakeExam({20, 161, 170}, u"");
    const SaveCheck r = ValidateExamForSave(*exam);
    EXPECT_EQ(r.kind, SaveCheck::SectionTooLong);
    EXPECT_EQ(r.sectionId, 2);
    EXPECT_TRUE(ValidateExamForSave(*MakeExam({160}, u"")));
}

TEST(ExamSaveRules, WeightedKeysNeedOneWeightlessQuestionPerCancelledOne)
{
    // The key "A*B" has one cancelled question, so exactly one weight must be zero. {0.5, 0.0,
    // 0.5} has one and passes, {0.5, 0.25, 0.25} has none and {0.0, 0.0, 1.0} has two, so both are
    // refused. The sum is 1 in each row and therefore can't be the cause.
    struct Case {
        int kind;
        std::vector<double> weights;
        bool passes;
    } cases[] = {
        {0, {0.5, 0.0, 0.5}, true},
        {0, {0.5, 0.25, 0.25}, false},
        {0, {0.0, 0.0, 1.0}, false},
        {12, {0.5, 0.25, 0.25}, true}, // only kind 0 is checked
    };
    for (const Case& c : cases) {
        auto exam = MakeExam({3}, u"A*B");
        AnswerKey* a = exam->answerKeys.head;
        a->QWs = 1;
        for (std::size_t i = 0; i < c.weights.size(); ++i) a->Qweights[i] = c.weights[i];
        exam->Evaluation = static_cast<std::int8_t>(c.kind);
        EXPECT_EQ(static_cast<bool>(ValidateExamForSave(*exam)), c.passes) << c.weights[1];
    }
}

TEST(ExamSaveRules, StoreButtonsFollowBookletAsKey)
{
    // The registry is empty at first, so no exam can be found as stored and "apply" has to stay
    // off until the record with the same EID is appended further down.
    ListRegistry lists;
    auto fresh = MakeExam({1}, u"");
    EXPECT_FALSE(UpdateSaveButtons(lists, *fresh, false).create);
    auto keyed = MakeExam({2}, u"AB");
    // A new exam never gets "Uygula".
    EXPECT_TRUE(UpdateSaveButtons(lists, *keyed, false).create);
    EXPECT_FALSE(UpdateSaveButtons(lists, *keyed, false).apply);

    Exam* stored = NewExam();
    stored->EID = 7;
    AppendMyExam(lists, stored);
    // Taking over the id of the stored exam is the single change between the two "apply" checks;
    // the key and the questions stay as they were.
    keyed->EID = 7;
    EXPECT_TRUE(UpdateSaveButtons(lists, *keyed, false).apply);
    // Emptying booklet A's key takes both buttons away, even though the id still matches a stored
    // exam.
    WriteBookletAKey(keyed.get(), u"");
    const SaveButtons empty = UpdateSaveButtons(lists, *keyed, true);
    EXPECT_FALSE(empty.apply);
    EXPECT_FALSE(empty.create);
}

TEST(ExamSaveRules, StoredBookletOrdersMustBeOrderingsOfBookletA)
{
    // Appends one more booklet to the exam. Len is taken from the list, so a row can give an order
    // that is shorter or longer than booklet A's three questions.
    auto keyOf = [](Exam* exam, int set, std::initializer_list<int> order, int oes = 1) {
        AnswerKey* k = NewAnswerKey();
        k->Set = set;
        k->OEs = oes;
        k->Len = static_cast<int>(order.size());
        int i = 0;
        for (int q : order) k->Order[i++] = q;
        AppendAnswerKey(exam, k);
    };
    // Orders are zero-based: {2, 0, 1} uses each of A's three positions once and fits, while {2,
    // 2, 1} repeats one and {0, 1, 5} points past the end. The last row would fail on both length
    // and repetition, yet passes because with suc 1 the booklet has a key of its own and its order
    // doesn't count.
    struct Case {
        const char* what;
        std::initializer_list<int> order;
        int oes, suc;
        bool fits;
    } cases[] = {
        {"a permutation", {2, 0, 1}, 1, 0, true},       {"a question twice", {2, 2, 1}, 1, 0, false},
        {"shorter than A", {1, 0}, 1, 0, false},        {"longer than A", {3, 2, 1, 0}, 1, 0, false},
        {"outside A", {0, 1, 5}, 1, 0, false},          {"no order map", {0, 1, 2}, 0, 0, false},
        {"independent keys", {0, 0, 0, 0}, 0, 1, true},
    };
    for (const Case& c : cases) {
        auto exam = MakeExam({3}, u"ABC", c.suc);
        keyOf(exam.get(), 2, c.order, c.oes);
        EXPECT_EQ(BookletOrdersFit(*exam), c.fits) << c.what;
    }
    // Booklet A alone has no other order to compare and passes.
    EXPECT_TRUE(BookletOrdersFit(*MakeExam({3}, u"ABC")));
}

TEST(ExamSaveRules, CountsMustAddUpToBookletAsKeyAndNoSectionIsEmpty)
{
    // On a mismatch, found is the sum of the section counts and expected the length of the key: 4
    // + 10 + 5 gives 19 against 25 letters. The section reported is the last one. In the row {5,
    // 0} the sum does match the five letters, so it is the empty section itself that is refused.
    struct Case {
        const char* what;
        std::initializer_list<int> counts;
        std::u16string_view key;
        SaveCheck::Kind result;
        int sectionId, found, expected;
    } cases[] = {
        {"counts fit", {10, 10, 5}, u"ABCDEABCDEABCDEABCDEABCDE", SaveCheck::Passed, 0, 0, 0},
        {"a count typed without Enter",
         {4, 10, 5},
         u"ABCDEABCDEABCDEABCDEABCDE",
         SaveCheck::CountsDoNotFitKey,
         3,
         19,
         25},
        {"150 questions for 5 letters", {50, 50, 50}, u"ABCDE", SaveCheck::CountsDoNotFitKey, 3, 150, 5},
        {"an empty section", {5, 0}, u"ABCDE", SaveCheck::EmptySection, 2, 0, 0},
        // Without a key there is nothing to compare (nor to store).
        {"no key yet", {5, 5}, u"", SaveCheck::Passed, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto exam = MakeExam(c.counts, c.key);
        const SaveCheck r = ValidateExamForSave(*exam);
        EXPECT_EQ(r.kind, c.result) << c.what;
        EXPECT_EQ(r.sectionId, c.sectionId) << c.what;
        EXPECT_EQ(r.found, c.found) << c.what;
        EXPECT_EQ(r.expected, c.expected) << c.what;
    }
}

TEST(ExamSaveRules, IndependentBookletKeysFitBookletA)
{
    // Booklets are numbered from A = 1, so B is 2 and D is 4. What found means depends on the
    // result: for BookletKeyLength it is the length of the offending key, for BookletKindDiffers
    // the one-based question, as in "AB3DE" against "EDCBA", where question 3 is open-ended in A
    // and a letter in B.
    struct Case {
        const char* what;
        std::u16string_view a, b, c, d;
        int readBooklet; // a sheet read with this booklet, 0 none
        int suc;
        SaveCheck::Kind result;
        int booklet, found;
    } cases[] = {
        {"all fit", u"ABCDE", u"EDCBA", u"", u"", 0, 1, SaveCheck::Passed, 0, 0},
        {"B of 2 letters", u"ABCDEABCDE", u"AB", u"", u"", 0, 1, SaveCheck::BookletKeyLength, 2, 2},
        {"D of 15 letters", u"ABCDEABCDE", u"EDCBAEDCBA", u"EDCBAEDCBA", u"ABCDEABCDEABCDE", 0, 1,
         SaveCheck::BookletKeyLength, 4, 15},
        {"C empty while D is typed", u"ABCDE", u"EDCBA", u"", u"EDCBA", 0, 1, SaveCheck::BookletKeyEmpty, 3, 0},
        {"B empty while a sheet of B was read", u"ABCDE", u"", u"", u"", 2, 1, SaveCheck::BookletKeyEmpty, 2, 0},
        {"C empty and not in use", u"ABCDE", u"EDCBA", u"", u"", 1, 1, SaveCheck::Passed, 0, 0},
        {"open-ended in A, a letter in B", u"AB3DE", u"EDCBA", u"", u"", 0, 1, SaveCheck::BookletKindDiffers, 2, 3},
        {"a letter in A, fill-in in C", u"ABCDE", u"EDCBA", u"ED1BA", u"", 0, 1, SaveCheck::BookletKindDiffers, 3, 3},
        {"numeric fill-in in A, verbal in B", u"1BCDE", u"2DCBA", u"", u"", 0, 1, SaveCheck::BookletKindDiffers, 2, 1},
        {"kinds kept, letters moved", u"A1B3*", u"B1A3C", u"", u"", 0, 1, SaveCheck::Passed, 0, 0},
        // Relation mode: the orders decide (BookletOrdersFit).
        {"relation mode", u"ABCDE", u"AB", u"", u"", 0, 0, SaveCheck::Passed, 0, 0},
    };
    for (const Case& c : cases) {
        auto exam = MakeExam({static_cast<int>(c.a.size())}, c.a, 1);
        std::u16string_view others[] = {c.b, c.c, c.d};
        // Sets 2 to 4 take entries 0 to 2 of the array. Unused booklets are written as empty keys
        // too, which is how the rows for an empty B or C come about.
        for (int set = 2; set <= 4; ++set) WriteOtherBookletKey(exam.get(), set, others[set - 2]);
        exam->SUC = c.suc;
        // A booklet counts as used once a sheet was read with it, so the row for B needs a scan
        // hanging below an exam instance. In the row that reads booklet 1, C stays unused and may
        // be empty.
        if (c.readBooklet != 0) {
            ExamInstance* instance = NewExamInstance();
            AppendExamInstance(exam.get(), instance);
            Scan* sheet = NewScan();
            sheet->Set = c.readBooklet;
            AppendScan(instance, sheet);
        }
        const SaveCheck r = ValidateExamForSave(*exam);
        EXPECT_EQ(r.kind, c.result) << c.what;
        if (c.result == SaveCheck::Passed) continue;
        EXPECT_EQ(r.booklet, c.booklet) << c.what;
        EXPECT_EQ(r.found, c.found) << c.what;
    }
}

} // namespace
} // namespace zembrik
