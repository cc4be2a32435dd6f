// The answer reports' pages: header clicks and school lists, the
// difficulty page with its orders, bars and groups, the exam statistics,
// the question detail's groups and messages, and every drill-down.

#include "app/support/answer_fixture.h"

#include "report_model/answer_list_frames.h"
#include "report_model/difficulty_frames.h"
#include "report_model/frame_rules.h"
#include "report_model/item_frames.h"
#include "report_model/item_stats.h"

#include "model/exam_lookups.h"
#include "model/record_copies.h"
#include "model/utf.h"
#include "scoring/sheet_scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zembrik {
namespace {

// The texts are installed before the data is generated, and TearDown undoes both in reverse.
// GoogleTest runs TearDown even when the assertion in SetUp fails, so the shared lists and text
// tables are not left filled for the next test.
struct AnswerPages : ::testing::Test {
    std::shared_ptr<TextTableSet> texts;
    AnswerData d;

    void SetUp() override
    {
        texts = InstallAnswerTexts();
        d = GenerateAnswerData();
        ASSERT_NE(d.apart, nullptr);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
};

// ---- answer list headers

TEST_F(AnswerPages, HeaderLettersMarkersAndTheQuestionAClickAsksFor)
{
    // The apart exam's second section follows one of 60 questions.
    const AnswerChunk chunk{1, 15, 2, 60, 0};
    // The chunk reads first column 1, last column 15, section 2, 60 questions before it, and
    // booklet 0 for the list that isn't split by booklet. The zero-based question under column n
    // is therefore 60 + n - 1.
    const FrameModel cls = FillClassTextFrame(d.apart, 3, ReportRequest{}, 0, 0, chunk, u"Sosyal");
    const FrameModel school = FillSchoolTextFrame(d.apart, 1, ReportRequest{}, 0, 0, chunk, u"Sosyal");
    EXPECT_EQ(cls.h, 58);
    EXPECT_EQ(cls.objectName, Cat("CT", d.apart->EID, "_3_1_2_0"));
    // A click adds the chunk's base to the column number: column 7 gives 60 + 7 = 67 and column 15
    // gives 75. Column 16 lies past the chunk, so its label is hidden and the click answers 0,
    // which stands for no question.
    EXPECT_EQ(HeaderClickQuestion(cls, d.apart, 7), 67);
    EXPECT_EQ(HeaderClickQuestion(school, d.apart, 15), 75);
    EXPECT_FALSE(cls.item("QL16")->visible);
    EXPECT_EQ(HeaderClickQuestion(cls, d.apart, 16), 0);
    // Position 61 is an open-ended item: "AU" in both forms.
    EXPECT_EQ(cls.item("QA2")->caption, u"AU");
    EXPECT_EQ(school.item("QA2")->caption, u"AU");
    const AnswerKey& a = *d.apart->answerKeys.head;
    const FrameModel first = FillSchoolTextFrame(d.apart, 1, ReportRequest{}, 0, 0, AnswerChunk{1, 25, 1, 0, 0}, u"T");
    const FrameModel firstClass =
        FillClassTextFrame(d.apart, 1, ReportRequest{}, 0, 0, AnswerChunk{1, 25, 1, 0, 0}, u"T");
    // Column n shows question n here because the base is 0; q is the same question's zero-based
    // position in the key. The cancelled test has to come first, since a fill-in or open-ended
    // question may be cancelled too and then shows "*".
    for (int n = 1; n <= 25; ++n) {
        const int q = n - 1;
        const FrameItem* qa = first.item(Cat("QA", n));
        SCOPED_TRACE(n);
        EXPECT_EQ(first.item(Cat("QL", n))->caption, Utf8ToUtf16(std::to_string(n)));
        if (a.Answers.buf[q] == u'*') {
            EXPECT_EQ(qa->caption, u"*");
            EXPECT_FALSE(qa->enabled);
            EXPECT_EQ(HeaderClickQuestion(first, d.apart, n), 0);
        } else if (FindFibQuestionByNumber(d.apart, q) != nullptr) {
            // The two header forms word a fill-in question differently, "BD" in the school list
            // and "AU" in the class list, so the captions can't be shared between them.
            EXPECT_EQ(qa->caption, u"BD");
            EXPECT_EQ(firstClass.item(Cat("QA", n))->caption, u"AU");
        } else if (FindEssayQuestionByNumber(d.apart, q) != nullptr) {
            EXPECT_EQ(qa->caption, u"AU");
        } else {
            EXPECT_EQ(qa->caption, std::u16string(1, a.Answers.buf[q]));
        }
    }
    // A booklet without a key: captions only, at the design height.
    const FrameModel keyless =
        FillClassTextFrame(d.apart, 3, ReportRequest{}, 0, 0, AnswerChunk{1, 15, 2, 60, 3}, u"S");
    EXPECT_EQ(keyless.h, 57);
    EXPECT_FALSE(keyless.item("QL1")->visible);
    // In booklet B's list the letters are booklet B's own.
    const FrameModel b = FillClassTextFrame(d.apart, 3, ReportRequest{}, 0, 0, AnswerChunk{1, 25, 1, 0, 2}, u"T");
    const AnswerKey& keyB = *KeyWithSet(d.apart, 2);
    for (int n = 1; n <= 25; ++n) {
        // Cancelled, fill-in and open-ended questions show fixed captions instead of a letter, so
        // they are passed over. The rest must show booklet B's letter at the same position, not
        // booklet A's.
        if (keyB.Answers.buf[n - 1] != u'*' && FindFibQuestionByNumber(d.apart, n - 1) == nullptr &&
            FindEssayQuestionByNumber(d.apart, n - 1) == nullptr) {
            EXPECT_EQ(b.item(Cat("QA", n))->caption, std::u16string(1, keyB.Answers.buf[n - 1]));
        }
    }
}

TEST_F(AnswerPages, SchoolListsSkipSchoolsWithoutStudentsAndStand50PixelsApart)
{
    // The school goes into the shared lists and its id into the selection below. Both are needed:
    // a school that was never asked for would be missing from the page anyway, and the test would
    // prove nothing.
    School* empty = NewSchool();
    empty->ScID = 77;
    empty->Name.setUtf8("Boş Okul");
    AppendSchool(Lists(), empty);
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    in.schoolSelectIds.push_back(77);
    ReportRequest request{};
    const AnswerReportPage page = BuildSchoolItemsReport(in, d.mapped, d.mappedInstance, request, 0);
    const auto headers = OfClass(page.frames, "TReportsHdrFrm");
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0]->item("TeacherName")->caption, u"-");
    EXPECT_EQ(headers[0]->item("SchoolClassName")->caption.find(u"[123]"), std::u16string::npos);
    // Finds the frame just before the second title block by comparing addresses, which works
    // because OfClass hands out pointers into page.frames. The loop has no bound of its own; it
    // ends because the size assertion above showed that a second header exists.
    std::size_t before = 0;
    while (&page.frames[before + 1] != headers[1]) ++before;
    EXPECT_EQ(headers[1]->y, page.frames[before].y + page.frames[before].h + 50);
    // Four sections of 30: two chunks each, every student under each.
    EXPECT_EQ(OfClass(page.frames, "TSchoolTextFrame").size(), 2u * 8u);
    const std::vector<int> all = CollectReportStudentIds(in.population, 0, 0);
    // Sections of 30 split into 1-25 and 26-30, so four sections make eight chunks. A student has
    // one row in each chunk, hence eight rows per collected student over both schools.
    EXPECT_EQ(OfClass(page.frames, "TSchoolItemsFrame2").size(), 8u * all.size());
    for (const FrameModel* row : OfClass(page.frames, "TSchoolItemsFrame2")) {
        const Student* st = FindStudent(Lists(), row->fields.StudentId);
        EXPECT_EQ(row->item("ClassNameText")->caption, FindClass(Lists(), st->CID)->ClassName.str());
        EXPECT_EQ(row->item("StNoText")->caption, Utf8ToUtf16(std::to_string(st->ZembrikID)));
    }
    // Ticked schools: each under its own title block, whatever the selector.
    in.tickedIds = {{2, 1, 0}};
    // The ticked entry starts with the id, 2, followed by 1, the number that marks a school. The
    // selector is set to -1 to show that it has no say once rows are ticked.
    request.SchoolSel = -1;
    const AnswerReportPage ticked = BuildSchoolItemsReport(in, d.mapped, d.mappedInstance, request, 0);
    ASSERT_EQ(OfClass(ticked.frames, "TReportsHdrFrm").size(), 1u);
    for (const FrameModel* row : OfClass(ticked.frames, "TSchoolItemsFrame2"))
        EXPECT_EQ(FindStudent(Lists(), row->fields.StudentId)->ScID, 2);
}

