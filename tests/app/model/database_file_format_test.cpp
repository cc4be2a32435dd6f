// The database file against one written by a separate writer
// (tests/fixtures/model/make_full_database.py): other installations and the
// web service read and write the same layout, so agreeing with our own reader
// is not enough.

#include "db_test_support.h"

#include "model/settings_records.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrik {
namespace {

using test::ReadBytes;

const std::string kFixture = std::string(ZEMBRIK_FIXTURES_DIR) + "/model/full_database.xml";

// Cuts at each '\n' and leaves a '\r' on its line. "a\nb\n" and "a\nb" both give two lines,
// because the step past the last '\n' ends the loop, so equal lists of lines do not prove equal
// files. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without '\n' runs to the end of the text; at then becomes size() + 1, which
        // ends the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Line by line, so that a mismatch names the element instead of dumping
// two whole files.
void ExpectSameFile(const std::string& written, const std::string& expected)
{
    std::vector<std::string> w = Lines(written);
    std::vector<std::string> e = Lines(expected);
    // ASSERT_EQ returns from this helper at the first differing line, so one inserted line does
    // not report every line after it. It leaves the helper only: the calling test goes on. The
    // macro also needs the function to return void.
    for (std::size_t i = 0; i < w.size() && i < e.size(); ++i) ASSERT_EQ(w[i], e[i]) << "line " << i + 1;
    // When one file is just the beginning of the other, the loop finds no difference and the
    // counts show it.
    EXPECT_EQ(w.size(), e.size());
    // Catches what Lines hides, such as a missing '\n' at the very end. Comparing inside
    // EXPECT_TRUE keeps both texts out of the failure message.
    EXPECT_TRUE(written == expected) << "the files differ in their line ends";
}

// GoogleTest makes a new object of this class for each test, so the directory, the secrets and the
// log start fresh. The global Adjustments does not, so it is set back on both sides of a test.
class DatabaseFileFormatTest : public ::testing::Test {
protected:
    void SetUp() override { Adjustments = {}; }
    void TearDown() override { Adjustments = {}; }

    // Declared first, so it is constructed before the other members and destroyed after them.
    test::TempWorkDir dir;
    StoreSecrets secrets = DefaultStoreSecrets();
    test::StatusLog log;
};

TEST_F(DatabaseFileFormatTest, WritesTheSameBytesAsTheSeparateWriter)
{
    ListRegistry r;
    // The records must match the fixture value for value and in order, so a change to what
    // BuildFullDatabase makes needs a matching fixture.
    test::BuildFullDatabase(r);
    const std::string expected = ReadBytes(kFixture);
    // With an empty fixture the line loop would compare nothing and the test would report only
    // unequal counts.
    ASSERT_FALSE(expected.empty());
    ExpectSameFile(BuildDatabaseXml(r, secrets, log.sink()), expected);
}

TEST_F(DatabaseFileFormatTest, ReadsWhatTheSeparateWriterWrote)
{
    ListRegistry r;
    StoreResult result = ReadDatabaseXml(r, kFixture, secrets, log.sink());
    // Ends the test on a failed load, since the checks below follow list heads without testing
    // each one for null.
    ASSERT_TRUE(result) << result.error;

    // Enciphered values from the start, the middle and the very end of the
    // file: each is right only when every one before it was deciphered in turn.
    EXPECT_EQ(r.Schools.head->ScID, 12);
    // 200 does not fit a signed 8-bit field and becomes 200 - 256 = -56; the save at the end must
    // turn that back into the text it came from.
    EXPECT_EQ(r.Schools.head->Type, static_cast<std::int8_t>(200));
    // A name of three spaces must not be trimmed to an empty one.
    EXPECT_EQ(r.Teachers.head->DName, u"   ");
    ASSERT_EQ(r.Students.head->includes.count, 2);
    EXPECT_EQ(r.Students.head->includes.tail->ExamID, 7);
    EXPECT_EQ(r.Students.head->PUID, -1);

    const Exam* catalogue = r.Exams.head;
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->Type, 2);
    EXPECT_EQ(catalogue->CrsID, 3);
    EXPECT_EQ(catalogue->fibs.head->Answer, u"iki & üç");
    // The last essay has an empty answer and is still kept as a record.
    EXPECT_EQ(catalogue->essays.tail->Answer, u"");
    EXPECT_EQ(catalogue->answerKeys.head->Answers, u"AB*D");
    EXPECT_DOUBLE_EQ(catalogue->answerKeys.head->Qweights[3], 0.25);
    EXPECT_EQ(catalogue->answerKeys.tail->Answers, u"");
    const Scan* sheet = catalogue->instances.head->scans.head;
    EXPECT_EQ(sheet->SID, 1001);
    EXPECT_EQ(sheet->ECode, u"00000000000000000003");
    EXPECT_EQ(sheet->essays.head->Answer, u"3/4");
    // 3000000000 is above 2147483647, so a signed 32-bit conversion on the way would spoil it.
    EXPECT_EQ(catalogue->instances.head->LastModified, 3000000000u);

