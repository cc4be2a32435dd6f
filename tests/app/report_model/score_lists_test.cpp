// The score lists: the column plan and captions of the two headings, the
// scope shifts, the number formats of rows and averages, red marks, the
// students' order and the pages' frame order and colours.

#include "app/support/report_fixture.h"
#include "support/temp_dir.h"

#include "report_model/frame_rules.h"
#include "report_model/item_frames.h"
#include "report_model/item_stats.h"
#include "report_model/score_list_pages.h"
#include "report_model/score_lists.h"

#include "model/database_load.h"
#include "model/exam_lookups.h"
#include "model/language_file.h"
#include "model/number_text.h"
#include "model/record_copies.h"
#include "model/sitting_sheets.h"
#include "model/store_secrets.h"
#include "model/utf.h"
#include "scoring/instance_evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <thread>

namespace zembrik {
namespace {

// The number table below keeps its expected texts as plain char strings, which also serve as
// failure messages, so they are converted here before they are compared with UTF-16 results.
std::u16string U(const char* s) { return Utf8ToUtf16(s); }

// An exam of sections with the given subsection lengths (names "S1", "S1a", ...).
Exam* SmallExam(std::initializer_list<std::vector<int>> sections)
{
    // The exam is built detached from the lists, so the caller has to free it; the tests do so
    // through ExamHolder or the fixture's TearDown.
    Exam* e = NewExam();
    e->EID = 900;
    // Ids run from 1 in the order given, and the same number makes the name, so section 2 is "S2"
    // and the tests can tell which section a column came from.
    int id = 1;
    for (const std::vector<int>& subs : sections) {
        Section* s = NewSection();
        s->SectionID = id;
        char name[16];
        std::snprintf(name, sizeof name, "S%d", id);
        s->Name.setUtf8(name);
        // The question count is 20 whatever the subsections add up to; the lengths passed in go to
        // the subsections alone, as in "S1a(12)".
        s->NumQS = 20;
        int k = 0;
        for (int n : subs) {
            SubSect* sub = NewSubSect();
            // The counter is raised while the id is made, so section 1 gets subsections 101 and
            // 102, and the letter below has to step back by one to start at 'a'. RowFixture relies
            // on 102 being the second subsection.
            sub->ID = id * 100 + ++k;
            sub->NumQS = n;
            std::string name = s->Name.utf8();
            name.push_back(static_cast<char>('a' + k - 1));
            sub->Name.setUtf8(name);
            AppendSubSect(s, sub);
        }
        AppendSection(e, s);
        ++id;
    }
    // The key has to be linked before its set number is written through the list head on the next
    // line.
    AppendAnswerKey(e, NewAnswerKey());
    e->answerKeys.head->Set = 1;
    return e;
}

// Owns the exam for one scope, so it is freed even when an ASSERT leaves the test early. The
// holders are built in place, since copying one would free the same exam twice.
struct ExamHolder {
    Exam* exam;
    ~ExamHolder() { FreeExam(exam); }
};

// Both headings must lay out one column per section, each section followed by its subsections, and
// a last column for the whole exam. The header and footer differ in the width of the captions
// before the grid, and the grid's place follows from that.
TEST(ScoreListHeadings, ColumnPlanAndCaptions)
{
    // With the marker texts installed a caption reads as its table path, such as
    // NoForm/MiscItems/44, so the test pins which text is used and not its wording.
    InstallMarkerTexts();
    struct Case {
        std::initializer_list<std::vector<int>> sections;
        int width;
        std::vector<std::u16string> captions;
    };
    // The first and third cases both have four columns but expect widths of 200 and 160, so the
    // width cannot come from the column count alone. One section gives 200, two give 160 and four
    // give 130.
    const Case cases[] = {
        {{{12, 8}}, 200, {u"S1", u"S1a(12)", u"S1b(8)", u"NoForm/MiscItems/44"}},
        {{{}, {}, {}, {}}, 130, {u"S1", u"S2", u"S3", u"S4", u"NoForm/MiscItems/44"}},
        {{{5}, {}}, 160, {u"S1", u"S1a(5)", u"S2", u"NoForm/MiscItems/44"}},
    };
    for (const Case& c : cases) {
        ExamHolder e{SmallExam(c.sections)};
        const int cols = static_cast<int>(c.captions.size());
        SCOPED_TRACE(cols);
        // The same plan is checked on the header in the first pass and on the footer in the
        // second.
        for (int footer = 0; footer < 2; ++footer) {
            FrameModel f = footer ? FillScoresFooterFrame(4, 0, 0, {}, colours::kInfoBk, nullptr, nullptr, e.exam)
                                  : FillScoresHeaderFrame(3, 0, 0, {}, colours::kInfoBk, nullptr, nullptr, e.exam);
            const GridModel& g = *f.grid("ScoresGrid");
            // A wrong column count has to stop the test here, because the loop below reads that
            // many cells and widths.
            ASSERT_EQ(g.colCount(), cols);
            EXPECT_EQ(g.w, c.width * cols);
            for (int k = 0; k < cols; ++k) {
                EXPECT_EQ(g.text(k, 0), c.captions[static_cast<std::size_t>(k)]);
                EXPECT_EQ(g.colWidths[static_cast<std::size_t>(k)], c.width);
                EXPECT_TRUE(g.fontOf(k, 0).bold);
            }
            EXPECT_EQ(f.item("Score_Text")->w, c.width);
            EXPECT_EQ(f.item("BasicLessonsText")->w, g.w);
            // The captions take 533 pixels in the header and 290 in the footer. The score caption,
            // one column wide, comes next, so for the first case the header's grid starts at 533 +
            // 200 = 733 and the frame is 733 + 4 * 200 = 1533 wide.
            const int captions = footer ? 210 + 80 : 200 + 40 + 33 + 260;
            EXPECT_EQ(g.x, captions + c.width);
            EXPECT_EQ(f.w, captions + c.width + g.w);
        }
    }
    ClearTextTables();
}

// A list for one class has no need of the school and class captions, and a list for one school has
// no need of the school caption. What follows a hidden caption moves left by its room, and the
// frame's name takes the id of the narrowest scope given.
TEST(ScoreListHeadings, ScopeShiftsAndNames)
{
    InstallMarkerTexts();
    ExamHolder e{SmallExam({{12, 8}})};
    Class cls{};
    cls.CID = 31;
    School school{};
    school.ScID = 7;
    struct Case {
        const Class* c;
        const School* s;
        bool schoolShown, classShown;
        int shift;
        const char* header;
        const char* footer;
    };
    // The first case passes both a class and a school, and the class wins: the name ends in 31 and
    // not in 7. Hiding the school gives a shift of 201, and hiding the class as well adds 41 to
    // make 242. With neither record nothing moves and the name ends in 1.
    for (const Case& k : {Case{&cls, &school, false, false, 242, "ScoresReportS31", "ScoresFooterS31"},
                          Case{nullptr, &school, false, true, 201, "ScoresReportS7", "ScoresFooterS7"},
                          Case{nullptr, nullptr, true, true, 0, "ScoresReportS1", "ScoresFooterS1"}}) {
        SCOPED_TRACE(k.header);
        const FrameModel h = FillScoresHeaderFrame(3, 0, 0, {}, colours::kInfoBk, k.c, k.s, e.exam);
        EXPECT_EQ(h.objectName, k.header);
        EXPECT_EQ(h.item("SchoolNameText")->visible, k.schoolShown);
        EXPECT_EQ(h.item("ClassNameText")->visible, k.classShown);
        // These three positions are those of an unshifted heading with 200 pixel columns, so at
        // class scope the number caption lands at 245 - 242 = 3 and the grid at 733 - 242 = 491.
        EXPECT_EQ(h.item("StNoText")->x, 245 - k.shift);
        EXPECT_EQ(h.item("Score_Text")->x, 538 - k.shift);
        EXPECT_EQ(h.grid("ScoresGrid")->x, 733 - k.shift);
        // The width counts the hidden captions all the same.
        EXPECT_EQ(h.w, 733 + 800);
        const FrameModel f = FillScoresFooterFrame(4, 0, 0, {}, colours::kInfoBk, k.c, k.s, e.exam);
        EXPECT_EQ(f.objectName, k.footer);
        // The footer's student caption stays in view at each of the three scopes.
        EXPECT_TRUE(f.item("StudentNameText")->visible);
    }
    // Essay questions change the header's two captions only.
    AppendEssayQuestion(e.exam, NewEssay());
    const FrameModel h = FillScoresHeaderFrame(3, 0, 0, {}, colours::kInfoBk, nullptr, nullptr, e.exam);
    EXPECT_EQ(h.item("BasicLessonsText")->caption, u"NoForm/MiscItems/38");
    EXPECT_EQ(h.item("BasicLessonsExp")->caption, u"NoForm/MiscItems/39");
    const FrameModel f = FillScoresFooterFrame(4, 0, 0, {}, colours::kInfoBk, nullptr, nullptr, e.exam);
    EXPECT_NE(f.item("BasicLessonsText")->caption, u"NoForm/MiscItems/38");
    ClearTextTables();
}

// The width is a minimum for the whole text, with the sign and the point counted, and padding is
// by zeros or blanks as the flag says.
TEST(ScoreListNumbers, FixedNumbersInEveryLocale)
{
    struct Case {
        double v;
        int width, decimals;
        bool zeros;
        const char* text;
    };
    // 5.25 with four decimals is "5.2500", six characters, so a width of 7 adds one zero. The
    // minus sign of -1.5 uses up that place at width 7, and at width 8 the zero goes after the
    // sign. 100 with one decimal is wider than 3 and is written in full.
    for (const Case& c :
         {Case{5.25, 7, 4, true, "05.2500"}, Case{5.25, 6, 3, true, "05.250"}, Case{61.25, 6, 3, false, "61.250"},
          Case{-1.5, 7, 4, true, "-1.5000"}, Case{-1.5, 8, 4, true, "-01.5000"}, Case{7.5, 5, 2, false, " 7.50"},
          Case{100, 3, 1, false, "100.0"}})
        EXPECT_EQ(FixedNumber(c.v, c.width, c.decimals, c.zeros), U(c.text)) << c.text;
}

// One student's records written by hand from figures that show each format.
struct RowFixture : ::testing::Test {
    // The lists are shared by the whole program, so what SetUp appends here has to be freed before
    // another test fills them.
    ListRegistry& lists = Lists();
    Exam* exam = nullptr;
    Eval* eval = nullptr;
    Scan* sheet = nullptr;
    Student* student = nullptr;

