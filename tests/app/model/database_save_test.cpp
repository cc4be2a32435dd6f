/*
 * Checks the XML a save produces, what a load makes of it, and what is left on disk and in the
 * status log when a save is skipped or fails. Build returns the text without touching the disk,
 * for tests that search it for elements; others save to a temporary folder and compare bytes or
 * load the result into a second registry. The fixture's registry starts empty, and each test fills
 * it before saving. The demo database test runs on a separate fixture and sets up its own lists
 * for each locale.
 */
#include "db_test_support.h"
#include "support/turkish_locale.h"

#include "model/database_load.h"
#include "model/number_text.h"
#include "model/settings_records.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>

namespace zembrik {
namespace {

using test::ReadBytes;
using test::StatusLog;
using test::WriteBytes;

// Resumes one character past the start of each match, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int Count(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

class DatabaseSaveTest : public ::testing::Test {
protected:
    void SetUp() override { Adjustments = {}; }
    void TearDown() override { Adjustments = {}; }

    // Errors do not stop a test here, since only the text is returned. Tests that need the result
    // call SaveDatabaseXml.
    std::string Build(const DatabaseSaveOptions& options = {})
    {
        return BuildDatabaseXml(r, secrets, log.sink(), options);
    }

    test::TempWorkDir dir;
    ListRegistry r;
    StoreSecrets secrets = DefaultStoreSecrets();
    StatusLog log;
};

TEST_F(DatabaseSaveTest, WritesTheExactFileOfOneSchool)
{
    School* s = NewSchool();
    s->ScID = 5;
    // Type is a signed byte: 200 is stored as 200 - 256 = -56, and that is the number the file
    // shows.
    s->Type = static_cast<std::int8_t>(200);
    s->Name.setUtf8("Ali & Veli <A>");
    AppendSchool(r, s);

    std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<ZembrikDB>\n"
                           "\t<Schools>\n"
                           "\t\t<School>\n"
                           "\t\t\t<ScID>xrI=</ScID>\n" // "5" enciphered by an independent implementation
                           "\t\t\t<Name>Ali &amp; Veli &lt;A&gt;</Name>\n"
                           "\t\t\t<Type>-56</Type>\n"
                           "\t\t</School>\n"
                           "\t</Schools>\n";
    // The other nine lists are empty, yet each still gets its element, in this fixed order.
    for (const char* name :
         {"Teachers", "Classes", "Students", "Exams", "MyExams", "MySchools", "MyTeachers", "MyClasses", "MyStudents"})
        expected += std::string("\t<") + name + ">\n\t</" + name + ">\n";
    expected += "</ZembrikDB>\n";

    ASSERT_TRUE(SaveDatabaseXml(r, "ZembrikData.xml", secrets, log.sink()));
    EXPECT_EQ(ReadBytes("ZembrikData.xml"), expected);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(DatabaseSaveTest, WritesConditionalElementsOnlyWhenTheirConditionHolds)
{
    test::BuildFullDatabase(r);
    std::string text = Build();

    // Section weights: 1.5 written, 0 and -1 not.
    EXPECT_NE(text.find("\t\t\t\t<Weight>1.50000000</Weight>\n"), std::string::npos);
    // Matches any weight whose text starts with 0, so it relies on the test data having no weight
    // such as 0.5.
    EXPECT_EQ(text.find("<Weight>0"), std::string::npos);
    EXPECT_EQ(text.find("<Weight>-"), std::string::npos);
    // Sessions carry all twelve slots.
    EXPECT_NE(text.find("<Sections>3,4,0,0,0,0,0,0,0,0,0,0</Sections>"), std::string::npos);
    // Key lists hold Len values and only when flagged.
    EXPECT_NE(text.find("<Qweights>1.00000000,2.50000000,1.00000000,0.25000000</Qweights>"), std::string::npos);
    EXPECT_NE(text.find("<Topics>104,102,101,0</Topics>"), std::string::npos);
    EXPECT_EQ(text.find("<Subsects>0,0</Subsects>"), std::string::npos);
    // An empty key text is an empty element; an empty question Fib answer is left out.
    EXPECT_NE(text.find("\t\t\t\t<Answers></Answers>\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t\t<Answer></Answer>\n\t\t\t</Essay>"), std::string::npos);
    // Sheets: BDate and ECode only when set.
    EXPECT_EQ(text.find("<BDate></BDate>"), std::string::npos);
    EXPECT_NE(text.find("<BDate>1.2.2008</BDate>"), std::string::npos);
    // Times are unsigned.
    EXPECT_NE(text.find("<LastModified>3000000000</LastModified>"), std::string::npos);
    // The largest 32-bit value. Written as signed it would come out as -1, and the 3000000000
    // above as -1294967296.
    EXPECT_NE(text.find("<CTS>4294967295</CTS>"), std::string::npos);
    // The own exam has its topic map, cut at seven levels, Grade on level 1 only.
    EXPECT_EQ(Count(text, "<Grade>"), 2);
    // TopicTree stands at three tabs and each level adds one, so level 7 is at 3 + 7 = 10 tabs.
    // Eleven tabs would be an eighth level.
    EXPECT_NE(text.find(std::string(10, '\t') + "<Topic>"), std::string::npos);
    EXPECT_EQ(text.find(std::string(11, '\t') + "<Topic>"), std::string::npos);
    // The bare own exam writes an empty map.
    EXPECT_NE(text.find("\t\t\t<TopicTree>\n\t\t\t</TopicTree>\n"), std::string::npos);
    // GbID only under the own lists, MyENA under Students.
    std::size_t myStudents = text.find("<MyStudents>");
    // The opening bracket keeps this from matching MyStudents. Exams is the list written right
    // after Students, so the slice below holds the plain students alone.
    std::size_t students = text.find("<Students>");
    std::string plainStudents = text.substr(students, text.find("<Exams>") - students);
    EXPECT_EQ(plainStudents.find("<GbID>"), std::string::npos);
    EXPECT_EQ(Count(plainStudents, "<MyENA>"), 2);
    EXPECT_NE(text.substr(myStudents).find("<GbID>"), std::string::npos);
    // No statistics in the file.
    for (const char* stats : {"<Eval>", "<EvalSect>", "<EvalSchool>", "<EvalClass>"})
        EXPECT_EQ(text.find(stats), std::string::npos);
}

// Whether the file's text is XML 1.0: every character, written or referred
// to, one that XML 1.0 carries.
bool IsXml10Char(char32_t c)
{
    // The gaps leave out the control characters other than tab, line feed and carriage return, the
    // surrogates, and U+FFFE and U+FFFF.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Returns an empty string when the text passes, otherwise a description of the first problem,
// which the failed assertion then prints. Characters standing in the text are checked first,
// numeric references after them.
std::string FirstNonXmlChar(const std::string& text)
{
    const std::u16string wide = Utf8ToUtf16(text);
    // Malformed bytes do not survive the trip to UTF-16 and back, so a difference means the input
    // was not UTF-8.
    if (Utf16ToUtf8(wide) != text) return "bytes that are not UTF-8";
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A high surrogate at the very end stays as it is and is rejected below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        if (!IsXml10Char(c)) return "U+" + std::to_string(c) + " at " + std::to_string(i);
    }
    for (std::size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 1)) {
        const std::size_t end = text.find(';', at);
        // Takes what lies between "&#" and ";": for "&#13;" that is "13".
        const char32_t c = static_cast<char32_t>(ParseIntLenient(std::string_view(text).substr(at + 2, end - at - 2)));
        if (!IsXml10Char(c)) return "a reference to " + std::to_string(c);
    }
    return {};
}

TEST_F(DatabaseSaveTest, EveryTextComesBackAsWrittenOrWithItsUnwritableCharactersReplaced)
{
    const char16_t lone = 0xD800;
    // Each unwritable character becomes exactly one U+FFFD, so lengths stay the same. Carriage
    // returns are included because XML has a reader turn a raw one into a line feed, and
    // whitespace-only names because a reader may drop them. "a\x01" and "b" are separate literals
    // since b is a hex digit and would be read as part of the escape.
    struct Case {
        std::u16string stored;
        std::u16string readBack;
    } cases[] = {
        {u"\v", u"\uFFFD"},
        {u"\f \f", u"\uFFFD \uFFFD"},
        {u" \v\t", u" \uFFFD\t"},
        {u"a\x01"
         u"b\x1F",
         u"a\uFFFDb\uFFFD"},
        {u"\x08", u"\uFFFD"},
        {u"\uFFFE\uFFFF", u"\uFFFD\uFFFD"},
        {std::u16string(1, lone) + u"x", u"\uFFFDx"},
        {u" ", u" "},
        {u"\t\n\r ", u"\t\n\r "},
        {u"\r", u"\r"},
        {u"x\r\ny", u"x\r\ny"},
        {u"\x7F\x85\xA0", u"\x7F\x85\xA0"},
        {u"\uD7FF\uE000\uFFFD", u"\uD7FF\uE000\uFFFD"},
        {u"\U0001F600 Çağ", u"\U0001F600 Çağ"},
        {u"&lt; <a> & \"'", u"&lt; <a> & \"'"},
    };
    // Ids start at 1 and differ, and the loaded list is compared by position, so the load has to
    // keep the order of the schools.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        School* s = NewSchool();
        s->ScID = static_cast<int>(i) + 1;
        s->Name = cases[i].stored;
        AppendSchool(r, s);
    }
    // Answers are read by position: a replaced character keeps its place.
    Exam* exam = NewExam();
    exam->EID = 1;
    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = 1;
    Scan* sheet = NewScan();
    sheet->SID = 1;
    // Split for the same reason as the names above: E is a hex digit and would extend \x02.
    sheet->Answers = u"A\vC\x02"
                     u"E";
    AppendScan(instance, sheet);
    AppendExamInstance(exam, instance);
    AppendExam(r, exam);

