/*
 * Tests how topic tree tables are found, read and written, as workbooks and as tab-separated text.
 * Small trees are built by hand or from seeds, sent through an import or export, and flattened
 * into strings so that a failure shows the whole difference. Two forms of the table matter: ten
 * basic columns, which rebuild grades and courses from their texts, and the same table with level
 * and stored-type columns, which restores each node. A failed import must leave the target tree as
 * it was.
 */
#include "imports/topic_list_import.h"
#include "imports/topic_tree_table.h"

#include "datagen/topic_trees.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "support/temp_dir.h"

#include "model/number_text.h"
#include "model/topic_store.h"
#include "model/topic_trees.h"
#include "model/utf.h"
#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"

#include "support/topic_table_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

namespace zembrik {
namespace {

// These texts are easy to read in a table: title 11 is "[11]", the type words for levels 3 to 6
// are T3 to T6, and the two extra columns are [L] and [T].
TopicTableTexts Texts() { return test::BracketTopicTexts(); }

// Trees are freed with FreeTopicTree, so a unique_ptr needs this in place of plain delete. A
// failing ASSERT leaves the test early, and the tree is released even then.
struct TreeDeleter {
    void operator()(TopicTree* t) const { FreeTopicTree(t); }
};
using TreePtr = std::unique_ptr<TopicTree, TreeDeleter>;

TreePtr EmptyTree() { return TreePtr(NewTopicTree()); }

// "desc" of each node with its children in brackets, ids where asked.
std::string Shape(const Topic* first, bool ids)
{
    std::string out;
    // Siblings are joined by commas and children follow in brackets through recursion. A root S
    // with course M and topics A and B gives "S#1 [M#2 [A#5, B#6]]" with ids on.
    for (const Topic* n = first; n != nullptr; n = n->next) {
        if (!out.empty()) out += ", ";
        out += Utf16ToUtf8(n->Desc.view());
        if (ids) out += "#" + std::to_string(n->ID);
        if (n->firstChild != nullptr) out += " [" + Shape(n->firstChild, ids) + "]";
    }
    return out;
}

std::string Shape(const TopicTree& tree, bool ids = false) { return Shape(tree.firstRoot, ids); }

// Sets the id by hand, so that expected texts can name it. A null parent makes a root of level 1;
// otherwise the level is the parent's plus one. The tree or the parent owns the node from then on.
Topic* Node(Topic* parent, TopicTree* tree, int id, int grade, std::u16string_view desc)
{
    Topic* n = NewTopicNode();
    n->ID = id;
    n->Grade = grade;
    n->Desc = desc;
    if (parent == nullptr) {
        n->Level = 1;
        AppendTopicRoot(tree, n);
    } else {
        n->Level = parent->Level + 1;
        AppendTopicChild(parent, n);
    }
    return n;
}

// A childless root, a childless course, and one chain down to level 7.
TopicTree* MakeSmallTree()
{
    // The caller owns the result. Each step reassigns n to the new node, so the chain goes one
    // level deeper every time, from id 10 at level 3 to id 14 at level 7.
    TopicTree* tree = NewTopicTree();
    tree->ItemName = u"Küçük";
    Node(nullptr, tree, 1, 11, u"Hazırlık");
    Topic* root = Node(nullptr, tree, 2, 7, u"Sınıf 5");
    Node(root, tree, 3, 7, u"Boş");
    Topic* course = Node(root, tree, 4, 7, u"Mat");
    Topic* n = Node(course, tree, 10, 7, u"Sayılar");
    n = Node(n, tree, 11, 7, u"Kesir");
    // Kesir is the one node with an alternative id, a type of its own and a short text, so the
    // export test can tell stored values from filled-in ones.
    n->altID = 77;
    n->altType = u"Kendi";
    n->Code = u"kısa";
    n = Node(n, tree, 12, 7, u"Pay");
    n = Node(n, tree, 13, 7, u"Basamak");
    Node(n, tree, 14, 7, u"Yedi");
    return tree;
}

// UTF-16 LE with a BOM; lines joined by `eol`.
void WriteUtf16(const std::filesystem::path& path, const std::vector<std::u16string>& lines, std::u16string_view eol)
{
    std::u16string all = u"\xFEFF";
    for (const std::u16string& l : lines) all.append(l).append(eol);
    std::ofstream f(path, std::ios::binary);
    for (char16_t c : all) {
        f.put(static_cast<char>(c & 0xFF));
        f.put(static_cast<char>(c >> 8));
    }
}

class TopicSheetTest : public ::testing::Test {
protected:
    // The workbooks are written once for the whole suite by a Python script, because starting it
    // for each test would be slow. The tests share them and must not change them.
    static void SetUpTestSuite()
    {
        folder_ = new test::TempWorkDir;
        const std::string command = "/usr/bin/python3 " + std::string(ZEMBRIK_SOURCE_DIR) +
                                    "/tests/app/imports/scripts/write_topic_sheets.py '" + folder_->path().string() +
                                    "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static std::filesystem::path File(const char* name) { return folder_->path() / name; }
    static test::TempWorkDir* folder_;
};

test::TempWorkDir* TopicSheetTest::folder_ = nullptr;

// ---- the header search ----

TEST_F(TopicSheetTest, HeaderSearchFindsMovedRowsAndSkipsTitlesLeftOfTheFirstGroup)
{
    struct Case {
        const char* file;
        int row;
        std::array<int, kTopicColumns> columns;
    };
    const Case cases[] = {
        {"tree.xlsx", 3, {5, 1, 2, 3, 4, 6, 7, 8, 9, 10}},
        // Row 2 holds six titles, row 5 moves the header down; [16] and [18]
        // keep their row-2 finds.
        {"topics_moved.xlsx", 5, {2, 0, 0, 0, 0, 3, 4, 5, 6, 7}},
        {"topics_name_left.xlsx", 1, {2, 0, 0, 0, 0, 3, 4, 0, 0, 0}},
    };
    // Columns count from 1, and 0 stays for a title that was not found. The topic lists have no
    // id, grade or course columns, hence the four zeros in a row.
    for (const Case& c : cases) {
        SpreadsheetOpenResult opened = OpenSpreadsheet(File(c.file));
        ASSERT_TRUE(opened.reader) << c.file << " " << opened.error;
        const int sheet = opened.reader->activeSheet();
        // An empty string means that the sheet opened. It has to be open before the search can
        // read its cells.
        ASSERT_EQ(opened.reader->openSheet(sheet), "");
        const TopicSheetHeader h = FindTopicSheetHeader(*opened.reader, sheet, Texts());
        EXPECT_EQ(h.row, c.row) << c.file;
        EXPECT_EQ(h.columns, c.columns) << c.file;
    }
}

// ---- topic tree tables ----

TEST_F(TopicSheetTest, TreeSheetRowsBuildNodesUnderNewGradeAndCourseNodes)
{
    TreePtr tree = EmptyTree();
    // Grade and course nodes have no id in the table, so they get the highest id so far plus one.
    // Sınıf and Matematik become 1 and 2; after the rows 40 to 42 the next new course is 43, and
    // after row id 44 the course Fen is 45.
    const TopicImport read = LoadTopicTreeFromSheet(File("tree.xlsx"), tree.get(), Texts());
    ASSERT_TRUE(read.ok()) << read.readerError;
    EXPECT_TRUE(read.headerFound);
    // The "yok" row is no node and makes no course; the empty course starts a
    // course of its own; the row without a grade and the blank row after it
    // are skipped, and the data go on.
    EXPECT_EQ(Shape(*tree, true),
              "Sınıf#1 [Matematik#2 [Sayılar#40 [12#41 [Kesir#42]]], #43 [Boş ders#44], Fen#45 [Kuvvet#46]]");
    // The count takes in the grade and course nodes the import made: five rows with topics and one
    // grade and three courses, nine in all.
    EXPECT_EQ(read.nodesAdded, 9);
    ASSERT_EQ(read.skipped.size(), 2U);
    EXPECT_EQ(read.skipped[0].row, 9);
    EXPECT_FALSE(read.skipped[0].blank);
    EXPECT_EQ(read.skipped[1].row, 10);
    EXPECT_TRUE(read.skipped[1].blank);
    const Topic* root = tree->firstRoot;
    EXPECT_EQ(root->Grade, 7);
    EXPECT_EQ(root->Level, 1);
    // The first topic lies under the grade and the course, so it is at level 3. The type word that
    // chose its level is kept as its altType, and the grade code is passed down to deeper nodes.
    const Topic* first = root->firstChild->firstChild;
    EXPECT_EQ(first->Level, 3);
    EXPECT_EQ(first->altID, 9);
    EXPECT_EQ(first->Code, std::u16string_view(u"kısa"));
    EXPECT_EQ(first->altType, std::u16string_view(u"T3"));
    EXPECT_EQ(first->firstChild->firstChild->Level, 5);
    EXPECT_EQ(first->firstChild->firstChild->Grade, 7);
}

// The same table as tab-separated lines: the same tree, the same rows skipped.
TEST_F(TopicSheetTest, TheTextFormOfATreeTableAgreesWithTheSheet)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(File("tree.xlsx"));
    ASSERT_TRUE(opened.reader);
    SpreadsheetReader& r = *opened.reader;
    const int sheet = r.activeSheet();
    ASSERT_EQ(r.openSheet(sheet), "");
    std::vector<std::u16string> lines;
    // Each sheet row becomes one line, blank rows included, so that row and line numbers agree and
    // the skipped rows can be compared. Cells that are neither text nor number leave an empty
    // field, which keeps the later columns in place.
    for (int row = 1; row <= r.extent(sheet).rows; ++row) {
        std::u16string line;
        for (int col = 1; col <= 10; ++col) {
            const ReadCell c = r.cell(sheet, row, col);
            if (col > 1) line += u'\t';
            if (c.kind == ReadCell::Kind::Text) line += c.text;
            if (c.kind == ReadCell::Kind::Number) line += FormatIntU(static_cast<int>(c.number));
        }
        lines.push_back(line);
    }
    TreePtr fromSheet = EmptyTree(), fromText = EmptyTree();
    const TopicImport a = LoadTopicTreeFromSheet(File("tree.xlsx"), fromSheet.get(), Texts());
    const TopicImport b = LoadTopicTreeFromLines(lines, fromText.get(), Texts());
    ASSERT_TRUE(b.ok()) << static_cast<int>(b.problem) << " line " << b.row;
    // Shapes are compared without ids here; structure, node count and skipped rows have to agree.
    EXPECT_EQ(Shape(*fromText), Shape(*fromSheet));
    EXPECT_EQ(b.nodesAdded, a.nodesAdded);
    ASSERT_EQ(b.skipped.size(), a.skipped.size());
    for (std::size_t i = 0; i < a.skipped.size(); ++i) {
        EXPECT_EQ(b.skipped[i].row, a.skipped[i].row);
        EXPECT_EQ(b.skipped[i].blank, a.skipped[i].blank);
    }
}

// Replace puts a whole read in place of the tree, and nothing in place of it
// when the file gave nothing.
TEST(TopicTreeText, ReplaceTakesThePlaceOfTheTree)
{
    const std::vector<std::u16string> lines{u"[23]\t[24]\t[11]\t[12]\t[13]\t[14]\t[15]\t[16]\t[17]\t[18]",
                                            u"5\t5\tS\tM\t\t\tT3\t\tA"};
    TreePtr tree = EmptyTree();
    ASSERT_TRUE(LoadTopicTreeFromLines(lines, tree.get(), Texts(), TopicTreeLoad::Replace).ok());
    const std::string once = Shape(*tree);
    ASSERT_TRUE(LoadTopicTreeFromLines(lines, tree.get(), Texts(), TopicTreeLoad::Replace).ok());
    EXPECT_EQ(Shape(*tree), once);
    // The header alone reads without an error but gives no node, and then even Replace keeps the
    // old tree.
    ASSERT_TRUE(LoadTopicTreeFromLines({lines[0]}, tree.get(), Texts(), TopicTreeLoad::Replace).ok());
    EXPECT_EQ(Shape(*tree), once);
    // The default load appends. The read starts a root of its own even though the last root has
    // the same grade and name, so the shape appears twice.
    ASSERT_TRUE(LoadTopicTreeFromLines(lines, tree.get(), Texts()).ok());
    EXPECT_EQ(Shape(*tree), once + ", " + once);
}

TEST_F(TopicSheetTest, ABadTreeRowChangesNothingAndSaysWhere)
{
    TreePtr tree(MakeSmallTree());
    const std::string before = Shape(*tree, true);
    const TopicImport read = LoadTopicTreeFromSheet(File("tree_bad_grade.xlsx"), tree.get(), Texts());
    // Row 3 is bad, and the comparison with ids shows that no earlier row reached the tree. The
    // place is given as sheet row, column letter and column title.
    EXPECT_EQ(read.problem, TopicImportProblem::GradeNotWhole);
    EXPECT_EQ(read.row, 3);
    EXPECT_EQ(read.column, u"B");
    EXPECT_EQ(read.title, u"[24]");
    EXPECT_EQ(Shape(*tree, true), before);

    const TopicImport notBook = LoadTopicTreeFromSheet(File("missing.xlsx"), tree.get(), Texts());
    EXPECT_EQ(notBook.problem, TopicImportProblem::NotWorkbook);
    EXPECT_EQ(Shape(*tree, true), before);
}

std::vector<std::u16string> TreeTextHeader()
{
    return {u"not", u"[23]\t[24]\t[11]\t[12]\t[13]\t[14]\t[15]\t[16]\t[17]\t[18]"};
}

TEST(TopicTreeText, LinesRulesAndFailures)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> lines;
        TopicImportProblem problem;
        // This is the line of the failure, and 0 when the read succeeds.
        int row;
        std::string shape;
    };
    auto with = [](std::vector<std::u16string> data) {
        std::vector<std::u16string> all = TreeTextHeader();
        all.insert(all.end(), data.begin(), data.end());
        return all;
    };
    // Every field counts by position: a line that starts with a tab has an empty id, which reads
    // as 0. A type cell "T3 T4" makes a level-4 node, as the deeper word is tried first. A row
    // that cannot place its topic may still make its grade, so S or Sınıf can stand alone. A
    // failed case expects an empty shape, since its tree began empty.
    const Case cases[] = {
        {"a line with an empty grade is skipped",
         with({u"5\t13\tSınıf\tMat\t\t\tT3\t\tBir\r", u"6\t\tSınıf\tMat\t\t\tT3\t\tİki",
               u"7\t13\tSınıf\tMat\t\t\tT3\t\tÜç"}),
         TopicImportProblem::None, 0, "Sınıf#1 [Mat#2 [Bir#5, Üç#7]]"},
        {"a first field read from the line's start; trailing blank lines end the data",
         with({u"\t5\tSınıf\tMat\t\t\tT3\t\tBir", u"", u"  \t "}), TopicImportProblem::None, 0,
         "Sınıf#1 [Mat#2 [Bir#0]]"},
        {"a level-4 row with no level-3 node and a level-3 row with no course make nothing",
         with({u"5\t5\tSınıf\t\t\t\tT4\t\tDört", u"6\t5\tSınıf\t\t\t\tT3\t\tÜç"}), TopicImportProblem::None, 0,
         "Sınıf#1"},
        {"title 20 is tested before title 19", with({u"5\t5\tS\tM\t\t\tT3\t\tA", u"6\t5\tS\tM\t\t\tT3 T4\t\tB"}),
         TopicImportProblem::None, 0, "S#1 [M#2 [A#5 [B#6]]]"},
        {"a blank line with data after it is skipped",
         with({u"5\t5\tS\tM\t\t\tT3\t\tA", u"", u"6\t5\tS\tM\t\t\tT3\t\tB"}), TopicImportProblem::None, 0,
         "S#1 [M#2 [A#5, B#6]]"},
        {"a grade that is no whole number", with({u"5\t5\tS\tM\t\t\tT3\t\tA", u"6\t5x\tS\tM\t\t\tT3\t\tB"}),
         TopicImportProblem::GradeNotWhole, 4, ""},
        {"a line without the name field", with({u"5\t5\tS\tM\t\t\tT3"}), TopicImportProblem::MissingField, 3, ""},
        {"blanks around a text are no part of it",
         with({u"5\t5\tSınıf \tTürkçe \t\t\tT3 \t\tBir ", u"6\t5\t Sınıf\tTürkçe\t\t\tT3\t\t İki"}),
         TopicImportProblem::None, 0, "Sınıf#1 [Türkçe#2 [Bir#5, İki#6]]"},
    };
    for (const Case& c : cases) {
        TreePtr tree = EmptyTree();
        const TopicImport read = LoadTopicTreeFromLines(c.lines, tree.get(), Texts());
        EXPECT_EQ(read.problem, c.problem) << c.what;
        EXPECT_EQ(read.row, c.row) << c.what;
        EXPECT_EQ(Shape(*tree, true), c.shape) << c.what;
        EXPECT_TRUE(read.headerFound) << c.what;
    }
}