    const Exam* own = r.MyExams.head;
    EXPECT_EQ(own->MyType, 4);
    EXPECT_EQ(own->Type, 0);
    EXPECT_EQ(own->GradeID, -56);
    EXPECT_EQ(own->ATTID, 2);
    // 4294967295 is 2^32 - 1, the largest time an unsigned 32-bit field holds.
    EXPECT_EQ(own->instances.head->CTS, 4294967295u);
    ASSERT_NE(own->topicMap, nullptr);
    EXPECT_EQ(own->topicMap->firstRoot->ID, 1);
    EXPECT_NE(r.MyExams.tail->topicMap, nullptr);

    EXPECT_EQ(r.MySchools.head->GbID, 5000);
    // The carriage return, line feed and tab must all come back; a reader that joins white space
    // would change the name and the file written from it.
    EXPECT_EQ(r.MySchools.head->Name, u"Benim Okulum\r\nKampüs\t2");
    EXPECT_EQ(r.MyTeachers.tail->GbID, 400);
    EXPECT_EQ(r.MyClasses.head->CID, 1);
    ASSERT_EQ(r.MyStudents.head->includes.count, 2);
    EXPECT_EQ(r.MyStudents.head->includes.head->ExamID, -1);
    EXPECT_EQ(r.MyStudents.head->MyENA, 1);
    EXPECT_EQ(r.MyStudents.tail->SID, 2002);
    EXPECT_EQ(r.MyStudents.tail->CID, 2);

    // And it writes the file back unchanged.
    ExpectSameFile(BuildDatabaseXml(r, secrets, log.sink()), ReadBytes(kFixture));
    EXPECT_TRUE(log.messages.empty());
}

// The own-exam values that a catalogue exam may carry come back after a
// save and a load, the topic tree id among them.
TEST_F(DatabaseFileFormatTest, CatalogueExamKeepsItsOwnExamValues)
{
    ListRegistry original;
    School* s = NewSchool();
    s->ScID = 1;
    AppendSchool(original, s);
    Exam* e = NewExam();
    e->EID = 6;
    // The four values differ from one another and from zero, so one that is lost or lands in
    // another's field shows in the checks below.
    e->ATTID = 5;
    e->SUC = 1;
    e->CreatedSchoolId = 9;
    e->GlobalID = 77;
    AppendExam(original, e);
    ASSERT_TRUE(SaveDatabaseXml(original, "db.xml", secrets, log.sink()));

    ListRegistry loaded;
    ASSERT_TRUE(ReadDatabaseXml(loaded, "db.xml", secrets, log.sink()));
    ASSERT_NE(loaded.Exams.head, nullptr);
    EXPECT_EQ(loaded.Exams.head->ATTID, 5);
    EXPECT_EQ(loaded.Exams.head->SUC, 1);
    EXPECT_EQ(loaded.Exams.head->CreatedSchoolId, 9);
    EXPECT_EQ(loaded.Exams.head->GlobalID, 77);
}

