#include "imports/roster_table.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "datagen/own_school.h"
#include "support/temp_dir.h"

#include "model/language_file.h"
#include "model/number_text.h"
#include "model/text_helpers.h"
#include "model/utf.h"
#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

RosterTexts Texts()
{
    RosterTexts t;
    for (int n = 0; n < kRosterTitles; ++n) t.titles[static_cast<std::size_t>(n)] = u"[S" + FormatIntU(n) + u"]";
    t.words = {u"Hz", u"Pre", u"U"};
    return t;
}

std::string ClassOf(const ListRegistry& r, int cid)
{
    const Class* c = FindMyClass(r, cid);
    return c == nullptr ? "-" : Utf16ToUtf8(c->ClassName.view());
}

// "first last (class)" of the own teachers, and "number first last (class)"
// of the own students, in list order.
// `asRead`: names as the imports store them (CapitalizeNameParts).
std::string Name(std::u16string_view text, bool asRead)
{
    return Utf16ToUtf8(asRead ? CapitalizeNameParts(text) : std::u16string(text));
}

std::vector<std::string> Teachers(const ListRegistry& r, bool asRead = false)
{
    std::vector<std::string> out;
    for (const Teacher* t = r.MyTeachers.head; t != nullptr; t = t->next)
        out.push_back(Name(t->Name.view(), asRead) + " " + Name(t->Last.view(), asRead) + " (" + ClassOf(r, t->CID) +
                      ")");
    return out;
}

std::vector<std::string> Students(const ListRegistry& r, bool asRead = false)
{
    std::vector<std::string> out;
    for (const Student* s = r.MyStudents.head; s != nullptr; s = s->next)
        out.push_back(std::to_string(s->ZembrikID) + " " + Name(s->Name.view(), asRead) + " " +
                      Name(s->Last.view(), asRead) + " (" + ClassOf(r, s->CID) + ")");
    return out;
}

std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

class RosterSheetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new test::TempWorkDir;
        const std::string command = "/usr/bin/python3 " + std::string(ZEMBRIK_SOURCE_DIR) +
                                    "/tests/app/imports/scripts/write_roster_sheets.py '" + folder_->path().string() +
                                    "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    static fs::path File(const char* name) { return folder_->path() / name; }
    static test::TempWorkDir* folder_;
};

test::TempWorkDir* RosterSheetTest::folder_ = nullptr;

TEST_F(RosterSheetTest, RowRules)
{
    RosterImport read = ReadRosterSheet(File("rules.xlsx"), Texts());
    ASSERT_TRUE(read.ok()) << read.readerError << " row " << read.row;
    EXPECT_TRUE(read.hasSchoolName);
    EXPECT_EQ(read.schoolName, u"  Atatürk Lisesi");
    const ListRegistry& r = *read.staged;
    // The row without a last name is skipped and named; the teachers after
    // it count, up to the student table.
    EXPECT_EQ(Sorted(Teachers(r)), (std::vector<std::string>{"Ali Kaya (-)", "Ayşe Yılmaz (9A)",
                                                             "Okunmaz Öğretmen (10B)"})); // the Turkish I keeps no dot
    // The row without a class is skipped and named, the rows after it count;
    // 101's second row is named. Neither it nor the row without a first name
    // leaves its class behind.
    EXPECT_EQ(Students(r), (std::vector<std::string>{"101 Elif Demir (9A)", "12 Zeynep Ak (11C)", "123 Mert Öz (HZ A)",
                                                     "0 Sıfır Numara (9A)", "107 Okunmaz Öğrenci (9A)"}));
    EXPECT_EQ(read.repeatedNumbers, std::vector<int>{101});
    ASSERT_EQ(read.skipped.size(), 3U);
    EXPECT_EQ(read.skipped[0].row, 7);
    EXPECT_EQ(read.skipped[0].column, u"D");
    EXPECT_EQ(read.skipped[1].row, 16);
    EXPECT_EQ(read.skipped[1].column, u"E");
    EXPECT_EQ(read.skipped[2].row, 18);
    EXPECT_EQ(read.skipped[2].column, u"C");
    EXPECT_EQ(FindMyClassByName(r, u"10C"), nullptr);
    EXPECT_EQ(FindMyClassByName(r, u"12D"), nullptr);
    const Class* nine = FindMyClassByName(r, u"9A");
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->GradeID, 12);
    // Upper-cased first, so the grade word no longer matches.
    ASSERT_NE(FindMyClassByName(r, u"HZ A"), nullptr);
    EXPECT_EQ(FindMyClassByName(r, u"HZ A")->GradeID, 1);
    EXPECT_EQ(FindMyClassByName(r, u"11C")->GradeID, 14);
    EXPECT_EQ(r.MyClasses.count, 4);
}

// Columns are found by their titles wherever they stand in the row.
TEST_F(RosterSheetTest, HeadingsLeftOfTheRowMarkerAndAFarSchoolName)
{
    RosterImport read = ReadRosterSheet(File("left_headings.xlsx"), Texts());
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read.hasSchoolName);
    EXPECT_EQ(Teachers(*read.staged), (std::vector<std::string>{"Ali Kaya (9A)"}));
    EXPECT_EQ(Students(*read.staged), (std::vector<std::string>{"5 Ece Tan (5A)"}));
}