TEST(TopicTreeText, HeaderSearchReadsAtMost21Lines)
{
    // Without the optional titles the search reads 21 lines; data among them
    // are not imported.
    std::vector<std::u16string> lines{u"[23]\t[24]\t[11]\t[12]\t[15]\t[17]"};
    for (int i = 2; i <= 22; ++i) lines.push_back(FormatIntU(i) + u"\t5\tS\tM\tT3\tN" + FormatIntU(i));
    TreePtr tree = EmptyTree();
    const TopicImport read = LoadTopicTreeFromLines(lines, tree.get(), Texts());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(Shape(*tree, true), "S#1 [M#2 [N22#22]]");

    TreePtr none = EmptyTree();
    const std::vector<std::u16string> noName{u"[23]\t[24]\t[11]\t[12]\t[15]", u"1\t5\tS\tM\tT3"};
    const TopicImport missing = LoadTopicTreeFromLines(noName, none.get(), Texts());
    // A missing name title is no failure. The read is ok with headerFound false, and a caller has
    // to look at that flag to tell this from an imported table.
    EXPECT_TRUE(missing.ok());
    EXPECT_FALSE(missing.headerFound);
    EXPECT_EQ(none->firstRoot, nullptr);
}

TEST(TopicTreeText, ReadsUtf16FilesWithEitherLineEnd)
{
    test::TempWorkDir dir;
    const std::vector<std::u16string> lines{TreeTextHeader()[1], u"7\t12\tLise\tFizik\t3\t\tT3\t\tKuvvet",
                                            u"8\tU2\tÜni\tFizik\t\t\tT4\t\tİş"};
    for (std::u16string_view eol : {std::u16string_view(u"\r\n"), std::u16string_view(u"\n")}) {
        WriteUtf16(dir.path() / "tree.txt", lines, eol);
        TreePtr tree = EmptyTree();
        // Üni gets id 8, one above the highest so far, before the id of its row is used. That
        // row's topic then brings its own 8 from the file, so the number appears twice.
        const TopicImport read = LoadTopicTreeFromText(dir.path() / "tree.txt", tree.get(), Texts());
        ASSERT_TRUE(read.ok());
        // A new grade forgets no deeper node: the level-4 row of the next
        // grade goes under the last level-3 node.
        EXPECT_EQ(Shape(*tree, true), "Lise#1 [Fizik#2 [Kuvvet#7 [İş#8]]], Üni#8 [Fizik#9]");
        // The grade text 12 is stored as code 15, and U2 as code 18.
        EXPECT_EQ(tree->firstRoot->Grade, 15);
        EXPECT_EQ(tree->lastRoot->Grade, 18);
    }
    TreePtr tree = EmptyTree();
    EXPECT_EQ(LoadTopicTreeFromText(dir.path() / "none.txt", tree.get(), Texts()).problem,
              TopicImportProblem::Unreadable);
}

