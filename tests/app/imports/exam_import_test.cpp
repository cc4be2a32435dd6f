#include "imports/exam_import.h"
#include "imports/semicolon_exams.h"
#include "imports/utf16_lines.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "support/temp_dir.h"

#include "model/number_text.h"
#include "model/utf.h"
#include "platform/workbook.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zembrik {
namespace {

ExamTableTexts Texts()
{
    ExamTableTexts t;
    for (int n = 0; n < kExamSheetColumns; ++n) {
        std::u16string title(1, u'[');
        title.append(FormatIntU(n)).push_back(u']');
        t.titles[static_cast<std::size_t>(n)] = std::move(title);
    }
    t.otherTitles.emplace_back();
    for (int n = 0; n < kExamSheetColumns; ++n)
        t.otherTitles[0][static_cast<std::size_t>(n)] = u"<" + FormatIntU(n) + u">";
    t.words = {u"Hz", u"Pre", u"U"};
    t.unnamedExam = u"Exam";
    t.sectionWord = u"Section";
    return t;
}

const AnswerKey* Key(const Exam& e, int set)
{
    for (const AnswerKey* k = e.answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

class ExamSheetImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new test::TempWorkDir;
        const std::string command = "/usr/bin/python3 " + std::string(ZEMBRIK_SOURCE_DIR) +
                                    "/tests/app/imports/scripts/write_exam_sheets.py '" + folder_->path().string() +
                                    "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static ExamImport Read(const char* name) { return ReadExamSheet(folder_->path() / name, Texts()); }
    static test::TempWorkDir* folder_;
};

test::TempWorkDir* ExamSheetImportTest::folder_ = nullptr;

TEST_F(ExamSheetImportTest, CellKindsAndTheTableEnd)
{
    const ExamImport read = Read("kinds.xlsx");
    ASSERT_TRUE(read.ok()) << static_cast<int>(read.problem) << " row " << read.row << " title " << read.title
                           << " fault " << static_cast<int>(read.rowProblem) << " " << read.readerError;
    // Row 6 without a grade is skipped, and blank row 8 is passed over: row 9
    // is read. Both are named.
    ASSERT_EQ(read.exams.size(), 6U);
    ASSERT_EQ(read.skipped.size(), 2U);
    EXPECT_EQ(read.skipped[0].row, 6);
    EXPECT_EQ(read.skipped[0].title, 1);
    EXPECT_EQ(read.skipped[0].column, u"B");
    EXPECT_EQ(read.skipped[1].row, 8);
    EXPECT_EQ(read.skipped[1].title, -1);
    EXPECT_EQ(read.exams[4]->GradeID, 7);
    EXPECT_EQ(read.exams[5]->GradeID, 8);
    const Exam& first = *read.exams[0];
    EXPECT_EQ(first.MyType, 2);
    EXPECT_EQ(first.GradeID, 12);
    EXPECT_EQ(first.answerKeys.head->Answers, std::u16string_view(u"ABCDE"));
    EXPECT_EQ(first.CrsID, 3);
    EXPECT_EQ(first.Evaluation, 2);
    EXPECT_EQ(first.NumWPT, 4);
    ASSERT_EQ(first.sections.count, 2);
    EXPECT_EQ(first.sections.head->NumQS, 3);
    EXPECT_DOUBLE_EQ(first.sections.head->Weight, 0.3333); // a number: four decimals
    EXPECT_EQ(first.sections.head->ScholarshipWeight, 2);
    EXPECT_EQ(first.sections.tail->SectionID, 3);
    EXPECT_DOUBLE_EQ(first.sections.tail->Weight, 0.333333); // a text: as written

    const Exam& second = *read.exams[1];
    EXPECT_EQ(second.MyType, 1);
    EXPECT_EQ(second.GradeID, 11);
    EXPECT_EQ(second.answerKeys.count, 0);
    EXPECT_EQ(second.CrsID, 0); // a boolean counts as empty
    EXPECT_EQ(second.ExamName, std::u16string_view(u"Exam-003"));

    const Exam& third = *read.exams[2];
    EXPECT_EQ(third.MyType, 1); // a date counts as empty
    EXPECT_EQ(third.GradeID, 17);
    EXPECT_EQ(Key(third, 1)->Answers, std::u16string_view(u"ABC*"));
    EXPECT_EQ(Key(third, 2)->Answers, std::u16string_view(u"CAB"));
    EXPECT_EQ(Key(third, 3)->Answers, std::u16string_view(u"12"));
    EXPECT_EQ(third.SUC, 1);

    // Keys and lists of 200 entries are whole.
    const Exam& fourth = *read.exams[3];
    EXPECT_EQ(fourth.GradeID, 18);
    EXPECT_EQ(Key(fourth, 1)->Len, 200);
    EXPECT_EQ(Key(fourth, 2)->Order[0], 199);
    EXPECT_EQ(Key(fourth, 1)->Topics[199], 1199);
    EXPECT_EQ(Key(fourth, 1)->Subsects[0], 1000);
    EXPECT_DOUBLE_EQ(Key(fourth, 1)->Qweights[199], 1.5);
    EXPECT_EQ(fourth.ATTID, 7);
}

TEST_F(ExamSheetImportTest, HeaderTests)
{
    const ExamImport gradeInA = Read("grade_in_a.xlsx");
    ASSERT_TRUE(gradeInA.ok());
    ASSERT_EQ(gradeInA.exams.size(), 2U);
    EXPECT_EQ(gradeInA.exams[0]->GradeID, 13);
    EXPECT_EQ(gradeInA.exams[0]->MyType, 10); // column A still gives the type
    EXPECT_EQ(gradeInA.exams[1]->GradeID, 16);

    const ExamImport noHeader = Read("no_header.xlsx");
    ASSERT_EQ(noHeader.exams.size(), 3U);
    EXPECT_EQ(noHeader.exams[0]->ExamName, std::u16string_view(u"Exam-001"));
    EXPECT_EQ(noHeader.exams[2]->ExamName, std::u16string_view(u"Exam-003"));

    const ExamImport other = Read("other_language.xlsx");
    ASSERT_TRUE(other.ok());
    ASSERT_EQ(other.exams.size(), 1U);
    EXPECT_EQ(other.exams[0]->GradeID, 7);

    const ExamImport empty = Read("no_rows.xlsx");
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.exams.empty());

    const ExamImport old = Read("old.xls");
    ASSERT_TRUE(old.ok()) << old.readerError;
    ASSERT_EQ(old.exams.size(), 1U);
    EXPECT_EQ(old.exams[0]->ExamName, std::u16string_view(u"Eski"));
    EXPECT_EQ(Key(*old.exams[0], 2)->Answers, std::u16string_view(u"BADC"));
}

// The .xls reader cannot give a formula's value: the row is skipped and its
// cell named, where it once took a default name or a count of 0.
TEST_F(ExamSheetImportTest, XlsFormulaCellsNameTheirRow)
{
    const ExamImport read = Read("formulas.xls");
    ASSERT_TRUE(read.ok()) << read.readerError;
    std::vector<std::u16string> names;
    for (const ExamPtr& e : read.exams) names.emplace_back(e->ExamName.view());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Düz", u"Düz 2"}));
    ASSERT_EQ(read.skipped.size(), 2U);
    EXPECT_EQ(read.skipped[0].row, 3);
    EXPECT_EQ(read.skipped[0].column, u"C");
    EXPECT_TRUE(read.skipped[0].formula);
    EXPECT_EQ(read.skipped[1].row, 5);
    EXPECT_EQ(read.skipped[1].column, u"J");
    EXPECT_TRUE(read.skipped[1].formula);
}

// A row lacking a required cell is skipped and named; the rows after it count.
TEST_F(ExamSheetImportTest, RowsWithoutGradeOrKeyAreSkippedNotTheEnd)
{
    const ExamImport read = Read("missing_cells.xlsx");
    ASSERT_TRUE(read.ok());
    std::vector<std::u16string> names;
    for (const ExamPtr& e : read.exams) names.emplace_back(e->ExamName.view());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"İki", u"Dört"}));
    ASSERT_EQ(read.skipped.size(), 2U);
    EXPECT_EQ(read.skipped[0].row, 2);
    EXPECT_EQ(read.skipped[0].title, 4);
    EXPECT_EQ(read.skipped[0].column, u"E");
    EXPECT_EQ(read.skipped[1].row, 4);
    EXPECT_EQ(read.skipped[1].title, 1);
}

