/*
 * Checks what BuildAnswerView shows for one pupil's sheet: the result line, the booklet letter,
 * the keys, and the mark and colour of each question. A test builds a small exam in memory, turns
 * some questions into fill-in or open-ended ones, adds a sitting with a sheet, and passes exam,
 * pupil and sheet to the view. Key and answer strings line up by position, with '*' in a key for a
 * cancelled question and '_' in the answers for a blank. The first argument of MakeExam matters to
 * the marks: a cancelled question shows empty with 13 and as right with 2.
 */
#include "lists/answer_view.h"

#include "app/support/lists_fixture.h"

#include "model/language_file.h"
#include "model/roster_records.h"
#include "model/ui_text_tables.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zembrik {
namespace {

using test::AddEssay;
using test::AddFib;
using test::AddInstance;
using test::AddSheet;
using test::AddSheetFib;
using test::MakeExam;

// The id 5 matches the sheets added below, except the one with id 6 that names a missing key.
Student Pupil()
{
    Student s;
    s.SID = 5;
    s.Name = u"Ayşe";
    s.Last = u"Öztürk";
    return s;
}

TEST(AnswerView, GenericTextIsNetAndPercentage)
{
    // The net as the Reading tab and the reports show it, two decimals; the
    // percentage rounded half up.
    struct Case {
        // How many wrong answers cost one right answer: with 4, a single wrong one takes off 0.25.
        int numWpt;
        const char16_t* answers;
        const char16_t* text;
    } cases[] = {
        {3, u"AAAAAAAAAAAABBBBBB__", u"10.00 (%50)"}, // 12 right, 6 wrong: net 10
        {4, u"AAAAAAAAAAAAB_______", u"11.75 (%59)"}, // 12 right, 1 wrong: net 11.75, 58.75 percent
        {4, u"AAAAAAAAAAAAAAAAAAAB", u"18.75 (%94)"},
    };
    // In the third row 19 right and 1 wrong give 19 - 1/4 = 18.75, which is 93.75 percent of 20
    // and rounds to 94.
    for (const Case& c : cases) {
        auto exam = MakeExam(13, c.numWpt, {20}, {u"AAAAAAAAAAAAAAAAAAAA"});
        Scan* s = AddSheet(AddInstance(exam.get(), 1), 5, 1, c.answers);
        const AnswerViewContent v = BuildAnswerView(exam.get(), Pupil(), s, {});
        ASSERT_TRUE(v.shown);
        EXPECT_EQ(v.resultText, c.text);
        // The net must read exactly as in cell 4 of the result columns, so a format changed in one
        // place alone fails here.
        EXPECT_TRUE(v.resultText.starts_with(ResultColumnTexts(*exam, v.tally).cells[4] + u" ("));
    }
    auto exam = MakeExam(13, 3, {20}, {u"AAAAAAAAAAAAAAAAAAAA"});
    Scan* s = AddSheet(AddInstance(exam.get(), 1), 5, 1, u"AAAAAAAAAAAABBBBBB__");
    const AnswerViewContent v = BuildAnswerView(exam.get(), Pupil(), s, {});
    ASSERT_TRUE(v.shown);
    EXPECT_EQ(v.name, u"Ayşe Öztürk");
    EXPECT_EQ(v.booklet, u"-"); // one key: no booklet letter
    EXPECT_EQ(v.questionColumns, 20);
    // A net of 10 out of 20 scores 50, above 35 but not above 70, hence the neutral picture.
    EXPECT_EQ(v.score, 50.0);
    EXPECT_EQ(v.picture, ViewPicture::Neutral);
}

// The percent sign goes where the chosen language puts it.
TEST(AnswerView, PercentageAsTheLanguageWritesIt)
{
    struct Case {
        const char* file;
        const char16_t* text;
    } cases[] = {
        {"Language_tr.xml", u"11.75 (%59)"},
        {"Language_en.xml", u"11.75 (59%)"},
    };
    auto exam = MakeExam(13, 4, {20}, {u"AAAAAAAAAAAAAAAAAAAA"});
    Scan* s = AddSheet(AddInstance(exam.get(), 1), 5, 1, u"AAAAAAAAAAAAB_______");
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / c.file));
        const AnswerViewContent v = BuildAnswerView(exam.get(), Pupil(), s, {});
        // The loaded texts would otherwise stay in force for later tests, so they are taken out as
        // soon as the view is built.
        InstallTextTables(nullptr);
        EXPECT_EQ(v.resultText, c.text) << c.file;
    }
}

