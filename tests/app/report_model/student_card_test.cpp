// The student report card on generated, scored data: its answer grid, its
// breakdown against independently counted figures, the options, the chart
// window and the grids' growth.

#include "app/support/judged_marks.h"
#include "app/support/report_fixture.h"
#include "model/ui_text_format.h"
#include "support/turkish_locale.h"

#include "report_model/score_lists.h"
#include "report_model/student_card.h"
#include "report_model/ygs_card.h"

#include "model/exam_lookups.h"
#include "model/language_file.h"
#include "model/utf.h"
#include "scoring/sheet_scoring.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace zembrik {
namespace {

// The expected figure, with a point in every locale as the cards show it.
std::u16string F(const char* format, double v) { return FormatUiText(Utf8ToUtf16(format), {v}); }

// Shared base of the card tests. The generated records live in the Lists() registry and `data`
// points into them, so a test may alter a sheet, a statistic or the exam in place: SetUp generates
// new data for the next one.
struct CardFixture : ::testing::Test {
    ReportData data;
    std::shared_ptr<TextTableSet> texts;

    void SetUp() override
    {
        texts = InstallMarkerTexts();
        data = GenerateReportData();
        // A fatal failure here makes the test framework skip the test body, so the tests use
        // data.instance without checking it again. TearDown still runs.
        ASSERT_NE(data.instance, nullptr);
    }
    void TearDown() override
    {
        // The registry and the text tables outlive the fixture object, so both are emptied here
        // instead of being left to the next test.
        FreeReportData();
        ClearTextTables();
    }
    // The first sheet of a known student with statistics (and, when asked, a
    // given booklet).
    Scan* sheetWith(int set = 0)
    {
        // A set of 0 accepts any booklet. Sheets without statistics or a listed student are passed
        // over because card() hands both to the card builder. The result is null when no sheet
        // fits, so callers assert on it first.
        for (Scan* s = data.instance->scans.head; s != nullptr; s = s->next)
            if (FindEval(data.instance, s->SID) != nullptr && FindStudent(Lists(), s->SID) != nullptr &&
                (set == 0 || s->Set == set))
                return s;
        return nullptr;
    }
    FrameModel card(Scan* sheet, const CardOptions& options, const CardHistory& history = {})
    {
        // The student and the statistics are looked up again on each call, so a test can change a
        // record, call card() again and see the change. The sheet must not be null.
        const Student* st = FindStudent(Lists(), sheet->SID);
        return FillStudentCard(143, 0, FindEval(data.instance, sheet->SID), sheet, st, data.instance, data.reportExam,
                               false, options, history);
    }
};

TEST_F(CardFixture, AnswerGridMarksEveryQuestionAgainstTheKey)
{
    // Booklet 2 is asked for so that the key's question order comes into play: a position on this
    // sheet need not be the same question number in booklet A.
    Scan* sheet = sheetWith(2);
    ASSERT_NE(sheet, nullptr);
    const FrameModel f = card(sheet, {});
    const GridModel& g = *f.grid("StResultGrid");
    EXPECT_EQ(f.objectName, "S_" + std::to_string(data.reportExam->EID) + "_" + std::to_string(sheet->SID));
    // Four sections of 30: two row pairs each, [1-25] and [26-30].
    ASSERT_EQ(g.rowCount(), 17);
    // The header row plus 4 sections of 2 chunks with 2 rows each makes the 17 rows. The first
    // section's chunk captions therefore stand in rows 1 and 3.
    const Section* first = data.reportExam->sections.head;
    EXPECT_EQ(g.text(0, 1), first->Name.str() + u" [1-25]");
    EXPECT_EQ(g.text(0, 3), first->Name.str() + u" [26-30]");
    // Row 2 holds the marks under the first chunk's key row and has no caption of its own. The
    // header then numbers the columns 1 to 25 and stops there, as a chunk is never wider.
    EXPECT_EQ(g.text(0, 2), u"");
    EXPECT_EQ(g.text(25, 0), u"25");
    EXPECT_EQ(g.text(26, 0), u"");

    const AnswerKey* key = data.reportExam->answerKeys.head->next; // booklet B
    const std::u16string_view k = key->Answers.view();
    const std::u16string_view a = sheet->Answers.view();
    int checked = 0;
    // `i` runs through the whole exam while `q` restarts in each section. Question 27 of section 2
    // has i = 30 + 26 = 56; its chunk starts at 25, so it stands in column 2, with its key in row
    // 7 and its mark in row 8.
    int i = 0, row = 1;
    for (const Section* s = data.reportExam->sections.head; s != nullptr; s = s->next) {
        for (int start = 0; start < s->NumQS; start += 25, row += 2)
            for (int q = start; q < std::min(start + 25, s->NumQS); ++q, ++i) {
                const int col = q - start + 1;
                const FrameCell* keyCell = g.find(col, row);
                const FrameCell* answer = g.find(col, row + 1);
                ASSERT_NE(keyCell, nullptr);
                // The items are booklet A's questions, found through the key's order.
                const int j = KeyOrderAt(*key, i);
                // Only this lookup uses booklet A's number `j`. The key and the sheet are both
                // stored in the booklet's own order and are read at `i`.
                const bool extra = FindFibQuestionByNumber(data.reportExam, j) != nullptr ||
                                   FindEssayQuestionByNumber(data.reportExam, j) != nullptr;
                // Fill-in and open-ended questions have no key letter, so the key row shows a
                // dash. Their marks follow other rules and are not compared here.
                if (extra) {
                    EXPECT_EQ(keyCell->text, u"-") << i;
                    continue;
                }
                EXPECT_EQ(keyCell->text, std::u16string(1, k[static_cast<std::size_t>(i)])) << i;
                // A star in the key cancels the question. In this exam it then counts for nobody,
                // so the mark cell stays empty whatever the pupil wrote.
                if (k[static_cast<std::size_t>(i)] == u'*') {
                    EXPECT_TRUE(answer == nullptr || answer->text.empty()) << i;
                    continue;
                }
                // The key match is tried first, then the blank. Whatever is left is a wrong answer
                // and is shown as the sheet's own character, which covers unreadable marks read as
                // '?' too.
                const char16_t m = a[static_cast<std::size_t>(i)];
                if (m == k[static_cast<std::size_t>(i)]) {
                    EXPECT_EQ(answer->text, std::u16string(1, kTick)) << i;
                    EXPECT_EQ(answer->color, colours::kGreen) << i;
                } else if (m == u'_') {
                    EXPECT_EQ(answer->text, u"_") << i;
                    EXPECT_EQ(answer->color, colours::kBlack) << i;
                } else {
                    EXPECT_EQ(answer->text, std::u16string(1, m)) << i; // letters and '?'
                    EXPECT_EQ(answer->color, colours::kMaroon) << i;
                }
                ++checked;
            }
    }
    // The exam has 4 x 30 = 120 questions. This bound keeps the test from passing on a loop that
    // skipped nearly all of them as special or cancelled.
    EXPECT_GT(checked, 100);
}

TEST_F(CardFixture, BreakdownMatchesTheStatisticsAndTheAverages)
{
    Scan* sheet = sheetWith();
    ASSERT_NE(sheet, nullptr);
    const Student* st = FindStudent(Lists(), sheet->SID);
    // The options are, in order, ranks, averages, percentages, graphics and user type. All are on
    // here, so the breakdown has its percentage row and the scores stand in row 7.
    const FrameModel f = card(sheet, {1, 1, 1, 1, 8});
    const GridModel& g = *f.grid("ItemBreakDownGrid");
    const GridModel& o = *f.grid("SuccessOrderGrid");
    const int n = data.reportExam->sections.count;
    EXPECT_EQ(g.text(0, 5), Marker("ShowResultsSectionedFrm", "ListColumn", 42)); // the exam has an essay
    EXPECT_EQ(g.text(0, 6), Marker("ShowResultsSectionedFrm", "ListColumn", 15));
    EXPECT_EQ(g.text(0, 10), Marker("ShowResultsSectionedFrm", "ListColumn", 41));
    // Column 0 holds the captions and columns 1 to n the sections, which leaves n + 1 for the
    // whole exam. Section names are cut to three characters to fit their columns.
    EXPECT_EQ(g.text(n + 1, 0), Marker("ShowResultsSectionedFrm", "ListColumn", 8));
    EXPECT_EQ(g.text(1, 0), data.reportExam->sections.head->Name.str().substr(0, 3));
    const Eval* eval = FindEval(data.instance, sheet->SID);
    // The statistics list starts with the whole exam's record, whose SectionID is 0, and the
    // sections follow in order. With four sections the first record goes to column 5 and the next
    // four to columns 1 to 4.
    int p = 0;
    for (const EvalSect* r = eval->sections.head; r != nullptr; r = r->next, ++p) {
        const int col = r->SectionID == 0 ? n + 1 : p;
        // The question count is added up from the outcomes of all three question types, so it
        // checks the card's total without relying on the sections' NumQS.
        const int questions =
            r->Correct + r->Wrong + r->Empty + r->FibCorrect + r->FibWrong + r->FibEmpty + r->OpenCount;
        EXPECT_EQ(g.text(col, 1), Utf8ToUtf16(std::to_string(questions)));
        EXPECT_EQ(g.text(col, 2), Utf8ToUtf16(std::to_string(r->Correct + r->FibCorrect)));
        EXPECT_EQ(g.text(col, 7), F("%6.3f", r->Score));
        // The class and school records are numbered the same way, with 0 for the whole exam, so
        // the position in the pupil's list finds the matching group record.
        const EvalSchool* school = FindEvalSchool(data.instance, st->ScID, p == 0 ? 0 : p);
        const EvalClass* cls = FindEvalClass(data.instance, st->CID, p == 0 ? 0 : p);
        ASSERT_NE(school, nullptr);
        ASSERT_NE(cls, nullptr);
        // Red needs a score strictly below the school's average; a score equal to it stays black.
        EXPECT_EQ(g.find(col, 7)->color, r->Score < school->AvrScore ? colours::kRed : colours::kBlack);
        EXPECT_EQ(g.text(col, 8), F("%6.3f", cls->AvrScore));
        EXPECT_EQ(g.text(col, 9), F("%6.3f", school->AvrScore));
        EXPECT_EQ(o.text(col, 1), Utf8ToUtf16(std::to_string(r->ClassOrder)));
        EXPECT_EQ(o.text(col, 3), Utf8ToUtf16(std::to_string(r->GeneralOrder)));
        // The class rank's caption carries the number of the class's participants in brackets. It
        // appears once for the grid, so it is compared only at the whole exam's record.
        if (r->SectionID == 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " [ %d ]", cls->TotalParts);
            EXPECT_EQ(o.text(0, 1), Marker("ShowResultsSectionedFrm", "ListColumn", 10) + Utf8ToUtf16(buf));
        }
    }
    EXPECT_EQ(f.fields.ShownExam, data.reportExam->EID);
    EXPECT_EQ(f.fields.ShownSections.size(), 4u);
}