    void SetUp() override
    {
        InstallMarkerTexts();
        // Section 1 has two subsections and section 2 has none, which gives six columns in a
        // student's row: the score, S1, S1a, S1b, S2 and the whole exam.
        exam = SmallExam({{12, 8}, {}});
        exam->Evaluation = 8;
        student = NewStudent();
        // The internal id 55 ties the student, the sheet and the result together, while the other
        // number, 1203, is the one the row prints. They differ so that a mix-up would show.
        student->SID = 55;
        student->ZembrikID = 1203;
        student->Name.setUtf8("Ayşe");
        student->Last.setUtf8("Kaya");
        student->CID = 4;
        student->ScID = 2;
        AppendStudent(lists, student);
        School* school = NewSchool();
        school->ScID = 2;
        // The bracketed number in front is there to be dropped: the row has to show "Ata Lisesi".
        school->Name.setUtf8("[77] Ata Lisesi");
        AppendSchool(lists, school);
        Class* cls = NewClass();
        cls->CID = 4;
        cls->ScID = 2;
        cls->ClassName.setUtf8("10A");
        AppendClass(lists, cls);
        // The sheet and the result are linked into no list, so TearDown frees them by hand along
        // with the exam.
        sheet = NewScan();
        sheet->SID = 55;
        eval = NewEval();
        eval->SID = 55;
        // The whole-exam record has to be appended first, because the tests change its score and
        // section id through sections.head.
        EvalSect* whole = NewEvalSect();
        whole->Score[0] = 5.25;
        whole->ClassOrder = 3;
        whole->SchoolOrder = 12;
        whole->GeneralOrder = 140;
        // A net of 7.5 over 10 + 6 + 4 = 20 questions gives the 37.50 percent expected in the last
        // column.
        whole->Net = 7.5;
        whole->Correct = 10;
        whole->Wrong = 6;
        whole->Empty = 4;
        AppendEvalSect(eval, whole);
        EvalSect* first = NewEvalSect();
        first->SectionID = 1;
        // These figures give different percentages for the marked and the open-ended questions
        // once the exam has essays: 12.25 over 10 + 4 + 2 + 2 = 18, and 3.5 over 2.
        first->Net = 12.25;
        first->OpenPoints = 3.5;
        first->Correct = 10;
        first->Wrong = 4;
        first->Empty = 2;
        first->OpenCount = 2;
        AppendEvalSect(eval, first);
        // Only the second subsection of section 1 has a cell.
        EvalSubSect* cell = NewEvalSubSect();
        cell->ID = 102;
        // Five right and two wrong of eight counted give a net of 5 without a penalty, which is
        // 62.50 percent, and a net of 4.5 when four wrong answers cost one right.
        cell->NCorr = 5;
        cell->NWrong = 2;
        cell->NEmpty = 1;
        AppendEvalSectSubSect(first, cell);
        // Section 2 counted nothing.
        EvalSect* second = NewEvalSect();
        // With its counts left at zero this record would make the percentage a division by zero,
        // so the row has to show "-" there.
        second->SectionID = 2;
        AppendEvalSect(eval, second);
    }
    void TearDown() override
    {
        // The result, the sheet and the exam are freed one by one, while the student, the school
        // and the class go with the lists they were appended to.
        FreeEval(eval);
        FreeScan(sheet);
        FreeExam(exam);
        FreeDatabase(Lists());
        ClearTextTables();
    }
    // Fills the fixture student's row for scope 0 (class), 1 (school) or 2 (institution). The user
    // type decides which ranks are shown, and a percentages value of 1 adds a third line to the
    // grid.
    FrameModel row(int scope, int userType, int percentages)
    {
        return FillScoresFrame(lists, scope, 0, 0, {}, colours::kWhite, eval, sheet, student, exam,
                               {userType, percentages});
    }
};

// A computed score shows and ranks whatever its sign, as on the card; only a
// national composite's -1 (the sheet does not qualify) is no score: the
// summaries' words over no rank.
TEST_F(RowFixture, FormatsOrdersAndColumnsStayUnderTheirHeadings)
{
    struct Case {
        int userType;
        int evaluation;
        double score;
        const char16_t* text;
        const char16_t* orders;
    };
    // The evaluation type chooses the number of decimals and whether -1 stands for no score, and
    // the user type chooses the ranks. Types 1 and 8 show four decimals here, the others three.
    // User type 8 sees the class, school and institution ranks, and user type 3 stops after the
    // school.
    const Case cases[] = {
        {8, 8, 5.25, u"05.2500", u"3-12-140"},
        {3, 8, 5.25, u"05.2500", u"3-12"},
        {3, 3, 5.25, u"05.250", u"3-12"},
        {8, 1, 5.25, u"05.2500", u"3-12-140"},
        {8, 0, -5.822, u"-5.822", u"3-12-140"},
        {8, 0, 0.0, u"00.000", u"3-12-140"},
        {3, 0, -1.0, u"-1.000", u"3-12"}, // a generic exam's -1 is a score like any other
        {8, 8, -0.25, u"-0.2500", u"3-12-140"},
        {8, 12, -3.5, u"-3.500", u"3-12-140"},
        {8, 9, -2.5, u"-2.500", u"3-12-140"}, // below a national scale's floor
        {8, 9, -1.0, u"NoForm/SittingScoreTexts/0", u"-"},
        {3, 2, -1.0, u"NoForm/SittingScoreTexts/0", u"-"},
        {8, 2, 0.0, u"00.000", u"3-12-140"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.evaluation << " " << c.score);
        // The table keeps the type as an int so that it prints as a number in the trace, and it is
        // narrowed to the exam's 8-bit field here.
        exam->Evaluation = static_cast<std::int8_t>(c.evaluation);
        // The whole-exam record is the head, so this changes the score while the ranks 3, 12 and
        // 140 stay as SetUp wrote them.
        eval->sections.head->Score[0] = c.score;
        const FrameModel f = row(2, c.userType, 0);
        // The grid belongs to the frame, so the frame is kept in a local for as long as the
        // reference is used.
        const GridModel& g = *f.grid("ScoresGrid");
        EXPECT_EQ(g.text(0, 0), c.text);
        EXPECT_EQ(g.text(0, 1), c.orders);
    }
    // The exam and the score are still those of the last case, type 2 with a score of 0, and the
    // section figures are written all the same.
    const FrameModel f = row(2, 8, 1);
    const GridModel& g = *f.grid("ScoresGrid");
    // Plan: 0 score, 1 S1, 2 S1a, 3 S1b, 4 S2, 5 whole.
    ASSERT_EQ(g.colCount(), 6);
    // The third line is there because percentages were asked for; the first holds the score or net
    // and the second the ranks or counts.
    ASSERT_EQ(g.rowCount(), 3);
    // Without essays in the exam the plain formats hold.
    EXPECT_EQ(g.text(1, 0), u"12.25");
    EXPECT_EQ(g.text(1, 1), u"10-4-2");
    EXPECT_TRUE(g.text(2, 0).empty()) << "a subsection without a cell keeps its column";
    EXPECT_EQ(g.text(3, 0), u" 5.00"); // net of 5 right, 2 wrong with no penalty
    EXPECT_EQ(g.text(3, 1), u"5-2-1");
    // 5 net of 5 + 2 + 1 = 8 counted questions.
    EXPECT_EQ(g.text(3, 2), u"%62.50");
    EXPECT_EQ(g.text(4, 1), u"0-0-0");
    EXPECT_EQ(g.text(4, 2), u"-") << "nothing counted: no percentage";
    EXPECT_EQ(g.text(5, 0), u" 7.50");
    // 7.5 net of 20 counted questions, taken from the whole-exam record and not summed from the
    // sections.
    EXPECT_EQ(g.text(5, 2), u"%37.50");
    EXPECT_EQ(f.h, 52);
    EXPECT_EQ(g.fontOf(0, 1).pixelSize, 9);
    EXPECT_EQ(g.fontOf(0, 2).pixelSize, 8);
}

// On generated sheets of every mark, read from the database file as the
// program reads it (the answer reports' exam, whose weakest sheets net below
// 0), each pupil's row shows the score and ranks of his record, the figures
// his card and summary show.
TEST(ScoreListRows, GeneratedScoresOfEverySignShowAsTheRecordsHoldThem)
{
    InstallMarkerTexts();
    test::TempWorkDir dir;
    // A seed whose keyed sheets hold scores of 0 and below.
    ASSERT_EQ(datagen::WriteDatabase(dir.path() / "ZembrikData.xml", {datagen::Preset::Answers, 14}), "");
    // The file is read into the shared lists, so they are emptied first; otherwise the search for
    // the exam below could meet records of another origin.
    FreeDatabase(Lists());
    ASSERT_TRUE(
        ReadDatabaseXml(Lists(), dir.path() / "ZembrikData.xml", DefaultStoreSecrets(), [](const StatusMessage&) {
        }).ok);
    ScoringContext context;
    context.lists = &Lists();
    // A fixed clock keeps the scoring from depending on the time of the run.
    context.clock = [] { return std::int64_t{1'800'000'000}; };
    Exam* exam = nullptr;
    // The exam is found by its info text, since its id and its place in the generated list are not
    // known here.
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        if (e->Info.utf8() == datagen::kAnswerExamInfo) exam = e;
    ASSERT_NE(exam, nullptr);
    int rows = 0, notPositive = 0;
    for (ExamInstance* sitting = exam->instances.head; sitting != nullptr; sitting = sitting->next) {
        // The results are looked up after the scoring, as this call is what gives the sitting the
        // records that the loop below walks.
        EvaluateExamInstance(exam, sitting, 0, context);
        for (const Eval* e = sitting->evals.head; e != nullptr; e = e->next) {
            const Student* pupil = FindStudent(Lists(), e->SID);
            Scan* sheet = FindScan(sitting, e->SID);
            // A row needs both the pupil's record and a sheet, so results that lack either are
            // passed over and are not counted in the rows.
            if (pupil == nullptr || sheet == nullptr) continue;
            const EvalSect& whole = *e->sections.head;
            SCOPED_TRACE(testing::Message() << "pupil " << pupil->ZembrikID << " score " << whole.Score[0]);
            const FrameModel f = FillScoresFrame(Lists(), 2, 0, 0, {}, colours::kWhite, e, sheet, pupil, exam, {8, 0});
            const GridModel& g = *f.grid("ScoresGrid");
            double shown = 0;
            // The strict parse also fails on the words shown for no score, so a real score hidden
            // behind those words stops the test here.
            ASSERT_TRUE(ParseDoubleStrict(Utf16ToUtf8(std::u16string(g.text(0, 0))), shown));
            // Three decimals are the fewest a score is shown with, so rounding can move it by at
            // most half of 0.001.
            EXPECT_NEAR(shown, whole.Score[0], 0.0005);
            // The row was filled for user type 8, so all three ranks are expected, in the order
            // class, school, institution.
            EXPECT_EQ(g.text(0, 1),
                      Utf8ToUtf16(std::to_string(whole.ClassOrder) + "-" + std::to_string(whole.SchoolOrder) + "-" +
                                  std::to_string(whole.GeneralOrder)));
            ++rows;
            notPositive += whole.Score[0] <= 0 ? 1 : 0;
        }
    }
    // These two checks keep the loop from passing on too little data: there must be more than 30
    // rows, and a score of 0 or below among them.
    EXPECT_GT(rows, 30);
    EXPECT_GT(notPositive, 0) << "the data holds scores of 0 and below";
    FreeDatabase(Lists());
    ClearTextTables();
}

// One essay in the exam is enough to switch a section's cells to the longer formats, in which the
// open-ended points follow the net in brackets and the open-ended count follows the three others.
TEST_F(RowFixture, EssayColumnsUseTheBracketedFormats)
{
    AppendEssayQuestion(exam, NewEssay());
    // Four wrong answers now take away one right one, which changes the subsection's net, as that
    // is worked out from its counts. The section's stored net of 12.25 is shown unchanged.
    exam->NumWPT = 4;
    const FrameModel f = row(0, 3, 1);
    const GridModel& g = *f.grid("ScoresGrid");
    EXPECT_EQ(g.text(1, 0), u"12.25 [3.50]");
    EXPECT_EQ(g.text(1, 1), u"10-4-2-2");
    // The first figure is 12.25 / (10 + 4 + 2 + 2) = 68.06 percent, so the open-ended questions
    // count in the divisor. The second is 3.5 points over 2 open-ended questions, and it is not
    // capped at 100.
    EXPECT_EQ(g.text(1, 2), u"%68.06 [%175.00]");
    // The subsection's net carries the penalty: 5 - 2 / 4.
    EXPECT_EQ(g.text(3, 0), u" 4.50");
    EXPECT_EQ(g.text(5, 1), u"10-6-4") << "no open-ended count: plain formats";
}

// The percent sign goes where the chosen language puts it, in the score list,
// the item analysis and the exam statistics' score bands alike.
TEST_F(RowFixture, PercentagesAsTheLanguageWritesThem)
{
    struct Case {
        const char* file;
        const char16_t* scores;
        const char16_t* item;
        const char16_t* band;
    } cases[] = {
        {"Language_en.xml", u"68.06% [175.00%]", u"66%", u"40%"},
        {"Language_tr.xml", u"%68.06 [%175.00]", u"%66", u"%40"},
    };
    // An empty sitting will do, since the band's caption is all that is read from the statistics
    // frame.
    ExamInstance sitting{};
    AppendEssayQuestion(exam, NewEssay());
    exam->NumWPT = 4;
    // Two of three counted sheets chose A, which is 66.67 percent. The expected 66 shows that the
    // item analysis cuts the fraction off and does not round it.
    ItemStats two{};
    two.question = 1;
    two.key = u'A';
    two.count[0] = 2;
    two.empty = 1;
    two.counted = 3;
    for (const Case& c : cases) {
        // The real language file takes the place of the marker texts for this pass, and TearDown
        // clears the tables again. A file that fails to load ends the test, as its texts are what
        // is being compared.
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / c.file));
        EXPECT_EQ(row(0, 3, 1).grid("ScoresGrid")->text(1, 2), c.scores) << c.file;
        EXPECT_EQ(FillItemsFrame(two, 0, ReportRequest{}, 0, 0).item("PA")->caption, c.item) << c.file;
        EXPECT_EQ(FillExamStatsFrame(*exam, sitting, 0, 0, 0, 0).item("StaticText10")->caption, c.band) << c.file;
    }
}

// The rows have to follow the same scope shifts as the headings, or the columns would no longer
// stand under their captions.
TEST_F(RowFixture, ScopeHidesColumnsAndNamesShowTheRecords)
{
    struct Case {
        int scope;
        bool schoolShown, classShown;
        int shift;
    };
    for (const Case& c : {Case{0, false, false, 242}, Case{1, false, true, 201}, Case{2, true, true, 0}}) {
        SCOPED_TRACE(c.scope);
        const FrameModel f = row(c.scope, 3, 0);
        EXPECT_EQ(f.item("SchoolNameText")->visible, c.schoolShown);
        EXPECT_EQ(f.item("ClassNameText")->visible, c.classShown);
        EXPECT_EQ(f.item("StNoText")->x, 237 - c.shift);
        // The row's grid starts at 533, one column to the left of the heading's grid, because its
        // first column is the score, which the heading writes as a caption of its own. Section 1
        // therefore starts at 533 + 160 in both.
        EXPECT_EQ(f.grid("ScoresGrid")->x, 533 - c.shift);
        // Six columns of 160 pixels, the width for two sections. The shift is not taken off, so
        // the frame is as wide at class scope as it is for the institution.
        EXPECT_EQ(f.w, 530 + 6 * 160);
        EXPECT_EQ(f.objectName, "CSF55");
    }
    const FrameModel f = row(2, 3, 0);
    EXPECT_EQ(f.item("SchoolNameText")->caption, u"Ata Lisesi");
    EXPECT_EQ(f.item("ClassNameText")->caption, u"10A");
    // The printed number is the student's ZembrikID and not the internal id 55, which goes into
    // the frame's name "CSF55".
    EXPECT_EQ(f.item("StNoText")->caption, u"1203");
    EXPECT_EQ(f.item("StudentNameText")->caption, u"Ayşe Kaya");
    // A score of 0 is a score: shown and ranked, the sections written.
    eval->sections.head->Score[0] = 0;
    // The exam's type is still 8 from SetUp, so zero is written with four decimals, unlike the
    // "00.000" of the types with three.
    const FrameModel zero = row(2, 8, 0);
    EXPECT_EQ(zero.grid("ScoresGrid")->text(0, 0), u"00.0000");
    EXPECT_EQ(zero.grid("ScoresGrid")->text(0, 1), u"3-12-140");
    EXPECT_EQ(zero.grid("ScoresGrid")->text(1, 0), u"12.25");
    // No whole-exam record: names only.
    eval->sections.head->SectionID = 9;
    const FrameModel none = row(2, 8, 0);
    EXPECT_TRUE(none.grid("ScoresGrid")->text(0, 0).empty());
    EXPECT_EQ(none.item("StudentNameText")->caption, u"Ayşe Kaya");
}

// The student's captions open the card with the request the list was made from, while the class
// and school captions open a list of their own, built from the student's record.
TEST_F(RowFixture, ClicksOpenTheCardAndTheLists)
{
    ReportRequest templ{};
    templ.Kind = 3;
    templ.StudentSel = 55;
    // The template's class 9 and school 8 differ from the student's own 4 and 2, so the cases
    // below show which of the two a click uses.
    templ.ClassSel = 9;
    templ.SchoolSel = 8;
    templ.ScoreType = 2;
    templ.ExamID = 40;
    templ.InstanceID = 41;
    const FrameModel f = FillScoresFrame(lists, 2, 0, 0, templ, colours::kWhite, eval, sheet, student, exam, {3, 0});
    struct Case {
        const char* item;
        int kind, classSel, schoolSel, scoreType;
    };
    // Kind 3 is the card, and it keeps the template's selections and score type. Kinds 4 and 11
    // are the class and school lists; they take class 4 and school 2 from the student and put the
    // score type back to 0.
    for (const Case& c : {Case{"StudentNameText", 3, 9, 8, 2}, Case{"StNoText", 3, 9, 8, 2},
                          Case{"ClassNameText", 4, 4, 2, 0}, Case{"SchoolNameText", 11, 4, 2, 0}}) {
        SCOPED_TRACE(c.item);
        ReportRequest r{};
        ASSERT_TRUE(ScoreListDrillDown(f, c.item, r));
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.ClassSel, c.classSel);
        EXPECT_EQ(r.SchoolSel, c.schoolSel);
        EXPECT_EQ(r.ScoreType, c.scoreType);
        // The student, the exam and the sitting are carried over whichever caption is clicked.
        EXPECT_EQ(r.StudentSel, 55);
        EXPECT_EQ(r.ExamID, 40);
        EXPECT_EQ(r.InstanceID, 41);
    }
    ReportRequest r{};
    // The grid opens nothing, so the call has to report false for it.
    EXPECT_FALSE(ScoreListDrillDown(f, "ScoresGrid", r));
}

// The averages rows on generated, scored statistics.
struct AveragesFixture : ::testing::Test {
    ReportData data;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;