TEST(AnswerView, MarksAndColoursOfEveryKindOfAnswer)
{
    // Section 1: fill-in, open-ended, cancelled, right, wrong, '?', blank.
    auto exam = MakeExam(13, 0, {7, 2}, {u"AB*CDEFGH", u"BBBBBBBBB"});
    // Section and question number both count from 1. The key letter at this place, 'A', is not
    // shown: fill-in and open-ended questions have '-' as their key.
    AddFib(exam.get(), 1, 1, "42");
    // One credit for each letter from A on: the sheet's 'B' picks the second, 90.
    AddEssay(exam.get(), 1, 2, "100,90,91,30,31");
    // The first seven characters belong to section 1, the last two to section 2. The 'A' given to
    // the cancelled third question leaves no mark.
    Scan* s = AddSheet(AddInstance(exam.get(), 1), 5, 1, u"_BACX?_GH");
    // The written 17 differs from the expected 42, so the question is wrong although its place in
    // the answer string is '_'.
    AddSheetFib(s, 1, 1, "17");
    const AnswerViewContent v = BuildAnswerView(exam.get(), Pupil(), s, {});
    ASSERT_TRUE(v.shown);
    EXPECT_EQ(v.booklet, u"A");
    ASSERT_EQ(v.sections.size(), 2U);
    const AnswerViewSection& first = v.sections[0];
    EXPECT_EQ(first.name, u"Bölüm 1");
    EXPECT_EQ(first.keys, (std::vector<std::u16string>{u"-", u"-", u"*", u"C", u"D", u"E", u"F"}));
    struct Expect {
        const char16_t* text;
        MarkColour colour;
    } expect[] = {
        {u"X", MarkColour::Maroon},                                 // fill-in wrong
        {u"90", MarkColour::Olive},                                 // credit of 'B'
        {u"", MarkColour::Black},                                   // cancelled
        {u"\u2713", MarkColour::Green}, {u"X", MarkColour::Maroon}, // the wrong letter itself
        {u"?", MarkColour::Maroon},     {u"_", MarkColour::Black},
    };
    // Stops the test on a different length, as the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(first.marks.size(), std::size(expect));
    for (std::size_t i = 0; i < std::size(expect); ++i) {
        EXPECT_EQ(first.marks[i].text, expect[i].text) << i;
        EXPECT_EQ(first.marks[i].colour, expect[i].colour) << i;
    }
    EXPECT_TRUE(first.marks[1].small);
    // The in-class view draws on black: wrong in red, plain in white.
    EXPECT_EQ(v.studentViewSections[0].marks[4].colour, MarkColour::Red);
    EXPECT_EQ(v.studentViewSections[0].marks[6].colour, MarkColour::White);
    EXPECT_EQ(v.studentViewSections[0].marks[3].colour, MarkColour::Green);
}

// Each limit belongs to the lower band: a credit needs more than 90 for green and more than 30 for
// olive, a score more than 70 for good and more than 35 for neutral.
TEST(AnswerView, CreditColoursAndPictureThresholds)
{
    struct Credit {
        int credit;
        MarkColour colour;
    } credits[] = {{100, MarkColour::Green}, {91, MarkColour::Green},  {90, MarkColour::Olive},
                   {31, MarkColour::Olive},  {30, MarkColour::Maroon}, {0, MarkColour::Maroon}};
    for (const Credit& c : credits) EXPECT_EQ(CreditColour(c.credit), c.colour) << c.credit;
    struct Score {
        double score;
        ViewPicture picture;
    } scores[] = {{70.5, ViewPicture::Good},
                  {70, ViewPicture::Neutral},
                  {35.5, ViewPicture::Neutral},
                  {35, ViewPicture::Bad},
                  {0, ViewPicture::Bad}};
    for (const Score& s : scores) EXPECT_EQ(PictureOfScore(s.score), s.picture) << s.score;
}

TEST(AnswerView, BookletZeroIsDetectedAndAMissingKeyShowsNothing)
{
    auto exam = MakeExam(13, 0, {3}, {u"AAA", u"CCC"});
    ExamInstance* i = AddInstance(exam.get(), 1);
    // Booklet 0 means none was marked. CCA has one match with the first key and two with the
    // second, so B is taken.
    Scan* s = AddSheet(i, 5, 0, u"CCA");
    const AnswerViewContent v = BuildAnswerView(exam.get(), Pupil(), s, {});
    // The detected booklet goes to the view alone; the sheet keeps its 0.
    EXPECT_EQ(s->Set, 0);
    EXPECT_EQ(v.booklet, u"B");
    // The exam has two keys, so booklet 4 has nothing to be compared with.
    Scan* lost = AddSheet(i, 6, 4, u"CCA");
    EXPECT_FALSE(BuildAnswerView(exam.get(), Pupil(), lost, {}).shown);
}

TEST(AnswerView, NationalKindsCountCancelledRightAndMarkBlankFillInApart)
{
    auto exam = MakeExam(2, 4, {4}, {u"A*CD"});
    AddFib(exam.get(), 1, 4, "42");
    // Question 1 matches its key, 2 is cancelled, 3 is an ordinary blank, and 4 is a fill-in with
    // no written answer added.
    Scan* s = AddSheet(AddInstance(exam.get(), 1), 5, 1, u"AB__");
    const AnswerViewContent v = BuildAnswerView(exam.get(), Pupil(), s, {});
    ASSERT_TRUE(v.shown);
    EXPECT_EQ(v.tally.R, 2);
    EXPECT_EQ(v.tally.FB, 1);
    // The cancelled question counts as right, and shows so.
    EXPECT_EQ(v.sections[0].marks[1].text, u"\u2713");
    EXPECT_EQ(v.sections[0].marks[1].colour, MarkColour::Green);
    EXPECT_EQ(v.sections[0].marks[3].text, u"_");
    EXPECT_EQ(v.sections[0].keys[3], u"-");

    // A cancelled open-ended question earns full credit there: right too.
    auto open = MakeExam(2, 4, {2}, {u"A*"});
    AddEssay(open.get(), 1, 2, "0,30,60,90,100");
    // The open-ended question is left blank, so its tick comes from the '*' in the key and not
    // from a letter that picks a credit.
    Scan* t = AddSheet(AddInstance(open.get(), 1), 5, 1, u"A_");
    const AnswerViewContent w = BuildAnswerView(open.get(), Pupil(), t, {});
    ASSERT_TRUE(w.shown);
    EXPECT_EQ(w.sections[0].marks[1].text, u"\u2713");
    EXPECT_EQ(w.sections[0].marks[1].colour, MarkColour::Green);
}

} // namespace
} // namespace zembrik