// Elements that our save never writes but older files and other writers
// may hold: the reader must decipher exactly their enciphered values, or
// every value after them comes out wrong. The last teacher is the witness.
TEST_F(DatabaseFileFormatTest, ReadsTheOlderElementsInCipherOrder)
{
    // Values marked "{E:...}" are enciphered in the order they stand; the others stay plain text.
    // The two kinds are mixed on purpose: SchoolOrder is enciphered inside EvalSect and plain
    // inside EvalClass, so the element name alone does not tell the reader which it has. Adding or
    // removing a mark here changes the cipher text of the values after it.
    const std::string body =
        "<Exams><Exam><EID>{E:41}</EID><SsnCnt>2</SsnCnt><SUC>1</SUC><Locked>1</Locked><ATTID>3</ATTID>"
        "<TopicTree><Topic><ID>5</ID><Desc>ders</Desc></Topic></TopicTree>"
        "<ExamInstance><InstanceID>2</InstanceID>"
        "<Eval><SID>{E:1001}</SID><EvaluatedAt>7</EvaluatedAt><EvalSect><SectionID>1</SectionID>"
        "<Score>{E:41500}</Score><Net>{E:1275}</Net><Correct>{E:14}</Correct><Wrong>{E:3}</Wrong>"
        "<Empty>{E:2}</Empty><HP>{E:1000}</HP><SP>{E:2000}</SP><ASP>{E:3000}</ASP><TASP>{E:4000}</TASP>"
        "<SBS>{E:5000}</SBS><ClassOrder>{E:1}</ClassOrder><SchoolOrder>{E:4}</SchoolOrder>"
        "<EvalTopic><TopicID>5</TopicID><NCorr>3</NCorr><NWrong>1</NWrong><NEmpty>0</NEmpty></EvalTopic>"
        "</EvalSect></Eval>"
        "<EvalSchool><ScID>{E:12}</ScID><SectionID>1</SectionID><EvaluatedAt>7</EvaluatedAt>"
        "<AvrScore>{E:38250}</AvrScore><AvrNet>{E:-50}</AvrNet><TotalParts>30</TotalParts>"
        "<TotalClassParts>2</TotalClassParts></EvalSchool>"
        "<EvalClass><CID>{E:31}</CID><SectionID>1</SectionID><EvaluatedAt>7</EvaluatedAt>"
        "<AvrScore>{E:40000}</AvrScore><AvrNet>{E:1100}</AvrNet><SchoolOrder>1</SchoolOrder>"
        "<TotalParts>15</TotalParts></EvalClass>"
        "<Scan><SID>{E:1001}</SID><Set>1</Set><Answers>AB</Answers><Essay><Section>1</Section><Index>2</Index>"
        "<NumRubrikItems>3</NumRubrikItems><Set>1</Set><Type>0</Type><Answer>{E:deneme}</Answer></Essay></Scan>"
        "</ExamInstance></Exam></Exams>\n"
        "<MyStudents><Student><SID>{E:2001}</SID><PUID>{E:0}</PUID><GbID>{E:9001}</GbID>"
        "<ScID>{E:50}</ScID><CID>{E:1}</CID><ZembrikID>17</ZembrikID><MyENA>{E:1}</MyENA></Student></MyStudents>\n"
        "<MyTeachers><Teacher><TcID>{E:4}</TcID><GbID>{E:400}</GbID><Name>Zehra</Name></Teacher></MyTeachers>\n";
    // Encipher gets the whole file in one pass, with the key text the reader will use, so that the
    // marks form one running chain.
    test::WriteBytes(
        "db.xml", test::Encipher("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ZembrikDB>\n" + body + "</ZembrikDB>\n",
                                 secrets.databaseKeyText()));

    ListRegistry loaded;
    StoreResult result = ReadDatabaseXml(loaded, "db.xml", secrets, log.sink());
    ASSERT_TRUE(result) << result.error;
    const Exam* e = loaded.Exams.head;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->SUC, 1);
    EXPECT_EQ(e->Locked, 1);
    EXPECT_EQ(e->ATTID, 3);
    ASSERT_NE(e->topicMap, nullptr);
    EXPECT_EQ(e->topicMap->firstRoot->ID, 5);
    ASSERT_EQ(e->sessions.count, 1);
    // The exam has no Sessions element: its bare SsnCnt of 2 makes the one session.
    EXPECT_EQ(e->sessions.head->SsnCnt, 2);
    const ExamInstance* i = e->instances.head;
    ASSERT_NE(i, nullptr);
    ASSERT_EQ(i->evals.count, 1);
    const EvalSect* sect = i->evals.head->sections.head;
    ASSERT_NE(sect, nullptr);
    // Scores are stored in thousandths, so 41500 gives 41.5, and nets in hundredths, so 1275 gives
    // 12.75.
    EXPECT_DOUBLE_EQ(sect->Score, 41.5);
    EXPECT_DOUBLE_EQ(sect->Net, 12.75);
    // 14 + 3 + 2 = 19; one sum covers three enciphered values in a row.
    EXPECT_EQ(sect->Correct + sect->Wrong + sect->Empty, 19);
    EXPECT_DOUBLE_EQ(sect->SBS, 5.0);
    EXPECT_EQ(sect->SchoolOrder, 4);
    EXPECT_EQ(sect->topics.head->NCorr, 3);
    ASSERT_EQ(i->evalSchools.count, 1);
    // The sign survives the scaling: -50 hundredths give -0.5.
    EXPECT_DOUBLE_EQ(i->evalSchools.head->AvrNet, -0.5);
    EXPECT_EQ(i->evalSchools.head->TotalClassParts, 2);
    ASSERT_EQ(i->evalClasses.count, 1);
    EXPECT_DOUBLE_EQ(i->evalClasses.head->AvrNet, 11.0);
    EXPECT_EQ(i->evalClasses.head->TotalParts, 15);
    EXPECT_EQ(i->scans.head->essays.head->Answer, u"deneme");
    EXPECT_EQ(loaded.MyStudents.head->MyENA, 1);
    ASSERT_NE(loaded.MyTeachers.head, nullptr);
    EXPECT_EQ(loaded.MyTeachers.head->TcID, 4);
    EXPECT_EQ(loaded.MyTeachers.head->GbID, 400);
    // One above the highest own teacher id in the file, 4.
    EXPECT_EQ(loaded.NextMyTeacherId, 5);

    // The merge passes over the topic tree and reads the rest the same way.
    ListRegistry merged;
    result = MergeDatabaseXml(merged, "db.xml", secrets, log.sink());
    ASSERT_TRUE(result) << result.error;
    // The tree holds no enciphered values, so passing over it leaves the cipher chain intact; the
    // teacher's GbID below confirms that.
    EXPECT_EQ(merged.Exams.head->topicMap, nullptr);
    EXPECT_EQ(merged.Exams.head->instances.head->evalClasses.count, 1);
    ASSERT_NE(merged.MyTeachers.head, nullptr);
    EXPECT_EQ(merged.MyTeachers.head->GbID, 400);
    EXPECT_TRUE(log.messages.empty());
}

} // namespace
} // namespace zembrik
