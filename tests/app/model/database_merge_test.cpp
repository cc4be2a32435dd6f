/*
 * Checks what merging a database file into a registry replaces, adds and leaves alone. A test puts
 * XML into merge.xml, either enciphered from a short body or saved from a full database, merges it
 * and then compares counts, pointers and values. Merge reads whatever merge.xml holds at that
 * moment, so the file has to be written before the call. The fixture fixes the merge time and
 * resets the global Adjustments, which the merge also obeys.
 */
#include "db_test_support.h"

#include "model/settings_records.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::ReadBytes;
using test::StatusLog;
using test::WriteBytes;

// Differs from the 12 that the test files carry as LastModified, so an assertion can tell a
// stamped instance from one that took the file's time.
constexpr std::uint32_t kMergeTime = 1800000000u;

class DatabaseMergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Adjustments is global: a UseMySchoolInfo left at 1 would make the next test's plain
        // lists follow the own ones.
        Adjustments = {};
        options.now = kMergeTime;
    }
    void TearDown() override { Adjustments = {}; }

    // Puts body inside the root element as it stands, so it has to be well formed already.
    // Encipher then works on the {E:...} marks with the database key. A second call replaces the
    // first file.
    void WriteDb(const std::string& body)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ZembrikDB>\n" + body + "</ZembrikDB>\n";
        WriteBytes("merge.xml", test::Encipher(text, secrets.databaseKeyText()));
    }

    StoreResult Merge(ListRegistry& into) { return MergeDatabaseXml(into, "merge.xml", secrets, log.sink(), options); }

    test::TempWorkDir dir;
    StoreSecrets secrets = DefaultStoreSecrets();
    StatusLog log;
    DatabaseReadOptions options;
};

// The present exam 41 of the full database with instance 5 (sheets 1001, 1002).
std::string ExamFortyOne(const std::string& inside)
{
    // The id matches the exam that BuildFullDatabase creates, so a merge meets a present exam and
    // not a new one.
    return "<Exams><Exam><EID>{E:41}</EID>" + inside + "</Exam></Exams>\n";
}

TEST_F(DatabaseMergeTest, MergingAFileIntoItselfChangesNothing)
{
    ListRegistry r;
    test::BuildFullDatabase(r);
    ASSERT_TRUE(SaveDatabaseXml(r, "merge.xml", secrets, log.sink()));
    const std::string counts = test::DescribeCounts(r);

    // Equal counts would miss a changed value, so the lists are saved again and compared byte for
    // byte. An instance wrongly stamped with the merge time would show there too.
    ASSERT_TRUE(Merge(r));
    EXPECT_EQ(test::DescribeCounts(r), counts);
    ASSERT_TRUE(SaveDatabaseXml(r, "after.xml", secrets, log.sink()));
    EXPECT_EQ(ReadBytes("after.xml"), ReadBytes("merge.xml"));
}

TEST_F(DatabaseMergeTest, APresentExamTakesTheFilesValuesAndGainsNewInstances)
{
    ListRegistry r;
    test::BuildFullDatabase(r);
    // Kept to show that the merge updates the exam in place: pointers held elsewhere stay valid.
    Exam* present = r.Exams.head;
    WriteDb(ExamFortyOne("<ExamName>Yeni ad</ExamName>"
                         "<AnswerKey><Set>1</Set><Len>1</Len><Answers>{E:A}</Answers></AnswerKey>"
                         "<AnswerKey><Set>2</Set><Len>1</Len><Answers></Answers></AnswerKey>"
                         "<Section><SectionID>9</SectionID><NumQS>1</NumQS></Section>"
                         "<ExamInstance><InstanceID>6</InstanceID><Scan><SID>{E:7}</SID><Set>4</Set></Scan>"
                         "</ExamInstance>"));
    ASSERT_TRUE(Merge(r));
    EXPECT_EQ(r.Exams.count, 1);
    EXPECT_EQ(r.Exams.head, present);
    EXPECT_EQ(present->ExamName, u"Yeni ad");
    EXPECT_EQ(present->answerKeys.count, 3);
    EXPECT_EQ(present->sections.count, 2);
    ASSERT_EQ(present->instances.count, 2);
    // New instances go to the end of the list, after the present instance 5. This one has no
    // LastModified in the file and gets options.now.
    const ExamInstance* added = present->instances.tail;
    EXPECT_EQ(added->InstanceID, 6);
    EXPECT_EQ(added->scans.head->Set, 4); // as read, though the exam has three keys
    EXPECT_EQ(added->LastModified, kMergeTime);
}

