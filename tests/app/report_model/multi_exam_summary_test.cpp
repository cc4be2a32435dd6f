// The multi-exam summary over three generated exams sat on 1 January,
// 1 February and 1 March: the list's order by date, the column groups of
// header and rows, the cells against the records, red cells and chart
// points, and the selectors and scopes.

#include "app/support/combined_fixture.h"

#include "report_model/frame_rules.h"
#include "report_model/multi_exam_summary.h"

#include "model/exam_lookups.h"
#include "model/language_file.h"
#include "model/number_text.h"
#include "model/record_copies.h"
#include "model/utf.h"
#include "scoring/exam_ranking.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace zembrik {
namespace {

struct MultiExamFixture : CombinedFixture {
    // In date order the indexes are therefore 1, 2, 0, the sequence the tests below write out by
    // hand.
    std::vector<Exam*> dated; // in the order made: March, January, February

    void SetUp() override
    {
        CombinedFixture::SetUp();
        // The outer loop runs over the dated infos, so their order decides the order of the
        // vector, whatever the order of the exam list. The size check then catches a missing exam
        // as well as an info text found twice.
        for (std::string_view info : datagen::kDatedExamInfo)
            for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
                if (e->Info.utf8() == info) dated.push_back(e);
        ASSERT_EQ(dated.size(), 3U);
    }

    // The exams are listed in the order made, March first, so a page that merely kept the order of
    // its input would fail the date tests. March is also the exam the report is opened on.
    MultiExamInputs in() const
    {
        MultiExamInputs m;
        m.lists = &Lists();
        m.population = inputs().population;
        m.population.exam = dated[0];
        for (const Exam* e : dated) m.listedIds.push_back({e->EID, 0, 0});
        return m;
    }

