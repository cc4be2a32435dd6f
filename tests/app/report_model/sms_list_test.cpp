// The SMS list's figures on generated, scored data: what it tells the
// parents is what the card and the multi-exam summary show for the sheet,
// fill-in and open-ended items included; a score that was not computed goes
// out in words.

#include "app/support/report_fixture.h"

#include "report_model/multi_exam_summary.h"
#include "report_model/sms_list.h"
#include "report_model/student_card.h"

#include "model/exam_lookups.h"
#include "model/number_text.h"
#include "model/text_helpers.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zembrik {
namespace {

// Columns of a row (0-based): question count, right, wrong, blank, net,
// success rate, score.
constexpr std::size_t kQuestions = 11, kRight = 12, kWrong = 13, kBlank = 14, kNet = 15, kSuccess = 16, kScore = 17;

double Shown(std::u16string_view text)
{
    double v = 0;
    EXPECT_TRUE(ParseDoubleStrict(Utf16ToUtf8(std::u16string(text)), v)) << Utf16ToUtf8(std::u16string(text));
    return v;
}

struct SMSListFixture : ::testing::Test {
    ReportData data;

    void SetUp() override
    {
        InstallMarkerTexts();
        data = GenerateReportData();
        ASSERT_NE(data.instance, nullptr);
        // The exam's items earn credit on the sheets: without them the
        // multiple-choice counts would agree by chance.
        ASSERT_NE(data.reportExam->fibs.head, nullptr);
        ASSERT_NE(data.reportExam->essays.head, nullptr);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
    std::vector<int> pupils() const
    {
        std::vector<int> out;
        for (const Scan* s = data.instance->scans.head; s != nullptr; s = s->next)
            if (FindEval(data.instance, s->SID) != nullptr && FindStudent(Lists(), s->SID) != nullptr &&
                FindScan(data.instance, s->SID) == s)
                out.push_back(s->SID);
        return out;
    }
};

TEST_F(SMSListFixture, CountsAndSuccessAreTheCardsAndTheSummarys)
{
    const std::vector<int> ids = pupils();
    ASSERT_GT(ids.size(), 20u);
    const auto rows = SMSListRows(Lists(), *data.reportExam, data.instance, ids);
    ASSERT_EQ(rows.size(), ids.size());
    const int whole = data.reportExam->sections.count + 1;
    const std::vector<SummaryExam> exams = {{data.reportExam->EID, 0}};
    int withItems = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Student& pupil = *FindStudent(Lists(), ids[i]);
        SCOPED_TRACE(testing::Message() << "pupil " << pupil.ZembrikID);
        const std::vector<SMSListCell>& row = rows[i];
        CardOptions options;
        options.AllowPercentageNets = 1;
        const FrameModel card = FillStudentCard(0, 0, FindEval(data.instance, ids[i]), FindScan(data.instance, ids[i]),
                                                &pupil, data.instance, data.reportExam, false, options, {});
        const GridModel& items = *card.grid("ItemBreakDownGrid");
        for (const auto& [column, cardRow] : {std::pair{kQuestions, 1}, {kRight, 2}, {kWrong, 3}, {kBlank, 4}})
            EXPECT_EQ(SMSListCellText(row[column]), items.text(whole, cardRow)) << "column " << column;
        EXPECT_NEAR(row[kSuccess].value, Shown(items.text(whole, 6)), 0.005);

        const FrameModel summary =
            FillCombinedExamSummaryFrame(Lists(), exams, pupil, colours::kWhite, {}, 0, 0, 2, 0, 0);
        EXPECT_EQ(SMSListCellText(row[kSuccess]), FormatFixedU(Shown(summary.grid("ScoresGrid")->text(2, 0)), 2));
        EXPECT_LE(row[kSuccess].value, 100.0);

        const EvalSect& figures = *FindEval(data.instance, ids[i])->sections.head;
        withItems += figures.FibCorrect + figures.FibWrong + figures.FibEmpty + figures.OpenCount > 0 ? 1 : 0;
    }
    EXPECT_GT(withItems, 0);
}

// A national composite's -1 says the sheet does not qualify: the parents read
// the summaries' words, never -1; any other score goes as the number it is.
TEST_F(SMSListFixture, ANationalNoScoreGoesOutInWords)
{
    const std::vector<int> ids = pupils();
    ASSERT_GE(ids.size(), 2u);
    Exam& exam = *data.reportExam;
    const std::int8_t evaluation = exam.Evaluation;
    EvalSect& first = *FindEval(data.instance, ids[0])->sections.head;
    EvalSect& second = *FindEval(data.instance, ids[1])->sections.head;
    first.Score[0] = -1;
    first.Score[3] = -1;
    second.Score[0] = -2.5;
    struct Case {
        std::int8_t evaluation;
        bool words;
    };
    for (const Case& c : {Case{2, true}, Case{9, true}, Case{0, false}}) {
        SCOPED_TRACE(int{c.evaluation});
        exam.Evaluation = c.evaluation;
        const auto rows = SMSListRows(Lists(), exam, data.instance, {ids[0], ids[1]});
        ASSERT_EQ(rows.size(), 2u);
        const SMSListCell& none = rows[0][kScore];
        EXPECT_EQ(none.kind, c.words ? SMSListCell::Kind::Text : SMSListCell::Kind::Number);
        EXPECT_EQ(SMSListCellText(none), c.words ? u"NoForm/SittingScoreTexts/0" : u"-1.00");
        if (c.evaluation == 2) {
            EXPECT_EQ(SMSListCellText(rows[0][kScore + 3]), u"NoForm/SittingScoreTexts/0");
        }
        EXPECT_EQ(rows[1][kScore].kind, SMSListCell::Kind::Number);
        EXPECT_EQ(rows[1][kScore].value, -2.5);
    }
    exam.Evaluation = evaluation;
}

// The net reads as on the other lists, with two decimals whatever its value,
// on the page and in its print (which reads the page).
TEST_F(SMSListFixture, TheNetReadsAsOnTheOtherLists)
{
    const std::vector<int> ids = pupils();
    ASSERT_FALSE(ids.empty());
    EvalSect& figures = *FindEval(data.instance, ids[0])->sections.head;
    const double kept = figures.Net;
    struct Case {
        double net;
        std::u16string_view shown;
    };
    for (const Case& c : {Case{23.5, u"23.50"}, Case{7, u"7.00"}, Case{-1.25, u"-1.25"}, Case{0, u"0.00"}}) {
        SCOPED_TRACE(c.net);
        figures.Net = c.net;
        const auto rows = SMSListRows(Lists(), *data.reportExam, data.instance, {ids[0]});
        ASSERT_EQ(rows.size(), 1u);
        const SMSListCell& net = rows[0][kNet];
        EXPECT_EQ(net.kind, SMSListCell::Kind::Number);
        EXPECT_EQ(net.value, c.net);
        EXPECT_EQ(SMSListCellText(net), c.shown);
        const FrameModel page = FillSMSListFrame(Lists(), *data.reportExam, data.instance, nullptr, {ids[0]}, 0, 0);
        EXPECT_EQ(page.grid("SMSListGrid")->text(static_cast<int>(kNet), 1), c.shown);
    }
    figures.Net = kept;
}

// The page's grid is the rows cell for cell, under the titles, whatever
// pupils the list leaves out; a column is centred when any row holds a
// number in it, and as wide as its widest text (bold titles) allows.
TEST_F(SMSListFixture, ThePageShowsTheRowsCellForCell)
{
    std::vector<int> ids = pupils();
    ASSERT_GT(ids.size(), 20u);
    ids.insert(ids.begin() + 3, 424242);
    const Exam& exam = *data.reportExam;
    const auto rows = SMSListRows(Lists(), exam, data.instance, ids);
    ASSERT_EQ(rows.size(), ids.size() - 1);
    const FrameModel page = FillSMSListFrame(Lists(), exam, data.instance, nullptr, ids, 0, 0);
    const GridModel& g = *page.grid("SMSListGrid");
    const std::vector<std::u16string> titles = SMSListTitles(exam);
    ASSERT_EQ(static_cast<std::size_t>(g.colCount()), titles.size());
    ASSERT_EQ(static_cast<std::size_t>(g.rowCount()), rows.size() + 1);
    auto width = [](std::size_t letters, int each) {
        return std::clamp(static_cast<int>(letters) * each + 10, 28, 320);
    };
    int centred = 0;
    for (std::size_t c = 0; c < titles.size(); ++c) {
        SCOPED_TRACE(c);
        const int col = static_cast<int>(c);
        EXPECT_EQ(g.text(col, 0), titles[c]);
        bool number = false;
        int widest = width(titles[c].size(), 8);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::u16string text = SMSListCellText(rows[r][c]);
            EXPECT_EQ(g.text(col, static_cast<int>(r) + 1), text) << "row " << r;
            number |= rows[r][c].kind == SMSListCell::Kind::Integer || rows[r][c].kind == SMSListCell::Kind::Number;
            widest = std::max(widest, width(text.size(), 7));
        }
        EXPECT_EQ(g.alignOf(col), number ? FrameAlign::Centre : FrameAlign::Left);
        EXPECT_EQ(g.colWidths[c], widest);
        centred += number ? 1 : 0;
    }
    EXPECT_GT(centred, 0);
    EXPECT_LT(centred, g.colCount());
}