TEST_F(ExamSheetImportTest, FaultsNameRowAndColumnAndKeepNothing)
{
    struct Case {
        const char* file;
        const char16_t* column;
        TableProblem problem;
    };
    for (const Case& c : {Case{"bad_grade.xlsx", u"B", TableProblem::GradeNotWhole},
                          Case{"long_key.xlsx", u"E", TableProblem::TooManyEntries},
                          Case{"long_list.xlsx", u"AC", TableProblem::TooManyEntries},
                          Case{"bad_order.xlsx", u"Z", TableProblem::OrderOutOfRange},
                          Case{"big_course.xlsx", u"F", TableProblem::NumberTooLarge},
                          Case{"big_type.xlsx", u"A", TableProblem::NumberTooLarge}}) {
        const ExamImport read = Read(c.file);
        EXPECT_EQ(read.problem, ImportProblem::BadRow) << c.file;
        EXPECT_EQ(read.row, 3) << c.file;
        EXPECT_EQ(read.column, c.column) << c.file;
        EXPECT_EQ(read.rowProblem, c.problem) << c.file;
        EXPECT_TRUE(read.exams.empty()) << c.file;
    }
    std::ofstream(folder_->path() / "text.xlsx") << "not a workbook";
    EXPECT_EQ(Read("text.xlsx").problem, ImportProblem::NotWorkbook);
    EXPECT_EQ(Read("missing.xlsx").problem, ImportProblem::NotWorkbook);
}