TEST_F(RosterSheetTest, ABadClassNameIsRefusedWithItsPlace)
{
    ListRegistry live;
    datagen::OwnRosterSchool(live, 5, 30);
    const std::vector<std::string> before = Students(live);
    RosterImport read = ReadRosterSheet(File("bad_class.xlsx"), Texts());
    EXPECT_EQ(read.problem, RosterProblem::ClassNotWhole);
    EXPECT_EQ(read.row, 5);
    EXPECT_EQ(read.column, u"D");
    EXPECT_EQ(Students(live), before); // nothing replaced without a whole read

    RosterImport missing = ReadRosterSheet(File("none.xlsx"), Texts());
    EXPECT_EQ(missing.problem, RosterProblem::NotWorkbook);
}

// The first five columns of the workbook's active sheet as tab-separated lines.
std::u16string SheetAsText(const fs::path& path)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    if (!opened.reader) return {};
    SpreadsheetReader& r = *opened.reader;
    const int s = r.activeSheet();
    if (!r.openSheet(s).empty()) return {};
    std::u16string text;
    for (int row = 1; row <= r.extent(s).rows; ++row) {
        for (int col = 1; col <= 5; ++col) {
            const ReadCell c = r.cell(s, row, col);
            if (col > 1) text += u'\t';
            if (c.kind == ReadCell::Kind::Number) text += FormatIntU(static_cast<int>(c.number));
            if (c.kind == ReadCell::Kind::Text) text += c.text;
        }
        text += u"\r\n";
    }
    return text;
}

// "name grade" of the own classes, in list order.
std::vector<std::string> Classes(const ListRegistry& r)
{
    std::vector<std::string> out;
    for (const Class* c = r.MyClasses.head; c != nullptr; c = c->next)
        out.push_back(Utf16ToUtf8(c->ClassName.view()) + " " + std::to_string(c->GradeID));
    return out;
}

// "class: first last" of each class's own teacher.
std::vector<std::string> ClassTeachers(const ListRegistry& r)
{
    std::vector<std::string> out;
    for (const Class* c = r.MyClasses.head; c != nullptr; c = c->next) {
        std::string line = Utf16ToUtf8(c->ClassName.view()) + ":";
        for (const Teacher* t = r.MyTeachers.head; t != nullptr; t = t->next)
            if (c->TcID != 0 && t->TcID == c->TcID)
                line += " " + Utf16ToUtf8(t->Name.view()) + " " + Utf16ToUtf8(t->Last.view());
        out.push_back(line);
    }
    return out;
}

// The demo's own school, whose class names read "5-A", comes back whole from
// its own export, as a workbook and as text.
TEST(RosterTable, TheDemoRosterRoundTrips)
{
    test::TempWorkDir dir;
    ListRegistry demo;
    datagen::OwnDemoSchool(demo, 1);
    const RosterExport written = WriteRosterWorkbook(demo, Texts(), u"Okulum", dir.path(), std::tm{});
    ASSERT_TRUE(written.written) << written.error;
    std::ofstream(dir.path() / "roster.txt", std::ios::binary) << Utf16ToUtf8(SheetAsText(written.path));
    for (const bool sheet : {true, false}) {
        RosterImport read =
            sheet ? ReadRosterSheet(written.path, Texts()) : ReadRosterText(dir.path() / "roster.txt", Texts());
        ASSERT_TRUE(read.ok()) << static_cast<int>(read.problem) << " row " << read.row;
        EXPECT_EQ(Classes(*read.staged), Classes(demo));
        EXPECT_EQ(Sorted(Teachers(*read.staged)), Sorted(Teachers(demo, true)));
        EXPECT_EQ(Students(*read.staged), Students(demo, true));
        EXPECT_EQ(read.schoolName, demo.MySchools.head->Name.view());
        EXPECT_EQ(ClassTeachers(*read.staged), ClassTeachers(demo));
    }
}

// The export read back by both imports returns the same school, teachers and
// students; the text import gets the table as UTF-16 with a BOM and as UTF-8.
TEST(RosterTable, ExportReadBackBySheetAndText)
{
    test::TempWorkDir dir;
    ListRegistry source;
    datagen::OwnRosterSchool(source, 11, 200);
    const RosterExport written = WriteRosterWorkbook(source, Texts(), u"Okulum", dir.path() / "log", std::tm{});
    ASSERT_TRUE(written.written) << written.error;

    RosterImport sheet = ReadRosterSheet(written.path, Texts());
    ASSERT_TRUE(sheet.ok()) << sheet.row;
    EXPECT_EQ(sheet.schoolName, source.MySchools.head->Name.view());
    EXPECT_EQ(Sorted(Teachers(*sheet.staged)), Sorted(Teachers(source, true)));
    EXPECT_EQ(Students(*sheet.staged), Students(source, true));

    // The same cells as tab-separated lines.
    const std::u16string text = SheetAsText(written.path);
    ASSERT_FALSE(text.empty());
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : text) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    for (const std::string& bytes : {utf16, Utf16ToUtf8(text)}) {
        const fs::path p = dir.path() / "roster.txt";
        std::ofstream(p, std::ios::binary) << bytes;
        RosterImport read = ReadRosterText(p, Texts());
        ASSERT_TRUE(read.ok()) << static_cast<int>(read.problem) << " line " << read.row;
        EXPECT_EQ(read.schoolName, source.MySchools.head->Name.view());
        EXPECT_EQ(Sorted(Teachers(*read.staged)), Sorted(Teachers(source, true)));
        EXPECT_EQ(Students(*read.staged), Students(source, true));
    }

    // openpyxl finds the cells where the table puts them.
    const std::string dump = "/usr/bin/python3 " + std::string(ZEMBRIK_SOURCE_DIR) +
                             "/tests/app/imports/scripts/dump_exam_sheet.py '" + written.path.string() +
                             "' > dump.json";
    ASSERT_EQ(std::system(dump.c_str()), 0);
    std::ifstream in("dump.json");
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"sheet\": \"Okulum\""), std::string::npos) << json.substr(0, 300);
    EXPECT_NE(json.find("[[1, \"str\", \"[S0]\"], [2, \"str\", \"Atatürk Anadolu Lisesi\"]]"), std::string::npos);
    EXPECT_NE(
        json.find("[[1, \"str\", \"[S1]\"], [2, \"str\", \"[S2]\"], [3, \"str\", \"[S3]\"], [4, \"str\", \"[S4]\"]]"),
        std::string::npos);
    const Student* first = source.MyStudents.head;
    EXPECT_NE(json.find("[[1, \"int\", 1], [2, \"int\", " + std::to_string(first->ZembrikID) + "]"), std::string::npos);
}

