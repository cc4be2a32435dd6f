/*
 * Checks the codes given to answer characters and the column widths of a report. Codes are
 * compared with fixed values first and then with the engine's own function, so the two
 * implementations can't drift apart for the labels tried. The widths are checked on small exams
 * built for the purpose.
 */
#include "model/answer_codes.h"
#include "model/utf.h"

#include "analysis/letter_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrik {
namespace {

TEST(AnswerCodes, TableOfCodes)
{
    struct Case {
        char16_t c;
        int type;
        int code;
    };
    // The type decides the code: '1' gives 7, 0 or 25 under types 11, 7 and 18. Type 14 numbers
    // the 29 Turkish letters from 31 (A) to 59 (Z) in either case, keeps I/ı (41) apart from İ/i
    // (42), and gives 0 to anything else, such as Q.
    const Case cases[] = {
        {u'C', 3, 3},
        {u'7', 3, 13},
        {u'A', 3, 1},
        {u'0', 3, 6},
        {u'*', 5, 0},
        {u'0', 5, 6},
        {u'1', 11, 7},
        {u'1', 7, 0},
        {u'2', 7, 1},
        {u'1', 18, 25},
        {u'a', 14, 31},
        {u'Ç', 14, 34},
        {u'ğ', 14, 39},
        {u'I', 14, 41},
        {u'ı', 14, 41},
        {u'İ', 14, 42},
        {u'i', 14, 42},
        {u'ö', 14, 49},
        {u'Ş', 14, 53},
        {u'ü', 14, 56},
        {u'z', 14, 59},
        {u'Q', 14, 0},
        {u'5', 14, 0},
        {u'A', 9, 0},
        // Arabic-Indic digit: not a digit here, whatever the locale says.
        {u'\u0663', 3, 0x0663 - 64},
    };
    for (const Case& c : cases) EXPECT_EQ(AnswerCharToCode(c.c, c.type), c.code) << int(c.c) << " type " << c.type;
}

TEST(AnswerCodes, EqualToTheEnginesCodeForEveryLabel)
{
    // Labels of letter choices are the alphabet's letters; the other kinds'
    // labels are ASCII.
    const std::u16string letters = u"ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZQWX";
    const std::u16string ascii = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*";
    for (int type : {3, 5, 7, 11, 14, 18, 9}) {
        for (char16_t c : type == 14 ? letters : ascii) {
            // The engine takes UTF-8, so each letter is converted; all of them fit in one UTF-16
            // unit.
            std::string label = Utf16ToUtf8(std::u16string(1, c));
            EXPECT_EQ(AnswerCharToCode(c, type), engine::choiceValueCode(label.c_str(), type))
                << label << " type " << type;
        }
    }
}

TEST(AnswerCodes, ReportColumns)
{
    auto exam = [](std::initializer_list<int> subsectionsPerSection) {
        Exam* e = NewExam();
        for (int n : subsectionsPerSection) {
            Section* s = AppendSection(e, NewSection());
            for (int i = 0; i < n; ++i) AppendSubSect(s, NewSubSect());
        }
        return e;
    };
    struct Case {
        Exam* exam;
        ReportColumns expected;
    };
    // Columns are 2 plus sections plus subsections, and the total is columns times width: {3, 0}
    // gives 2 + 2 + 3 = 7, and 7 * 160 = 1120.
    Case cases[] = {
        {exam({}), {260, 2, 0, 130}},
        {exam({2}), {1000, 5, 2, 200}},
        {exam({3, 0}), {1120, 7, 3, 160}},
        {exam({0, 0, 1}), {840, 6, 1, 140}},
        {exam({0, 0, 0, 0, 0}), {910, 7, 0, 130}},
    };
    for (Case& c : cases) {
        ReportColumns got = ReportColumnWidths(c.exam);
        EXPECT_EQ(got.totalWidth, c.expected.totalWidth);
        EXPECT_EQ(got.columnCount, c.expected.columnCount);
        EXPECT_EQ(got.subsectionTotal, c.expected.subsectionTotal);
        EXPECT_EQ(got.columnWidth, c.expected.columnWidth);
        // The lambda hands over ownership, so each exam is freed after its checks.
        FreeExam(c.exam);
    }
}

} // namespace
} // namespace zembrik