    void SetUp() override
    {
        InstallMarkerTexts();
        // The generated and scored data lands in the shared lists, which is why the exam is looked
        // up there and why TearDown has to free it.
        data = GenerateReportData(datagen::Preset::ReportTrees);
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == datagen::kTreeExamInfo) exam = e;
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the exam without checking it again.
        ASSERT_NE(exam, nullptr);
        instance = exam->instances.head;
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
};

// Builds an expected rank text from a printf format that takes two or four ints. The defaults let
// a two-number format use the same call, since surplus arguments are ignored, and 64 bytes hold
// four ints of any size with their separators.
std::u16string Orders(const char* format, int a, int b, int c = 0, int d = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return Utf8ToUtf16(text);
}

// Each averages row is compared with the statistics record of its own level: a class with its
// school, a school with the institution. The general row has nothing above it to be compared with
// or ranked in.
TEST_F(AveragesFixture, LevelsShowTheirRecordsOrdersAndRedMarks)
{
    // One object is shared by the frames of this test, because it is what lets two rows for the
    // same school get different names.
    PageSerials serials;
    const EvalGeneral* general = FindEvalGeneral(instance, 1, 0);
    ASSERT_NE(general, nullptr);
    int classRows = 0, reds = 0;
    for (const EvalClass* r = instance->evalClasses.head; r != nullptr; r = r->next) {
        // The statistics hold a record per class and section; section 0 is the whole exam, so each
        // class is handled once.
        if (r->SectionID != 0) continue;
        const Class* cls = FindClass(Lists(), r->CID);
        const EvalSchool* school = FindEvalSchool(instance, cls->ScID, 0);
        ASSERT_NE(school, nullptr);
        for (int userType : {8, 3}) {
            const FrameModel f =
                FillScoresAvrgFrame(serials, 0, 0, {}, colours::kWhite, cls, nullptr, instance, exam, {userType, 0});
            const GridModel& g = *f.grid("ScoresGrid");
            EXPECT_EQ(f.item("ItemNameTxt")->caption, cls->ClassName.str());
            EXPECT_EQ(g.text(0, 0), FixedNumber(r->AvrScore, 6, 3));
            // Red means strictly below the school's average; a class that equals it stays black.
            EXPECT_EQ(g.colorOf(0, 0), r->AvrScore < school->AvrScore ? colours::kRed : colours::kBlack);
            // The administrator's text has the form "2/3-5/6": second of the school's three
            // classes, fifth of all six. The teacher's has the school part alone, with blanks
            // round the slash.
            EXPECT_EQ(g.text(0, 1), userType == 8 ? Orders("%d/%d-%d/%d", r->SchoolOrder, school->TotalClassParts,
                                                           r->GeneralOrder, general->TotalClassParts)
                                                  : Orders("%d / %d", r->SchoolOrder, school->TotalClassParts));
            EXPECT_EQ(f.item("Participants")->caption, Utf8ToUtf16(std::to_string(r->TotalParts)));
            // Whole exam in the last column, one decimal and a blank before the third.
            const int last = g.colCount() - 1;
            EXPECT_EQ(g.text(last, 1), FixedNumber(r->AvrCorrectPct, 3, 1) + u"-" + FixedNumber(r->AvrWrongPct, 3, 1) +
                                           u"- " + FixedNumber(r->AvrEmptyPct, 3, 1));
            // Section 2's first subsection sits right after section 2's column (2 + 1).
            const EvalClass* test2 = FindEvalClass(instance, r->CID, 2);
            ASSERT_NE(test2, nullptr);
            // Column 0 is the score and section 1 has no subsections in this exam, so section 2
            // stands in column 2.
            EXPECT_EQ(g.text(2, 0), FixedNumber(test2->AvrNet, 5, 2));
            EXPECT_FALSE(g.text(3, 0).empty());
        }
        // Counted outside the loop over user types, so that a class below its school's average
        // adds one and not two.
        reds += r->AvrScore < school->AvrScore ? 1 : 0;
        ++classRows;
    }
    EXPECT_EQ(classRows, 6);
    // Without at least one class below its school's average the colour check above would have
    // tested black alone.
    EXPECT_GT(reds, 0);
    // The school row: "-" for a teacher, the general order for an administrator.
    const School* s = Lists().Schools.head;
    // The school's whole-exam record supplies the rank expected for the administrator.
    const EvalSchool* own = FindEvalSchool(instance, s->ScID, 0);
    const FrameModel teacher =
        FillScoresAvrgFrame(serials, 0, 0, {}, colours::kWhite, nullptr, s, instance, exam, {3, 0});
    EXPECT_EQ(teacher.grid("ScoresGrid")->text(0, 1), u"-");
    EXPECT_EQ(teacher.item("ItemNameTxt")->caption, SchoolDisplayName(s->Name.view()));
    const FrameModel admin =
        FillScoresAvrgFrame(serials, 0, 0, {}, colours::kWhite, nullptr, s, instance, exam, {8, 0});
    EXPECT_EQ(admin.grid("ScoresGrid")->text(0, 1), Orders("%d / %d", own->GeneralOrder, general->TotalSchoolParts));
    // The general row: never red, no orders.
    const FrameModel all =
        FillScoresAvrgFrame(serials, 0, 0, {}, colours::kWhite, nullptr, nullptr, instance, exam, {8, 0});
    EXPECT_EQ(all.item("ItemNameTxt")->caption, u"NoForm/MiscItems/26");
    EXPECT_TRUE(all.grid("ScoresGrid")->text(0, 1).empty());
    EXPECT_EQ(all.grid("ScoresGrid")->colorOf(0, 0), colours::kBlack);
    // Both frames show the same school, so the names have to differ by something other than its
    // id.
    EXPECT_NE(teacher.objectName, admin.objectName);
    // Clicks open the list of the row's level.
    struct Case {
        const FrameModel* f;
        int kind, classSel, schoolSel;
    };
    // A school's row opens list kind 11 with the school chosen and no class, and the general row
    // opens kind 14 with neither.
    for (const Case& c : {Case{&admin, 11, 0, s->ScID}, Case{&all, 14, 0, 0}}) {
        ReportRequest r{};
        ASSERT_TRUE(ScoreListDrillDown(*c.f, "ItemNameTxt", r));
        EXPECT_EQ(r.Kind, c.kind);
        EXPECT_EQ(r.ClassSel, c.classSel);
        EXPECT_EQ(r.SchoolSel, c.schoolSel);
    }
}

// A class that no statistics record mentions still gets its row, and the cells stay blank in place
// of zeros that would look like results.
TEST_F(AveragesFixture, ARowWithoutStatisticsShowsItsCaptionOnly)
{
    PageSerials serials;
    // This class is not in the lists and 999 has no statistics, so the caption can only come from
    // the record that is passed in.
    Class lonely{};
    lonely.CID = 999;
    lonely.ClassName = u"12Z";
    const FrameModel f =
        FillScoresAvrgFrame(serials, 0, 0, {}, colours::kWhite, &lonely, nullptr, instance, exam, {8, 0});
    EXPECT_EQ(f.item("ItemNameTxt")->caption, u"12Z");
    EXPECT_TRUE(f.item("Participants")->caption.empty());
    for (int c = 0; c < f.grid("ScoresGrid")->colCount(); ++c) EXPECT_TRUE(f.grid("ScoresGrid")->text(c, 0).empty());
}

// Students who have both a result and a record come first, from the highest score down, and the
// others follow as they stood.
TEST_F(AveragesFixture, StudentsAreOrderedByTheChosenScoreAndTheRestFollowInListOrder)
{
    std::vector<int> ids;
    for (const Scan* s = instance->scans.head; s != nullptr; s = s->next) ids.push_back(s->SID);
    // Added last, so it also has to come out last: an id without a score keeps its place among
    // those without one.
    ids.push_back(424242); // no sheet, record or statistics
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        const std::vector<int> order = OrderStudentsByScore(Lists(), instance, ids, type, true);
        // The order may move ids but must not drop one, not even an unknown one.
        ASSERT_EQ(order.size(), ids.size());
        // Starts above any possible score, so the first student passes the comparison.
        double last = 1e300;
        bool tail = false;
        for (int id : order) {
            const Eval* e = FindEval(instance, id);
            // A result alone is not enough to be sorted: the id must also be in the student list,
            // otherwise it belongs to the tail.
            const bool valued = e != nullptr && FindStudent(Lists(), id) != nullptr;
            if (!valued) {
                tail = true;
                continue;
            }
            EXPECT_FALSE(tail) << "a student with a score after one without";
            // Equal scores are allowed, so the check is for a list that does not rise.
            EXPECT_LE(e->sections.head->Score[type], last);
            last = e->sections.head->Score[type];
        }
        EXPECT_EQ(order.back(), 424242);
    }
    // A score type outside 0-5 and an unsorted list keep the list order.
    EXPECT_EQ(OrderStudentsByScore(Lists(), instance, ids, 6, true), ids);
    EXPECT_EQ(OrderStudentsByScore(Lists(), instance, ids, -1, true), ids);
    EXPECT_EQ(OrderStudentsByScore(Lists(), instance, ids, 0, false), ids);
}