TEST(RosterTable, EmptyListsExport)
{
    test::TempWorkDir dir;
    ListRegistry empty;
    const RosterExport written = WriteRosterWorkbook(empty, Texts(), u"Okulum", dir.path(), std::tm{});
    ASSERT_TRUE(written.written);
    SpreadsheetOpenResult opened = OpenSpreadsheet(written.path);
    SpreadsheetReader& r = *opened.reader;
    const int s = r.activeSheet();
    ASSERT_EQ(r.openSheet(s), "");
    EXPECT_EQ(r.cell(s, 1, 1).text, u"[S0]");
    EXPECT_EQ(r.cell(s, 1, 2).kind, ReadCell::Kind::Empty);
    EXPECT_EQ(r.cell(s, 3, 1).text, u"[S1]");
    EXPECT_EQ(r.cell(s, 5, 1).text, u"[S5]");
    EXPECT_EQ(r.cell(s, 5, 5).text, u"[S9]");
    EXPECT_EQ(r.extent(s).rows, 5);
}

TEST(RosterTable, TwoExportsInOneSecondKeepBothFiles)
{
    test::TempWorkDir dir;
    ListRegistry lists;
    datagen::OwnRosterSchool(lists, 2, 3);
    const RosterExport first = WriteRosterWorkbook(lists, Texts(), u"Okulum", dir.path(), std::tm{});
    const RosterExport second = WriteRosterWorkbook(lists, Texts(), u"Okulum", dir.path(), std::tm{});
    ASSERT_TRUE(first.written && second.written);
    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(second.path.filename().string(), first.path.stem().string() + " (2).xlsx");
    EXPECT_TRUE(fs::exists(first.path));
}