    ASSERT_TRUE(SaveDatabaseXml(r, "db.xml", secrets, log.sink()));
    EXPECT_EQ(FirstNonXmlChar(ReadBytes("db.xml")), "");
    ListRegistry loaded;
    ASSERT_TRUE(ReadDatabaseXml(loaded, "db.xml", secrets, log.sink()));
    const School* s = loaded.Schools.head;
    for (std::size_t i = 0; i < std::size(cases); ++i, s = s->next) {
        // Stops at a missing school before s is dereferenced.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Name.str(), cases[i].readBack) << "case " << i;
    }
    EXPECT_EQ(loaded.Exams.head->instances.head->scans.head->Answers, u"A\uFFFDC\uFFFDE");
}

// The load gives a catalogue exam with topic links in booklet A its topic
// tree id; the save leaves that to the load, so a loaded file saves the same.
TEST_F(DatabaseSaveTest, ACatalogueExamsDerivedTopicTreeIdAddsNoLine)
{
    School* school = NewSchool();
    school->ScID = 1;
    AppendSchool(r, school);
    // The topics are filled in either way; topicLinks goes into TEs, which decides whether they
    // count as links.
    auto exam = [&](int id, int attid, int topicLinks) {
        Exam* e = NewExam();
        e->EID = id;
        e->ATTID = attid;
        AnswerKey* a = NewAnswerKey();
        a->Set = 1;
        a->Len = 2;
        a->Answers = u"AB";
        a->TEs = topicLinks;
        a->Topics[0] = 101;
        a->Topics[1] = 102;
        AppendAnswerKey(e, a);
        AppendExam(r, e);
    };
    exam(1, 0, 1); // linked: the load sets its id
    exam(2, 1, 1);
    exam(3, 5, 0); // not linked: its own id must survive
    ASSERT_TRUE(SaveDatabaseXml(r, "first.xml", secrets, log.sink()));
    // Only exam 3's 5 is written. Exam 1 has no id yet, and exam 2's is one that the load derives
    // again.
    EXPECT_EQ(Count(ReadBytes("first.xml"), "<ATTID>"), 1);

    ListRegistry loaded;
    ASSERT_TRUE(ReadDatabaseXml(loaded, "first.xml", secrets, log.sink()));
    EXPECT_EQ(loaded.Exams.head->ATTID, 1);
    EXPECT_EQ(loaded.Exams.tail->ATTID, 5);
    ASSERT_TRUE(SaveDatabaseXml(loaded, "second.xml", secrets, log.sink()));
    // The loaded exam 1 now holds an id that the original did not, and the second save must still
    // write the same bytes.
    EXPECT_EQ(ReadBytes("first.xml"), ReadBytes("second.xml"));
}

TEST_F(DatabaseSaveTest, TwoSavesOfTheSameListsAreIdentical)
{
    test::BuildFullDatabase(r);
    // Also shows that building the text leaves nothing behind in the lists that would alter the
    // next build.
    EXPECT_EQ(Build(), Build());
}

// The shipped demo database is the file a save writes on any desktop, so
// the first save leaves it as it came.
using DemoDatabase = test::TurkishLocale;

// Turkish number formatting uses a decimal comma, so a weight written through the C locale would
// change the file, and would break lists whose values are separated by commas.
TEST_F(DemoDatabase, ASaveWritesTheShippedFileBackUnchangedInEveryLocale)
{
    const auto shipped = std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "ZembrikData.xml";
    const std::string bytes = ReadBytes(shipped);
    ASSERT_FALSE(bytes.empty());
    for (const char* locale : {"C", "C.UTF-8", "tr_TR.UTF-8"}) {
        SCOPED_TRACE(locale);
        // setlocale returns null when the system lacks the locale; that round is skipped and does
        // not fail.
        if (!std::setlocale(LC_ALL, locale)) continue;
        // This fixture is not DatabaseSaveTest, so the reset is done here for each round.
        Adjustments = {};
        test::TempWorkDir dir;
        ListRegistry lists;
        ASSERT_TRUE(ReadDatabaseXml(lists, shipped, DefaultStoreSecrets(), {}));
        ASSERT_TRUE(SaveDatabaseXml(lists, dir.path() / "ZembrikData.xml", DefaultStoreSecrets(), {}));
        // Compared with == inside EXPECT_TRUE so that a failure prints the short message and not
        // both whole files.
        EXPECT_TRUE(ReadBytes(dir.path() / "ZembrikData.xml") == bytes) << "the save reorders or rewrites the file";
        FreeDatabase(lists);
    }
}

TEST_F(DatabaseSaveTest, WithOwnSchoolInfoThePlainRosterIsWrittenEmpty)
{
    test::BuildFullDatabase(r);
    // The plain lists are emptied before the aliasing: afterwards their heads are the own lists'
    // nodes.
    ClearSchools(r);
    ClearClasses(r);
    ClearStudents(r);
    ClearTeachers(r);
    Adjustments.UseMySchoolInfo = 1;
    AliasMySchoolLists(r);
    std::string text = Build();
    EXPECT_NE(text.find("\t<Schools>\n\t</Schools>\n\t<Teachers>\n\t</Teachers>\n\t<Classes>\n\t</Classes>\n"
                        "\t<Students>\n\t</Students>\n"),
              std::string::npos);
    EXPECT_NE(text.find("Benim Okulum"), std::string::npos);
    // Only the text leaves the plain roster empty. In memory the plain lists still point at the
    // own ones after the build.
    EXPECT_EQ(r.Schools.head, r.MySchools.head);
    EXPECT_EQ(r.Students.count, 2);
}

TEST_F(DatabaseSaveTest, AnEmptyDatabaseIsWrittenOnlyOnPurpose)
{
    WriteBytes("ZembrikData.xml", "old");
    // A reset that forgets the flag must not look saved.
    StoreResult skipped = SaveDatabaseXml(r, "ZembrikData.xml", secrets, log.sink());
    // A skipped save converts to false like a failed one; nothingWritten is what tells the two
    // apart.
    EXPECT_FALSE(skipped);
    EXPECT_TRUE(skipped.nothingWritten);
    EXPECT_EQ(ReadBytes("ZembrikData.xml"), "old");
    EXPECT_TRUE(log.messages.empty());

    DatabaseSaveOptions reset;
    reset.writeWhenEmpty = true;
    ASSERT_TRUE(SaveDatabaseXml(r, "ZembrikData.xml", secrets, log.sink(), reset));
    // MyStudents is the last list, so finding it shows that the empty file was written through to
    // the end.
    EXPECT_NE(ReadBytes("ZembrikData.xml").find("<MyStudents>"), std::string::npos);
}

TEST_F(DatabaseSaveTest, OwnExamsOfASchoolWithoutRosterReachTheFile)
{
    Exam* e = NewExam();
    e->EID = 1;
    e->ExamName.setUtf8("Tek sınav");
    // This exam is the only item in the registry, so own exams alone must be enough for the
    // database not to count as empty.
    AppendMyExam(r, e);
    ASSERT_TRUE(SaveDatabaseXml(r, "ZembrikData.xml", secrets, log.sink()));
    EXPECT_NE(ReadBytes("ZembrikData.xml").find("Tek sınav"), std::string::npos);
}

TEST_F(DatabaseSaveTest, AFailedWriteLeavesTheOldFileAndSaysSo)
{
    test::BuildFullDatabase(r);
    StoreResult missingFolder = SaveDatabaseXml(r, "no/such/folder/ZembrikData.xml", secrets, log.sink());
    EXPECT_FALSE(missingFolder);
    // A real failure: nothingWritten stays false and error has a text, unlike the skip of an empty
    // database.
    EXPECT_FALSE(missingFolder.nothingWritten);
    EXPECT_FALSE(missingFolder.error.empty());

    WriteBytes("ZembrikData.xml", "old");
    DatabaseSaveOptions tiny;
    // Far less than the full database needs, so the save gives up on size while an old file is
    // already in place.
    tiny.maxFileBytes = 100;
    EXPECT_FALSE(SaveDatabaseXml(r, "ZembrikData.xml", secrets, log.sink(), tiny));
    EXPECT_EQ(ReadBytes("ZembrikData.xml"), "old");
    std::size_t entries = 0;
    // The one entry is ZembrikData.xml itself. The count also shows that the failed save above did
    // not create the folder "no".
    for (auto& e : std::filesystem::directory_iterator(".")) (void)e, ++entries;
    EXPECT_EQ(entries, 1u); // no temporary file left behind
}

TEST_F(DatabaseSaveTest, AFailureInTheStudentsIsReportedAndWritesNothing)
{
    test::BuildFullDatabase(r);
    std::string full = Build();
    DatabaseSaveOptions options;
    options.serviceHostName = u"service.example";
    // Ends the allowance 200 bytes into the Students element, so the limit is hit while students
    // are being written. Measuring it on a full build keeps this true when the lists before it
    // change size.
    options.maxFileBytes = full.find("<Students>") + 200;

    WriteBytes("ZembrikData.xml", "old");
    StoreResult result = SaveDatabaseXml(r, "ZembrikData.xml", secrets, log.sink(), options);
    EXPECT_FALSE(result);
    EXPECT_EQ(ReadBytes("ZembrikData.xml"), "old");
    ASSERT_EQ(log.messages.size(), 1u);
    // A failure among the students has its own message, which carries the service host name as an
    // argument, and it is the only message logged.
    EXPECT_EQ(log.messages[0].text, kSaveStudentsFailedText);
    EXPECT_EQ(log.messages[0].layout, StatusLayout::QuotedHostThenText);
    EXPECT_EQ(log.messages[0].args, std::vector<std::u16string>{u"service.example"});
}

TEST_F(DatabaseSaveTest, BackupsAreDatedAndReportedOnlyWhenWritten)
{
    test::BuildFullDatabase(r);
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 124 and 2 give 2024 and 03. Each part is
    // padded to two digits: day 7 becomes 07 and the time 090503.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    // The backup folder has to exist beforehand; the save to "nowhere" below fails because it is
    // not created on demand.
    std::filesystem::create_directory("backup");
    ASSERT_TRUE(SaveDatabaseBackup(r, "backup", t, secrets, log.sink()));
    EXPECT_TRUE(std::filesystem::exists("backup/ZembrikData_20240307_090503.xml"));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, kBackupWrittenText);