// ---- difficulty

TEST(DifficultyOrder, HardestEasiestAndByNumberWithTiesInQuestionOrder)
{
    ItemStatsTable t;
    for (double r : {0.5, 0.2, 0.5}) {
        ItemStats row{};
        row.question = t.count() + 1;
        row.difficulty = r;
        t.rows.push_back(row);
    }
    // Order 0 sorts by rising ratio, so row 1 with 0.2 leads and rows 0 and 2, tied at 0.5, keep
    // their order. Order 1 sorts by falling ratio and order 2 leaves the rows as they stand.
    // Values outside 0 to 2, here 5 and -1, behave as order 0.
    const struct {
        int order;
        std::vector<int> rows;
    } cases[] = {{0, {1, 0, 2}}, {1, {0, 2, 1}}, {2, {0, 1, 2}}, {5, {1, 0, 2}}, {-1, {1, 0, 2}}};
    for (const auto& c : cases) EXPECT_EQ(DifficultyOrder(t, c.order), c.rows) << c.order;
}

// A whole exam's questions with many equal ratios: every row once, the
// ratios in order, equals by question number.
TEST(DifficultyOrder, ManyEqualRatiosKeepQuestionOrder)
{
    ItemStatsTable t;
    for (int q = 0; q < 240; ++q) {
        ItemStats row{};
        row.question = q + 1;
        // Cycles through 0, 0.5, 1, 0.25 and 0.75, so each ratio occurs 48 times among the 240
        // rows. These values are exact in binary, which lets the loop below compare them with ==.
        row.difficulty = (q * 7 % 5) / 4.0;
        t.rows.push_back(row);
    }
    for (int order : {0, 1}) {
        const std::vector<int> rows = DifficultyOrder(t, order);
        ASSERT_EQ(rows.size(), t.rows.size()) << order;
        // Together with the size check, a flag set for every row proves a permutation: with as
        // many entries as rows, a repeated row would leave some other flag false.
        std::vector<bool> seen(rows.size(), false);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            seen[static_cast<std::size_t>(rows[k])] = true;
            if (k == 0) continue;
            const double before = t.rows[static_cast<std::size_t>(rows[k - 1])].difficulty;
            const double now = t.rows[static_cast<std::size_t>(rows[k])].difficulty;
            EXPECT_TRUE(order == 0 ? before <= now : before >= now) << order << " at " << k;
            if (before == now) {
                EXPECT_LT(rows[k - 1], rows[k]) << order << " at " << k;
            }
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << order;
    }
}