TEST(RosterText, LineRules)
{
    struct Case {
        const char* what;
        std::string text;
        RosterProblem problem;
        std::vector<std::string> teachers, students;
    };
    const std::string sh = "[S5]\t[S6]\t[S7]\t[S8]\t[S9]\n";
    const Case cases[] = {
        {"a last line without an end is read; 0012 gives 12",
         sh + "1\t0012\tali\tkaya\t9a\n\t7\tCan\tAk\t9A",
         RosterProblem::None,
         {},
         {"12 Ali Kaya (9A)", "7 Can Ak (9A)"}},
        {"teacher classes keep their case, student classes are upper-cased",
         "[S1]\t[S2]\t[S3]\t[S4]\n1\tAli\tKaya\t9a\n" + sh + "1\t5\tEce\tTan\t9a\n",
         RosterProblem::None,
         {"Ali Kaya (9a)"},
         {"5 Ece Tan (9A)"}},
        {"a number that is no number is skipped",
         sh + "1\t5\tEce\tTan\t9A\n2\tx12\tCan\tAk\t9A\n3\t6\tA\tB\t9A\n",
         RosterProblem::None,
         {},
         {"5 Ece Tan (9A)", "6 A B (9A)"}},
        {"a school line inside a table; an incomplete header changes nothing",
         sh + "[S0]\tOkul\n[S5]\t[S6]\t[S7]\n1\t5\tEce\tTan\t9A\n",
         RosterProblem::None,
         {},
         {"5 Ece Tan (9A)"}},
        {"a teacher line without a last name adds no teacher",
         "[S1]\t[S2]\t[S3]\t[S4]\n1\tAli\t\t9B\n2\tVeli\tTan\t\n" + sh + "1\t5\tEce\tTan\t9A\n",
         RosterProblem::None,
         {"Veli Tan (-)"},
         {"5 Ece Tan (9A)"}},
        {"the header's own order gives the fields",
         "[S1]\t[S4]\t[S3]\t[S2]\n1\t9A\tKaya\tAli\n" + sh + "1\t5\tEce\tTan\t9A\n",
         RosterProblem::None,
         {"Ali Kaya (9A)"},
         {"5 Ece Tan (9A)"}},
        {"dotted and dotless i name two classes",
         sh + "1\t5\tEce\tTan\t9-i\n2\t6\tCan\tAk\t9-ı\n3\t7\tAli\tKaya\t9-İ\n",
         RosterProblem::None,
         {},
         {"5 Ece Tan (9-İ)", "6 Can Ak (9-I)", "7 Ali Kaya (9-İ)"}},
        {"a student without a class", sh + "1\t5\tEce\tTan\t\n", RosterProblem::ClassEmpty, {}, {}},
        {"a class name that gives no grade", sh + "1\t5\tEce\tTan\t9A1\n", RosterProblem::ClassNotWhole, {}, {}},
        {"a blank line in the student table is passed over",
         sh + "1\t5\tEce\tTan\t9A\n\n2\t6\tCan\tAk\t9A\n",
         RosterProblem::None,
         {},
         {"5 Ece Tan (9A)", "6 Can Ak (9A)"}},
        {"a blank line in the teacher table adds nothing",
         "[S1]\t[S2]\t[S3]\t[S4]\n\n1\tAli\tKaya\t9B\n" + sh + "1\t5\tEce\tTan\t9A\n",
         RosterProblem::None,
         {"Ali Kaya (9B)"},
         {"5 Ece Tan (9A)"}},
        {"teachers without a student table",
         "[S1]\t[S2]\t[S3]\t[S4]\n1\tAli\tKaya\t9B\n",
         RosterProblem::NoStudentTable,
         {},
         {}},
        {"trailing blank lines", sh + "1\t5\tEce\tTan\t9A\n\n \n", RosterProblem::None, {}, {"5 Ece Tan (9A)"}},
        {"BEL ends a line too",
         sh + "1\t5\tEce\tTan\t9A\a2\t6\tCan\tAk\t9B\r\n",
         RosterProblem::None,
         {},
         {"5 Ece Tan (9A)", "6 Can Ak (9B)"}},
    };
    for (const Case& c : cases) {
        RosterImport read = ReadRosterTextBytes(c.text, Texts());
        EXPECT_EQ(read.problem, c.problem) << c.what;
        if (!read.ok()) continue;
        EXPECT_EQ(Teachers(*read.staged), c.teachers) << c.what;
        EXPECT_EQ(Students(*read.staged), c.students) << c.what;
    }
    // A number's second row is named; the class only it names is not made.
    RosterImport repeat = ReadRosterTextBytes(sh + "1\t5\tEce\tTan\t9A\n2\t5\tEce\tTan\t10C\n", Texts());
    ASSERT_TRUE(repeat.ok());
    EXPECT_EQ(repeat.repeatedNumbers, std::vector<int>{5});
    EXPECT_EQ(repeat.staged->MyClasses.count, 1);
    EXPECT_EQ(FindMyClassByName(*repeat.staged, u"10C"), nullptr);
}

// Text saved by other programs reads as the UTF-8 form does; a file that
// gives no row at all is refused instead of emptying the roster.
TEST(RosterText, EncodingsAndFilesWithoutARoster)
{
    const fs::path folder = fs::path(ZEMBRIK_SOURCE_DIR) / "tests" / "fixtures" / "imports";
    RosterImport utf8 = ReadRosterText(folder / "roster_utf8.txt", Texts());
    ASSERT_TRUE(utf8.ok()) << static_cast<int>(utf8.problem);
    const std::vector<std::string> students{"12 İbrahim Işık (9-A)", "7 Ayşe Yılmaz (10/B)"};
    EXPECT_EQ(Students(*utf8.staged), students);
    EXPECT_EQ(Teachers(*utf8.staged), std::vector<std::string>{"Şule Çağlar (9-A)"});
    for (const char* name : {"roster_utf16le_nomark.txt", "roster_utf16be_nomark.txt", "roster_cp1254.txt"}) {
        RosterImport read = ReadRosterText(folder / name, Texts());
        ASSERT_TRUE(read.ok()) << name << " " << static_cast<int>(read.problem);
        EXPECT_EQ(Students(*read.staged), students) << name;
        EXPECT_EQ(Teachers(*read.staged), Teachers(*utf8.staged)) << name;
        EXPECT_EQ(read.schoolName, u"Işık Koleji") << name;
    }
    EXPECT_EQ(ReadRosterText(folder / "empty.txt", Texts()).problem, RosterProblem::NoRoster);
    EXPECT_EQ(ReadRosterTextBytes("[S0]\tOkul\n\n", Texts()).problem, RosterProblem::NoRoster);
}

TEST(RosterSheet, AWorkbookThatIsNoRosterIsRefused)
{
    test::TempWorkDir dir;
    // A sheet with the school line only, and the exam export picked by mistake.
    ListRegistry empty;
    const RosterExport bare = WriteRosterWorkbook(empty, Texts(), u"Okulum", dir.path(), std::tm{});
    ASSERT_TRUE(bare.written);
    EXPECT_EQ(ReadRosterSheet(bare.path, Texts()).problem, RosterProblem::NoRoster);
    const std::string exams = "/usr/bin/python3 " + std::string(ZEMBRIK_SOURCE_DIR) +
                              "/tests/app/imports/scripts/write_roster_sheets.py '" + dir.path().string() + "'";
    ASSERT_EQ(std::system(exams.c_str()), 0);
    EXPECT_EQ(ReadRosterSheet(dir.path() / "exam_table.xlsx", Texts()).problem, RosterProblem::NoRoster);
}

