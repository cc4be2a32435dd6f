/*
 * Checks the loaders that turn topic and course lists, given as tab-separated lines or as
 * spreadsheet files, into nodes of a TopicTree. A test usually builds a small tree, runs one
 * loader on it with the made-up titles from Texts, and compares the result, printed by Shape, with
 * an expected string. The sheet tests share one temporary folder that a Python script fills before
 * the first of them runs. Besides the order and nesting of nodes, the cases pin down the new ids,
 * and that an import ending in a problem leaves the tree as it was.
 */
#include "imports/topic_list_import.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "support/temp_dir.h"

#include "model/number_text.h"
#include "model/topic_trees.h"
#include "model/utf.h"

#include "support/topic_table_texts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace zembrik {
namespace {

// Builds the titles and words the loaders look for. Most titles spell their own index, so a header
// cell "[13]" in a test stands for titles[13] and no real wording is needed.
TopicTableTexts Texts()
{
    TopicTableTexts t;
    for (int n = 11; n <= 18; ++n) t.titles[static_cast<std::size_t>(n)] = u"[" + FormatIntU(n) + u"]";
    // The level keywords: 19 gives T3 and 22 gives T6. The digit equals the Level of the node that
    // such a row makes, so a T3 row ends up with Level 3 below a course.
    for (int n = 19; n <= 22; ++n) t.titles[static_cast<std::size_t>(n)] = u"T" + FormatIntU(n - 16);
    t.titles[23] = u"[23]";
    t.titles[24] = u"[24]";
    // Grade words that are not plain numbers. In the course tests "Hz" leads to code 11 and "U4",
    // the third word with a year behind it, to code 20.
    t.words = {u"Hz", u"Pre", u"U"};
    // Each name shows its code, so an expected "G12" tells which grade code the loader worked out,
    // for example 12 for the text "9".
    for (std::size_t code = 0; code < t.gradeNames.size(); ++code)
        t.gradeNames[code] = u"G" + FormatIntU(static_cast<int>(code));
    t.otherGrade = u"Diğer";
    return t;
}

// Lets a unique_ptr own a tree, so that it is freed even when a failed ASSERT leaves the test
// early.
struct TreeDeleter {
    void operator()(TopicTree* t) const { FreeTopicTree(t); }
};
using TreePtr = std::unique_ptr<TopicTree, TreeDeleter>;

// Prints a sibling chain as one line, calling itself for children: "A#1 [B#2], C#3", or without
// the numbers when ids is false. A node with an empty name prints nothing, but its parent still
// gets brackets, hence "G12 []" in a course case below.
std::string Shape(const Topic* first, bool ids)
{
    std::string out;
    for (const Topic* n = first; n != nullptr; n = n->next) {
        if (!out.empty()) out += ", ";
        out += Utf16ToUtf8(n->Desc.view());
        if (ids) out += "#" + std::to_string(n->ID);
        if (n->firstChild != nullptr) out += " [" + Shape(n->firstChild, ids) + "]";
    }
    return out;
}

// A null parent makes a root. The id comes before the grade; both are ints, so the compiler won't
// notice a swap.
Topic* Add(TopicTree* tree, Topic* parent, int id, int grade, std::u16string_view desc)
{
    return test::AddTopicNode(tree, parent, id, grade, desc);
}

// "Sınıf" (grade 7) with the courses Matematik and Fen; ids up to 20.
struct Curriculum {
    // Must stay the first member: the nodes below are added to this tree by their initialisers,
    // which run in order of declaration. The tree owns the nodes, and the raw pointers end with
    // it.
    TreePtr tree{NewTopicTree()};
    // The largest id in the tree, though its courses have 2 and 3. New nodes therefore start at
    // 21, which the expected shapes rely on.
    Topic* grade = Add(tree.get(), nullptr, 20, 7, u"Sınıf");
    Topic* math = Add(tree.get(), grade, 2, 7, u"Matematik");
    Topic* science = Add(tree.get(), grade, 3, 7, u"Fen");
};

// Sets the field positions for the data rows: field 1 is the alternative id, 2 the code, 3 the
// type with the level keyword and 6 the name. The "x" column has no title of its own and shows
// that foreign columns may stand between.
const std::u16string kListHeader = u"Sıra\t[13]\t[14]\t[15]\tx\t[16]\t[17]\t[18]";

TEST(TopicListText, RowsLevelsAndEnds)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> data;
        TopicImportProblem problem;
        std::string shape; // of the math course's children
    };
    // In the first case "T3 T4" holds two keywords and counts as level 2, because T4 is looked for
    // first. Kesir is T3 again, so it closes the open levels and becomes a sibling of Sayılar. The
    // repeated title line has only four fields, yet it is passed over, while a data row of four
    // fields gives MissingField.
    const Case cases[] = {
        {"levels by keyword, 20 before 19, ids above the tree's",
         {u"a\t1\tk\tT3\t\t\t Sayılar \tx\r", u"b\t2\t\tT3 T4\t\t\tDoğal\t", u"c\t3\t\tT5\t\t\tÇift\t",
          u"d\t4\t\tT6\t\t\tSıfır\t", u"e\t5\t\tT3\t\t\tKesir\t"},
         TopicImportProblem::None,
         "Sayılar#21 [Doğal#22 [Çift#23 [Sıfır#24]]], Kesir#25"},
        {"an alternative id of 0 ends the list",
         {u"a\t1\t\tT3\t\t\tBir\t", u"b\t0\t\tT3\t\t\tİki\t", u"c\t3\t\tT3\t\t\tÜç\t"},
         TopicImportProblem::None,
         "Bir#21"},
        {"an alternative id that is no number ends it",
         {u"a\tx\t\tT3\t\t\tBir\t", u"c\t3\t\tT3\t\t\tÜç\t"},
         TopicImportProblem::None,
         ""},
        {"a level-2 row before any level-1 row is skipped",
         {u"a\t1\t\tT4\t\t\tBir\t", u"c\t3\t\tT5\t\t\tÜç\t"},
         TopicImportProblem::None,
         ""},
        {"rows naming no level are skipped; the last field runs to the line end",
         {u"a\t1\t\tyok\t\t\tBir\t", u"c\t3\t\tT3\t\t\tÜç\tson\talan"},
         TopicImportProblem::None,
         "Üç#21"},
        {"a line holding title 13 again is no data",
         {u"a\t1\t\tT3\t\t\tBir\t", u"[13]\t\t\t", u"c\t3\t\tT3\t\t\tÜç\t"},
         TopicImportProblem::None,
         "Bir#21, Üç#22"},
        {"trailing blank lines end the data",
         {u"a\t1\t\tT3\t\t\tBir\t", u"", u"\t\t"},
         TopicImportProblem::None,
         "Bir#21"},
        {"a blank line with data after it",
         {u"a\t1\t\tT3\t\t\tBir\t", u"", u"c\t3\t\tT3\t\t\tÜç\t"},
         TopicImportProblem::BlankLine,
         ""},
        {"a line with fewer fields than the header",
         {u"a\t1\t\tT3\t\t\tBir\t", u"c\t3\t\tT3"},
         TopicImportProblem::MissingField,
         ""},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so ids start at 21 again and no nodes carry over.
        Curriculum cur;
        // The line before the header shows that the header is searched for and need not come
        // first.
        std::vector<std::u16string> lines{u"Konu listesi", kListHeader};
        lines.insert(lines.end(), c.data.begin(), c.data.end());
        const TopicImport read = LoadTopicInfoLines(lines, cur.tree.get(), cur.math, Texts());
        EXPECT_EQ(read.problem, c.problem) << c.what;
        // For the failing cases the empty shape matters: the valid row "Bir" comes before the bad
        // line, yet it must not be added.
        EXPECT_EQ(Shape(cur.math->firstChild, true), c.shape) << c.what;
        EXPECT_EQ(cur.science->firstChild, nullptr) << c.what;
    }
}