TEST_F(DatabaseMergeTest, APresentInstanceGainsOnlyTheSheetsOfNewStudents)
{
    ListRegistry r;
    test::BuildFullDatabase(r);
    ExamInstance* instance = r.Exams.head->instances.head;
    Scan* kept = instance->scans.head;
    // Student 1001 already has a sheet, so the file's XXXX is ignored. Only 3001 and 3002 are new,
    // which takes the count from 2 to 4, and the added sheets make the instance count as changed
    // now.
    WriteDb(ExamFortyOne("<ExamInstance><InstanceID>5</InstanceID><LastModified>12</LastModified>"
                         "<Scan><SID>{E:1001}</SID><Answers>XXXX</Answers></Scan>"
                         "<Scan><SID>{E:3001}</SID></Scan><Scan><SID>{E:3002}</SID></Scan></ExamInstance>"));
    ASSERT_TRUE(Merge(r));
    EXPECT_EQ(instance->scans.count, 4);
    EXPECT_EQ(instance->scans.head, kept);
    EXPECT_EQ(kept->Answers, u"AB_D");
    EXPECT_EQ(instance->LastModified, kMergeTime);

    // This time no sheet is new, so the instance takes the file's LastModified, 12, even though
    // that is earlier than the time it holds.
    WriteDb(ExamFortyOne("<ExamInstance><InstanceID>5</InstanceID><LastModified>12</LastModified>"
                         "<Scan><SID>{E:1001}</SID></Scan></ExamInstance>"));
    ASSERT_TRUE(Merge(r));
    EXPECT_EQ(instance->scans.count, 4);
    EXPECT_EQ(instance->LastModified, 12u);
}

TEST_F(DatabaseMergeTest, NewItemsAreMatchedAgainstEachOther)
{
    ListRegistry r;
    // The registry starts empty, so the duplicates here can only be found by comparing the file's
    // items with each other. Of two schools with id 5 the first wins.
    WriteDb("<Schools><School><ScID>{E:5}</ScID><Name>first</Name></School>"
            "<School><ScID>{E:5}</ScID><Name>second</Name></School></Schools>\n"
            "<MySchools><School><ScID>{E:6}</ScID></School><School><ScID>{E:6}</ScID></School></MySchools>\n"
            "<Exams><Exam><EID>{E:0}</EID><ExamInstance><InstanceID>1</InstanceID><Scan><SID>{E:1}</SID></Scan>"
            "</ExamInstance></Exam>"
            "<Exam><EID>{E:2}</EID><AnswerKey><Set>1</Set><Len>1</Len><Answers>{E:A}</Answers></AnswerKey>"
            "<AnswerKey><Set>2</Set><Len>1</Len><Answers>{E:B}</Answers></AnswerKey>"
            "<ExamInstance><InstanceID>1</InstanceID><Scan><SID>{E:1}</SID><Set>4</Set></Scan></ExamInstance>"
            "</Exam></Exams>\n"
            "<MyExams><Exam><EID>{E:3}</EID><AnswerKey><Set>1</Set><Len>2</Len><Answers></Answers></AnswerKey>"
            "</Exam></MyExams>\n");
    ASSERT_TRUE(Merge(r));
    ASSERT_EQ(r.Schools.count, 1);
    EXPECT_EQ(r.Schools.head->Name, u"first");
    EXPECT_EQ(r.MySchools.count, 1);
    // Only exam 2 gets in: the exam with id 0 is left out together with its instance.
    ASSERT_EQ(r.Exams.count, 1);
    EXPECT_EQ(r.Exams.head->instances.head->scans.head->Set, 4); // as read: no key of its own
    EXPECT_TRUE(r.MyExams.head->answerKeys.head->Answers.empty());
    // One past the highest own exam id in the file, 3 + 1.
    EXPECT_EQ(r.NextMyExamId, 4);
}