// A re-import keeps each known student's SID and GbID, so results stay with
// their students; new students take ids above every one in use.
TEST(RosterReplace, KnownStudentsKeepTheirIds)
{
    ListRegistry live;
    live.followsUseMySchoolInfo = false;
    datagen::OwnRosterSchool(live, 3, 60);
    std::map<int, std::pair<int, int>> ids; // number -> SID, GbID
    std::map<int, int> classOf;             // number -> CID
    int largest = 0;
    for (Student* s = live.MyStudents.head; s != nullptr; s = s->next) {
        s->GbID = 5000 + s->SID;
        ids[s->ZembrikID] = {s->SID, s->GbID};
        largest = std::max(largest, s->SID);
        // What the table does not hold.
        classOf[s->ZembrikID] = s->CID;
        s->NatID = FormatIntU(10000000000LL + s->ZembrikID);
        s->PSMSID = u"5551234567";
        s->PName = u"Veli";
        IncludeEntry* none = NewIncludeEntry();
        none->ExamID = -1;
        AppendIncludeEntry(s, none);
    }
    Teacher* teacher = live.MyTeachers.head;
    ASSERT_NE(teacher, nullptr);
    teacher->GbID = 77;
    teacher->DName = u"Müdür Yardımcısı";
    // The roster as a file sees it, in another order, one student gone and one new.
    const Student* gone = live.MyStudents.head;
    const int goneNumber = gone->ZembrikID;
    std::string text = "[S0]\tYeni Ad\n[S1]\t[S2]\t[S3]\t[S4]\n1\t" + Utf16ToUtf8(teacher->Name.view()) + "\t" +
                       Utf16ToUtf8(teacher->Last.view()) + "\t\n[S5]\t[S6]\t[S7]\t[S8]\t[S9]\n";
    std::vector<const Student*> order;
    for (const Student* s = live.MyStudents.tail; s != nullptr; s = s->prev)
        if (s != gone) order.push_back(s);
    for (const Student* s : order)
        text += "1\t" + std::to_string(s->ZembrikID) + "\t" + Utf16ToUtf8(s->Name.view()) + "\t" +
                Utf16ToUtf8(s->Last.view()) + "\t" + ClassOf(live, s->CID) + "\n";
    text += "1\t123456\tYeni\tÖğrenci\t12A\n";
    RosterImport read = ReadRosterTextBytes(text, Texts());
    ASSERT_TRUE(read.ok());
    const RosterReplaceResult done = ReplaceMySchoolRoster(live, read);
    EXPECT_EQ(done.students, 60);
    EXPECT_EQ(done.studentsKept, 59);
    EXPECT_EQ(live.MySchools.head->Name, std::u16string_view(u"Yeni Ad"));
    for (const Student* s = live.MyStudents.head; s != nullptr; s = s->next) {
        if (s->ZembrikID == 123456) {
            EXPECT_EQ(s->SID, largest + 1);
            EXPECT_EQ(s->GbID, 0);
            continue;
        }
        ASSERT_TRUE(ids.count(s->ZembrikID)) << s->ZembrikID;
        EXPECT_EQ(s->SID, ids[s->ZembrikID].first);
        EXPECT_EQ(s->GbID, ids[s->ZembrikID].second);
        EXPECT_NE(ClassOf(live, s->CID), "-");
        EXPECT_EQ(s->CID, classOf[s->ZembrikID]) << "a class of a name held keeps its id";
        EXPECT_EQ(s->NatID.str(), FormatIntU(10000000000LL + s->ZembrikID));
        EXPECT_EQ(s->PSMSID, std::u16string_view(u"5551234567"));
        EXPECT_EQ(s->PName, std::u16string_view(u"Veli"));
        ASSERT_EQ(s->includes.count, 1);
        EXPECT_EQ(s->includes.head->ExamID, -1);
    }
    bool teacherKept = false;
    for (const Teacher* t = live.MyTeachers.head; t != nullptr; t = t->next)
        teacherKept |= t->GbID == 77 && t->DName == std::u16string_view(u"Müdür Yardımcısı");
    EXPECT_TRUE(teacherKept);
    EXPECT_EQ(live.NextMyStudentId, largest + 2);
    EXPECT_EQ(FindMyStudentByNumber(live, goneNumber, 1), nullptr);
}

} // namespace
} // namespace zembrik