TEST(TopicListText, NodeFieldsAndHeaderRules)
{
    Curriculum cur;
    // The name is split into two literals because a hex escape takes in every hex digit that
    // follows: in one piece, \x01 would swallow the "A" and "d" of "Ad".
    const std::vector<std::u16string> lines{kListHeader, u"a\t 12x\tkısa metin\tT3 \t\t\t\x01"
                                                         u"Ad\x7F\t"};
    ASSERT_TRUE(LoadTopicInfoLines(lines, cur.tree.get(), cur.math, Texts()).ok());
    const Topic* n = cur.math->firstChild;
    ASSERT_NE(n, nullptr);
    // The field was " 12x": leading blanks are skipped and reading stops at the first character
    // that is no digit.
    EXPECT_EQ(n->altID, 12);
    EXPECT_EQ(n->Code, std::u16string_view(u"kısa metin"));
    EXPECT_EQ(n->altType, std::u16string_view(u"T3")); // trimmed as every text
    // The control characters at both ends are trimmed along with blanks.
    EXPECT_EQ(n->Desc, std::u16string_view(u"Ad"));
    EXPECT_EQ(n->Level, 3);
    EXPECT_EQ(n->Grade, 7);
    EXPECT_EQ(n->parent, cur.math);
    EXPECT_EQ(cur.math->ChildCount, 1);

    // Titles out of order make no header: nothing is read, and that is no error.
    Curriculum other;
    const std::vector<std::u16string> swapped{u"[13]\t[15]\t[14]\t[16]\t[17]\t[18]", u"1\tk\tT3\t\tAd\t"};
    const TopicImport read = LoadTopicInfoLines(swapped, other.tree.get(), other.math, Texts());
    EXPECT_TRUE(read.ok());
    EXPECT_FALSE(read.headerFound);
    EXPECT_EQ(other.math->firstChild, nullptr);

    // Loading twice gives every node twice, with new ids.
    ASSERT_TRUE(LoadTopicInfoLines(lines, cur.tree.get(), cur.math, Texts()).ok());
    EXPECT_EQ(Shape(cur.math->firstChild, true), "Ad#21, Ad#22");
}