TEST_F(DatabaseMergeTest, NextFreeIdsMovePastTheFilesIdsButNeverBack)
{
    ListRegistry r;
    // Already above the file's exam id: 4 + 1 is 5, so 10 stays. The class counter does move, from
    // 1 to 7 + 1 = 8.
    r.NextMyExamId = 10;
    r.NextMyClassId = 1;
    r.NextMyStudentId = 1;
    r.NextMyTeacherId = 1;
    WriteDb("<MyClasses><Class><CID>{E:7}</CID></Class></MyClasses>\n"
            "<MyExams><Exam><EID>{E:4}</EID></Exam></MyExams>\n");
    ASSERT_TRUE(Merge(r));
    EXPECT_EQ(r.NextMyExamId, 10);
    EXPECT_EQ(r.NextMyClassId, 8);
    EXPECT_EQ(r.NextMyStudentId, 1);

    // A root without any lists is still a valid file, and merging it must not set the counters
    // back.
    WriteDb("");
    ASSERT_TRUE(Merge(r));
    EXPECT_EQ(r.NextMyClassId, 8);
}

TEST_F(DatabaseMergeTest, WithOwnSchoolInfoThePlainRosterItemsStayOut)
{
    Adjustments.UseMySchoolInfo = 1;
    ListRegistry r;
    School* own = NewSchool();
    own->ScID = 1;
    AppendMySchool(r, own);
    WriteDb("<Schools><School><ScID>{E:2}</ScID></School></Schools>\n"
            "<MySchools><School><ScID>{E:3}</ScID></School></MySchools>\n");
    ASSERT_TRUE(Merge(r));
    EXPECT_EQ(r.MySchools.count, 2);
    // The plain list shares its nodes with the own list here. Both hold school 1 and the file's
    // own school 3, while the file's plain school 2 is dropped.
    EXPECT_EQ(r.Schools.head, r.MySchools.head);
    EXPECT_EQ(r.Schools.count, 2);
    EXPECT_EQ(FindMySchool(r, 2), nullptr);
}

TEST_F(DatabaseMergeTest, AFailureAnywhereInTheFileChangesNothing)
{
    ListRegistry r;
    test::BuildFullDatabase(r);
    std::string sheets;
    for (int sid = 3001; sid <= 3009; ++sid) sheets += "<Scan><SID>{E:" + std::to_string(sid) + "}</SID></Scan>";
    // The new school, the new exam name and nine good sheets all come before the bad Set of sheet
    // 3010. A merge that changed the lists while still reading would leave some of them behind.
    WriteDb("<Schools><School><ScID>{E:77}</ScID></School></Schools>\n" +
            ExamFortyOne("<ExamName>changed</ExamName><ExamInstance><InstanceID>9</InstanceID>" + sheets +
                         "<Scan><SID>{E:3010}</SID><Set>x</Set></Scan></ExamInstance>"));
    const std::string counts = test::DescribeCounts(r);

    StoreResult result = Merge(r);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("<Set>"), std::string::npos);
    EXPECT_EQ(test::DescribeCounts(r), counts);
    EXPECT_EQ(r.Exams.head->ExamName, u"Deneme MAT-FEN 1");
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, kDatabaseReadFailedText);

    // A file of no bytes is a failure as well, unlike the empty root element that merges without
    // effect.
    WriteBytes("merge.xml", "");
    EXPECT_FALSE(Merge(r));
    EXPECT_EQ(test::DescribeCounts(r), counts);
}

} // namespace
} // namespace zembrik