// UTF-16LE bytes of `text`, with a byte-order mark when asked.
std::string Utf16(std::u16string_view text, bool bom)
{
    std::string bytes = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::u16string TextHeader(const std::vector<int>& order)
{
    std::u16string line;
    for (std::size_t i = 0; i < order.size(); ++i) line += (i ? u"\t" : u"") + Texts().titles[order[i]];
    return line;
}

TEST(ExamTextImportTest, HeaderSearchAndLineForms)
{
    std::vector<int> straight(26);
    for (int i = 0; i < 26; ++i) straight[i] = i;
    // Columns in another order: the key first, then the grade and the rest.
    std::vector<int> turned{4, 1, 2, 3, 0};
    for (int i = 5; i < 26; ++i) turned.push_back(i);

    struct Case {
        const char* what;
        std::u16string text;
        bool bom;
        std::size_t exams;
        int gradeOfFirst;
    };
    const std::u16string row = u"2\t9\tAd\tAçıklama\tABCD\t3\t0\t4\tT\t4";
    const std::u16string turnedRow = u"ABCD\t9\tAd\tAçıklama\t2";
    const std::vector<Case> cases{
        {"BOM and CR LF", TextHeader(straight) + u"\r\n" + row + u"\r\n" + row + u"\r\n", true, 2, 12},
        {"no BOM, LF", TextHeader(straight) + u"\n" + row + u"\n", false, 1, 12},
        {"header on line 5", u"x\ny\nz\nw\n" + TextHeader(straight) + u"\n" + row + u"\n", false, 1, 12},
        {"columns reordered", TextHeader(turned) + u"\n" + turnedRow + u"\n", true, 1, 12},
        {"an empty grade skips its line", TextHeader(straight) + u"\n" + row + u"\n2\t\tx\t\tAB\n" + row + u"\n", false,
         2, 12},
        {"a blank line is passed over", TextHeader(straight) + u"\n" + row + u"\n\t\t\n" + row + u"\n", false, 2, 12},
    };
    for (const Case& c : cases) {
        const ExamImport read = ReadExamTextLines(SplitUtf16Lines(Utf16(c.text, c.bom)).lines, Texts());
        ASSERT_TRUE(read.ok()) << c.what;
        ASSERT_EQ(read.exams.size(), c.exams) << c.what;
        EXPECT_EQ(read.exams[0]->GradeID, c.gradeOfFirst) << c.what;
        EXPECT_EQ(read.exams[0]->answerKeys.head->Answers, std::u16string_view(u"ABCD")) << c.what;
        EXPECT_EQ(read.exams[0]->ExamName, std::u16string_view(u"Ad")) << c.what;
    }

    // Without title 0 the header line is still found by the grade, name,
    // description and key titles: the lines after it are data, and those
    // without a key are skipped and named.
    std::vector<int> noType(straight.begin() + 1, straight.end());
    std::u16string late = TextHeader(noType) + u"\n";
    for (int i = 2; i <= 20; ++i) late += u"9\t5\tskipped\t\tAB\n";
    late += u"9\t\t\tAB\n";
    const ExamImport lateRead = ReadExamTextLines(SplitUtf16Lines(Utf16(late, false)).lines, Texts());
    ASSERT_EQ(lateRead.exams.size(), 1U);
    EXPECT_EQ(lateRead.exams[0]->ExamName, std::u16string_view(u"Exam-021"));
    EXPECT_EQ(lateRead.skipped.size(), 19U);

    const ExamImport none = ReadExamTextLines(SplitUtf16Lines(Utf16(u"a\tb\n1\t2\n", false)).lines, Texts());
    EXPECT_EQ(none.problem, ImportProblem::NoHeader);
}

// Blanks a spreadsheet leaves around a text would make "D1 " a second D1.
TEST(ExamTextImportTest, BlanksAroundTextsAreNoPartOfThem)
{
    std::vector<int> straight(26);
    for (int i = 0; i < 26; ++i) straight[i] = i;
    const std::u16string text = TextHeader(straight) + u"\n 2\t9 \tD1 \t Ekim sınavı \tABCD \t3\t0\t4\tTürkçe \t4\n";
    const ExamImport read = ReadExamTextLines(SplitUtf16Lines(Utf16(text, false)).lines, Texts());
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.exams.size(), 1U);
    const Exam& e = *read.exams[0];
    EXPECT_EQ(e.ExamName, std::u16string_view(u"D1"));
    EXPECT_EQ(e.Info, std::u16string_view(u"Ekim sınavı"));
    ASSERT_NE(e.sections.head, nullptr);
    EXPECT_EQ(e.sections.head->Name, std::u16string_view(u"Türkçe"));
    EXPECT_EQ(e.answerKeys.head->Answers, std::u16string_view(u"ABCD"));

    const SemicolonImport semicolon =
        ReadSemicolonLines({u"Sınıfı;Adı;Açıklama;Cevaplar", u"9; D1 ; Ekim sınavı ;ABCD;"}, u"Bölüm");
    ASSERT_EQ(semicolon.exams.size(), 1U);
    EXPECT_EQ(semicolon.exams[0]->ExamName, std::u16string_view(u"D1"));
    EXPECT_EQ(semicolon.exams[0]->Info, std::u16string_view(u"Ekim sınavı"));
}