// Owns the folder with the generated workbooks. It is made once for the suite, as running the
// script for each test would only repeat the same files.
class TopicListSheetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new test::TempWorkDir;
        // ZEMBRIK_SOURCE_DIR comes from the build. The quotes keep a folder path with blanks
        // together as one shell argument.
        const std::string command = "/usr/bin/python3 " + std::string(ZEMBRIK_SOURCE_DIR) +
                                    "/tests/app/imports/scripts/write_topic_sheets.py '" + folder_->path().string() +
                                    "'";
        // A script that cannot run or exits with an error gives a nonzero value here, so missing
        // workbooks show up as a setup failure.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    // Valid only between suite setup and teardown, since it dereferences folder_.
    static std::filesystem::path File(const char* name) { return folder_->path() / name; }
    static test::TempWorkDir* folder_;
};

test::TempWorkDir* TopicListSheetTest::folder_ = nullptr;

TEST_F(TopicListSheetTest, OneSheet)
{
    struct Case {
        const char* file;
        bool header;
        std::string shape;
    };
    const Case cases[] = {
        // The header moves down to row 5; 4.9 gives 4 and 12.7 the name 12;
        // a row without a type adds nothing.
        {"topics_moved.xlsx", true, "Sayılar#21 [12#22 [Kesir#23]], Son#24"},
        {"topics_name_left.xlsx", false, ""},
        // The course filter keeps only rows of this grade and course.
        {"topics_filtered.xlsx", true, "Bizim#21"},
    };
    for (const Case& c : cases) {
        Curriculum cur;
        const TopicImport read = LoadTopicInfoFromSheet(File(c.file), cur.tree.get(), cur.math, Texts());
        EXPECT_TRUE(read.ok()) << c.file << " " << read.readerError;
        EXPECT_EQ(read.headerFound, c.header) << c.file;
        EXPECT_EQ(Shape(cur.math->firstChild, true), c.shape) << c.file;
    }
    Curriculum cur;
    ASSERT_TRUE(LoadTopicInfoFromSheet(File("topics_moved.xlsx"), cur.tree.get(), cur.math, Texts()).ok());
    const Topic* first = cur.math->firstChild;
    EXPECT_EQ(first->altID, 3);
    EXPECT_EQ(first->Code, std::u16string_view(u"kısa"));
    EXPECT_EQ(first->firstChild->altID, 4);
    // Kesir has the alternative id 0 and "Son" still follows it: in a sheet, 0 does not end the
    // list as it does in text lines.
    EXPECT_EQ(first->firstChild->firstChild->altID, 0);
    EXPECT_EQ(first->firstChild->firstChild->Level, 5);
}

TEST_F(TopicListSheetTest, AllCoursesOneSheetEach)
{
    Curriculum cur;
    const TopicImport read = LoadTopicInfoAllCourses(File("topics_all.xlsx"), cur.tree.get(), cur.grade, Texts());
    ASSERT_TRUE(read.ok()) << read.readerError;
    // Sheets go to the courses by position: the first fills Matematik and the second Fen, with ids
    // running on from 21 to 23 across both.
    EXPECT_EQ(Shape(cur.tree->firstRoot, true), "Sınıf#20 [Matematik#2 [Mat bir#21 [Mat iki#22]], Fen#3 [Fen bir#23]]");
    // Counts new nodes only, not the grade and courses that were there before.
    EXPECT_EQ(read.nodesAdded, 3);

    Curriculum few;
    const TopicImport tooFew = LoadTopicInfoAllCourses(File("topics_all_few.xlsx"), few.tree.get(), few.grade, Texts());
    EXPECT_EQ(tooFew.problem, TopicImportProblem::SheetCountDiffers);
    // The sheet count is settled before anything is added, so both courses stay empty.
    EXPECT_EQ(Shape(few.tree->firstRoot, true), "Sınıf#20 [Matematik#2, Fen#3]");
}