// A second record of an id (a stray copy at the list's end) never wins: the
// index keeps the first, as a walk from the head finds it.
TEST_F(AveragesFixture, TheRecordIndexKeepsTheFirstRecordOfAnId)
{
    // The copy goes to the lowest scorer, so counting it would move them first.
    int sid = 0;
    double lowest = 1e300;
    for (const Scan* s = instance->scans.head; s != nullptr; s = s->next) {
        const Eval* e = FindEval(instance, s->SID);
        // The copy has to go to a pupil who takes part in the ordering, so ids without a result or
        // a record are passed over.
        if (e == nullptr || e->sections.head == nullptr || FindStudent(Lists(), s->SID) == nullptr) continue;
        if (e->sections.head->Score[0] < lowest) {
            lowest = e->sections.head->Score[0];
            sid = s->SID;
        }
    }
    ASSERT_NE(sid, 0);
    Eval* copy = NewEval();
    copy->SID = sid;
    EvalSect* whole = NewEvalSect();
    // A score far above the others would put the pupil first if the second record were used.
    whole->Score[0] = 1e9;
    AppendEvalSect(copy, whole);
    AppendEval(instance, copy);
    Scan* sheet = NewScan();
    sheet->SID = sid;
    // Linked at the tail, so a walk from the head meets the original sheet first.
    LinkAtTail(instance->scans, sheet);

    // The index is made after both copies are linked, so it has seen them and must still prefer
    // the earlier ones.
    const RecordIndex index(Lists(), instance);
    for (const Scan* s = instance->scans.head; s != nullptr; s = s->next) {
        EXPECT_EQ(index.scan(s->SID), FindScan(instance, s->SID));
        EXPECT_EQ(index.eval(s->SID), FindEval(instance, s->SID));
        EXPECT_EQ(index.student(s->SID), FindStudent(Lists(), s->SID));
    }
    EXPECT_EQ(index.scan(424242), nullptr);
    EXPECT_EQ(index.eval(424242), nullptr);
    EXPECT_EQ(index.student(424242), nullptr);

    std::vector<int> ids;
    // The walk stops at the added sheet, so the pupil's id goes into the list once.
    for (const Scan* s = instance->scans.head; s != sheet; s = s->next) ids.push_back(s->SID);
    const std::vector<int> order = OrderStudentsByScore(index, ids, 0, true);
    // The two forms of the call, one with an index and one with the lists, have to agree on the
    // same ids.
    EXPECT_EQ(order, OrderStudentsByScore(Lists(), instance, ids, 0, true));
    double last = 1e300;
    for (int id : order) {
        const Eval* e = FindEval(instance, id);
        if (e == nullptr || e->sections.head == nullptr || FindStudent(Lists(), id) == nullptr) continue;
        EXPECT_LE(e->sections.head->Score[0], last) << id;
        last = e->sections.head->Score[0];
    }

    // A stale sitting evaluated again while a page is built (a card asks for
    // fresh results) has new statistics: the index finds those.
    MarkInstanceChanged(instance, data.context);
    EvaluateExamInstance(exam, instance, 0, data.context);
    for (const Scan* s = instance->scans.head; s != nullptr; s = s->next)
        EXPECT_EQ(index.eval(s->SID), FindEval(instance, s->SID));
}