TEST(TopicTreeExport, GradeTexts)
{
    const TopicTableTexts t = Texts();
    // Codes up to 10 are two above the school grade, so 3 is written as "1". From 12 to 15 they
    // are three above, so 12 gives "9", because 11 is taken by Hz. Codes outside the known range,
    // such as 0, 25 and -4, are written as they are.
    const std::pair<int, std::u16string> cases[] = {{11, u"Hz"}, {16, u"Pre"}, {18, u"U2"}, {3, u"1"},
                                                    {2, u"0"},   {1, u"-1"},   {12, u"9"},  {15, u"12"},
                                                    {0, u"0"},   {25, u"25"},  {-4, u"-4"}};
    for (const auto& [code, text] : cases) EXPECT_EQ(TopicGradeText(code, t), text) << code;
}

// The cells of a small tree's table, as our reader and openpyxl see them.
TEST(TopicTreeExport, CellsOfEachLevel)
{
    test::TempWorkDir dir;
    TreePtr tree(MakeSmallTree());
    tree->ItemName = u"Ağaç: 1/2";
    std::tm when{};
    // The tm fields count years from 1900 and months from 0, so 126 and 11 come out as 202612 in
    // the file name. The single-digit hour, minute and second check that zeros are filled in.
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 13;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    // The ten columns alone, as a language file without the tree's own titles
    // writes them.
    TopicTableTexts tenColumns = Texts();
    tenColumns.levelTitle.clear();
    tenColumns.storedTypeTitle.clear();
    // The log folder does not exist yet, so the writer has to make it.
    const TopicTreeExport written = WriteTopicTreeWorkbook(*tree, tenColumns, u"Konular", dir.path() / "log", when);
    ASSERT_TRUE(written.written) << written.error;
    const std::string name = written.path.filename().string();
    // The time stamp and ending take 21 characters: 9 for the date with its underscore, 7 for the
    // time and 5 for ".xlsx".
    EXPECT_EQ(name.substr(name.size() - 21), "_20261213_090507.xlsx");
    EXPECT_EQ(name.rfind("Konular_", 0), 0U);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(written.path.parent_path(), dir.path() / "log");

    SpreadsheetOpenResult opened = OpenSpreadsheet(written.path);
    ASSERT_TRUE(opened.reader) << opened.error;
    SpreadsheetReader& r = *opened.reader;
    const int s = r.activeSheet();
    ASSERT_EQ(r.openSheet(s), "");
    // Numbers and texts come out alike here, so these checks see the value of a cell but not its
    // type.
    auto text = [&](int row, int col) {
        const ReadCell c = r.cell(s, row, col);
        if (c.kind == ReadCell::Kind::Number) return Utf16ToUtf8(FormatIntU(static_cast<int>(c.number)));
        return Utf16ToUtf8(c.text);
    };
    auto rowText = [&](int row) {
        std::string out;
        for (int col = 1; col <= 10; ++col) out += (col > 1 ? "|" : "") + text(row, col);
        return out;
    };
    // Rows follow the tree in pre-order. Sınıf 5 and Mat have children and so get no row in this
    // form; their names stand in the rows of their topics. Nine nodes therefore give seven rows,
    // eight with the header. A node without a stored type shows the word of its level.
    EXPECT_EQ(rowText(1), "[23]|[24]|[11]|[12]|[13]|[14]|[15]|[16]|[17]|[18]");
    EXPECT_EQ(rowText(2), "|Hz|Hazırlık|||||||");             // a childless root
    EXPECT_EQ(rowText(3), "|5|Sınıf 5|Boş||||||");            // a childless course
    EXPECT_EQ(rowText(4), "10|5|Sınıf 5|Mat|||T3||Sayılar|"); // altID 0 leaves column 5 empty
    EXPECT_EQ(rowText(5), "11|5|Sınıf 5|Mat|77||Kendi||Kesir|");
    EXPECT_EQ(rowText(6), "12|5|Sınıf 5|Mat|||T5||Pay|");
    EXPECT_EQ(rowText(7), "13|5|Sınıf 5|Mat|||T6||Basamak|");
    EXPECT_EQ(rowText(8), "14|5|Sınıf 5|Mat|||||Yedi|"); // level 7: no type
    EXPECT_EQ(r.extent(s).rows, 8);
    EXPECT_NE(r.sheetName(s), u"Ağaç: 1/2"); // a name the workbook refuses

    const std::string dump = "/usr/bin/python3 " + std::string(ZEMBRIK_SOURCE_DIR) +
                             "/tests/app/imports/scripts/dump_exam_sheet.py '" + written.path.string() +
                             "' > dump.json";
    // The second reader shows the cell types that rowText hides: the id is a number, while the
    // grade is text, "5".
    ASSERT_EQ(std::system(dump.c_str()), 0);
    std::ifstream in("dump.json");
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("[[1, \"int\", 10], [2, \"str\", \"5\"], [3, \"str\", \"Sınıf 5\"]"), std::string::npos)
        << json;
    EXPECT_NE(json.find("[5, \"int\", 77]"), std::string::npos) << json;
}