// ---- course lists ----

TEST_F(TopicListSheetTest, CourseSheets)
{
    for (const char* file : {"courses.xlsx", "courses.xls"}) {
        TreePtr tree(NewTopicTree());
        const TopicImport read = LoadCourseInfoFromSheet(File(file), tree.get(), Texts());
        ASSERT_TRUE(read.ok()) << file << " " << read.readerError;
        const std::string shape = Shape(tree->firstRoot, false);
        // The xls file has a shorter list of its own, so the field checks further down apply to
        // the xlsx file only.
        if (std::string(file) == "courses.xls") {
            EXPECT_EQ(shape, "G12 [Matematik, Fen], G13 [Tarih]");
            continue;
        }
        // G12 appears three times because a row is compared only with the grade before it; a grade
        // that returns later gets a new root.
        EXPECT_EQ(shape, "G12 [Matematik, Fen], G13 [Tarih], G12 [Fen], Diğer [Genel], G16 [Hazırlık], "
                         "G19 [Üniversite], Diğer [Diğer], G12 [Son]");
        EXPECT_EQ(tree->firstRoot->Grade, 12);
        EXPECT_EQ(tree->firstRoot->firstChild->Grade, 12);
        EXPECT_EQ(tree->firstRoot->firstChild->Level, 2);
        // In an empty tree ids begin at 1, and a grade node takes its id before its first course.
        EXPECT_EQ(tree->firstRoot->ID, 1);
        EXPECT_EQ(tree->firstRoot->firstChild->ID, 2);
    }
    struct Bad {
        const char* file;
        TopicImportProblem problem;
    };
    for (const Bad& b : {Bad{"courses_blank_grade.xlsx", TopicImportProblem::GradeEmpty},
                         Bad{"courses_bad_grade.xlsx", TopicImportProblem::GradeNotWhole}}) {
        TreePtr tree(NewTopicTree());
        const TopicImport read = LoadCourseInfoFromSheet(File(b.file), tree.get(), Texts());
        EXPECT_EQ(read.problem, b.problem) << b.file;
        EXPECT_EQ(read.row, 3) << b.file;
        // Row and column together name the faulty cell, here B3.
        EXPECT_EQ(read.column, u"B") << b.file;
        EXPECT_EQ(tree->firstRoot, nullptr) << b.file;
    }
}

TEST_F(TopicListSheetTest, BlankRowsAreSkippedNamedAndReadOn)
{
    struct Case {
        const char* file;
        bool courses;
        std::string shape;
        std::vector<int> skipped; // blank rows followed by data
    };
    // In sheets a blank row inside the data is noted and reading goes on, whereas the text loaders
    // stop with BlankLine.
    const Case cases[] = {
        {"courses_blank_rows.xlsx", true, "G9 [Matematik, Türkçe], G10 [İngilizce, Fen]", {4, 6, 7}},
        {"topics_blank_rows.xlsx", false, "Sayılar#21 [Kesirler#22], Geometri#23", {3, 5, 6}},
    };
    for (const Case& c : cases) {
        Curriculum cur;
        TreePtr tree(NewTopicTree());
        const TopicImport read = c.courses ? LoadCourseInfoFromSheet(File(c.file), tree.get(), Texts())
                                           : LoadTopicInfoFromSheet(File(c.file), cur.tree.get(), cur.math, Texts());
        ASSERT_TRUE(read.ok()) << c.file << " " << read.readerError;
        // Course lists fill the empty tree and are compared without ids; topic lists fill the math
        // course and are compared with them.
        EXPECT_EQ(Shape(c.courses ? tree->firstRoot : cur.math->firstChild, !c.courses), c.shape) << c.file;
        std::vector<int> rows;
        for (const SkippedTopicRow& s : read.skipped) {
            EXPECT_TRUE(s.blank) << c.file << " row " << s.row;
            rows.push_back(s.row);
        }
        EXPECT_EQ(rows, c.skipped) << c.file;
    }
}