TEST_F(CardFixture, OptionsShapeRowsAndHeight)
{
    Scan* sheet = sheetWith();
    ASSERT_NE(sheet, nullptr);
    // `scoreRow` is the row whose caption is the score's. It tells whether the percentage row was
    // put in above it.
    struct Case {
        const char* name;
        CardOptions options;
        int rows;
        int scoreRow;
        int height;
    };
    // Percentages push the scores from row 6 to row 7 but leave the row count at 11. Switching the
    // averages off takes two rows from user type 3 and three from user type 8. Only hiding the
    // ranks changes the frame's height.
    const Case cases[] = {
        {"all on, percentages", {1, 1, 1, 1, 3}, 11, 7, 950},
        {"no percentages", {1, 1, 0, 1, 3}, 11, 6, 950},
        {"no averages, teacher", {1, 0, 0, 1, 3}, 9, 6, 950},
        {"no averages, administrator", {1, 0, 0, 1, 8}, 8, 6, 950},
        {"no ranks", {0, 1, 0, 1, 3}, 11, 6, 950 - kSuccessOrderGridHeight},
    };
    for (const Case& c : cases) {
        const FrameModel f = card(sheet, c.options);
        const GridModel& g = *f.grid("ItemBreakDownGrid");
        EXPECT_EQ(g.rowCount(), c.rows) << c.name;
        EXPECT_EQ(g.text(0, c.scoreRow), Marker("ShowResultsSectionedFrm", "ListColumn", 5)) << c.name;
        EXPECT_EQ(f.h, c.height) << c.name;
        EXPECT_EQ(f.grid("SuccessOrderGrid")->visible, c.options.showStudentOrders != 0) << c.name;
        // The chart stands below the rank grid, so it moves up by exactly the height the frame
        // loses: at the full 950 it is at 725.
        EXPECT_EQ(f.chart("Chart1")->y, 725 - (950 - c.height)) << c.name;
        // Without percentages, row 10 is either the unused last row or past the end of a shorter
        // grid. Both must read as empty text.
        if (c.options.AllowPercentageNets == 0) {
            EXPECT_EQ(g.text(1, 10), u"") << c.name;
        }
    }
}