namespace zembrik {
namespace {

// The shipped Turkish titles, with the English ones as the other language.
RosterTexts ShippedTexts()
{
    const std::array<std::u16string, kRosterTitles> tr{
        u"Okul Adı:",       u"Öğretmen Sıra No", u"Öğretmenin Adı", u"Öğretmenin Soyadı", u"Öğretmenin Şubesi",
        u"Öğrenci Sıra No", u"Öğrenci Numarası", u"Öğrencinin Adı", u"Öğrencinin Soyadı", u"Öğrencinin Şubesi"};
    const std::array<std::u16string, kRosterTitles> en{
        u"School name:", u"Teacher No.",    u"Teacher first name", u"Teacher last name", u"Teacher class",
        u"Student No.",  u"Student number", u"Student first name", u"Student last name", u"Student class"};
    RosterTexts t;
    t.titles = tr;
    t.words = {u"Hazırlık", u"Üniversite Hazırlık", u"Üniversite"};
    for (int n = 0; n < kRosterTitles; ++n)
        t.variants.push_back({tr[static_cast<std::size_t>(n)], en[static_cast<std::size_t>(n)]});
    return t;
}

struct RosterShape {
    const char* what;
    std::array<std::u16string, 5> studentTitles; // as the file writes them
    bool mergeFirstTwo = false;                  // the first two title cells merged
    int blankAfter = 0;                          // a blank row after this many students (0: none)
    bool repeatFirst = false;                    // the first student's row written twice
};

// The demo-like roster (two teachers, `students` students) as a user's
// sheet: the export's layout, with the shape's changes.
fs::path WriteShapedSheet(const fs::path& folder, const RosterShape& shape, const ListRegistry& from)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    const RosterTexts t = ShippedTexts();
    s.cell(1, 1).setText(t.title(0));
    s.cell(1, 2).setText(u"Işık Koleji");
    for (int k = 0; k < 4; ++k) s.cell(3, k + 1).setText(t.title(1 + k));
    int row = 4;
    for (const Teacher* x = from.MyTeachers.head; x != nullptr; x = x->next, ++row) {
        s.cell(row, 1).setInteger(row - 3);
        s.cell(row, 2).setText(x->Name.view());
        s.cell(row, 3).setText(x->Last.view());
    }
    ++row;
    for (int k = 0; k < 5; ++k)
        if (!shape.studentTitles[static_cast<std::size_t>(k)].empty())
            s.cell(row, k + 1).setText(shape.studentTitles[static_cast<std::size_t>(k)]);
    if (shape.mergeFirstTwo) s.range(row, 1, row, 2).merge();
    ++row;
    int n = 0;
    auto put = [&](const Student* x) {
        s.cell(row, 1).setInteger(++n);
        s.cell(row, 2).setInteger(x->ZembrikID);
        s.cell(row, 3).setText(x->Name.view());
        s.cell(row, 4).setText(x->Last.view());
        s.cell(row, 5).setText(FindMyClass(from, x->CID)->ClassName.view());
        ++row;
    };
    for (const Student* x = from.MyStudents.head; x != nullptr; x = x->next) {
        put(x);
        if (shape.repeatFirst && x == from.MyStudents.head) put(x);
        if (n == shape.blankAfter) ++row;
    }
    fs::path path = folder / (std::string(shape.what) + ".xlsx");
    EXPECT_TRUE(book.save(path).ok) << shape.what;
    return path;
}

// The same table as tab-separated text, as a spreadsheet program saves it.
std::string SheetToText(const fs::path& path)
{
    std::u16string text = SheetAsText(path);
    return Utf16ToUtf8(text);
}

// A teacher's sheet differs from the export in ways the import must take:
// a blank row, a title worded otherwise or in English, two title cells
// merged, a repeated number. Every student is read, from the sheet and
// from its text form.
TEST(RosterShapes, EveryStudentIsReadWhateverTheTitlesAndGaps)
{
    test::TempWorkDir dir;
    ListRegistry from;
    from.followsUseMySchoolInfo = false;
    datagen::OwnRosterSchool(from, 7, 64);
    const std::array<std::u16string, 5> tr{u"Öğrenci Sıra No", u"Öğrenci Numarası", u"Öğrencinin Adı",
                                           u"Öğrencinin Soyadı", u"Öğrencinin Şubesi"};
    auto with = [&](int k, std::u16string text) {
        auto titles = tr;
        titles[static_cast<std::size_t>(k)] = std::move(text);
        return titles;
    };
    const RosterShape shapes[] = {
        {"as_exported", tr},
        {"blank_row", tr, false, 20},
        {"student_no", with(1, u"Öğrenci No")},
        {"english", {u"Student No.", u"Student number", u"Student first name", u"Student last name", u"Student class"}},
        {"plain_letters",
         {u"OGRENCI SIRA NO", u"ogrenci numarasi", u"Ogrencinin Adi", u"Öğrencinin Soy Adı", u"Öğrencinin Şubesi"}},
        {"merged_kept_first", with(1, u""), true},
        {"merged_with_both", {u"Öğrenci Sıra No Öğrenci Numarası", u"", tr[2], tr[3], tr[4]}, true},
        {"repeated", tr, false, 0, true},
    };
    std::vector<std::string> expected = Students(from);
    for (const RosterShape& shape : shapes) {
        const fs::path sheet = WriteShapedSheet(dir.path(), shape, from);
        for (bool text : {false, true}) {
            SCOPED_TRACE(std::string(shape.what) + (text ? " (text)" : " (sheet)"));
            RosterImport read =
                text ? ReadRosterTextBytes(SheetToText(sheet), ShippedTexts()) : ReadRosterSheet(sheet, ShippedTexts());
            ASSERT_TRUE(read.ok()) << static_cast<int>(read.problem) << " row " << read.row;
            EXPECT_TRUE(read.teacherTable);
            EXPECT_TRUE(read.studentTable);
            EXPECT_EQ(Students(*read.staged), Students(from, true));
            EXPECT_EQ(read.staged->MyTeachers.count, from.MyTeachers.count);
            if (shape.blankAfter > 0) {
                // The blank row: 3 title rows, the teachers, a row, the title row, 20 students.
                ASSERT_EQ(read.skipped.size(), 1U);
                EXPECT_EQ(read.skipped[0].title, -1);
                EXPECT_EQ(read.skipped[0].row, 3 + from.MyTeachers.count + 2 + 20 + 1);
            } else {
                EXPECT_TRUE(read.skipped.empty());
            }
            EXPECT_EQ(read.repeatedNumbers,
                      shape.repeatFirst ? std::vector<int>{from.MyStudents.head->ZembrikID} : std::vector<int>{});
        }
    }
}

// The shipped titles with the other ways people title the student columns,
// as the shipped language files give them.
RosterTexts ShippedTextsWithForms()
{
    RosterTexts t = ShippedTexts();
    TitleTexts joined(kRosterTitles);
    for (const char* file : {"Language_tr.xml", "Language_en.xml"}) {
        std::shared_ptr<TextTableSet> set;
        EXPECT_TRUE(ParseLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db" / file, set).ok) << file;
        if (set == nullptr) continue;
        for (int n = 0; n < kRosterTitles; ++n)
            joined[static_cast<std::size_t>(n)].emplace_back(set->GetText("NoForm", "RosterTitleForms", n));
    }
    t.forms = SplitTitleForms(joined);
    return t;
}

// "name grade" of the classes, sorted.
std::vector<std::string> SortedClasses(const ListRegistry& r)
{
    std::vector<std::string> out;
    for (const Class* c = r.MyClasses.head; c != nullptr; c = c->next) out.push_back(Utf16ToUtf8(c->ClassName.view()));
    std::sort(out.begin(), out.end());
    return out;
}

// Student titles as teachers write them are student titles: every student
// is read, from the sheet and its text form, and no row of the student table
// becomes a teacher or names a class.
TEST(RosterShapes, TitlesTeachersWriteAreRead)
{
    test::TempWorkDir dir;
    ListRegistry from;
    from.followsUseMySchoolInfo = false;
    datagen::OwnRosterSchool(from, 7, 64);
    // The sheet names the teachers without their classes.
    std::vector<std::string> studentClasses;
    for (const Student* x = from.MyStudents.head; x != nullptr; x = x->next)
        if (std::find(studentClasses.begin(), studentClasses.end(), ClassOf(from, x->CID)) == studentClasses.end())
            studentClasses.push_back(ClassOf(from, x->CID));
    std::sort(studentClasses.begin(), studentClasses.end());
    const RosterShape shapes[] = {
        {"sira_okul_no", {u"Sıra", u"Okul No", u"Adı", u"Soyadı", u"Sınıfı"}},
        {"sira_no_numara", {u"Sıra No", u"Numara", u"Ad", u"Soyad", u"Şube"}},
        {"s_n_ogrenci", {u"S.N.", u"Öğrenci No", u"Öğrenci Adı", u"Öğrenci Soyadı", u"Sınıf/Şube"}},
        {"english_plain", {u"No", u"Student number", u"First name", u"Last name", u"Class"}},
    };
    for (const RosterShape& shape : shapes) {
        const fs::path sheet = WriteShapedSheet(dir.path(), shape, from);
        for (bool text : {false, true}) {
            SCOPED_TRACE(std::string(shape.what) + (text ? " (text)" : " (sheet)"));
            RosterImport read = text ? ReadRosterTextBytes(SheetToText(sheet), ShippedTextsWithForms())
                                     : ReadRosterSheet(sheet, ShippedTextsWithForms());
            ASSERT_TRUE(read.ok()) << static_cast<int>(read.problem) << " row " << read.row;
            EXPECT_TRUE(read.studentTable);
            EXPECT_EQ(Students(*read.staged), Students(from, true));
            EXPECT_EQ(read.staged->MyTeachers.count, from.MyTeachers.count);
            EXPECT_EQ(SortedClasses(*read.staged), studentClasses);
            EXPECT_TRUE(read.skipped.empty());
        }
    }
}

// A student table whose titles are not recognised: the file is refused,
// whether its teacher table would have run on over it or not; and a title row
// that is not a whole header ends the teacher table, so the rows below it
// become no teachers, while a later whole header is read.
TEST(RosterShapes, StudentRowsNeverBecomeTeachers)
{
    test::TempWorkDir dir;
    ListRegistry from;
    from.followsUseMySchoolInfo = false;
    datagen::OwnRosterSchool(from, 7, 64);
    const RosterTexts texts = ShippedTextsWithForms();
    const std::array<std::u16string, 5> unknown{u"Kayıt", u"Kimlik", u"İlk", u"Son", u"Grup"};
    const fs::path foreign = WriteShapedSheet(dir.path(), {"unknown_titles", unknown}, from);
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "sheet");
        RosterImport read = text ? ReadRosterTextBytes(SheetToText(foreign), texts) : ReadRosterSheet(foreign, texts);
        EXPECT_EQ(read.problem, RosterProblem::NoStudentTable);
    }
    // The same students under a title row without its class title, then
    // again under whole titles.
    Workbook book;
    Worksheet& s = book.addWorksheet();
    for (int k = 0; k < 4; ++k) s.cell(1, k + 1).setText(texts.title(1 + k));
    s.cell(2, 1).setInteger(1);
    s.cell(2, 2).setText(u"Ali");
    s.cell(2, 3).setText(u"Kaya");
    s.cell(2, 4).setText(u"9A");
    const std::u16string partial[] = {u"Sıra", u"Okul No", u"Adı", u"Soyadı"};
    for (int k = 0; k < 4; ++k) s.cell(3, k + 1).setText(partial[k]);
    s.cell(4, 1).setInteger(1);
    s.cell(4, 2).setText(u"12");
    s.cell(4, 3).setText(u"Ece");
    s.cell(4, 4).setText(u"Tan");
    for (int k = 0; k < 5; ++k) s.cell(5, k + 1).setText(texts.title(5 + k));
    s.cell(6, 1).setInteger(1);
    s.cell(6, 2).setInteger(12);
    s.cell(6, 3).setText(u"Ece");
    s.cell(6, 4).setText(u"Tan");
    s.cell(6, 5).setText(u"9A");
    const fs::path mixed = dir.path() / "partial_title_row.xlsx";
    ASSERT_TRUE(book.save(mixed).ok);
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "sheet");
        RosterImport read = text ? ReadRosterTextBytes(SheetToText(mixed), texts) : ReadRosterSheet(mixed, texts);
        ASSERT_TRUE(read.ok()) << static_cast<int>(read.problem);
        EXPECT_EQ(Teachers(*read.staged), std::vector<std::string>{"Ali Kaya (9A)"});
        EXPECT_EQ(Students(*read.staged), std::vector<std::string>{"12 Ece Tan (9A)"});
        EXPECT_EQ(SortedClasses(*read.staged), std::vector<std::string>{"9A"});
    }
    // The refusal names the titles looked for, the teachers' own forms too.
    const std::u16string looked = StudentTitlesLookedFor(texts);
    for (const char16_t* title : {u"Öğrencinin Adı", u"Student first name", u"Okul No", u"Sınıf/Şube", u"Last name"})
        EXPECT_NE(looked.find(title), std::u16string::npos) << Utf16ToUtf8(title);
}