// The build's index answers every look-up the cards and lists used to walk
// for: group statistics, classes, schools and other sittings' records, the
// first record of each.
TEST_F(AveragesFixture, TheRecordIndexAnswersAsTheWalksDo)
{
    // A second record with the class and section of the first one, linked at the end, shows
    // whether the index keeps the earlier of two.
    EvalClass* copy = NewEvalClass();
    copy->CID = instance->evalClasses.head->CID;
    copy->SectionID = instance->evalClasses.head->SectionID;
    LinkAtTail(instance->evalClasses, copy);
    const RecordIndex index(Lists(), instance);
    EXPECT_EQ(index.evalClass(copy->CID, copy->SectionID), instance->evalClasses.head);
    for (const EvalClass* r = instance->evalClasses.head; r != nullptr; r = r->next)
        EXPECT_EQ(index.evalClass(r->CID, r->SectionID), FindEvalClass(instance, r->CID, r->SectionID));
    for (const EvalSchool* r = instance->evalSchools.head; r != nullptr; r = r->next)
        EXPECT_EQ(index.evalSchool(r->ScID, r->SectionID), FindEvalSchool(instance, r->ScID, r->SectionID));
    for (const EvalGeneral* r = instance->evalGenerals.head; r != nullptr; r = r->next)
        EXPECT_EQ(index.evalGeneral(r->GroupKey, r->SectionID), FindEvalGeneral(instance, r->GroupKey, r->SectionID));
    for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
        EXPECT_EQ(index.cls(c->CID), FindClass(Lists(), c->CID));
    for (const School* c = Lists().Schools.head; c != nullptr; c = c->next) {
        EXPECT_EQ(index.school(c->ScID), FindSchool(Lists(), c->ScID));
        // A class has statistics per section too, so the walk takes the section 0 records alone;
        // the expected order is that of the statistics and not of the class list.
        std::vector<const Class*> walked;
        for (const EvalClass* r = instance->evalClasses.head; r != nullptr; r = r->next) {
            const Class* cls = r->SectionID == 0 ? FindClass(Lists(), r->CID) : nullptr;
            if (cls != nullptr && cls->ScID == c->ScID) walked.push_back(cls);
        }
        EXPECT_EQ(index.recordedClassesOf(c->ScID), walked);
    }

    // Counts the sittings other than the one the index was made for, so that the comparison is
    // known to have reached some.
    int others = 0;
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) {
            others += i != instance;
            for (const Scan* s = i->scans.head; s != nullptr; s = s->next) {
                EXPECT_EQ(index.scanIn(i, s->SID), FindScan(i, s->SID));
                EXPECT_EQ(index.evalIn(i, s->SID), FindEval(i, s->SID));
            }
        }
    EXPECT_GT(others, 0);
}