// A seeded curriculum written with the tree's own columns and read by a
// reader of the ten columns alone: the rows those columns add change nothing
// for it. The nodes of levels 3 to 6 return under new grade and course nodes,
// keeping their ids; runs of roots of one grade merge; childless roots and
// courses, level 7 and short texts do not return.
TEST(TopicTreeExport, AReaderOfTheTenColumnsReadsTheTableAsBefore)
{
    test::TempWorkDir dir;
    const TopicTableTexts full = Texts();
    TopicTableTexts t = Texts();
    t.levelTitle.clear();
    t.storedTypeTitle.clear();
    // Index 0 belongs to level 3, which is why the type lookup further down uses Level - 3.
    const std::u16string typeNames[4] = {t.title(19), t.title(20), t.title(21), t.title(22)};
    for (std::uint64_t seed : {3ULL, 17ULL, 41ULL}) {
        TreePtr source(datagen::RandomCurriculumTree(seed, 5, 7, 400, typeNames));
        source->ItemName = u"Müfredat";
        // The table is written with all twelve titles and read with ten, so the reader meets two
        // columns and some rows it does not know.
        const TopicTreeExport written = WriteTopicTreeWorkbook(*source, full, u"K", dir.path(), std::tm{});
        ASSERT_TRUE(written.written) << written.error;
        TreePtr back = EmptyTree();
        const TopicImport read = LoadTopicTreeFromSheet(written.path, back.get(), t);
        ASSERT_TRUE(read.ok()) << read.readerError;
        SpreadsheetOpenResult opened = OpenSpreadsheet(written.path);
        ASSERT_TRUE(opened.reader);
        EXPECT_EQ(opened.reader->sheetName(opened.reader->activeSheet()), u"Müfredat");

        // The expectation, built from the source's structure.
        TreePtr expected = EmptyTree();
        // No grade has the code -1, so the first course with children makes a root.
        int lastGrade = -1;
        std::u16string lastCourse;
        Topic *grade = nullptr, *course = nullptr;
        // The lambda is held in a std::function because it calls itself by name. It leaves Code
        // empty, as the table does not carry it.
        std::function<void(const Topic*, Topic*)> copy = [&](const Topic* from, Topic* to) {
            for (const Topic* n = from->firstChild; n != nullptr; n = n->next) {
                if (n->Level > 6) continue;
                Topic* c = NewTopicNode();
                c->ID = n->ID;
                c->Desc = n->Desc.view();
                c->altID = n->altID;
                // The writer fills an empty type with the word of the level, and the reader stores
                // what it finds. A node without a type therefore comes back with one.
                c->altType = n->altType.view().empty() ? typeNames[n->Level - 3] : n->altType.str();
                c->Level = n->Level;
                AppendTopicChild(to, c);
                copy(n, c);
            }
        };
        for (const Topic* r = source->firstRoot; r != nullptr; r = r->next)
            for (const Topic* k = r->firstChild; k != nullptr; k = k->next) {
                // A course without children adds nothing, so it does not break a run either: roots
                // on both sides of it can still merge when their grades are equal.
                if (k->firstChild == nullptr) continue;
                if (r->Grade != lastGrade) {
                    grade = NewTopicNode();
                    grade->Desc = r->Desc.view();
                    AppendTopicRoot(expected.get(), grade);
                    lastGrade = r->Grade;
                    // Forgetting the course makes the same course name under a new grade start a
                    // node of its own.
                    lastCourse.clear();
                    course = nullptr;
                }
                if (k->Desc.view() != lastCourse) {
                    course = NewTopicNode();
                    course->Desc = k->Desc.view();
                    AppendTopicChild(grade, course);
                    lastCourse = k->Desc.str();
                }
                copy(k, course);
            }
        std::string expectedDeep, actualDeep;
        // Only levels 3 and below are compared by id, because grade and course nodes get new ids
        // in this read. Their names and order are covered by the shapes.
        auto deep = [](const TopicTree& tr, std::string& out) {
            WalkTopicTree(&tr, false, [&](Topic* n, int depth) {
                if (depth >= 3)
                    out += std::to_string(depth) + ":" + std::to_string(n->ID) + ":" + std::to_string(n->altID) + ":" +
                           Utf16ToUtf8(n->altType.view()) + ":" + Utf16ToUtf8(n->Code.view()) + ";";
                return true;
            });
        };
        deep(*expected, expectedDeep);
        deep(*back, actualDeep);
        EXPECT_EQ(Shape(*back), Shape(*expected)) << seed;
        EXPECT_EQ(actualDeep, expectedDeep) << seed;
        // Two empty trees would also be equal, so this makes sure that the seed gave enough to
        // compare.
        EXPECT_GT(CountTopicNodes(back.get()), 20) << seed;
    }
}