TEST(DifficultyRatio, RightShareAverageCreditAndNothingCounted)
{
    // The list gives the credit in percent for the marks A to E. The open row has two A marks at
    // 100 and two B marks at 50, so its average is (200 + 100) / 4 = 75 percent, a ratio of 0.75.
    Essay essay{};
    essay.Answer.setUtf8("100,50,0,0,0");
    ItemStats fib{};
    // In a fill-in row count[0] holds the right answers and count[1] the wrong ones, so 3 of 4
    // gives 0.75.
    fib.fillIn = 1;
    fib.key = u'A';
    fib.count[0] = 3;
    fib.count[1] = 1;
    fib.counted = 4;
    ItemStats open{};
    open.openEnded = 1;
    open.essay = &essay;
    open.key = u'A';
    open.count[0] = 2;
    open.count[1] = 2;
    open.counted = 4;
    // Both cancelled rows keep counted at 0. Their ratio has to come out as 0 without a division
    // by that count, with or without an essay record attached.
    ItemStats cancelledOpen{};
    cancelledOpen.openEnded = 1;
    cancelledOpen.essay = &essay;
    cancelledOpen.cancelled = 1;
    ItemStats cancelled{};
    cancelled.cancelled = 1;
    const struct {
        const ItemStats* row;
        double ratio;
    } cases[] = {{&fib, 0.75}, {&open, 0.75}, {&cancelledOpen, 0.0}, {&cancelled, 0.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(DifficultyRatio(*c.row), c.ratio);
}

TEST(DifficultyFrames, BarColourProgressTextAndGradeColumns)
{
    auto texts = InstallAnswerTexts();
    Exam exam{};
    exam.GradeID = 12;
    // The bar shows difficulty, (1 - e) * 100, cut to a whole number while the text keeps two
    // decimals: 0.555 gives 44 and "44.50". Red includes the edge 0.2, and 0.2001 is already
    // yellow; lime has begun by 0.6001.
    const struct {
        double e;
        FrameColor colour;
        int progress;
        const char16_t* text;
    } bars[] = {{0.2, colours::kRed, 80, u"80.00"},
                {0.2001, FrameColor{255, 255, 0}, 79, u"79.99"},
                {0.6001, colours::kLime, 39, u"39.99"},
                {1.0, colours::kLime, 0, u"0.00"},
                {0.555, FrameColor{255, 255, 0}, 44, u"44.50"}};
    for (const auto& b : bars) {
        ItemStats row{};
        row.question = 1;
        row.key = u'B';
        row.counted = 10;
        row.difficulty = b.e;
        const FrameModel f = FillQuestionDifficultyFrame(0, 0, 0, ReportRequest{}, row, exam);
        EXPECT_EQ(f.gauges[0].color, b.colour) << b.e;
        EXPECT_EQ(f.gauges[0].progress, b.progress) << b.e;
        EXPECT_EQ(f.item("QDiffTxt")->caption, b.text) << b.e;
        EXPECT_TRUE(f.item("NB")->font.bold);
        EXPECT_FALSE(f.item("NA")->font.bold);
    }
    // The grade decides how many answer columns are in use: three for grades 4 and 5, four for 6
    // and 10, five for 12. The header greys the columns the rows leave blank, so both frames must
    // follow the same rule.
    const struct {
        int grade;
        int filled;
        bool greyD, greyE;
    } grades[] = {
        {4, 3, true, true}, {5, 3, true, true}, {6, 4, false, true}, {10, 4, false, true}, {12, 5, false, false}};
    for (const auto& g : grades) {
        exam.GradeID = static_cast<std::int8_t>(g.grade);
        ItemStats row{};
        row.question = 1;
        row.key = u'A';
        row.counted = 3;
        // Every column gets a count, so that a blank caption below can come from the grade alone
        // and not from a missing number.
        for (int& c : row.count) c = 1;
        const FrameModel f = FillQuestionDifficultyFrame(0, 0, 0, ReportRequest{}, row, exam);
        int filled = 0;
        for (const char* n : {"NA", "NB", "NC", "ND", "NE"}) filled += f.item(n)->caption.empty() ? 0 : 1;
        EXPECT_EQ(filled, g.filled) << g.grade;
        const FrameModel h = FillQuestionDifficultyHeaderFrame(0, 0, 0, ReportRequest{}, colours::kInfoBk, exam);
        const FrameColor grey{128, 128, 128};
        EXPECT_EQ(h.item("NumD")->color == grey, g.greyD) << g.grade;
        EXPECT_EQ(h.item("NumE")->color == grey, g.greyE) << g.grade;
        // Open-ended items always show five counts.
        row.openEnded = 1;
        filled = 0;
        const FrameModel open = FillQuestionDifficultyFrame(0, 0, 0, ReportRequest{}, row, exam);
        for (const char* n : {"NA", "NB", "NC", "ND", "NE"}) filled += open.item(n)->caption.empty() ? 0 : 1;
        EXPECT_EQ(filled, 5);
    }
    // Cancelled: counted sheets show "*"; none counted shows only the caption.
    ItemStats cancelled{};
    cancelled.question = 4;
    cancelled.cancelled = 1;
    cancelled.counted = 2;
    // The exam still carries grade 12 from the last pass of the loop above, so all five columns
    // are in use when column E is checked for the star.
    const FrameModel star = FillQuestionDifficultyFrame(0, 0, 0, ReportRequest{}, cancelled, exam);
    EXPECT_EQ(star.item("NEmpty")->caption, u"*");
    EXPECT_EQ(star.item("NE")->caption, u"*");
    EXPECT_FALSE(star.item("QNumText")->enabled);
    EXPECT_TRUE(star.item("QNumText")->caption.ends_with(u"[NoForm/MiscItems/8]"));
    cancelled.counted = 0;
    const FrameModel bare = FillQuestionDifficultyFrame(0, 0, 0, ReportRequest{}, cancelled, exam);
    EXPECT_TRUE(bare.item("NEmpty")->caption.empty());
    EXPECT_TRUE(bare.item("QDiffTxt")->caption.empty());
    // This test doesn't use the fixture, so it has to clear the text tables it installed.
    ClearTextTables();
}

TEST_F(AnswerPages, DifficultyPageOrdersRecountedRatiosAndWritesTheOrderBack)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    // Taking the class of the first collected student makes sure that the class has at least one
    // student in the report, which the divisions by counted further down depend on.
    const Class* cls =
        FindClass(Lists(), FindStudent(Lists(), CollectReportStudentIds(in.population, 0, 0).front())->CID);
    ReportRequest request{};
    request.ClassSel = cls->CID;
    request.SchoolSel = cls->ScID;
    request.OrderOption = 5;
    const AnswerReportPage page = BuildQuestionDifficultyReport(in, d.mapped, d.mappedInstance, request, 0);
    EXPECT_EQ(request.OrderOption, 5); // only the per-booklet pages write it back
    const auto rows = OfClass(page.frames, "TQuestionDifficultyFrame");
    ASSERT_EQ(rows.size(), 120u);
    // The request keeps its 5, but the header's order box shows index 0, the order the rows are
    // really sorted in.
    ASSERT_EQ(OfClass(page.frames, "TQuestionDifficultyHeaderFrame").front()->item("OrderDiff")->itemIndex, 0);
    // Recount each question's easiness from the sheets of the class.
    const std::vector<int> ids = CollectReportStudentIds(in.population, cls->ScID, cls->CID);
    const AnswerKey& a = *d.mapped->answerKeys.head;
    // Cancelled questions are skipped in the loop and stay at 0.0, so they are expected among the
    // hardest, at the front of the page.
    std::vector<double> easiness(120, 0.0);
    for (int j = 0; j < 120; ++j) {
        if (a.Answers.buf[j] == u'*') continue;
        int right = 0, counted = 0;
        double credit = 0;
        const Essay* essay = FindEssayQuestionByNumber(d.mapped, j);
        const Fib* fib = FindFibQuestionByNumber(d.mapped, j);
        for (int sid : ids) {
            const Scan* s = FindScan(d.mappedInstance, sid);
            // Question j is booklet A's. The sheet's own key maps it to the place where that
            // question stands in the student's booklet, and the mark found there is compared with
            // booklet A's letter. The key is used without a null check, so the class must have
            // keyed sheets throughout.
            const AnswerKey* k = BookletOfSheet(d.mapped, s).key;
            const char16_t mark = s->Answers.buf[MappedPosition(*k, j)];
            ++counted;
            if (fib != nullptr) {
                const Fib* given = FindScanFib(s, fib->Section, fib->Index);
                right += given != nullptr && CheckFibAnswer(*given, *fib) == 1;
            } else if (essay != nullptr) {
                // Credits are percentages: a mark worth 50 adds 0.5, which puts the sum on the
                // same scale as the count of right answers.
                credit += EssayChoiceCredit(*essay, mark) * 0.01;
            } else {
                right += mark == a.Answers.buf[j];
            }
        }
        easiness[static_cast<std::size_t>(j)] = essay != nullptr ? credit / counted : double(right) / counted;
    }
    // Starting below any possible ratio lets the first row pass the order check and keeps it out
    // of the tie check.
    double previous = -1;
    int previousQuestion = 0;
    for (const FrameModel* row : rows) {
        const int q = row->request.Session;
        const double e = easiness[static_cast<std::size_t>(q - 1)];
        EXPECT_GE(e, previous - 1e-12) << q;
        // The ratios are recounted in floating point, so near-equal values count as ties instead
        // of being compared exactly. Tied rows must come in rising question order.
        if (std::abs(e - previous) < 1e-12) {
            EXPECT_GT(q, previousQuestion);
        }
        // A ratio of 0 also covers cancelled questions, whose text may be blank instead of
        // "100.00", so the text is checked for positive ratios only.
        if (e > 0) {
            EXPECT_EQ(row->item("QDiffTxt")->caption, FrameNumber((1 - e) * 100, 4, 2)) << q;
        }
        previous = e;
        previousQuestion = q;
    }
    // Per booklet the order above 2 is written back as 0.
    AnswerReportInputs apartIn = InputsFor(d.apart, d.apartInstance);
    ReportRequest apart{};
    apart.SchoolSel = 1;
    apart.ClassSel = -1;
    apart.OrderOption = 7;
    const AnswerReportPage perBooklet = BuildQuestionDifficultyReport(apartIn, d.apart, d.apartInstance, apart, 0);
    EXPECT_EQ(apart.OrderOption, 0);
    const auto titles = OfClass(perBooklet.frames, "TReportsHdrFrm");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_TRUE(titles[1]->item("ExamName")->caption.ends_with(u"B)"));
}

TEST_F(AnswerPages, DifficultyGroupsFromTickedAndListedRows)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    std::vector<int> classes;
    for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
        if (c->GradeID == d.mapped->GradeID) classes.push_back(c->CID);
    ASSERT_GE(classes.size(), 2u);
    // The second number of an id is 1 for a school row and 2 for a class row. Ticked rows win over
    // the selector; with a school chosen and nothing ticked, each listed row gets a block; a
    // chosen class gives one block and ignores the listed school. One header frame is counted per
    // block.
    const struct {
        const char* what;
        std::vector<ReportId> ticked, listed;
        int school, cls;
        std::size_t blocks;
    } cases[] = {
        {"ticked win over one school", {{1, 1, 0}, {classes[1], 2, 0}}, {}, 1, 0, 2},
        {"a school row lists the page", {}, {{1, 1, 0}, {2, 1, 0}, {classes[0], 2, 0}}, 1, 0, 3},
        {"a class row alone", {}, {{1, 1, 0}}, 0, classes[0], 1},
        {"nothing", {}, {}, 0, -1, 0},
    };
    for (const auto& c : cases) {
        in.tickedIds = c.ticked;
        in.listedIds = c.listed;
        ReportRequest r{};
        r.SchoolSel = c.school;
        r.ClassSel = c.cls;
        const AnswerReportPage page = BuildQuestionDifficultyReport(in, d.mapped, d.mappedInstance, r, 0);
        EXPECT_EQ(OfClass(page.frames, "TQuestionDifficultyHeaderFrame").size(), c.blocks) << c.what;
    }
}