TEST(ExamTextImportTest, LongLinesStayWholeAndFieldsAreCut)
{
    // 26 fields of 470 units: one line of some 12,000 units is one exam.
    std::vector<int> straight(26);
    for (int i = 0; i < 26; ++i) straight[i] = i;
    std::u16string line;
    for (int t = 0; t < 26; ++t) {
        std::u16string field(470, u'x');
        if (t == 1) field = u"5" + std::u16string(469, u' ');
        if (t == 4) field = std::u16string(470, u'A');
        line += (t ? u"\t" : u"") + field;
    }
    ASSERT_GT(line.size(), 12000U);
    const std::u16string text = TextHeader(straight) + u"\r\n" + line + u"\r\n";
    const ExamImport read = ReadExamTextLines(SplitUtf16Lines(Utf16(text, true)).lines, Texts());
    // The key field is cut to 249 units before its letters are counted.
    EXPECT_EQ(read.problem, ImportProblem::BadRow);
    EXPECT_EQ(read.column, u"5");
    EXPECT_EQ(read.rowProblem, TableProblem::TooManyEntries);

    std::u16string fine = line;
    fine.replace(fine.find(std::u16string(470, u'A')), 470, u"ABC");
    const ExamImport ok =
        ReadExamTextLines(SplitUtf16Lines(Utf16(TextHeader(straight) + u"\n" + fine, false)).lines, Texts());
    ASSERT_TRUE(ok.ok());
    ASSERT_EQ(ok.exams.size(), 1U);
    EXPECT_EQ(ok.exams[0]->ExamName.size(), 49U);
    EXPECT_EQ(ok.exams[0]->sections.count, 5); // five sections in a text table
}