// Every node with its level, id, grade (of the roots), alternative id,
// stored type and name, in pre-order.
std::vector<std::string> TreeDump(const TopicTree& tree)
{
    std::vector<std::string> out;
    // The grade is taken from roots alone. The short text is left out, since the table does not
    // bring it back.
    WalkTopicTree(&tree, false, [&](Topic* n, int depth) {
        out.push_back(std::to_string(depth) + ":" + std::to_string(n->ID) + ":" +
                      (depth == 1 ? std::to_string(n->Grade) : std::string()) + ":" + std::to_string(n->altID) + ":" +
                      Utf16ToUtf8(n->altType.view()) + ":" + Utf16ToUtf8(n->Desc.view()));
        return true;
    });
    return out;
}

// With the tree's own columns the table brings the tree back as it was:
// every id (grades and courses too), every level down to the seventh, empty
// types left empty, childless roots and courses, roots of one grade apart.
TEST(TopicTreeExport, TheTreeColumnsBringTheTreeBackAsItWas)
{
    test::TempWorkDir dir;
    const TopicTableTexts t = Texts();
    const std::u16string typeNames[4] = {t.title(19), t.title(20), t.title(21), t.title(22)};
    std::vector<std::pair<std::string, TreePtr>> trees;
    trees.emplace_back("small", TreePtr(MakeSmallTree()));
    for (std::uint64_t seed : {3ULL, 17ULL})
        trees.emplace_back("seed " + std::to_string(seed),
                           TreePtr(datagen::RandomCurriculumTree(seed, 5, 7, 300, typeNames)));
    {
        // Two roots of one grade side by side, and a name longer than the
        // grade and course columns hold.
        TreePtr twins = EmptyTree();
        Topic* a = Node(nullptr, twins.get(), 40, 9, u"7. Sınıf");
        Node(nullptr, twins.get(), 41, 9, std::u16string(300, u'ş'));
        // The inner call makes the course and the outer one hangs the topic under it.
        Node(Node(a, twins.get(), 42, 9, u"Matematik"), twins.get(), 43, 9, u"Kesirler");
        trees.emplace_back("twins", std::move(twins));
    }
    for (const auto& [name, source] : trees) {
        SCOPED_TRACE(name);
        source->ItemName = u"Ağaç";
        const TopicTreeExport written = WriteTopicTreeWorkbook(*source, t, u"K", dir.path(), std::tm{});
        ASSERT_TRUE(written.written) << written.error;
        TreePtr back = EmptyTree();
        // Replace has to remove this node. If it stayed, it would show up as an extra entry in the
        // dump.
        Node(nullptr, back.get(), 900, 3, u"replaced");
        const TopicImport read = LoadTopicTreeFromSheet(written.path, back.get(), t, TopicTreeLoad::Replace);
        ASSERT_TRUE(read.ok()) << read.readerError;
        // Here each node has a row of its own, so the count equals the size of the source, grades
        // and courses included.
        EXPECT_EQ(read.nodesAdded, CountTopicNodes(source.get()));
        EXPECT_EQ(TreeDump(*back), TreeDump(*source));
        // The trees share one name, prefix and time, so the next workbook may get the same path.
        // Removing this one keeps a later round from reading an old table.
        std::filesystem::remove(written.path);
    }
}