// Classes by school and by id, and each class's pupils with a counted sheet,
// as walks of the lists find them: in list order, a class id the roll holds
// twice in both its places, the first record of an id for cls(), and
// nothing for an id the lists lack.
TEST_F(AveragesFixture, TheRecordIndexGroupsClassesAndPupilsAsTheWalksDo)
{
    // The twin repeats the first class's id but belongs to the last school, so the look-up by id
    // must give both while cls() gives the first.
    Class* first = Lists().Classes.head;
    Class* twin = NewClass();
    twin->CID = first->CID;
    twin->ScID = Lists().Schools.tail->ScID;
    LinkAtTail(Lists().Classes, twin);
    Class* empty = NewClass();
    // A class whose id no pupil carries, for the case of an empty answer. Its school lists it all
    // the same.
    empty->CID = 987654;
    empty->ScID = first->ScID;
    LinkAtTail(Lists().Classes, empty);
    // A second sheet of a pupil: only his counted one lists him.
    Scan* again = NewScan();
    again->SID = instance->scans.head->SID;
    LinkAtTail(instance->scans, again);
    // The sitting is marked as changed once the extra sheet is linked and before the index is
    // made, so the choice of the counted sheet is not taken from earlier results.
    MarkInstanceChanged(instance, data.context);

    const RecordIndex index(Lists(), instance);
    EXPECT_EQ(index.cls(first->CID), first);
    // A span has no equality operator, so its contents are copied into a vector for the
    // comparisons.
    const auto span = [](std::span<const Class* const> s) { return std::vector<const Class*>(s.begin(), s.end()); };
    // The list starts with an id that no school has, for which both the walk and the index must
    // find nothing.
    std::vector<int> schools = {424242};
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) schools.push_back(s->ScID);
    for (int school : schools) {
        std::vector<const Class*> walked;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
            if (c->ScID == school) walked.push_back(c);
        EXPECT_EQ(span(index.classesOf(school)), walked) << school;
    }
    std::vector<int> classes = {424242};
    for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) classes.push_back(c->CID);
    int listed = 0;
    for (int cid : classes) {
        std::vector<const Class*> walked;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
            if (c->CID == cid) walked.push_back(c);
        EXPECT_EQ(span(index.classesWithId(cid)), walked) << cid;
        std::vector<const Student*> pupils;
        for (const Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
            const Student* st = FindStudent(Lists(), sheet->SID);
            // The comparison with the counted sheet lets a pupil with two sheets through once, at
            // the place of the sheet that counts.
            if (st != nullptr && st->CID == cid && CountedSheet(exam, instance, sheet->SID) == sheet)
                pupils.push_back(st);
        }
        EXPECT_EQ(index.sheetStudentsOf(cid), pupils) << cid;
        listed += static_cast<int>(pupils.size());
    }
    EXPECT_GT(listed, 0);
    // Both records are expected in list order, the original before the twin.
    EXPECT_EQ(span(index.classesWithId(first->CID)), (std::vector<const Class*>{first, twin}));
    EXPECT_TRUE(index.sheetStudentsOf(empty->CID).empty());
}