TEST(ExamTextImportTest, FaultsNameLineFieldAndTitle)
{
    std::vector<int> straight(26);
    for (int i = 0; i < 26; ++i) straight[i] = i;
    const std::u16string text = TextHeader(straight) + u"\n1\t5\ta\t\tABC\n1\t9. Sınıf\tb\t\tABC\n";
    const ExamImport read = ReadExamTextLines(SplitUtf16Lines(Utf16(text, false)).lines, Texts());
    EXPECT_EQ(read.problem, ImportProblem::BadRow);
    EXPECT_EQ(read.row, 3);
    EXPECT_EQ(read.column, u"2");
    EXPECT_EQ(read.title, 1);
    EXPECT_TRUE(read.exams.empty());

    EXPECT_EQ(ReadExamTextTable("/nonexistent/file.txt", Texts()).problem, ImportProblem::Unreadable);
}

TEST(ExamTextImportTest, AppendedExamsTakeTheNextIds)
{
    ListRegistry lists;
    lists.NextMyExamId = 7;
    std::vector<ExamPtr> exams;
    exams.emplace_back(NewExam());
    exams.emplace_back(NewExam());
    EXPECT_EQ(AppendImportedExams(lists, exams), 2);
    EXPECT_TRUE(exams.empty());
    ASSERT_EQ(lists.MyExams.count, 2);
    EXPECT_EQ(lists.MyExams.head->EID, 7);
    EXPECT_EQ(lists.MyExams.tail->EID, 8);
    EXPECT_EQ(lists.NextMyExamId, 9);
    ClearMyExams(lists);
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

using fs_path = std::filesystem::path;

// A sheet of `rows` (cells by column from 1) written with the program's own
// workbook layer.
fs_path WriteSheet(const fs_path& path, const std::vector<std::vector<std::u16string>>& rows)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty()) s.cell(static_cast<int>(r) + 1, static_cast<int>(c) + 1).setText(rows[r][c]);
    EXPECT_TRUE(book.save(path).ok);
    return path;
}

std::vector<std::u16string> TitleRow(const std::array<std::u16string, kExamSheetColumns>& titles)
{
    return {titles.begin(), titles.end()};
}

std::vector<std::u16string> ExamRow(std::u16string grade, std::u16string name, std::u16string key)
{
    return {u"1", std::move(grade), std::move(name), u"", std::move(key)};
}