    // Builds the page for the March exam's first sitting. A null school and class leave the scope
    // at its widest, and groupSel picks which exams are taken: 0 gives the listed ones and -1 the
    // ticked ones.
    MultiExamPage build(const MultiExamInputs& m, int groupSel, const School* school = nullptr,
                        const Class* cls = nullptr) const
    {
        ReportRequest r{};
        r.Kind = 21;
        r.GroupSel = groupSel;
        return BuildMultiExamSummaryReport(m, dated[0], dated[0]->instances.head, school, cls, r);
    }
};

// Turns a cell's text back into a number so that it can be compared with a record within half of
// the last digit shown.
double Number(std::u16string_view text) { return ParseDoubleLenient(text); }

TEST_F(MultiExamFixture, SelectorsThatListNoExamBuildNothing)
{
    EXPECT_TRUE(build(in(), 1).frames.empty());
    EXPECT_TRUE(build(in(), -1).frames.empty()); // nothing ticked
    MultiExamInputs ticked = in();
    // One ticked exam is enough for -1 to give a page, here January, the second one listed.
    ticked.tickedIds = {ticked.listedIds[1]};
    EXPECT_FALSE(build(ticked, -1).frames.empty());
}

TEST_F(MultiExamFixture, ExamsStandInDateOrderEverywhere)
{
    const MultiExamPage page = build(in(), 0);
    ASSERT_FALSE(page.failed);
    ASSERT_FALSE(page.frames.empty());
    const FrameModel& title = page.frames[0];
    EXPECT_EQ(title.className, "TCombinedYGSLYSReportsHdrFrm");
    // January, February, March.
    const std::vector<const Exam*> byDate = {dated[1], dated[2], dated[0]};
    std::u16string text;
    // Each name is followed by a space, the last one too, so the expected caption ends in a space.
    for (const Exam* e : byDate) text += e->Info.str() + u" ";
    EXPECT_EQ(title.item("ExamName")->caption, text);
    // Three columns for each of the three exams plus 13 others make 22, the count
    // ScopesHideNamesAndLinks expects for the widest scope.
    EXPECT_EQ(title.fields.ColumnCount, 3 * 3 + 13);
    EXPECT_EQ(title.item("ExamDate")->caption, u"-");
    // A header per section (the whole exam first), each followed by rows.
    std::vector<int> sections;
    for (const FrameModel& f : page.frames)
        if (f.className == "TCombinedExamSummaryHeaderFrame") {
            sections.push_back(f.fields.SectionId);
            const GridModel& g = *f.grid("ScoresGrid");
            ASSERT_EQ(g.colCount(), 3);
            for (int k = 0; k < 3; ++k) {
                std::u16string expect = byDate[static_cast<std::size_t>(k)]->ExamName.str();
                // The whole exam shows the bare exam name, while a real section adds " -- " and
                // its own name as that exam spells it.
                if (f.fields.SectionId > 0)
                    expect +=
                        u" -- " + FindSectionById(byDate[static_cast<std::size_t>(k)], f.fields.SectionId)->Name.str();
                EXPECT_EQ(g.text(k, 0), expect);
            }
            // Each exam column of the header spans three sub-columns, so 3 exams give 9. Column 4
            // is the middle one of the second group, 3 * 1 + 1.
            EXPECT_EQ(f.grid("SubHeaderGrid")->colCount(), 9);
            EXPECT_EQ(f.grid("SubHeaderGrid")->text(4, 0), Marker("TCombinedExamSummaryHeaderFrame", "ListColumn", 1));
        }
    // Section 0 comes first, then the four sections in order. A repeated or missing header would
    // change this list.
    EXPECT_EQ(sections, (std::vector<int>{0, 1, 2, 3, 4}));
    // Rows of a section run from the highest average to the lowest.
    int rows = 0;
    for (const FrameModel& f : page.frames) {
        if (f.className != "TCombinedExamSummaryFrame" || f.fields.SectionId != 0) continue;
        ++rows;
        // The cast is there only because chart() is called on a const frame; nothing is changed
        // through it.
        const ChartSeries& student = *const_cast<FrameModel&>(f).chart("Chart1")->find("Series3");
        for (const ChartPoint& p : student.points) {
            // A point's x is the exam's position in date order, so 1 means February. The label is
            // the exam name cut to its first 25 characters.
            const Exam* e = byDate[static_cast<std::size_t>(p.x)];
            EXPECT_EQ(p.label, e->ExamName.str().substr(0, 25));
        }
    }
    EXPECT_GT(rows, 5);
}

// A row is a student with a sheet in the report's sitting, whether or not
// their Include list takes the exam (scoring counts them all), in every
// section alike.
TEST_F(MultiExamFixture, StudentsWhoseIncludeListLeavesTheExamOutStillGetTheirRow)
{
    const MultiExamPage page = build(in(), 0);
    std::map<int, std::set<int>> rows; // section, students
    for (const FrameModel& f : page.frames)
        if (f.className == "TCombinedExamSummaryFrame") rows[f.fields.SectionId].insert(f.fields.StudentId);
    // One table per section and one for the whole exam, hence the extra one.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(dated[0]->sections.count + 1));
    std::set<int> sat;
    bool leftOut = false;
    for (const Scan* sheet = dated[0]->instances.head->scans.head; sheet != nullptr; sheet = sheet->next) {
        const Student* st = FindStudent(Lists(), sheet->SID);
        // A sheet whose student is not in the lists is not expected to give a row.
        if (st == nullptr) continue;
        sat.insert(st->SID);
        leftOut = leftOut || !StudentTakesExam(st, dated[0]->EID);
    }
    // If no student left the exam out, the comparison below would hold even for a page that
    // filtered by Include list.
    ASSERT_TRUE(leftOut) << "the data has students whose Include list leaves the exam out";
    // Comparing whole sets catches a student who is missing from a section as well as one who
    // should not be there.
    for (const auto& [section, students] : rows) EXPECT_EQ(students, sat) << "section " << section;
}

// The page finds its rows' records for all its tables at once; each row
// shows what the row filled alone shows, in every section, for pupils with
// and without a result in each exam.
TEST_F(MultiExamFixture, EveryRowOfThePageIsTheRowFilledAlone)
{
    // One pupil's January record of section 3 made a second one of section
    // 2: the first of section 2 is his, and section 3 has none.
    Eval* january = FindEval(dated[1]->instances.head, dated[0]->instances.head->evals.head->SID);
    ASSERT_NE(january, nullptr);
    EvalSect* third = nullptr;
    for (EvalSect* r = january->sections.head; r != nullptr; r = r->next)
        if (r->SectionID == 3) third = r;
    ASSERT_NE(third, nullptr);
    // The record is changed in place before the page and the index are built, so both see the same
    // altered data. In section 3 this pupil now has nothing for January, which leaves blank cells
    // there.
    third->SectionID = 2;
    const MultiExamPage page = build(in(), 0);
    ASSERT_FALSE(page.failed);
    const std::vector<SummaryExam> byDate = {{dated[1]->EID, 0}, {dated[2]->EID, 0}, {dated[0]->EID, 0}};
    const SummaryIndex index = IndexSummaryExams(Lists(), byDate, dated[0]->instances.head);
    std::set<int> sections;
    int rows = 0, gaps = 0;
    for (const FrameModel& f : page.frames) {
        if (f.className != "TCombinedExamSummaryFrame") continue;
        const Student* st = FindStudent(Lists(), f.fields.StudentId);
        ASSERT_NE(st, nullptr);
        // Background, request, position and section are taken from the page's own row, so a
        // difference can only come from how its records were found or filled in.
        const FrameModel alone = FillCombinedExamSummaryFrame(Lists(), byDate, *st, f.background, f.request, f.x, f.y,
                                                              kScopeManySchools, f.fields.SectionId, 0, &index);
        SCOPED_TRACE(f.objectName);
        ++rows;
        sections.insert(f.fields.SectionId);
        EXPECT_EQ(f.objectName, alone.objectName);
        ASSERT_EQ(f.items.size(), alone.items.size());
        // Captions are compared position by position, which is why the item counts must match
        // first; otherwise the index could run past the shorter list.
        for (std::size_t i = 0; i < f.items.size(); ++i) EXPECT_EQ(f.items[i].caption, alone.items[i].caption);
        const GridModel& g = f.grids.front();
        const GridModel& a = alone.grids.front();
        ASSERT_EQ(g.colCount(), a.colCount());
        ASSERT_EQ(g.rowCount(), a.rowCount());
        for (int r = 0; r < g.rowCount(); ++r)
            for (int c = 0; c < g.colCount(); ++c) {
                EXPECT_EQ(g.text(c, r), a.text(c, r)) << c << "," << r;
                EXPECT_EQ(g.colorOf(c, r), a.colorOf(c, r)) << c << "," << r;
                // Blank cells in the top line are counted to prove, after the loop, that rows with
                // a missing result were among those compared.
                gaps += r == 0 && g.text(c, r).empty() ? 1 : 0;
            }
        const ChartModel& chart = f.charts.front();
        const ChartModel& other = alone.charts.front();
        ASSERT_EQ(chart.series.size(), other.series.size());
        for (std::size_t k = 0; k < chart.series.size(); ++k) {
            const std::vector<ChartPoint>& p = chart.series[k].points;
            const std::vector<ChartPoint>& q = other.series[k].points;
            ASSERT_EQ(p.size(), q.size()) << chart.series[k].name;
            for (std::size_t j = 0; j < p.size(); ++j) {
                // Exact equality is intended here: both charts come from the same records by the
                // same fill, so no rounding tolerance is needed.
                EXPECT_EQ(p[j].x, q[j].x);
                EXPECT_EQ(p[j].value, q[j].value);
            }
        }
    }
    EXPECT_EQ(sections.size(), static_cast<std::size_t>(dated[0]->sections.count + 1));
    EXPECT_GT(rows, 5);
    EXPECT_GT(gaps, 0);
}

TEST_F(MultiExamFixture, EachTableGoesByTheAverageAcrossTheExamsHighestFirst)
{
    const MultiExamPage page = build(in(), 0);
    ASSERT_FALSE(page.failed);
    // The exams are given in date order, each with 0 as its second number, matching the
    // SummaryExam pairs used elsewhere.
    const std::vector<int> byDate = {dated[1]->EID, dated[2]->EID, dated[0]->EID}, own = {0, 0, 0};
    const ExamRankingIndex ranking(Lists(), byDate, own, dated[0]->instances.head);
    ASSERT_EQ(ranking.examCount(), 3U);
    std::map<int, std::vector<double>> averages; // by section, in row order
    for (const FrameModel& f : page.frames) {
        if (f.className != "TCombinedExamSummaryFrame") continue;
        std::vector<const EvalSect*> records(ranking.examCount());
        // Slot k of the records belongs to exam k of the ranking. The average is taken over both
        // lists together, so their order must agree.
        for (std::size_t k = 0; k < records.size(); ++k)
            records[k] = FirstEvalSect(ranking.find(k, f.fields.StudentId), f.fields.SectionId);
        averages[f.fields.SectionId].push_back(AcrossExamsAverage(records, ranking.exams()));
    }
    EXPECT_EQ(averages.size(), static_cast<std::size_t>(dated[0]->sections.count + 1));
    for (const auto& [section, inRows] : averages) {
        SCOPED_TRACE(section);
        // Read backwards the averages must not fall, which means they never rise down the page.
        // Ties are allowed: 70, 65, 65, 50 passes and 65, 70 does not.
        EXPECT_TRUE(std::is_sorted(inRows.rbegin(), inRows.rend()));
        // More than two different averages are required, since a table of equal values would count
        // as sorted in any order.
        EXPECT_GT(std::set<double>(inRows.begin(), inRows.end()).size(), 2U);
    }
}

TEST_F(MultiExamFixture, RowCellsRedMarksAndChartPointsFollowTheRecords)
{
    const std::vector<SummaryExam> exams = {{dated[1]->EID, 0}, {dated[2]->EID, 0}, {dated[0]->EID, 0}};
    // Fill-in answers count with the multiple-choice ones, as on the card.
    EvalSect& withFillIn = *dated[0]->instances.head->evals.head->sections.head;
    // The record is edited after scoring, so its net stays as it was while the question total
    // grows by 4. With a net of 20 and 36 other questions the percentage must be 20 * 100 / 40 =
    // 50, not 55.56.
    withFillIn.FibCorrect = 2;
    withFillIn.FibWrong = 1;
    withFillIn.FibEmpty = 1;
    int reds = 0, checked = 0;
    for (int userType : {0, 8})
        for (const Eval* e = dated[0]->instances.head->evals.head; e != nullptr; e = e->next) {
            const Student& st = *FindStudent(Lists(), e->SID);
            FrameModel row =
                FillCombinedExamSummaryFrame(Lists(), exams, st, colours::kWhite, {}, 0, 0, 2, 0, userType);
            const GridModel& g = *row.grid("ScoresGrid");
            ASSERT_EQ(g.colCount(), 9);
            ChartModel& chart = *row.chart("Chart1");
            EXPECT_EQ(chart.find("Series4")->active, userType == 8);
            // Exam k owns columns 3k to 3k + 2: score, net and percentage. For the third exam
            // these are columns 6, 7 and 8.
            for (int k = 0; k < 3; ++k) {
                const Exam* exam = FindExam(Lists(), exams[static_cast<std::size_t>(k)].id);
                const ExamInstance* inst = exam->instances.head;
                const Eval* sheet = FindEval(inst, st.SID);
                // A student without a sheet in this exam has a blank score cell. The group still
                // keeps its three columns, so the exams after it do not shift.
                if (sheet == nullptr) {
                    EXPECT_TRUE(g.text(3 * k, 0).empty());
                    continue;
                }
                const EvalSect& mine = *sheet->sections.head;
                const EvalClass* cls = FindEvalClass(inst, st.CID, 0);
                const EvalSchool* school = FindEvalSchool(inst, st.ScID, 0);
                const EvalGeneral* general = FindEvalGeneral(inst, 1, 0);
                ASSERT_TRUE(cls && school && general);
                // Open questions count in the total although the correct-wrong-empty cell below
                // leaves them out.
                const int total = mine.Correct + mine.Wrong + mine.Empty + mine.FibCorrect + mine.FibWrong +
                                  mine.FibEmpty + mine.OpenCount;
                // The tolerances are half of the last digit shown: 0.0005 for scores with three
                // decimals, 0.005 for nets and percentages with two.
                EXPECT_NEAR(Number(g.text(3 * k, 0)), mine.Score, 0.0005);
                EXPECT_NEAR(Number(g.text(3 * k + 1, 0)), mine.Net, 0.005);
                EXPECT_NEAR(Number(g.text(3 * k + 2, 0)), mine.Net * 100 / total, 0.005);
                // With 20 correct, 9 wrong, 3 empty and fill-in counts of 2, 1 and 1, the cell
                // reads "22-10-4".
                EXPECT_EQ(Utf16ToUtf8(g.text(3 * k + 1, 1)), std::to_string(mine.Correct + mine.FibCorrect) + "-" +
                                                                 std::to_string(mine.Wrong + mine.FibWrong) + "-" +
                                                                 std::to_string(mine.Empty + mine.FibEmpty));
                EXPECT_NEAR(Number(g.text(3 * k, 2)), cls->AvrScore, 0.0005);
                EXPECT_EQ(g.text(3 * k, 4).empty(), userType != 8);
                struct Red {
                    int col, row;
                    bool expect;
                };
                for (const Red& r :
                     {Red{3 * k, 0, mine.Score < cls->AvrScore}, Red{3 * k, 2, cls->AvrScore < school->AvrScore},
                      Red{3 * k, 3, school->AvrScore < general->AvrScore}, Red{3 * k + 2, 0, mine.Net < cls->AvrNet},
                      Red{3 * k + 2, 2, cls->AvrNet < school->AvrNet},
                      Red{3 * k + 2, 3, school->AvrNet < general->AvrNet}, Red{3 * k + 1, 0, false}}) {
                    EXPECT_EQ(g.colorOf(r.col, r.row) == colours::kRed, r.expect);
                    reds += r.expect ? 1 : 0;
                }
                const auto& points = chart.find("Series3")->points;
                // The point is looked up by its x and not by its place in the vector, because an
                // exam without a result would make the two differ.
                const auto at = std::find_if(points.begin(), points.end(),
                                             [&](const ChartPoint& p) { return p.x == static_cast<double>(k); });
                ASSERT_NE(at, points.end());
                EXPECT_NEAR(at->value, mine.Net * 100 / total, 1e-9);
                ++checked;
            }
        }
    // These totals show that the loop really compared some cells and that at least one red mark
    // was expected.
    EXPECT_GT(checked, 10);
    EXPECT_GT(reds, 0);
}

// The trend chart's axis and series say what they are in the desktop's
// language, as the card's chart does.
TEST_F(MultiExamFixture, ChartTitlesComeFromTheLanguageFile)
{
    const std::vector<SummaryExam> exams = {{dated[1]->EID, 0}, {dated[2]->EID, 0}, {dated[0]->EID, 0}};
    const Student& st = *FindStudent(Lists(), dated[0]->instances.head->evals.head->SID);
    const std::filesystem::path db = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db";
    struct Case {
        const char* file;
        std::vector<std::u16string> titles; // the axis, then Series3, Series1, Series2, Series4
    };
    // The titles stand in the order the loop below collects them, Series3 before Series1, so the
    // two lists have to be changed together.
    const Case cases[] = {{"Language_en.xml", {u"Score", u"Student", u"Class avg.", u"School avg.", u"Overall avg."}},
                          {"Language_tr.xml", {u"Puan", u"Öğrenci", u"Şube Ort.", u"Okul Ort.", u"G. Ort."}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadLanguageFile(db / c.file)) << c.file;
        // The row is filled again after each language file is loaded, because a frame filled
        // earlier would still carry the previous language's titles.
        FrameModel row = FillCombinedExamSummaryFrame(Lists(), exams, st, colours::kWhite, {}, 0, 0, 2, 0, 8);
        const ChartModel& chart = *row.chart("Chart1");
        std::vector<std::u16string> titles = {chart.leftTitle};
        for (const char* series : {"Series3", "Series1", "Series2", "Series4"})
            titles.push_back(const_cast<ChartModel&>(chart).find(series)->title);
        EXPECT_EQ(titles, c.titles) << c.file;
        EXPECT_EQ(chart.title, u"") << c.file;
    }
}

TEST_F(MultiExamFixture, ColumnGroupsStayAlignedWhenAnExamDoesNotResolve)
{
    // Id 4242 belongs to no exam and stands in the middle, so a group dropped from the header but
    // not from the rows would push March out of line.
    const std::vector<SummaryExam> exams = {{dated[1]->EID, 0}, {4242, 0}, {dated[0]->EID, 0}};
    const FrameModel header =
        FillCombinedExamSummaryHeaderFrame(Lists(), nullptr, nullptr, exams, colours::kInfoBk, {}, 0, 0, nullptr);
    EXPECT_EQ(header.grid("ScoresGrid")->colCount(), 2);
    // With the unknown exam gone, March moves up from list position 2 to column 1, and the
    // sub-header has 2 * 3 = 6 columns.
    EXPECT_EQ(header.grid("ScoresGrid")->text(1, 0), dated[0]->ExamName.str());
    EXPECT_EQ(header.grid("SubHeaderGrid")->colCount(), 6);
    const Student& st = *FindStudent(Lists(), dated[0]->instances.head->evals.head->SID);
    FrameModel row = FillCombinedExamSummaryFrame(Lists(), exams, st, colours::kWhite, {}, 0, 0, 2, 0, 0);
    EXPECT_EQ(row.grid("ScoresGrid")->colCount(), 6);
    // Column 3 is the score that starts the second group. The student comes from March's own
    // evaluations, so it must hold text if the group is March's.
    EXPECT_FALSE(row.grid("ScoresGrid")->text(3, 0).empty());
    // The chart keeps the exam's list position.
    bool atTwo = false;
    // The grid closes the gap but the chart does not: March is the second column group and still
    // has x = 2.
    for (const ChartPoint& p : row.chart("Chart1")->find("Series3")->points) atTwo |= p.x == 2.0;
    EXPECT_TRUE(atTwo);
    // Header and row grids cover the same width per group.
    EXPECT_EQ(header.grid("ScoresGrid")->w, row.grid("ScoresGrid")->w);
}

TEST_F(MultiExamFixture, NoQuestionsGiveADashAndAZeroScoreShowsRanksAndCompares)
{
    Eval* e = FindEval(dated[0]->instances.head, dated[0]->instances.head->evals.head->SID);
    EvalSect& whole = *e->sections.head;
    // With these counts at zero there is no total to divide the net by, so the percentage cells
    // must show a dash, on the student's line and on the class line alike.
    whole.Correct = whole.Wrong = whole.Empty = whole.OpenCount = 0;
    // The class average is not worked out again after this edit, so it keeps its scored value and
    // the student's 0 falls below it.
    whole.Score = 0.0;
    const Student& st = *FindStudent(Lists(), e->SID);
    const std::vector<SummaryExam> exams = {{dated[0]->EID, 0}};
    FrameModel row = FillCombinedExamSummaryFrame(Lists(), exams, st, colours::kWhite, {}, 0, 0, 2, 0, 0);
    const GridModel& g = *row.grid("ScoresGrid");
    // A score of 0 is a score: shown and ranked.
    EXPECT_EQ(g.text(0, 0), u"00.000");
    // The ranks are read as the record holds them, place in the class first and place in the
    // school second.
    EXPECT_EQ(Utf16ToUtf8(g.text(0, 1)), std::to_string(whole.ClassOrder) + "-" + std::to_string(whole.SchoolOrder));
    EXPECT_EQ(g.text(2, 0), u"-");
    EXPECT_EQ(g.text(2, 2), u"-");
    EXPECT_EQ(g.colorOf(0, 0), colours::kRed); // 0 is below the class average
    // The chart plots the percentage, and without one there is no point, even though the score
    // itself is shown.
    EXPECT_TRUE(row.chart("Chart1")->find("Series3")->points.empty());
}

TEST_F(MultiExamFixture, ScopesHideNamesAndLinks)
{
    const Class* cls = Lists().Classes.head;
    const School* school = FindSchool(Lists(), cls->ScID);
    struct Case {
        const School* school;
        const Class* cls;
        bool schoolShown, classShown;
        int columns;
    };
    // Each narrower scope drops columns that would repeat one value: 22 for all schools, 3 fewer
    // within a school, and 1 fewer again within a class.
    for (const Case& c : {Case{nullptr, nullptr, true, true, 22}, Case{school, nullptr, false, true, 19},
                          Case{school, cls, false, false, 18}}) {
        const MultiExamPage page = build(in(), 0, c.school, c.cls);
        ASSERT_FALSE(page.frames.empty());
        EXPECT_EQ(page.frames[0].fields.ColumnCount, c.columns);
        for (const FrameModel& f : page.frames) {
            // Headers and rows hide the same name fields, so both are checked; other frames, such
            // as the title, are skipped.
            if (f.className != "TCombinedExamSummaryFrame" && f.className != "TCombinedExamSummaryHeaderFrame")
                continue;
            EXPECT_EQ(f.item("SchoolNameText")->visible, c.schoolShown);
            EXPECT_EQ(f.item("ClassNameText")->visible, c.classShown);
            if (f.className != "TCombinedExamSummaryFrame") continue;
            // A fresh request for every row, so values written by one row's link cannot make the
            // next row's checks pass.
            ReportRequest out{};
            EXPECT_EQ(MultiExamDrillDown(f, "SchoolNameText", out), c.schoolShown);
            // Both calls write to the same request. The class link is followed last, so the checks
            // below read what it filled in.
            EXPECT_EQ(MultiExamDrillDown(f, "ClassNameText", out), c.classShown);
            if (c.classShown) {
                EXPECT_EQ(out.Kind, 21);
                // A row carries its class in ItemId and its school in ItemExtra, and the link
                // hands both on along with the same report kind.
                EXPECT_EQ(out.ClassSel, f.fields.ItemId);
                EXPECT_EQ(out.SchoolSel, f.fields.ItemExtra);
            }
        }
    }
}

TEST_F(MultiExamFixture, AnExamWithoutASittingStopsTheStacking)
{
    MultiExamInputs m = in();
    m.listedIds.push_back({Lists().Exams.tail->EID, 0, 0}); // the 11th-grade YGS, never sat
    const MultiExamPage page = build(m, 0);
    // The three exams that were sat do not save the page: a single one without a sitting marks it
    // as failed and leaves no frames at all, not even a title.
    EXPECT_TRUE(page.failed);
    EXPECT_TRUE(page.frames.empty());
}

} // namespace
} // namespace zembrik