// A page build only reads its sheets (the request PDFs build on a worker):
// a sheet read without its booklet shows on the cards and in the score list
// as the booklet it reads as, and stays as it was read.
TEST_F(CardFixture, ASheetWithoutABookletShowsInTheOneItReadsAsAndStaysAsRead)
{
    Scan* sheet = sheetWith(2);
    ASSERT_NE(sheet, nullptr);
    const Student* st = FindStudent(Lists(), sheet->SID);
    const Eval* eval = FindEval(data.instance, sheet->SID);
    const Exam* exam = data.reportExam;
    // Gathers every cell's text, grid by grid and row by row, empty cells included, so a value
    // that moved to another cell shows up as a difference too.
    auto texts = [](const FrameModel& f) {
        std::vector<std::u16string> all;
        for (const GridModel& g : f.grids)
            for (int r = 0; r < g.rowCount(); ++r)
                for (int c = 0; c < g.colCount(); ++c) all.emplace_back(g.text(c, r));
        return all;
    };
    // The builders capture the sheet by reference and read its booklet when they are called, so
    // the same builder serves the known and the missing booklet.
    struct Case {
        const char* name;
        std::function<FrameModel()> build;
    } cases[] = {
        {"report card", [&] { return card(sheet, {}); }},
        {"four-test card",
         [&] { return FillYgsStudentCard(0, 0, eval, sheet, st, data.instance, exam, false, {}, {}); }},
        {"score list row",
         [&] {
             return FillScoresFrame(Lists(), 0, 0, 0, {}, colours::kWhite, eval, sheet, st, exam, {8, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sheet with its true booklet gives the expected texts. A Set of 0 then means that no
        // booklet was read, and the builder has to find the one whose key fits the answers.
        sheet->Set = 2;
        const FrameModel known = c.build();
        sheet->Set = 0;
        const FrameModel read = c.build();
        // The found booklet may be reported in the frame's fields, but must not be written back to
        // the sheet.
        EXPECT_EQ(sheet->Set, 0);
        EXPECT_EQ(read.fields.BookletSet, 2); // the generator's answers fit their own key best
        EXPECT_EQ(texts(read), texts(known));
    }
    sheet->Set = 2;
}

TEST_F(CardFixture, EmptySectionShowsADashPercentageAndMissingGroupsLeaveCellsEmpty)
{
    Scan* sheet = sheetWith();
    ASSERT_NE(sheet, nullptr);
    Eval* eval = FindEval(data.instance, sheet->SID);
    // The list begins with the whole exam, so two steps on is section 2, which the card shows in
    // column 2.
    EvalSect* second = eval->sections.head->next->next;
    // With every outcome at zero the section has no questions, and a percentage would mean
    // dividing by zero.
    second->Correct = second->Wrong = second->Empty = 0;
    second->FibCorrect = second->FibWrong = second->FibEmpty = second->OpenCount = 0;
    const Student* st = FindStudent(Lists(), sheet->SID);
    EvalClass* cls = FindEvalClass(data.instance, st->CID, 2);
    ASSERT_NE(cls, nullptr);
    cls->CID = -7; // the class's record of section 2 is missing now
    const FrameModel f = card(sheet, {1, 1, 1, 1, 3});
    const GridModel& g = *f.grid("ItemBreakDownGrid");
    // Row 6 is the percentage and row 8 the class average. Section 1 is checked as well, to show
    // that a missing group record empties its own cell and not the whole row.
    EXPECT_EQ(g.text(2, 6), u"-");
    EXPECT_EQ(g.text(2, 8), u"");
    EXPECT_NE(g.text(1, 8), u"");
    EXPECT_EQ(f.grid("SuccessOrderGrid")->text(0, 1).substr(0, 5), u"ShowR");
}

TEST_F(CardFixture, EssayCreditColours)
{
    Scan* sheet = sheetWith();
    ASSERT_NE(sheet, nullptr);
    Essay* essay = data.reportExam->essays.head;
    ASSERT_NE(essay, nullptr);
    // The essay's running index: its section's earlier questions plus its number - 1.
    int i = essay->Index - 1;
    for (const Section* s = data.reportExam->sections.head; s->SectionID != essay->Section; s = s->next) i += s->NumQS;
    // Holds for sections of 30 questions. For i = 57 the place in the section is 27, so the column
    // is 27 % 25 + 1 = 3, and the row is 1 + 4 + 2 + 1 = 8: header, first section's rows, first
    // chunk's rows, key row.
    const int col = i % 30 % 25 + 1;
    const int row = 1 + (i / 30) * 4 + (i % 30 >= 25 ? 2 : 0) + 1;
    // Each string lists the credits for the choices in order, and the sheet is set to A, so the
    // first number counts. The cases sit on the band edges: above 90 is green, 31 to 90 olive, 30
    // and less maroon.
    const std::pair<const char*, FrameColor> cases[] = {{"91,90,31,30,0", colours::kGreen},
                                                        {"90,91,31,30,0", colours::kOlive},
                                                        {"31,90,91,30,0", colours::kOlive},
                                                        {"30,90,91,31,0", colours::kMaroon}};
    std::u16string answers = sheet->Answers.str();
    answers[static_cast<std::size_t>(i)] = u'A';
    sheet->Answers.assign(answers);
    // Looks for the key of the sheet's booklet and keeps the first key if none matches.
    const AnswerKey* key = data.reportExam->answerKeys.head;
    for (const AnswerKey* k = key; k != nullptr; k = k->next)
        if (k->Set == sheet->Set) key = k;
    // A cancelled essay shows no credit, so there would be no colour to compare.
    if (key->Answers.view()[static_cast<std::size_t>(i)] == u'*') GTEST_SKIP() << "the essay was cancelled";
    for (const auto& [credits, colour] : cases) {
        // The credits are changed on the exam without scoring it again. The card therefore has to
        // take this mark from the essay and the sheet, not from the stored statistics.
        essay->Answer.setUtf8(credits);
        const FrameModel f = card(sheet, {});
        const FrameCell* cell = f.grid("StResultGrid")->find(col, row);
        ASSERT_NE(cell, nullptr) << credits;
        EXPECT_EQ(cell->text, Utf8ToUtf16(std::string(credits).substr(0, 2))) << credits;
        EXPECT_EQ(cell->color, colour) << credits;
    }
}

TEST_F(CardFixture, ChartWindowEndsWithTheCardsExam)
{
    Scan* sheet = sheetWith();
    ASSERT_NE(sheet, nullptr);
    const Eval* eval = FindEval(data.instance, sheet->SID);
    // Results in date order: the card's exam at position `at` among `count`.
    struct Case {
        int count, at;
        std::vector<double> xs;
    };
    // The x values are positions counted from 1. The window ends at the card's exam and holds at
    // most six results: for position 8 it runs from 3 to 8. Later exams are left out, so the
    // second case stops at 2 although there are five results.
    const Case cases[] = {{8, 7, {3, 4, 5, 6, 7, 8}}, {5, 1, {1, 2}}, {3, 2, {1, 2, 3}}};
    // The name has 37 characters, long enough to be cut in the chart's label.
    Exam other;
    other.ExamName.setUtf8("Uzun adlı bir deneme sınavı otuz harf");
    for (const Case& c : cases) {
        StudentExamResults results;
        // The result vectors run in parallel and `order` lists their indexes by date. The other
        // exams get no instance but share the pupil's statistics, so every bar has the same height
        // and only the positions tell them apart.
        for (int i = 0; i < c.count; ++i) {
            results.exams.push_back(i == c.at ? data.reportExam : &other);
            results.instances.push_back(i == c.at ? data.instance : nullptr);
            results.evals.push_back(const_cast<Eval*>(eval));
            results.order.push_back(i);
            results.ownFlags.push_back(0);
        }
        const FrameModel f = card(sheet, {1, 1, 0, 2, 3}, {&results, c.count});
        const ChartModel& chart = *f.chart("Chart1");
        const ChartSeries& student = chart.series[0];
        std::vector<double> xs;
        for (const ChartPoint& p : student.points) xs.push_back(p.x);
        EXPECT_EQ(xs, c.xs) << c.count << " " << c.at;
        // Bars are drawn at whole points, rounded by adding a half and cutting off: 61.5 becomes
        // 62.
        EXPECT_EQ(student.points.front().value,
                  static_cast<double>(static_cast<long long>(std::trunc(eval->sections.head->Score + 0.5))));
        // Student bars alone with showGraphics 2.
        for (std::size_t s = 1; s < chart.series.size(); ++s) EXPECT_FALSE(chart.series[s].active);
        // When the card's exam is not the first result, the window here opens with the long-named
        // one, whose label must be cut to 25 characters.
        if (c.at > 0) {
            EXPECT_EQ(student.points.front().label.size(), 25u);
        }
    }
}

TEST_F(CardFixture, ChartSeriesByUserAndOption)
{
    Scan* sheet = sheetWith();
    ASSERT_NE(sheet, nullptr);
    StudentExamResults results;
    results.exams = {data.reportExam};
    results.instances = {data.instance};
    results.evals = {FindEval(data.instance, sheet->SID)};
    results.order = {0};
    results.ownFlags = {0};
    // `groups` stands for the group averages, of which the class's is checked, and `all` for the
    // overall average in series 3. User type 3 sees the former but not the latter.
    struct Case {
        int showGraphics, userType;
        bool visible, groups, all;
    };
    const Case cases[] = {
        {1, 3, true, true, false}, {1, 8, true, true, true}, {2, 8, true, false, false}, {0, 8, false, false, false}};
    for (const Case& c : cases) {
        const FrameModel f = card(sheet, {1, 1, 0, c.showGraphics, c.userType}, {&results, 1});
        const ChartModel& chart = *f.chart("Chart1");
        EXPECT_EQ(chart.visible, c.visible);
        // A hidden chart's series are of no interest, so nothing more is expected of them.
        if (!c.visible) continue;
        EXPECT_EQ(chart.series[1].active, c.groups);
        EXPECT_EQ(chart.series[3].active, c.all);
        EXPECT_EQ(chart.series[1].points.size(), c.groups ? 1u : 0u);
        if (c.groups) {
            const Student* st = FindStudent(Lists(), sheet->SID);
            // Section 0 is the class's record for the whole exam, the same level as the pupil's
            // own bar.
            const double avg = FindEvalClass(data.instance, st->CID, 0)->AvrScore;
            EXPECT_EQ(chart.series[1].points[0].value,
                      static_cast<double>(static_cast<long long>(std::trunc(avg + 0.5))));
        }
    }
}

TEST_F(CardFixture, ChartSeriesTitlesComeFromTheLanguageFile)
{
    Scan* sheet = sheetWith();
    ASSERT_NE(sheet, nullptr);
    const std::filesystem::path db = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db";
    struct Case {
        const char* file; // null: a text set without the chart's entries
        std::u16string student, overall;
    };
    // The last case checks the built-in titles. They are Turkish, and the overall one is worded
    // differently from the Turkish file's, so titles left over from the file loaded just before
    // would be noticed.
    const Case cases[] = {{"Language_en.xml", u"Student", u"Overall avg."},
                          {"Language_tr.xml", u"Öğrenci", u"G. Ort."},
                          {nullptr, u"Öğrenci", u"Genel Ort."}};
    for (const Case& c : cases) {
        if (c.file != nullptr)
            ASSERT_TRUE(LoadLanguageFile(db / c.file)) << c.file;
        else
            InstallMarkerTexts();
        const FrameModel f = card(sheet, {1, 1, 0, 1, 8});
        const ChartModel& chart = *f.chart("Chart1");
        const std::string name = c.file != nullptr ? c.file : "markers";
        EXPECT_EQ(chart.series[0].title, c.student) << name;
        // Only the title is translated. The series' name stays the same in every language, so code
        // can go on finding it by name.
        EXPECT_EQ(chart.series[3].name, "Series4") << name;
        EXPECT_EQ(chart.series[3].title, c.overall) << name;
    }
}

TEST_F(CardFixture, GridsGrowForLongExamsAndMoveWhatFollows)
{
    // Nine sections of 22 questions: nine chunk row pairs and nine section columns.
    Exam* exam = data.reportExam;
    // Only the exam's sections are replaced. The keys, sheets and statistics stay as generated, so
    // this test looks at the layout and not at the figures.
    FreeAll(exam->sections, FreeSection);
    for (int s = 1; s <= 9; ++s) {
        Section* sec = NewSection();
        sec->SectionID = s;
        sec->NumQS = 22;
        sec->Name.setUtf8("Bölüm " + std::to_string(s));
        AppendSection(exam, sec);
    }
    Scan* sheet = sheetWith();
    ASSERT_NE(sheet, nullptr);
    const FrameModel f = card(sheet, {});
    const GridModel& g = *f.grid("StResultGrid");
    // One header row and nine pairs make 19, and the ninth pair starts at row 1 + 8 x 2 = 17. A
    // section of 22 fits in one chunk, so its caption carries no question range.
    EXPECT_EQ(g.rowCount(), 19);
    EXPECT_EQ(g.text(0, 17), u"Bölüm 9");
    // The grid has two rows more than the usual 17, at 19 pixels each. The frame grows by those 38
    // pixels and the breakdown grid moves down by as much.
    EXPECT_EQ(f.h, 950 + 2 * 19);
    EXPECT_EQ(f.grid("ItemBreakDownGrid")->y, 383 + 2 * 19);
    // A caption column, nine sections and the whole exam, which is again the last column.
    EXPECT_EQ(f.grid("ItemBreakDownGrid")->colCount(), 11);
    EXPECT_EQ(f.grid("ItemBreakDownGrid")->text(10, 0), Marker("ShowResultsSectionedFrm", "ListColumn", 8));
}

TEST_F(CardFixture, SheetWithoutAKeyGivesAnEmptyCard)
{
    Scan* sheet = sheetWith();
    ASSERT_NE(sheet, nullptr);
    // No key has this number. Unlike 0, it is a booklet that was read, so the card does not look
    // for a better fitting one and stays empty.
    sheet->Set = 7;
    const FrameModel f = card(sheet, {});
    EXPECT_EQ(f.grid("StResultGrid")->text(1, 0), u"");
    EXPECT_EQ(f.grid("ItemBreakDownGrid")->text(1, 1), u"");
    EXPECT_TRUE(f.chart("Chart1")->series[0].points.empty());
}

using TurkishDesktopCard = test::TurkishLocale;

// Qt hands the user's locale to the C library; a comma there must not reach
// the card's scores.
TEST_F(TurkishDesktopCard, ScoresKeepADecimalPoint)
{
    // The locale fixture takes the place of CardFixture here, so the test sets up the texts and
    // data itself and frees them at the end. The data is generated and scored under the comma
    // locale too.
    const auto texts = InstallMarkerTexts();
    ReportData data = GenerateReportData();
    ASSERT_NE(data.instance, nullptr);
    Scan* sheet = nullptr;
    for (Scan* s = data.instance->scans.head; s != nullptr && sheet == nullptr; s = s->next)
        if (FindEval(data.instance, s->SID) != nullptr && FindStudent(Lists(), s->SID) != nullptr) sheet = s;
    ASSERT_NE(sheet, nullptr);
    const FrameModel f =
        FillStudentCard(0, 0, FindEval(data.instance, sheet->SID), sheet, FindStudent(Lists(), sheet->SID),
                        data.instance, data.reportExam, false, {1, 1, 1, 1, 8}, {});
    const GridModel& g = *f.grid("ItemBreakDownGrid");
    int numbers = 0;
    // These rows hold the percentages, the scores and the averages, the cells where a fraction can
    // appear.
    for (int row = 5; row <= 10; ++row)
        for (int col = 1; col < g.colCount(); ++col) {
            const std::u16string_view t = g.text(col, row);
            EXPECT_EQ(t.find(u','), std::u16string_view::npos) << col << "," << row;
            if (t.find(u'.') != std::u16string_view::npos) ++numbers;
        }
    // Without this the test would also pass on a grid with no fractions at all.
    EXPECT_GT(numbers, 0);
    FreeReportData();
    ClearTextTables();
}

// The mark one answer cell of a card shows: the tick in green, "_" in
// black, a wrong answer in maroon ("X" for a fill-in item, else the sheet's
// character), an open-ended credit in its band's colour.
JudgedMark CardMark(const FrameCell* cell, bool item, char16_t answer)
{
    using Kind = JudgedMark::Kind;
    // An empty cell gives the default mark. A cell that shows something no rule allows, such as a
    // tick in another colour, gives None with -1, so that it is not taken for an empty one.
    if (cell == nullptr || cell->text.empty()) return {};
    if (cell->text == std::u16string(1, kTick))
        return cell->color == colours::kGreen ? JudgedMark{Kind::Right} : JudgedMark{Kind::None, -1};
    if (cell->text == u"_" && cell->color == colours::kBlack) return {Kind::Blank};
    const std::string text = Utf16ToUtf8(cell->text);
    int credit = 0;
    // The text counts as a credit only if the number uses up all of it. The colour is then checked
    // against the band: 90 must be olive, 91 green.
    if (std::from_chars(text.data(), text.data() + text.size(), credit).ptr == text.data() + text.size()) {
        const FrameColor band = credit > 90 ? colours::kGreen : credit > 30 ? colours::kOlive : colours::kMaroon;
        return cell->color == band ? JudgedMark{Kind::Credit, credit} : JudgedMark{Kind::None, -1};
    }
    // Tried last, once ticks, blanks and numbers are ruled out. A fill-in question has no choice
    // letter to show, so its wrong answer is an X.
    const std::u16string wrong = item ? u"X" : std::u16string(1, answer);
    if (cell->text == wrong && cell->color == colours::kMaroon) return {Kind::Wrong};
    return {Kind::None, -1};
}

// The marks of a card's answer rows by key position: each section in
// chunks of 25 questions, a key row over a marks row.
DrawnMarks CardMarks(const GridModel& g, const Exam& exam, const Scan& sheet)
{
    DrawnMarks out;
    int row = 1, i = 0;
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next)
        for (int start = 0; start < s->NumQS; start += 25, row += 2)
            for (int q = start; q < std::min(start + 25, s->NumQS); ++q, ++i) {
                const int col = q - start + 1;
                // A sheet may be shorter than the exam. Past its end the answer is 0, which
                // matches no character a card would show as a wrong answer.
                const char16_t answer = i < static_cast<int>(sheet.Answers.view().size()) ? sheet.Answers.view()[i] : 0;
                // The dash in the key row above tells that the question is a fill-in or open-ended
                // one, so the marks are read from the card alone.
                out.emplace_back(i, CardMark(g.find(col, row + 1), g.text(col, row) == u"-", answer));
            }
    return out;
}

// The card's answer rows draw each question's mark from the one judge the
// engines, the lists and the answer trees use: a fill-in question the key
// cancels shows nothing where it counts for nobody, and an answer past the
// end of a short sheet is blank.
TEST(StudentCardMarks, EveryAnswerCellShowsTheJudgesVerdict)
{
    const auto texts = InstallMarkerTexts();
    ExpectMarksOfTheJudge([](const JudgedSheet& s) {
        const Eval* eval = FindEval(s.instance, s.sheet->SID);
        // The card the page shows for the exam: the four-test national one
        // shows every question as a multiple-choice one.
        const FrameModel f =
            s.exam->Evaluation == 2
                ? FillYgsStudentCard(0, 0, eval, s.sheet, s.student, s.instance, s.exam, false, {}, {})
                : FillStudentCard(0, 0, eval, s.sheet, s.student, s.instance, s.exam, false, {}, {}, nullptr, s.keys);
        // Both cards lay out their answer grid in the same way and under the same name, so one
        // reader serves them both.
        return CardMarks(*f.grid("StResultGrid"), *s.exam, *s.sheet);
    });
    ClearTextTables();
}

// A cancelled question counts as right in the national kinds, a fill-in
// and an open-ended one included, and for nobody elsewhere; past the end of
// a short sheet the answer is blank.
TEST(StudentCardMarks, CancelledQuestionsShowWhatTheyCountAs)
{
    // Kind 2 is a national one, where a cancelled question counts as right. In kind 0 it counts
    // for nobody.
    for (const int evaluation : {0, 2}) {
        SCOPED_TRACE(evaluation);
        const ExamPtr exam = CancelledItemsExam(evaluation);
        Scan sheet{};
        sheet.Set = 1;
        // One answer for four questions: the other three lie past the end of the sheet.
        sheet.Answers.assign(u"B");
        // Room for the captions and 25 questions across, and for the header and a single pair of
        // rows down.
        GridModel g = MakeCardGrid("StResultGrid", 0, 0, 600, 60, 26, 3, 24, 19);
        FillCardAnswerGrid(g, exam.get(), exam->answerKeys.head, &sheet, true);
        // The first three questions are cancelled, but only the multiple-choice one shows the
        // star; the other two keep their dash. The fourth is an ordinary question with key A.
        const std::u16string keyRow[] = {u"*", u"-", u"-", u"A"};
        for (int col = 1; col <= 4; ++col) EXPECT_EQ(g.text(col, 1), keyRow[col - 1]) << col;
        for (int col = 1; col <= 3; ++col) {
            const FrameCell* cell = g.find(col, 2);
            // The pupil answered only the first question, yet all three get the green tick: a
            // cancelled question's credit does not depend on an answer.
            if (evaluation == 2) {
                ASSERT_NE(cell, nullptr) << col;
                EXPECT_EQ(cell->text, std::u16string(1, kTick)) << col;
                EXPECT_EQ(cell->color, colours::kGreen) << col;
            } else {
                EXPECT_TRUE(cell == nullptr || cell->text.empty()) << col;
            }
        }
        ASSERT_NE(g.find(4, 2), nullptr);
        // The fourth question is not cancelled and has no answer on the sheet, so it is blank in
        // both kinds.
        EXPECT_EQ(g.text(4, 2), u"_");
        EXPECT_EQ(g.find(4, 2)->color, colours::kBlack);
    }
}

TEST(FirstChars, KeepsSurrogatePairsWhole)
{
    EXPECT_EQ(FirstChars(u"Türkçe", 3), u"Tür");
    EXPECT_EQ(FirstChars(u"ab", 3), u"ab");
    // The limit counts UTF-16 units and the emoji takes two of them. Cutting after two units would
    // leave half a pair, so the whole character is dropped and the result is one unit short of the
    // limit.
    EXPECT_EQ(FirstChars(u"a\U0001F600b", 2), u"a");
}

} // namespace
} // namespace zembrik