    // Cleared so that the check below sees only the second call, which reports its failure through
    // the result and not in the log.
    log.messages.clear();
    EXPECT_FALSE(SaveDatabaseBackup(r, "nowhere", t, secrets, log.sink()));
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(DatabaseSaveTest, NumberedBackupsFillTheFreeSlotThenTheOldest)
{
    std::filesystem::create_directory("backup");
    // With no backups present the first slot is free. The call only works out a path.
    EXPECT_EQ(NumberedBackupPath("backup", u"yedek"), "backup/ZembrikData_yedek_1.xml");
    for (int n : {1, 2, 3}) WriteBytes("backup/ZembrikData_yedek_" + std::to_string(n) + ".xml", "x");
    auto now = std::filesystem::file_time_type::clock::now();
    // Times are set by hand because files written in quick succession could carry equal ones. Slot
    // 2 is two hours old, slot 3 one hour and slot 1 new, so 2 is reused although 1 comes first.
    std::filesystem::last_write_time("backup/ZembrikData_yedek_1.xml", now);
    std::filesystem::last_write_time("backup/ZembrikData_yedek_2.xml", now - std::chrono::hours(2));
    std::filesystem::last_write_time("backup/ZembrikData_yedek_3.xml", now - std::chrono::hours(1));
    EXPECT_EQ(NumberedBackupPath("backup", u"yedek"), "backup/ZembrikData_yedek_2.xml");
    // Path parts in the name must not lead out of the backup folder.
    EXPECT_EQ(NumberedBackupPath("backup", u"../x").parent_path(), "backup");
}

} // namespace
} // namespace zembrik