// Each row names its own pupil, school and class, in whatever order the
// pupils come: schools and classes that leave and come back, and a pupil
// whose class is gone (an empty cell, not the row before's class).
TEST_F(SMSListFixture, EachRowNamesItsOwnPupilSchoolAndClass)
{
    std::vector<int> ids = pupils();
    ASSERT_GT(ids.size(), 20u);
    // Every third pupil first, then the others: the list leaves schools and
    // classes and comes back to them.
    std::vector<int> schools;
    for (const School* sc = Lists().Schools.head; sc != nullptr; sc = sc->next) schools.push_back(sc->ScID);
    ASSERT_GT(schools.size(), 1u);
    for (std::size_t i = 0; i < ids.size(); ++i) FindStudent(Lists(), ids[i])->ScID = schools[i / 2 % schools.size()];
    const std::vector<int> given = ids;
    ids.clear();
    for (std::size_t phase = 0; phase < 3; ++phase)
        for (std::size_t i = phase; i < given.size(); i += 3) ids.push_back(given[i]);
    Student& classless = *FindStudent(Lists(), ids[5]);
    classless.CID = 987654;
    ASSERT_EQ(FindClass(Lists(), classless.CID), nullptr);
    int returns = 0;
    for (std::size_t i = 2; i < ids.size(); ++i) {
        const int before = FindStudent(Lists(), ids[i - 2])->ScID, last = FindStudent(Lists(), ids[i - 1])->ScID;
        returns += before != last && FindStudent(Lists(), ids[i])->ScID == before ? 1 : 0;
    }
    ASSERT_GT(returns, 0);

    const auto rows = SMSListRows(Lists(), *data.reportExam, data.instance, ids);
    ASSERT_EQ(rows.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Student& pupil = *FindStudent(Lists(), ids[i]);
        SCOPED_TRACE(testing::Message() << "row " << i);
        const School* school = FindSchool(Lists(), pupil.ScID);
        ASSERT_NE(school, nullptr);
        EXPECT_EQ(SMSListCellText(rows[i][0]), StripBracketPrefix(school->Name.view()));
        const Class* cls = FindClass(Lists(), pupil.CID);
        EXPECT_EQ(rows[i][1].kind, cls != nullptr ? SMSListCell::Kind::Text : SMSListCell::Kind::Empty);
        if (cls != nullptr) {
            EXPECT_EQ(SMSListCellText(rows[i][1]), cls->ClassName.str());
        }
        EXPECT_EQ(rows[i][2].value, pupil.ZembrikID);
        EXPECT_EQ(SMSListCellText(rows[i][3]), pupil.Name.str());
        EXPECT_EQ(SMSListCellText(rows[i][4]), pupil.Last.str());
        EXPECT_EQ(SMSListCellText(rows[i][10]), data.reportExam->ExamName.str());
    }
}

} // namespace
} // namespace zembrik