// The demo tree through Excel and back, then through Topics.xml: the same
// file as before, ids of grades and courses and empty types included.
TEST(TopicTreeExport, TheDemoTreeRoundTripsThroughTheTable)
{
    test::TempWorkDir dir;
    RecordList<TopicTree> demo;
    int maxId = 0;
    ReadTopicTrees(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Topics.xml", demo, maxId);
    ASSERT_NE(demo.head, nullptr);
    // The whole list is kept as XML text, so the comparison at the end also covers any tree that
    // was not touched.
    const std::string before = BuildTopicsXml(demo);
    const TopicTreeExport written = WriteTopicTreeWorkbook(*demo.head, Texts(), u"K", dir.path(), std::tm{});
    ASSERT_TRUE(written.written) << written.error;
    // The read goes into the list's own first tree, which keeps its place and name while its nodes
    // are exchanged.
    const TopicImport read = LoadTopicTreeFromSheet(written.path, demo.head, Texts(), TopicTreeLoad::Replace);
    ASSERT_TRUE(read.ok()) << read.readerError;
    EXPECT_EQ(BuildTopicsXml(demo), before);
    while (TopicTree* tree = demo.head) {
        // The next pointer is read before the tree that holds it is freed.
        demo.head = tree->next;
        FreeTopicTree(tree);
    }
}

// The text form reads the tree's own columns as the sheet does.
TEST(TopicTreeText, TheTreeColumnsPlaceEachNodeAtItsLevel)
{
    const TopicTableTexts t = Texts();
    const std::u16string head = u"[23]\t[24]\t[11]\t[12]\t[13]\t[14]\t[15]\t[16]\t[17]\t[18]\t[L]\t[T]";
    const std::vector<std::u16string> lines = {
        head,
        u"7\t5\tSınıf 5\t\t\t\t\t\tSınıf 5\t\t1\t",
        u"8\t5\tSınıf 5\tMat\t\t\t\t\tMat\t\t2\tDers",
        u"30\t5\tSınıf 5\tMat\t4\t\tT3\t\tSayılar\t\t3\t",
        u"31\t5\tSınıf 5\tMat\t\t\t\t\tDerin\t\t7\t",
        u"32\t5\tSınıf 5\tMat\t\t\tT4\t\tBaşlık\t\t4\t",
    };
    TreePtr tree = EmptyTree();
    // With a level column the grade and course rows are nodes themselves and keep the ids 7 and 8.
    // The stored-type column decides the type: Sayılar has T3 in the type column but nothing under
    // [T], so its type stays empty. The level-7 row is dropped without disturbing the next one,
    // and Başlık still goes under Sayılar.
    const TopicImport read = LoadTopicTreeFromLines(lines, tree.get(), t);
    ASSERT_TRUE(read.ok());
    // The level-7 row has no level-6 node above it and makes none.
    EXPECT_EQ(TreeDump(*tree),
              (std::vector<std::string>{"1:7:7:0::Sınıf 5", "2:8::0:Ders:Mat", "3:30::4::Sayılar", "4:32::0::Başlık"}));
}

} // namespace
} // namespace zembrik