// Titles stand below a banner line, in either language and as typed; a
// blank row between exams is passed over and named. Nothing of the banner
// or the titles becomes an exam.
TEST(ExamSheetTitles, BannerLinesTitlesAsTypedAndBlankRows)
{
    test::TempWorkDir dir;
    const ExamTableTexts texts = Texts();
    auto typed = texts.titles;
    typed[2] = u"[ 2 ]"; // blanks and case are no part of a title
    struct Case {
        const char* what;
        std::vector<std::vector<std::u16string>> rows;
        std::vector<int> blankRows; // named once an exam follows them
    };
    const std::vector<std::u16string> banner{u"2026 Deneme Sınavları"}, month{u"Ekim"};
    const auto d1 = ExamRow(u"5", u"D1", u"AB"), d2 = ExamRow(u"6", u"D2", u"ABC"), d3 = ExamRow(u"7", u"D3", u"ABCD");
    const std::vector<Case> cases{
        {"banner, titles, a blank row", {banner, TitleRow(texts.titles), d1, {}, d2, d3}, {4}},
        {"two banner lines, the other language's titles",
         {banner, month, TitleRow(texts.otherTitles[0]), d1, d2, d3},
         {}},
        {"titles typed otherwise", {banner, TitleRow(typed), d1, d2, {}, {}, d3}, {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExamImport read = ReadExamSheet(WriteSheet(dir.path() / "exams.xlsx", c.rows), texts);
        ASSERT_TRUE(read.ok()) << read.row;
        std::vector<std::u16string> names;
        for (const ExamPtr& e : read.exams) names.emplace_back(e->ExamName.view());
        EXPECT_EQ(names, (std::vector<std::u16string>{u"D1", u"D2", u"D3"}));
        ASSERT_EQ(read.exams.size(), 3U);
        EXPECT_EQ(read.exams[0]->GradeID, 7);
        std::vector<int> blanks;
        for (const SkippedExamRow& row : read.skipped) {
            EXPECT_EQ(row.title, -1);
            blanks.push_back(row.row);
        }
        EXPECT_EQ(blanks, c.blankRows);
    }
}

// Each byte form a spreadsheet program or an editor saves a text table in
// gives the same table, whatever the import.
TEST(TextTables, EveryFormOfTheTextReadsAlike)
{
    const std::u16string header = TextHeader({0, 1, 2, 3, 4});
    const std::u16string text = header + u"\r\n2\t9\tÇağrı Işık Şubat\tÖğle\tABCD\r\n";
    // Windows-1254 for the few letters used here.
    std::string cp1254;
    for (char16_t c : text) {
        switch (c) {
        case u'Ç':
            cp1254 += '\xC7';
            break;
        case u'ğ':
            cp1254 += '\xF0';
            break;
        case u'ı':
            cp1254 += '\xFD';
            break;
        case u'I':
            cp1254 += 'I';
            break;
        case u'ş':
            cp1254 += '\xFE';
            break;
        case u'Ş':
            cp1254 += '\xDE';
            break;
        case u'Ö':
            cp1254 += '\xD6';
            break;
        default:
            cp1254 += static_cast<char>(c);
            break;
        }
    }
    const std::string utf8 = Utf16ToUtf8(text);
    std::string utf16be("\xFE\xFF", 2);
    for (char16_t c : text) {
        utf16be += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c & 0xFF);
    }
    const struct {
        const char* what;
        std::string bytes;
    } forms[] = {{"UTF-16LE with its mark", Utf16(text, true)},
                 {"UTF-16LE without a mark", Utf16(text, false)},
                 {"UTF-16BE with its mark", utf16be},
                 {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
                 {"UTF-8", utf8},
                 {"Windows-1254", cp1254}};
    test::TempWorkDir dir;
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        const fs_path path = dir.path() / "exams.txt";
        std::ofstream(path, std::ios::binary) << f.bytes;
        const ExamImport read = ReadExamTextTable(path, Texts());
        ASSERT_TRUE(read.ok()) << static_cast<int>(read.problem);
        ASSERT_EQ(read.exams.size(), 1U);
        EXPECT_EQ(read.exams[0]->ExamName, std::u16string_view(u"Çağrı Işık Şubat"));
        EXPECT_EQ(read.exams[0]->Info, std::u16string_view(u"Öğle"));
        const Utf16Lines lines = ReadUtf16Lines(path);
        ASSERT_EQ(lines.lines.size(), 2U);
        EXPECT_EQ(lines.lines[1], u"2\t9\tÇağrı Işık Şubat\tÖğle\tABCD\r");
    }
}

} // namespace
} // namespace zembrik
