/*
 * Checks the reader that turns semicolon-separated lines into exams, each with one answer key and
 * one section. The first test reads one mixed list and compares what each line became. The second
 * takes the header rule and two limits, where one bad line fails the whole read. Lines go in as
 * UTF-16 strings through a small helper, so no file is needed.
 */
#include "imports/semicolon_exams.h"
#include "imports/utf16_lines.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <gtest/gtest.h>

namespace zembrik {
namespace {

SemicolonImport Read(const std::vector<std::u16string>& lines) { return ReadSemicolonLines(lines, u"Bölüm"); }

TEST(SemicolonExamsTest, LineRules)
{
    const SemicolonImport read =
        Read({u"Sınıfı;Adı;Açıklama;Cevaplar", u"9;Deneme;Birinci sınav;ABCDE;\r", u"4;;;ABC",
              u"12;" + std::u16string(60, u'n') + u";" + std::u16string(120, u'd') + u";A", u"Lise H;Hz;;E",
              u"abc;Harf;;D", u"7;ABCD", u"5;İsim;a b C D e X", u"no separator ABC", u"6;Boş;;abc", u"3;Aynı;;AB",
              u"3;Aynı;;AB", u";", u"8;Sonra;;ABC"});
    ASSERT_TRUE(read.ok());
    // Eleven data lines give nine exams: the line without a semicolon and the one whose answers
    // hold no capital letter count as read but make no exam. The lone semicolon ends the list, so
    // the line after it is not reached.
    EXPECT_EQ(read.linesRead, 12); // the header and eleven lines before the stop
    struct Expect {
        int grade;
        const char16_t* name;
        const char16_t* info;
        const char16_t* answers;
    };
    // Grades are stored as shifted codes: 4 becomes 6 but 9 becomes 12, because code 11 in between
    // is Hz. Small letters, blanks and X drop out of the answers, so "a b C D e X" leaves CD. A
    // null text is not compared in the loop.
    const std::vector<Expect> expected{{12, u"Deneme", u"Birinci sınav", u"ABCDE"},
                                       {6, u"BST-002", u"", u"ABC"},
                                       {15, nullptr, nullptr, u"A"},
                                       {11, u"Hz", u"", u"E"},
                                       {2, u"Harf", u"", u"D"},
                                       {9, u"", u"", u"ABCD"},
                                       {7, u"İsim", u"", u"CD"},
                                       {5, u"Aynı", u"", u"AB"},
                                       {5, u"Aynı", u"", u"AB"}};
    ASSERT_EQ(read.exams.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Exam& e = *read.exams[i];
        const Expect& x = expected[i];
        EXPECT_EQ(e.GradeID, x.grade) << i;
        EXPECT_EQ(e.MyType, 1) << i;
        if (x.name != nullptr) {
            EXPECT_EQ(e.ExamName, std::u16string_view(x.name)) << i;
        }
        if (x.info != nullptr) {
            EXPECT_EQ(e.Info, std::u16string_view(x.info)) << i;
        }
        ASSERT_EQ(e.answerKeys.count, 1) << i;
        const AnswerKey& k = *e.answerKeys.head;
        EXPECT_EQ(k.Answers, std::u16string_view(x.answers)) << i;
        EXPECT_EQ(k.Set, 1);
        EXPECT_EQ(k.OEs, 1);
        EXPECT_EQ(k.Order[k.Len - 1], k.Len - 1);
        ASSERT_EQ(e.sections.count, 1) << i;
        EXPECT_EQ(e.sections.head->Name, std::u16string_view(u"Bölüm 1"));
        EXPECT_EQ(e.sections.head->NumQS, k.Len);
    }
    // Cut to the fields, the grade kept.
    EXPECT_EQ(read.exams[2]->ExamName.size(), 49U);
    EXPECT_EQ(read.exams[2]->Info.size(), 99U);
}

TEST(SemicolonExamsTest, HeaderAndLimits)
{
    EXPECT_EQ(Read({u"Sınıfı"}).linesRead, 1);
    EXPECT_TRUE(Read({u"Sınıfı"}).exams.empty());
    EXPECT_EQ(Read({u"Sinifi;x", u"9;a;b;ABC"}).problem, SemicolonProblem::NoHeader);
    EXPECT_EQ(Read({}).problem, SemicolonProblem::NoHeader);

    const SemicolonImport longKey = Read({u"Sınıfı", u"9;a;b;ABC", u"9;a;b;" + std::u16string(201, u'A')});
    EXPECT_EQ(longKey.problem, SemicolonProblem::TooManyAnswers);
    EXPECT_EQ(longKey.line, 3);
    EXPECT_TRUE(longKey.exams.empty());
    EXPECT_EQ(Read({u"Sınıfı", u"9;a;b;" + std::u16string(200, u'A')}).exams.size(), 1U);

    const SemicolonImport bigGrade = Read({u"Sınıfı", u"300;a;b;ABC"});
    EXPECT_EQ(bigGrade.problem, SemicolonProblem::GradeTooLarge);
    EXPECT_EQ(bigGrade.line, 2);

    // A byte-order mark before the header is skipped.
    const std::string bom("\xFF\xFE"
                          "S\0\x31\x01n\0\x31\x01"
                          "f\0\x31\x01",
                          14);
    // After the mark, six UTF-16 LE units spell Sınıfı. The literal is split before the f, a hex
    // digit that would run into \x01, and the length 14 is passed because the zero bytes would end
    // a plain string.
    EXPECT_EQ(ReadSemicolonLines(SplitUtf16Lines(bom).lines, u"B").problem, SemicolonProblem::None);
}

} // namespace
} // namespace zembrik
