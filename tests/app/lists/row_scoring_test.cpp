#include "lists/row_scoring.h"

#include "app/support/lists_fixture.h"

#include "model/record_copies.h"
#include "model/ui_text_format.h"
#include "scoring/coefficient_files.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

namespace zembrik {
namespace {

using test::AddEssay;
using test::AddFib;
using test::AddInstance;
using test::AddSheet;
using test::AddSheetFib;
using test::MakeExam;

TEST(RowScoring, CountsNetAndScoreByKind)
{
    // 20 questions: 10 right, 4 wrong ('?' among them), 6 blank.
    const std::u16string key = u"ABCDEABCDEABCDEABCDE";
    const std::u16string sheet = u"ABCDEABCDEBA?B______";
    struct Case {
        int evaluation, numWpt;
        double net, score;
        const char* scoreText;
    } cases[] = {
        {13, 4, 9.0, 45.0, "45.00"},  // net 10 - 4/4; 9 * 100 / 20
        {13, 0, 10.0, 50.0, "50.00"}, // no penalty
        // Grade-level without course weights: no scale to form, so the
        // sheet's own net share, not 0 for everyone.
        {12, 3, 10.0 - 4.0 / 3, (10.0 - 4.0 / 3) * 100 / 20, "43.33"},
    };
    for (const Case& c : cases) {
        auto exam = MakeExam(c.evaluation, c.numWpt, {20}, {key});
        Scan* s = AddSheet(AddInstance(exam.get(), 1), 5, 1, sheet);
        const SheetTally t = ScoreSheet(exam.get(), s, {});
        ASSERT_TRUE(t.scored);
        EXPECT_EQ(t.R, 10);
        EXPECT_EQ(t.W, 4);
        EXPECT_EQ(t.B, 6);
        EXPECT_EQ(t.N, 20);
        EXPECT_NEAR(t.net, c.net, 1e-9) << c.evaluation;
        EXPECT_NEAR(t.score, c.score, 1e-9) << c.evaluation;
        const ResultCells cells = ResultColumnTexts(*exam, t);
        EXPECT_EQ(cells.cells[0], u"10");
        EXPECT_EQ(cells.cells[1], u"4");
        EXPECT_EQ(cells.cells[2], u"6");
        EXPECT_EQ(cells.cells[3], u""); // no open-ended questions
        EXPECT_EQ(cells.cells[5], std::u16string(c.scoreText, c.scoreText + std::strlen(c.scoreText)));
    }
}

// The result columns read as their formats write them, for every kind's
// score format: padded to its width, rounded half to even at the last
// decimal, negative, negative zero, huge, and not a number.
TEST(RowScoring, ResultColumnsReadAsTheirFormatsWriteThem)
{
    struct Kind {
        int evaluation;
        const char16_t* format;
    } kinds[] = {{1, u"%7.4f"}, {8, u"%7.4f"}, {0, u"%7.3f"}, {13, u"%4.2f"}};
    const double scores[] = {0.0,
                             -0.0,
                             5.0,
                             45.125,
                             45.135,
                             -3.5,
                             0.00005,
                             99.99949999,
                             1234567.891,
                             1e20,
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::infinity()};
    for (const Kind& k : kinds) {
        auto exam = MakeExam(k.evaluation, 4, {5}, {u"ABCDE"});
        for (double score : scores) {
            SheetTally t;
            t.R = 12;
            t.FR = 3;
            t.W = 4;
            t.FW = 1;
            t.B = 0;
            t.score = score;
            const ResultCells cells = ResultColumnTexts(*exam, t);
            EXPECT_EQ(cells.cells[0], u"15");
            EXPECT_EQ(cells.cells[1], u"5");
            EXPECT_EQ(cells.cells[2], u"0");
            EXPECT_EQ(cells.cells[5], FormatUiText(k.format, {score})) << k.evaluation << " " << score;
        }
    }
}

TEST(RowScoring, CancelledQuestionsByKind)
{
    // Question 2 cancelled; the sheet answers the other four right.
    const std::u16string key = u"A*CDE";
    const std::u16string sheet = u"ABCDE";
    struct Case {
        int evaluation;
        int right, n;
    } cases[] = {
        {13, 4, 4},                        // counted nowhere: N shrinks
        {0, 4, 4},  {12, 4, 4}, {2, 5, 5}, // national: counted right
        {9, 5, 5},  {4, 5, 5},
    };
    for (const Case& c : cases) {
        auto exam = MakeExam(c.evaluation, 4, {5}, {key});
        Scan* s = AddSheet(AddInstance(exam.get(), 1), 5, 1, sheet);
        const SheetTally t = ScoreSheet(exam.get(), s, {}, true);
        EXPECT_EQ(t.R, c.right) << c.evaluation;
        EXPECT_EQ(t.N, c.n) << c.evaluation;
        EXPECT_EQ(t.marks[1].verdict.kind, c.n == 5 ? Verdict::Right : Verdict::Cancelled) << c.evaluation;
    }
}

TEST(RowScoring, EveryQuestionCancelledScoresZero)
{
    auto exam = MakeExam(13, 4, {3}, {u"***"});
    Scan* s = AddSheet(AddInstance(exam.get(), 1), 5, 1, u"ABC");
    const SheetTally t = ScoreSheet(exam.get(), s, {});
    ASSERT_TRUE(t.scored);
    EXPECT_EQ(t.N, 0);
    EXPECT_EQ(t.score, 0.0);
    EXPECT_EQ(ResultColumnTexts(*exam, t).cells[5], u"0.00");
}

// Scoring a row only reads: the sheet keeps the booklet it was read with.
TEST(RowScoring, BookletZeroIsDetectedWithoutBeingStoredAndAMissingKeyScoresNothing)
{
    auto exam = MakeExam(13, 0, {4}, {u"AAAA", u"BBBB"});
    ExamInstance* i = AddInstance(exam.get(), 1);
    Scan* s = AddSheet(i, 5, 0, u"BBBA");
    const SheetTally t = ScoreSheet(exam.get(), s, {});
    EXPECT_EQ(s->Set, 0);
    EXPECT_EQ(t.key, exam->answerKeys.head->next);
    EXPECT_EQ(t.R, 3);

    Scan* other = AddSheet(i, 6, 3, u"AAAA");
    EXPECT_FALSE(ScoreSheet(exam.get(), other, {}).scored);
}

TEST(RowScoring, FillInAndOpenEndedItems)
{
    // Section 1: q1 fill-in, q2 open-ended, q3 plain; section 2: two plain.
    auto exam = MakeExam(13, 0, {3, 2}, {u"ABCDE"});
    AddFib(exam.get(), 1, 1, "42");
    AddEssay(exam.get(), 1, 2);
    struct Case {
        const char* fibAnswer; // null: none on the sheet
        char16_t essayMark;
        int fr, fw, fb;
        double points;
    } cases[] = {
        {"42", u'A', 1, 0, 0, 1.0},
        {"17", u'B', 0, 1, 0, 0.75},
        {"   ", u'E', 0, 0, 1, 0.0},
        {nullptr, u'_', 0, 0, 1, 0.0},
    };
    for (const Case& c : cases) {
        ExamInstance* i = AddInstance(exam.get(), 1);
        std::u16string answers = u"_?CDE";
        answers[1] = c.essayMark;
        Scan* s = AddSheet(i, 5, 1, answers);
        if (c.fibAnswer != nullptr) AddSheetFib(s, 1, 1, c.fibAnswer);
        const SheetTally t = ScoreSheet(exam.get(), s, {}, true);
        SCOPED_TRACE(c.fibAnswer != nullptr ? c.fibAnswer : "none");
        // The list's row, scored without marks, counts the items alike.
        const RowScoringInputs inputs;
        const SheetTally row = SheetListScorer(exam.get(), inputs).score(s);
        EXPECT_EQ(std::tie(row.R, row.W, row.B, row.FR, row.FW, row.FB, row.E, row.N),
                  std::tie(t.R, t.W, t.B, t.FR, t.FW, t.FB, t.E, t.N));
        EXPECT_NEAR(row.P, t.P, 1e-9);
        EXPECT_EQ(row.sectionNets, t.sectionNets);
        EXPECT_DOUBLE_EQ(row.score, t.score);
        EXPECT_EQ(t.FR, c.fr);
        EXPECT_EQ(t.FW, c.fw);
        EXPECT_EQ(t.FB, c.fb);
        EXPECT_EQ(t.E, 1);
        EXPECT_NEAR(t.P, c.points, 1e-9);
        EXPECT_EQ(t.R, 3);
        EXPECT_EQ(t.N, 5);
        EXPECT_NEAR(t.net, 3 + c.fr + c.points, 1e-9);
        EXPECT_NEAR(t.sectionNets[1], 1 + c.fr + c.points, 1e-9);
        EXPECT_EQ(t.sectionCounts[1], 3);
        EXPECT_EQ(t.sectionCounts[2], 2);
        EXPECT_EQ(t.marks[1].credit, static_cast<int>(c.points * 100));
        EXPECT_EQ(ResultColumnTexts(*exam, t).cells[3], u"1");
    }
}

TEST(RowScoring, OpenEndedCreditCountsInTheNetShareAsInTheReports)
{
    // Kind 0 without weights, one wrong in four costing a quarter: the
    // open-ended question is one of N and its credit is part of the net.
    auto exam = MakeExam(0, 4, {4}, {u"AAA3"});
    AddEssay(exam.get(), 1, 4, "100,50,25,10,0");
    ExamInstance* i = AddInstance(exam.get(), 1);
    struct Case {
        const char16_t* answers;
        double net, score;
    } cases[] = {
        {u"AAAC", 3.25, 81.25},
        {u"AAAE", 3.0, 75.0},
        {u"AABA", 3.0 - 0.25, 68.75},
    };
    int sid = 1;
    for (const Case& c : cases) {
        Scan* s = AddSheet(i, sid++, 1, c.answers);
        const SheetTally t = ScoreSheet(exam.get(), s, {});
        EXPECT_EQ(t.N, 4);
        EXPECT_DOUBLE_EQ(t.net, c.net);
        EXPECT_DOUBLE_EQ(t.score, c.score);
    }
}

TEST(RowScoring, GradeLevelRowsFollowEveryChangeOfTheSittingAndTheExam)
{
    // One set of inputs for every row, as a list keeps it: the norms it
    // keeps between rows never outlive a change.
    auto exam = MakeExam(12, 4, {4, 4}, {u"ABCDABCD"});
    for (Section* s = exam->sections.head; s != nullptr; s = s->next) s->ScholarshipWeight = 2;
    ExamInstance* i = AddInstance(exam.get(), 1);
    Scan* first = AddSheet(i, 1, 1, u"ABCDAB__");
    Scan* second = AddSheet(i, 2, 1, u"ABDDBBCD");
    AddSheet(i, 3, 1, u"_BC_ABCA");
    const RowScoringInputs kept;
    auto agrees = [&](const char* what) {
        EXPECT_DOUBLE_EQ(ScoreSheet(exam.get(), first, kept).score, ScoreSheet(exam.get(), first, {}).score) << what;
    };
    agrees("first rows");
    second->Answers = u"________";
    ++i->Revision;
    agrees("a sheet changed");
    AddSheet(i, 4, 1, u"ABCDABCD");
    agrees("a sheet added");
    // The exam as its editor applies a changed copy of it.
    auto edit = [&](const std::function<void(Exam&)>& change) {
        const TopicMapBuilder noMap = [](Exam*) -> ExamTreeMap* { return nullptr; };
        std::unique_ptr<Exam, void (*)(Exam*)> copy(NewExam(), FreeExam);
        CopyExam(copy.get(), exam.get(), noMap);
        change(*copy);
        CopyExam(exam.get(), copy.get(), noMap);
    };
    edit([](Exam& e) { e.answerKeys.head->Answers = u"ABCDABCC"; });
    agrees("the key changed");
    edit([](Exam& e) { e.sections.head->ScholarshipWeight = 5; });
    agrees("a course weight changed");
}

TEST(RowScoring, ScoreFormatsFollowTheKind)
{
    // Width and decimals; the composite kinds score 0 or -1 without tables.
    struct Case {
        int evaluation;
        std::size_t width, decimals;
    } cases[] = {{0, 7, 3}, {13, 5, 2}, {1, 7, 4}, {8, 7, 4}, {2, 4, 2}, {5, 4, 2}};
    for (const Case& c : cases) {
        auto exam = MakeExam(c.evaluation, 0, {4}, {u"ABCD"});
        Scan* s = AddSheet(AddInstance(exam.get(), 1), 5, 1, u"ABC_");
        const SheetTally t = ScoreSheet(exam.get(), s, {});
        const std::u16string text = ResultColumnTexts(*exam, t).cells[5];
        EXPECT_GE(text.size(), c.width) << c.evaluation;
        EXPECT_EQ(text.size() - text.find(u'.') - 1, c.decimals) << c.evaluation;
        EXPECT_EQ(ResultColumnTexts(*exam, t).cells[4], u"3.00") << c.evaluation;
    }
    auto weighted = MakeExam(0, 0, {4}, {u"ABCD"});
    Scan* s = AddSheet(AddInstance(weighted.get(), 1), 5, 1, u"ABC_");
    EXPECT_EQ(ResultColumnTexts(*weighted, ScoreSheet(weighted.get(), s, {})).cells[5], u" 75.000");
}

// Four tests of 4 whose booklet B swaps booklet A's question 2 (test 1) and
// 6 (test 2).
ExamPtr SwappedTwoBookletExam(int kind, const std::u16string& key)
{
    std::u16string keyB = key;
    std::swap(keyB[1], keyB[5]);
    auto exam = MakeExam(kind, 4, {4, 4, 4, 4}, {key, keyB});
    AnswerKey* b = exam->answerKeys.head->next;
    b->OEs = 1;
    for (int p = 0; p < 16; ++p) b->Order[p] = p == 1 ? 5 : p == 5 ? 1 : p;
    return exam;
}

TEST(RowScoring, ABookletBRowCountsEachAnswerInItsBookletAQuestionsSection)
{
    // TYT of four tests of 4: booklet B swaps booklet A's question 2 (test 1)
    // and 6 (test 2). The twins answer every question of booklet A alike;
    // the marks stay in each sheet's own order.
    CoefficientTables tables;
    LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
    auto exam = SwappedTwoBookletExam(9, u"ABCDABCDABCDABCD");
    const std::u16string twin = u"AB_DA_C_ABCDABCD";
    std::u16string inB = twin;
    std::swap(inB[1], inB[5]);
    ExamInstance* instance = AddInstance(exam.get(), 1);
    const SheetTally a = ScoreSheet(exam.get(), AddSheet(instance, 1, 1, twin), {&tables}, true);
    const SheetTally t = ScoreSheet(exam.get(), AddSheet(instance, 2, 2, inB), {&tables}, true);
    EXPECT_EQ(t.sectionNets, a.sectionNets);
    EXPECT_EQ(t.sectionCounts, a.sectionCounts);
    EXPECT_DOUBLE_EQ(t.score, a.score);
    ASSERT_EQ(t.marks.size(), 16u);
    EXPECT_EQ(t.marks[1].answer, u'_') << "the mark of the sheet's own second place";
    EXPECT_EQ(t.marks[5].answer, u'B');
}

// One scorer over a list's sheets gives each sheet the figures it gets alone:
// a sheet without a key first, two booklets with a cancelled question and a
// swapped order, every kind of scoring.
TEST(RowScoring, AListScorerAgreesWithScoringEachSheetAlone)
{
    CoefficientTables tables;
    LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
    const std::vector<std::pair<int, std::u16string>> sheets = {
        {3, u"ABCDABCDABCDABCD"}, {1, u"ABCDABCDABCD____"}, {2, u"AB_DA_C_ABCDABCD"},
        {1, u"DCBADCBADCBA?BCD"}, {2, u"ABCDABCDABCDABCD"}, {0, u"ABCDABCDABCDABCD"},
    };
    for (int kind : {13, 0, 1, 12, 9}) {
        auto exam = SwappedTwoBookletExam(kind, u"AB*DABCDABCDABCD");
        ExamInstance* instance = AddInstance(exam.get(), 1);
        std::vector<Scan*> scans;
        scans.reserve(sheets.size());
        for (const auto& [booklet, answers] : sheets)
            scans.push_back(AddSheet(instance, static_cast<int>(scans.size()) + 1, booklet, answers));
        const RowScoringInputs inputs{&tables};
        SheetListScorer scorer(exam.get(), inputs);
        std::vector<SheetTally> listed;
        listed.reserve(scans.size());
        for (Scan* sheet : scans) listed.push_back(scorer.score(sheet, true));
        // The student list scores without marks: the generic kinds take the
        // counts from the scorer's own records.
        SheetListScorer rows(exam.get(), inputs);
        std::vector<SheetTally> shown;
        shown.reserve(scans.size());
        for (Scan* sheet : scans) shown.push_back(rows.score(sheet));
        for (std::size_t i = 0; i < scans.size(); ++i) {
            const SheetTally alone = ScoreSheet(exam.get(), scans[i], inputs, true);
            for (const SheetTally* t : {&listed[i], &shown[i]}) {
                const std::string what = std::to_string(kind) + "/" + std::to_string(i) +
                                         (t == &shown[i] ? " without marks" : " with marks");
                ASSERT_EQ(t->scored, alone.scored) << what;
                EXPECT_EQ(std::tie(t->R, t->W, t->B, t->FR, t->FW, t->FB, t->E, t->N),
                          std::tie(alone.R, alone.W, alone.B, alone.FR, alone.FW, alone.FB, alone.E, alone.N))
                    << what;
                EXPECT_EQ(t->sectionNets, alone.sectionNets) << what;
                EXPECT_EQ(t->sectionCounts, alone.sectionCounts) << what;
                EXPECT_DOUBLE_EQ(t->net, alone.net) << what;
                EXPECT_DOUBLE_EQ(t->score, alone.score) << what;
            }
            const SheetTally& t = listed[i];
            ASSERT_EQ(t.marks.size(), alone.marks.size()) << kind << "/" << i;
            for (std::size_t q = 0; q < t.marks.size(); ++q)
                EXPECT_EQ(t.marks[q].verdict.kind, alone.marks[q].verdict.kind)
                    << kind << "/" << i << " question " << q;
        }
        EXPECT_FALSE(listed[0].scored);
        EXPECT_TRUE(listed[1].scored);
    }
}

} // namespace
} // namespace zembrik