// Another sitting's look-ups are made at its first question, which may come
// after that sitting changed, and from several of an export's threads at
// once: each answer is still the walk's as the records are then.
TEST_F(AveragesFixture, TheRecordIndexAnswersForAnotherSittingAsItIsWhenAsked)
{
    Exam* otherExam = nullptr;
    ExamInstance* other = nullptr;
    // The outer condition ends the search once the inner loop has found a sitting, as the break
    // leaves the inner loop alone.
    for (Exam* e = Lists().Exams.head; e != nullptr && other == nullptr; e = e->next)
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next)
            if (i != instance && i->scans.head != nullptr && i->evals.head != nullptr) {
                otherExam = e;
                other = i;
                break;
            }
    ASSERT_NE(other, nullptr);
    // The expected answers are walked afresh on each call, so the index is held to the records as
    // they stand at that moment and not as they were when it was made.
    const auto agrees = [&](const RecordIndex& index) {
        for (const Scan* s = other->scans.head; s != nullptr; s = s->next) {
            EXPECT_EQ(index.scanIn(other, s->SID), FindScan(other, s->SID));
            EXPECT_EQ(index.evalIn(other, s->SID), FindEval(other, s->SID));
        }
    };

    {
        // Its sheets change; its statistics are as they were.
        const RecordIndex index(Lists(), instance);
        // A second sheet for a pupil who already has one: the first must still be found, although
        // the sitting changed after the index was made and before it was first asked.
        Scan* sheet = NewScan();
        sheet->SID = other->scans.head->SID;
        LinkAtTail(other->scans, sheet);
        MarkInstanceChanged(other, data.context);
        agrees(index);
    }
    {
        // Evaluated again, then again after its sheets changed: each time
        // its statistics records are new ones.
        const RecordIndex index(Lists(), instance);
        // The scoring comes after the index is made, so an index that stored this sitting's
        // results on creation would answer with old records.
        EvaluateExamInstance(otherExam, other, 0, data.context);
        agrees(index);
        MarkInstanceChanged(other, data.context);
        EvaluateExamInstance(otherExam, other, 0, data.context);
        agrees(index);
    }

    // One index serves both rounds of threads below, so the second round asks an index that has
    // already answered for this sitting.
    const RecordIndex index(Lists(), instance);
    struct Expected {
        int sid;
        const Scan* scan;
        const Eval* eval;
    };
    // The expected answers are collected before the threads start, so the threads do nothing but
    // ask the index, and their findings are checked after the join.
    const auto askedAtOnce = [&] {
        std::vector<Expected> expected;
        for (const Scan* s = other->scans.head; s != nullptr; s = s->next)
            expected.push_back({s->SID, FindScan(other, s->SID), FindEval(other, s->SID)});
        // Each thread counts in an element of its own, so the counters need no lock.
        std::vector<int> wrong(4, 0);
        std::vector<std::thread> askers;
        for (std::size_t t = 0; t < wrong.size(); ++t)
            askers.emplace_back([&, t] {
                // An id adds one to the count whether the sheet, the result or both are wrong.
                for (const Expected& e : expected)
                    wrong[t] += index.scanIn(other, e.sid) != e.scan || index.evalIn(other, e.sid) != e.eval;
            });
        // The counters may be read once all threads have ended.
        for (std::thread& t : askers) t.join();
        EXPECT_EQ(wrong, std::vector<int>(4, 0));
    };
    askedAtOnce();
    // Scored again after the index was made, as a page may score a sitting
    // on its way: the threads' questions find the new records.
    MarkInstanceChanged(other, data.context);
    EvaluateExamInstance(otherExam, other, 0, data.context);
    askedAtOnce();
}

// Pages are compared by the class names of their frames, then by position, order and colour. The
// class, school and institution lists are built in turn from the same inputs.
TEST_F(AveragesFixture, PagesStackTheirFramesInOrder)
{
    ScoreListInputs in;
    in.lists = &Lists();
    in.exam = exam;
    in.instance = instance;
    in.userType = 8;
    in.options.showSubsects = 1;
    in.options.showSubjectAnalysis = 1;
    in.options.subsectTreeShowLevelOthers = 1;
    in.options.topicTreeShowLevelOthers = 2;
    in.population.lists = &Lists();
    in.population.exam = exam;
    // The population covers all schools, so the school and general rows have their classes to draw
    // on.
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) in.population.schoolIds.push_back(s->ScID);
    const Class* cls = Lists().Classes.head;
    ReportRequest request{};
    request.Kind = 4;
    request.ClassSel = cls->CID;
    request.ScoreType = 0;
    const auto classes = [](const std::vector<PageFrame>& page) {
        std::vector<std::string> out;
        out.reserve(page.size());
        for (const PageFrame& f : page) out.push_back(f.frame.className);
        return out;
    };
    for (int userType : {8, 3}) {
        in.userType = userType;
        const std::vector<PageFrame> page = BuildClassScoresPage(in, request, 0);
        // The averages rows come before the student rows, under a heading of their own: first the
        // class, then its school, and for user type 8 the institution too.
        std::vector<std::string> expected = {"TReportsHdrFrm", "TScoresFooterFrame", "TScoresAvrgFrame",
                                             "TScoresAvrgFrame"};
        if (userType == 8) expected.push_back("TScoresAvrgFrame");
        expected.push_back("TScoresHeaderFrame");
        const std::vector<std::string> got = classes(page);
        // The two more are the result trees at the end of the page; the check also makes it safe
        // to read the last two entries.
        ASSERT_GE(got.size(), expected.size() + 2);
        // Compares the start of the page alone, since the number of student rows after it depends
        // on the data.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin()));
        EXPECT_EQ(got[got.size() - 2], "TShowCSSubsectResultsFrm");
        EXPECT_EQ(got.back(), "TShowCSTopicResultsFrm");
        // Frames follow each other; the header 10 pixels and each tree 50 below.
        for (std::size_t i = 1; i < page.size(); ++i) {
            const FrameModel& a = page[i - 1].frame;
            const FrameModel& b = page[i].frame;
            // The conditions are tried in turn: 10 before the score heading, none before a frame
            // without a tree, and 50 before one that has a tree in either place.
            const int gap = b.className == "TScoresHeaderFrame" ? 10 : b.tree.empty() && !page[i].tree ? 0 : 50;
            EXPECT_EQ(b.y, a.y + a.h + gap) << b.className;
        }
        // The rows by descending score, colours alternating from white.
        double last = 1e300;
        int rows = 0;
        for (const PageFrame& f : page) {
            if (f.frame.className != "TScoresFrame") continue;
            const Eval* e = FindEval(instance, f.frame.fields.StudentId);
            ASSERT_NE(e, nullptr);
            EXPECT_LE(e->sections.head->Score[0], last);
            last = e->sections.head->Score[0];
            EXPECT_EQ(f.frame.background, rows % 2 == 0 ? colours::kWhite : colours::kBtnFace);
            // At class scope the class name would be the same in each row, so its caption is
            // hidden.
            EXPECT_FALSE(f.frame.item("ClassNameText")->visible);
            ++rows;
        }
        EXPECT_GT(rows, 0);
    }
    // The school list: one averages row per class of the school, then the school's and the general one.
    in.userType = 8;
    request.Kind = 11;
    request.SchoolSel = cls->ScID;
    const std::vector<PageFrame> school = BuildSchoolScoresPage(in, request, 0);
    std::vector<FrameColor> averages;
    for (const PageFrame& f : school)
        if (f.frame.className == "TScoresAvrgFrame") averages.push_back(f.frame.background);
    // Two classes, their school and the institution.
    ASSERT_EQ(averages.size(), 4u);
    for (std::size_t i = 0; i < averages.size(); ++i)
        EXPECT_EQ(averages[i], i % 2 == 0 ? colours::kWhite : colours::kBtnFace);
    EXPECT_EQ(school.back().frame.className, "TShowSchoolCompTopicResultsFrm");
    // The institution list: the general row first in button face, then a group per school.
    request.Kind = 14;
    const std::vector<PageFrame> all = BuildInstitutionScoresPage(in, request, 0);
    std::vector<const FrameModel*> rows;
    for (const PageFrame& f : all)
        if (f.frame.className == "TScoresAvrgFrame") rows.push_back(&f.frame);
    // One general row, then three schools with three rows each: the school itself and its two
    // classes.
    ASSERT_EQ(rows.size(), 1u + 3u * 3u);
    // Item type 2 marks the general row and 1 a school's row.
    EXPECT_EQ(rows[0]->fields.ItemType, 2);
    EXPECT_EQ(rows[0]->background, colours::kBtnFace);
    EXPECT_EQ(rows[1]->fields.ItemType, 1);
    // The colour changes by school and not by row, so rows 1 to 3 share one colour and row 4,
    // where the next school starts, has the other.
    EXPECT_EQ(rows[2]->background, rows[1]->background);
    EXPECT_NE(rows[4]->background, rows[1]->background);
    EXPECT_EQ(all.back().frame.className, "TShowCoordCompTopicResultsFrm");
    EXPECT_EQ(all[all.size() - 2].frame.className, "TShowCoordCompSubsectResultsFrm");
}