TEST(TopicListText, NodeIdsEndAtTheLargestIntAndAFileNeedingMoreAddsNothing)
{
    struct Case {
        const char* what;
        int largest; // the tree's largest node id
        int rows;
        TopicImportProblem problem;
        std::string shape;
    };
    const Case cases[] = {
        {"the last free id is taken", INT_MAX - 1, 1, TopicImportProblem::None, "R0#2147483647"},
        {"one row too many", INT_MAX - 1, 2, TopicImportProblem::NoNodeIdLeft, ""},
        {"no id left at all", INT_MAX, 1, TopicImportProblem::NoNodeIdLeft, ""},
    };
    for (const Case& c : cases) {
        Curriculum cur;
        // Changes the id in the node itself, so the loader has to find the largest id among the
        // nodes to get the expected result.
        cur.grade->ID = c.largest;
        std::vector<std::u16string> lines{u"Konu listesi", kListHeader};
        for (int i = 0; i < c.rows; ++i) lines.push_back(u"a\t1\t\tT3\t\t\tR" + FormatIntU(i) + u"\t");
        const TopicImport read = LoadTopicInfoLines(lines, cur.tree.get(), cur.math, Texts());
        EXPECT_EQ(read.problem, c.problem) << c.what;
        EXPECT_EQ(Shape(cur.math->firstChild, true), c.shape) << c.what;
        if (!read.ok()) {
            EXPECT_EQ(read.nodesAdded, 0) << c.what;
        }
    }

    // The course list of a full tree: refused, the roots stay as they were.
    Curriculum full;
    full.grade->ID = INT_MAX;
    const TopicImport courses =
        LoadCourseInfoLines({u"Liste", u"Sıra\t[24]\t[12]\tnot", u"x\t9\tMat"}, full.tree.get(), Texts());
    EXPECT_EQ(courses.problem, TopicImportProblem::NoNodeIdLeft);
    EXPECT_EQ(Shape(full.tree->firstRoot, true), "Sınıf#2147483647 [Matematik#2, Fen#3]");
}

TEST(CourseListText, LinesAndFailures)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> data;
        TopicImportProblem problem;
        // Counted from 1 over all lines: the title and header are rows 1 and 2, so the first data
        // line is row 3. It stays 0 when nothing went wrong.
        int row;
        std::string shape;
    };
    // Field 1 is the grade and field 2 the course. The course runs to the line end, tabs included,
    // so a row may have fewer fields than the header's four, but "x\t9" lacks the course itself.
    // In the first case the last line has an empty course name and still adds a node, shown as
    // "G12 []".
    const Case cases[] = {
        {"a grade node whenever the code changes; every line a course; LF or CR LF ends",
         {u"x\t9\tMatematik\r", u"x\t9\tMatematik", u"x\t10\tTarih\r", u"x\t9\t\r"},
         TopicImportProblem::None,
         0,
         "G12 [Matematik, Matematik], G13 [Tarih], G12 []"},
        {"0 gives code 2; words and the university year; columns to the right join the course",
         {u"x\t0\tOkul öncesi", u"x\tHz\tHazırlık\tek\tsütun", u"x\tU4\tDördüncü", u"x\tYok\tBaşka"},
         TopicImportProblem::None,
         0,
         "G2 [Okul öncesi], G11 [Hazırlık\tek\tsütun], G20 [Dördüncü], G0 [Başka]"},
        {"a code without a grade name keeps the text", {u"x\t40\tİleri"}, TopicImportProblem::None, 0, "40 [İleri]"},
        {"a grade of blanks", {u"x\t9\tMat", u"x\t \tFen"}, TopicImportProblem::GradeEmpty, 4, ""},
        {"a grade that is no whole number", {u"x\t9a\tMat"}, TopicImportProblem::GradeNotWhole, 3, ""},
        {"a line with too few fields", {u"x\t9"}, TopicImportProblem::MissingField, 3, ""},
        {"a blank line with data after it", {u"x\t9\tMat", u"", u"x\t9\tFen"}, TopicImportProblem::BlankLine, 4, ""},
        {"trailing blank lines", {u"x\t9\tMat", u"", u" "}, TopicImportProblem::None, 0, "G12 [Mat]"},
    };
    for (const Case& c : cases) {
        TreePtr tree(NewTopicTree());
        std::vector<std::u16string> lines{u"Liste", u"Sıra\t[24]\t[12]\tnot"};
        lines.insert(lines.end(), c.data.begin(), c.data.end());
        const TopicImport read = LoadCourseInfoLines(lines, tree.get(), Texts());
        EXPECT_EQ(read.problem, c.problem) << c.what;
        EXPECT_EQ(read.row, c.row) << c.what;
        EXPECT_EQ(Shape(tree->firstRoot, false), c.shape) << c.what;
    }
}

} // namespace
} // namespace zembrik