// ---- exam statistics

TEST(ExamStatsBands, EdgesAtBothScales)
{
    // An upper edge has a slack of 0.01, so 20.005 is still band 1 and 20.02 is band 2. The scale
    // widens the bands but not the slack: at scale 5 the first band ends at 100.01, which puts
    // 100.02 in band 2. Scores outside the range give 0.
    const struct {
        double x, scale;
        int band;
    } cases[] = {{0, 1, 1},      {20.005, 1, 1}, {20.02, 1, 2}, {40.01, 1, 2},  {100.01, 1, 5},
                 {100.02, 1, 0}, {-0.5, 1, 0},   {350, 5, 4},   {100.02, 5, 2}, {500.01, 5, 5}};
    for (const auto& c : cases) EXPECT_EQ(ScoreBand(c.x, c.scale), c.band) << c.x << " at " << c.scale;
}

TEST_F(AnswerPages, ExamStatisticsCoverTheWholeInstanceWhateverTheTitleNames)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    // The request names one school, and the title follows it with "-" for the class. The numbers
    // below are still recounted from all evals of the instance, so narrowing them by school would
    // break the test.
    request.SchoolSel = d.base.codedSchool->ScID;
    const AnswerReportPage page = BuildExamStatsReport(in, d.mapped, d.mappedInstance, request, 0);
    ASSERT_EQ(page.frames.size(), 2u);
    EXPECT_EQ(page.frames[0].item("SchoolClassName")->caption.ends_with(u" / -"), true);
    const FrameModel& f = page.frames[1];
    int n = 0;
    double sum = 0, lo = 1e9, hi = -1e9;
    int bands[5] = {};
    for (const Eval* e = d.mappedInstance->evals.head; e != nullptr; e = e->next) {
        const double x = e->sections.head->Score;
        ++n;
        sum += x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        // The first band includes 0, while the others start just above their lower edge. The break
        // matters because of the 0.01 slack: 20.005 fits the first two bands and may count in the
        // first one only.
        for (int b = 0; b < 5; ++b)
            if ((b == 0 ? x >= 0 : x > 20.0 * b) && x <= 20.0 * (b + 1) + 0.01) {
                ++bands[b];
                break;
            }
    }
    ASSERT_GT(n, 0);
    // The deviation needs the finished mean, hence a second pass. It divides by n and not n - 1:
    // scores of 40 and 60 give 10, not 14.14.
    double sq = 0;
    for (const Eval* e = d.mappedInstance->evals.head; e != nullptr; e = e->next)
        sq += std::pow(e->sections.head->Score - sum / n, 2);
    EXPECT_EQ(f.item("NumScan")->caption, Utf8ToUtf16(std::to_string(n)));
    EXPECT_EQ(f.item("AverageScore")->caption, FrameNumber(sum / n, 4, 2));
    EXPECT_EQ(f.item("StdDev")->caption, FrameNumber(std::sqrt(sq / n), 4, 2));
    EXPECT_EQ(f.item("MinScore")->caption, FrameNumber(lo, 4, 2));
    EXPECT_EQ(f.item("MaxScore")->caption, FrameNumber(hi, 4, 2));
    const char* names[5] = {"Num0_20", "Num21_40", "Num41_60", "Num61_80", "Num81_100"};
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(f.item(names[b])->caption, Utf8ToUtf16(Cat("(", bands[b], ")")));
        // The bar's share is a whole-number division, so one score out of three shows 33.
        EXPECT_EQ(f.gauges[static_cast<std::size_t>(b)].progress, 100 * bands[b] / n);
    }
    // No statistics: the extremes show "-", not the running bounds.
    ExamInstance empty{};
    // An instance without evals leaves n at 0, so there is nothing to divide by, and the minimum
    // and maximum never get a real value.
    const FrameModel none = FillExamStatsFrame(*d.mapped, empty, 0, 0, 0);
    EXPECT_EQ(none.item("MinScore")->caption, u"-");
    EXPECT_EQ(none.item("MaxScore")->caption, u"-");
    EXPECT_EQ(none.item("NumScan")->caption, u"0");
}

} // namespace
} // namespace zembrik