// Every class of the reports' data (10A has a scored pupil whom the roster
// leaves out of the exam): the class's participant count is its number of
// rows, and the class ranks run from 1 with no gap but ties.
TEST(ClassScoreList, ParticipantsMatchTheRowsAndRanksHaveNoGap)
{
    InstallMarkerTexts();
    ReportData data = GenerateReportData();
    ScoreListInputs in;
    in.lists = &Lists();
    in.exam = data.reportExam;
    in.instance = data.instance;
    in.userType = 8;
    in.population.lists = &Lists();
    in.population.exam = data.reportExam;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) in.population.schoolIds.push_back(s->ScID);
    int checked = 0;
    bool leftOutListed = false;
    for (const Class* cls = Lists().Classes.head; cls != nullptr; cls = cls->next) {
        // Classes of another grade cannot take this exam, so no list is built for them.
        if (cls->GradeID != data.reportExam->GradeID) continue;
        ReportRequest request{};
        request.Kind = 4;
        request.ClassSel = cls->CID;
        const std::vector<PageFrame> page = BuildClassScoresPage(in, request, 0);
        std::u16string participants;
        std::size_t rows = 0;
        std::vector<int> ranks;
        for (const PageFrame& f : page) {
            const FrameModel& m = f.frame;
            // The page also has averages rows for the school and the institution, so the class's
            // own is picked out by its caption.
            if (m.className == "TScoresAvrgFrame" && m.item("ItemNameTxt")->caption == cls->ClassName.str())
                participants = m.item("Participants")->caption;
            if (m.className != "TScoresFrame") continue;
            const Student* st = FindStudent(Lists(), m.fields.StudentId);
            // Notes that a pupil whom the roster leaves out of the exam got a row, which the last
            // check requires to have happened at least once.
            leftOutListed = leftOutListed || !StudentTakesExam(st, data.reportExam->EID);
            ++rows;
            // "class-school-institution", or "-" for a sheet scored nothing.
            const std::u16string rank(m.grid("ScoresGrid")->text(0, 1));
            // The class rank is the part before the first dash, so "3-12-140" gives 3. A lone "-"
            // is one character long and is left out, as it has no rank to read.
            if (rank.size() > 1) ranks.push_back(std::stoi(Utf16ToUtf8(rank.substr(0, rank.find(u'-')))));
        }
        // A class nobody sat the exam in has no participant count to compare, and it does not
        // count as checked.
        if (rows == 0) continue;
        SCOPED_TRACE(cls->ClassName.utf8());
        EXPECT_EQ(participants, Utf8ToUtf16(std::to_string(rows)));
        std::sort(ranks.begin(), ranks.end());
        // Once sorted, a rank must equal its place or repeat the one before it. So 1, 2, 2, 4
        // passes, while 1, 2, 2, 3 fails at the last, which is neither 4 nor 2.
        for (std::size_t i = 0; i < ranks.size(); ++i)
            EXPECT_TRUE(ranks[i] == static_cast<int>(i) + 1 || (i > 0 && ranks[i] == ranks[i - 1])) << i;
        ++checked;
    }
    EXPECT_GT(checked, 1);
    EXPECT_TRUE(leftOutListed) << "the data has a scored pupil the roster leaves out";
    FreeReportData();
    ClearTextTables();
}

// Every class list of every sitting of the small and national presets (some
// pupils hold two sheets in one sitting): each pupil is listed once, the
// class's participant count is its number of rows, and the class ranks run
// from 1 with no gap but ties.
TEST(ClassScoreList, APupilWithTwoSheetsIsListedAndRankedOnce)
{
    InstallMarkerTexts();
    for (const datagen::Preset preset : {datagen::Preset::Small, datagen::Preset::National}) {
        SCOPED_TRACE(static_cast<int>(preset));
        GenerateReportData(preset, 11);
        // Counts the repeated sheets over all sittings of a preset, so that the test can show it
        // met the case it is about.
        int doubled = 0;
        int checked = 0;
        for (Exam* exam = Lists().Exams.head; exam != nullptr; exam = exam->next) {
            // The four-test lists go by their statistics records alone.
            if (exam->Evaluation == 2 || exam->answerKeys.head == nullptr) continue;
            for (ExamInstance* instance = exam->instances.head; instance != nullptr; instance = instance->next) {
                std::set<int> sids;
                // The insertion reports false when the id is already in the set, which makes this
                // the pupil's second sheet or a later one.
                for (const Scan* s = instance->scans.head; s != nullptr; s = s->next)
                    if (!sids.insert(s->SID).second) ++doubled;
                ScoreListInputs in;
                in.lists = &Lists();
                in.exam = exam;
                in.instance = instance;
                in.userType = 8;
                in.population.lists = &Lists();
                in.population.exam = exam;
                for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
                    in.population.schoolIds.push_back(s->ScID);
                for (const Class* cls = Lists().Classes.head; cls != nullptr; cls = cls->next) {
                    if (cls->GradeID != exam->GradeID) continue;
                    ReportRequest request{};
                    request.Kind = 4;
                    request.ClassSel = cls->CID;
                    std::u16string participants;
                    std::vector<int> ids;
                    std::vector<int> ranks;
                    // The page is a temporary that lives until the loop ends, so the references
                    // into it are valid inside the body alone; what is needed later is copied out.
                    for (const PageFrame& f : BuildClassScoresPage(in, request, 0)) {
                        const FrameModel& m = f.frame;
                        if (m.className == "TScoresAvrgFrame" && m.item("ItemNameTxt")->caption == cls->ClassName.str())
                            participants = m.item("Participants")->caption;
                        if (m.className != "TScoresFrame") continue;
                        ids.push_back(m.fields.StudentId);
                        const std::u16string rank(m.grid("ScoresGrid")->text(0, 1));
                        if (rank.size() > 1) ranks.push_back(std::stoi(Utf16ToUtf8(rank.substr(0, rank.find(u'-')))));
                    }
                    if (ids.empty()) continue;
                    SCOPED_TRACE(exam->ExamName.utf8() + " " + std::to_string(instance->InstanceID) + " " +
                                 cls->ClassName.utf8());
                    // A set drops repeats, so equal sizes mean that no pupil has two rows.
                    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
                    // The printed count has to go by pupils: a class of 20 in which one pupil has
                    // two sheets shows 20 and not 21.
                    EXPECT_EQ(participants, Utf8ToUtf16(std::to_string(ids.size())));
                    std::sort(ranks.begin(), ranks.end());
                    for (std::size_t i = 0; i < ranks.size(); ++i)
                        EXPECT_TRUE(ranks[i] == static_cast<int>(i) + 1 || (i > 0 && ranks[i] == ranks[i - 1])) << i;
                    ++checked;
                }
            }
        }
        EXPECT_GT(doubled, 0) << "the preset gives some pupils two sheets in a sitting";
        // Enough lists must have been compared for the preset to count as covered.
        EXPECT_GT(checked, 10);
        // Freed inside the loop, because the next preset fills the same shared lists.
        FreeReportData();
    }
    ClearTextTables();
}

} // namespace
} // namespace zembrik