// A cell gives one column one title: "Sıra No" is the running number, and
// its "No" makes it no student number as well, so a teacher table titled
// this way is no student table.
TEST(RosterShapes, ACellGivesOneTitleOnly)
{
    const TitleTexts titles = ShippedTextsWithForms().allTitles();
    constexpr int kStudent[] = {5, 6, 7, 8, 9};
    const std::vector<std::u16string> cells{u"Sıra No", u"Adı", u"Soyadı", u"Şubesi"};
    EXPECT_EQ(FindTitleColumns(cells, titles, kStudent), (std::vector<int>{0, -1, 1, 2, 3}));
}

// Replacing the own roster by a file: refused when it lacks a table the own
// lists hold or would remove students; else asked with the counts.
TEST(RosterShapes, APlanRefusesLossesAndCountsTheRest)
{
    ListRegistry live;
    live.followsUseMySchoolInfo = false;
    datagen::OwnRosterSchool(live, 7, 64);
    ASSERT_GT(live.MyTeachers.count, 0);
    auto roster = [&](int students, bool teachers, bool studentTable, int extra) {
        std::string text = "[S0]\tOkul\n";
        if (teachers) {
            text += "[S1]\t[S2]\t[S3]\t[S4]\n";
            for (const Teacher* t = live.MyTeachers.head; t != nullptr; t = t->next)
                text += "1\t" + Utf16ToUtf8(t->Name.view()) + "\t" + Utf16ToUtf8(t->Last.view()) + "\t\n";
        }
        if (studentTable) {
            text += "[S5]\t[S6]\t[S7]\t[S8]\t[S9]\n";
            int n = 0;
            for (const Student* s = live.MyStudents.head; s != nullptr && n < students; s = s->next, ++n)
                text += "1\t" + std::to_string(s->ZembrikID) + "\tA\tB\t" + ClassOf(live, s->CID) + "\n";
            for (int k = 0; k < extra; ++k) text += "1\t" + std::to_string(900000 + k) + "\tYeni\tÖğrenci\t9A\n";
        }
        return text;
    };
    using V = RosterReplacePlan::Verdict;
    struct Case {
        const char* what;
        std::string text;
        V verdict;
        std::size_t removed;
    } cases[] = {
        {"every student and one more", roster(64, true, true, 1), V::Ask, 0},
        {"20 of 64 students", roster(20, true, true, 0), V::RemovesStudents, 44},
        {"no teacher table", roster(64, false, true, 0), V::NoTeacherTable, 0},
    };
    // A file without a student table is no roster to plan with.
    EXPECT_EQ(ReadRosterTextBytes(roster(0, true, false, 0), Texts()).problem, RosterProblem::NoStudentTable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RosterImport read = ReadRosterTextBytes(c.text, Texts());
        ASSERT_TRUE(read.ok());
        const RosterReplacePlan plan = PlanRosterReplace(live, read);
        EXPECT_EQ(plan.verdict, c.verdict);
        EXPECT_EQ(plan.removedNumbers.size(), c.removed);
        if (c.verdict != V::Ask) continue;
        ASSERT_EQ(plan.counts.size(), 3U);
        EXPECT_EQ(plan.counts[2].kind, 2);
        EXPECT_EQ(plan.counts[2].before, 64);
        EXPECT_EQ(plan.counts[2].after, 65);
    }
    // A first roster replaces an empty own school without a question of loss.
    ListRegistry empty;
    empty.followsUseMySchoolInfo = false;
    RosterImport first = ReadRosterTextBytes(roster(3, false, true, 0), Texts());
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(PlanRosterReplace(empty, first).verdict, V::Ask);
}

} // namespace
} // namespace zembrik
