/*
 * Checks how the text of a camera read becomes answers. Text builds such a string and
 * SplitCameraResult cuts it into a CameraResultFields, which then feeds either CameraSheetAnswers,
 * laid out by the exam's sections, or CameraKeyAnswers, laid out by form code and item. The layout
 * tests assert the split first, since the fields mean nothing after a failed one. The last test
 * covers the helpers that turn a part character into a session and limit a booklet to the exam's
 * keys.
 */
#include "reading/camera_result_text.h"

#include "app/support/lists_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrik {
namespace {

using test::MakeExam;

// A result text as the camera engine writes it.
std::string Text(char booklet, const std::string& digits, const std::string& answers, const char* formCode, char part,
                 const std::string& bdate = "bbbbbbbb", const std::string& ecode = "nnnnnnnnnnnnnn")
{
    // The second character holds the count of digits after it, so at most nine fit. What follows
    // the answers has a fixed length, 8 + 14 + 28 + 5 + 1 = 56 characters, which lets the answers
    // in between have any length.
    return std::string(1, booklet) + char('0' + digits.size()) + digits + answers + bdate + ecode +
           std::string(28, ' ') + formCode + part;
}

// Narrows each UTF-16 unit to one char, which is right only for ASCII such as the letters and
// underscores used here.
std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(CameraResultText, SplitsTheFields)
{
    // The form code is read as binary, so 00111 gives 4 + 2 + 1 = 7. A date of b's or a code of
    // n's comes out empty. ok and valid differ because a text can split well and still have an
    // unreadable number, which is then 0.
    struct Case {
        std::string text;
        bool ok, valid;
        int booklet, number, formCode;
        char part;
        std::string answers, bdate, ecode;
    } cases[] = {
        {Text('B', "012", "ABCD", "00111", '2'), true, true, 2, 12, 7, '2', "ABCD", "", ""},
        {Text('n', "5", "", "01000", 'o'), true, true, 0, 5, 8, 'o', "", "", ""},
        {Text('D', "123", "A_", "11111", '?', "20240102", "12345678901234"), true, true, 4, 123, 31, '?', "A_",
         "20240102", "12345678901234"},
        // An unmarked or unreadable column spoils the number.
        {Text('A', "1b3", "AB", "01000", 'o'), true, false, 1, 0, 8, 'o', "AB", "", ""},
        {Text('A', "1?3", "AB", "01000", 'o'), true, false, 1, 0, 8, 'o', "AB", "", ""},
        // Too short for what its length character promises, or for the trailer.
        {"A3123", false, false, 1, 0, 0, '?', "", "", ""},
        {"A9123" + std::string(56, 'b'), false, false, 0, 0, 0, '?', "", "", ""},
        {"", false, false, 0, 0, 0, '?', "", "", ""},
        {"Ax" + std::string(80, '0'), false, false, 1, 0, 0, '?', "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CameraResultFields f;
        EXPECT_EQ(SplitCameraResult(c.text, f), c.ok);
        EXPECT_EQ(f.numberValid, c.valid);
        // After a failed split only the return value and numberValid are compared; the other
        // columns of those rows go unchecked.
        if (!c.ok) continue;
        EXPECT_EQ(f.booklet, c.booklet);
        EXPECT_EQ(f.number, c.number);
        EXPECT_EQ(f.formCode, c.formCode);
        EXPECT_EQ(f.part, c.part);
        EXPECT_EQ(f.answerPart, c.answers);
        EXPECT_EQ(f.bdate, c.bdate);
        EXPECT_EQ(f.ecode, c.ecode);
    }
}

TEST(CameraResultText, LaysAnswersOutByFormCode)
{
    const std::string a25 = "ABCDEABCDEABCDEABCDEEEEEE"; // block of 25
    struct Case {
        const char* name;
        // Passed to MakeExam; for code 27 it picks where sections start. Kind 4 takes the second
        // at offset 40, kind 6 takes the second and third at 60 and 80.
        int evaluation;
        std::vector<int> sections;
        const char* formCode;
        char part;
        std::string answerPart;
        std::string expected;
    } cases[] = {
        // Blocks of 25: 20 of the first, 15 of the second.
        {"code 7",
         0,
         {20, 15},
         "00111",
         'o',
         a25 + "DDDDDCCCCCBBBBBAAAAAEEEEE",
         "ABCDEABCDEABCDEABCDE"
         "DDDDDCCCCCBBBBB"},
        // The card's 10 answers in a 20-block; the second section lies past
        // the end and is blank.
        {"code 8 short", 0, {10, 5}, "01000", 'o', "ABCDEABCDE", "ABCDEABCDE_____"},
        {"code 11", 0, {3, 2}, "01011", 'o', "ABCDE", "ABCDE"},
        // Part 2 of sessions 1-1 and 2-2: only section 2 takes a block.
        {"code 29 part 2", 0, {4, 3}, "11101", '2', "CBA" + std::string(17, '_') + "EEE", "CBA"},
        // An unlisted part character reads as '?': the range of session -1.
        {"code 29 part x", 0, {4, 3}, "11101", 'x', "ABCD" + std::string(16, '_') + "EEE", "ABCD"},
        // Code 27 with a kind it has no blocks for: the whole answer part.
        {"code 27 kind 0", 0, {2, 2}, "11011", 'o', "ABCDEF", "ABCDEF"},
        {"code 27 kind 4", 4, {2, 2}, "11011", 'o', "AB" + std::string(38, '_') + "CD", "ABCD"},
        {"code 27 kind 6",
         6,
         {2, 2, 2},
         "11011",
         'o',
         "AB" + std::string(58, '_') + "CD" + std::string(18, '_') + "EA",
         "ABCDEA"},
        {"unknown code", 0, {2}, "00000", 'o', "ABCDE", "ABCDE"},
        // Whole answer parts are cut at 200.
        {"long whole part", 0, {2}, "00000", 'o', std::string(250, 'A'), std::string(200, 'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto exam = MakeExam(c.evaluation, 0, c.sections, {});
        // A prefix test, so both code 29 rows get the added session and the other rows do not.
        if (std::string(c.name).rfind("code 29", 0) == 0) {
            SsnInfo* s = NewSession();
            s->SsnGrp = 1;
            s->SsnCnt = 2;
            AppendSession(exam.get(), s);
        }
        CameraResultFields f;
        ASSERT_TRUE(SplitCameraResult(Text('A', "1", c.answerPart, c.formCode, c.part), f));
        EXPECT_EQ(Utf8(CameraSheetAnswers(exam.get(), f)), c.expected);
    }
}

TEST(CameraResultText, KeyLayoutsJoinRowsUpToTheirFirstBlank)
{
    struct Case {
        const char* formCode;
        // Chooses the layout for codes 11010 and 11011; an item without one gives an empty text.
        // Item 6 of 11011 keeps 60 + 20 + 1 characters and drops the D after the blank, while item
        // 7 keeps its inner blank.
        int item;
        std::string answerPart;
        std::string expected;
    } cases[] = {
        // Three rows of 20: the first stops at its fifth character.
        {"01000", 0,
         "ABCD_EEEEEEEEEEEEEEE"
         "BBBBBBBBBBBBBBBBBBBB"
         "C",
         "ABCDBBBBBBBBBBBBBBBBBBBBC"},
        {"00010", 0, std::string(15, 'A') + "B_" + std::string(13, 'C'), std::string(15, 'A') + "B"},
        {"11010", 2, std::string(40, 'A') + "B", std::string(40, 'A') + "B"},
        {"11010", 0, std::string(40, 'A'), ""},
        {"11011", 6, std::string(60, 'A') + std::string(20, 'B') + "C_D",
         std::string(60, 'A') + std::string(20, 'B') + "C"},
        {"11011", 7, "AB_CD", "AB_CD"},
        {"11011", 1, "ABCD", ""},
        {"00000", 0, "A_B", "A_B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.formCode) + " item " + std::to_string(c.item));
        CameraResultFields f;
        ASSERT_TRUE(SplitCameraResult(Text('A', "1", c.answerPart, c.formCode, '1'), f));
        EXPECT_EQ(Utf8(CameraKeyAnswers(f, c.item)), c.expected);
    }
}

TEST(CameraResultText, PartSessionsAndBookletClamp)
{
    EXPECT_EQ(CameraPartSession('o'), 0);
    EXPECT_EQ(CameraPartSession('0'), 0);
    EXPECT_EQ(CameraPartSession('6'), 6);
    EXPECT_EQ(CameraPartSession('?'), -1);
    EXPECT_EQ(CameraPartSession('7'), -1);
    // The second argument narrows the range: with 28, part 5 is refused and part 4 still passes.
    EXPECT_EQ(CameraPartSession('5', 28), -1);
    EXPECT_EQ(CameraPartSession('4', 28), 4);

    // The last argument lists the keys, so this exam has one and booklet 2 falls back to 0, not to
    // 1.
    auto one = MakeExam(0, 0, {5}, {u"ABCDE"});
    auto two = MakeExam(0, 0, {5}, {u"ABCDE", u"EDCBA"});
    EXPECT_EQ(ClampBookletToExam(2, one.get()), 0) << "no key for it: stored as the scanner stores it";
    EXPECT_EQ(ClampBookletToExam(2, two.get()), 2);
    EXPECT_EQ(ClampBookletToExam(0, two.get()), 0);
    EXPECT_EQ(ClampBookletToExam(4, nullptr), 4);
}

} // namespace
} // namespace zembrik
