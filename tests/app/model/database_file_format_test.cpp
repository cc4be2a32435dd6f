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

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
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
    for (std::size_t i = 0; i < w.size() && i < e.size(); ++i)
        ASSERT_EQ(w[i], e[i]) << "line " << i + 1;
    EXPECT_EQ(w.size(), e.size());
    EXPECT_TRUE(written == expected) << "the files differ in their line ends";
}

class DatabaseFileFormatTest : public ::testing::Test {
protected:
    void SetUp() override { Adjustments = {}; }
    void TearDown() override { Adjustments = {}; }

    test::TempWorkDir dir;
    StoreSecrets secrets = DefaultStoreSecrets();
    test::StatusLog log;
};

TEST_F(DatabaseFileFormatTest, WritesTheSameBytesAsTheSeparateWriter)
{
    ListRegistry r;
    test::BuildFullDatabase(r);
    const std::string expected = ReadBytes(kFixture);
    ASSERT_FALSE(expected.empty());
    ExpectSameFile(BuildDatabaseXml(r, secrets, log.sink()), expected);
}

TEST_F(DatabaseFileFormatTest, ReadsWhatTheSeparateWriterWrote)
{
    ListRegistry r;
    StoreResult result = ReadDatabaseXml(r, kFixture, secrets, log.sink());
    ASSERT_TRUE(result) << result.error;

    // Enciphered values from the start, the middle and the very end of the
    // file: each is right only when every one before it was deciphered in turn.
    EXPECT_EQ(r.Schools.head->ScID, 12);
    EXPECT_EQ(r.Schools.head->Type, static_cast<std::int8_t>(200));
    EXPECT_EQ(r.Teachers.head->DName, u"   ");
    ASSERT_EQ(r.Students.head->includes.count, 2);
    EXPECT_EQ(r.Students.head->includes.tail->ExamID, 7);
    EXPECT_EQ(r.Students.head->PUID, -1);

    const Exam* catalogue = r.Exams.head;
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->Type, 2);
    EXPECT_EQ(catalogue->CrsID, 3);
    EXPECT_EQ(catalogue->fibs.head->Answer, u"iki & üç");
    EXPECT_EQ(catalogue->essays.tail->Answer, u"");
    EXPECT_EQ(catalogue->answerKeys.head->Answers, u"AB*D");
    EXPECT_DOUBLE_EQ(catalogue->answerKeys.head->Qweights[3], 0.25);
    EXPECT_EQ(catalogue->answerKeys.tail->Answers, u"");
    const Scan* sheet = catalogue->instances.head->scans.head;
    EXPECT_EQ(sheet->SID, 1001);
    EXPECT_EQ(sheet->ECode, u"00000000000000000003");
    EXPECT_EQ(sheet->essays.head->Answer, u"3/4");
    EXPECT_EQ(catalogue->instances.head->LastModified, 3000000000u);

    const Exam* own = r.MyExams.head;
    EXPECT_EQ(own->MyType, 4);
    EXPECT_EQ(own->Type, 0);
    EXPECT_EQ(own->GradeID, -56);
    EXPECT_EQ(own->ATTID, 2);
    EXPECT_EQ(own->instances.head->CTS, 4294967295u);
    ASSERT_NE(own->topicMap, nullptr);
    EXPECT_EQ(own->topicMap->firstRoot->ID, 1);
    EXPECT_NE(r.MyExams.tail->topicMap, nullptr);

    EXPECT_EQ(r.MySchools.head->GbID, 5000);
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

} // namespace
} // namespace zembrik
