// The my-school data file: its records and ids, what it refuses, and the
// database it leaves behind.

#include "imports/my_school_file.h"

#include "datagen/datagen.h"
#include "support/temp_dir.h"

#include "model/database_load.h"
#include "model/settings_records.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

std::string Doc(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<ZembrikSchools>" + body + "</ZembrikSchools>";
}

const char* kSchool =
    "<Schools><School><SchoolID>4</SchoolID><Name>Gazi Lisesi</Name><Type>258</Type></School></Schools>";

// Collects the exam ids in list order, so the comparison also checks that the order of the file is
// kept.
std::vector<int> Includes(const Student* s)
{
    std::vector<int> out;
    for (const IncludeEntry* e = s->includes.head; e != nullptr; e = e->next) out.push_back(e->ExamID);
    return out;
}

TEST(MySchoolFile, RecordsIdsAndTheNextIds)
{
    // The records are chosen for their gaps: a class without a school, an unknown element, a class
    // of id 0 and a pupil of id -4. The last two are left out, so two classes and three pupils
    // remain.
    const MySchoolFileRead read = ReadMySchoolXml(Doc(
        std::string("<Schools><School><SchoolID>1</SchoolID><Name>Bir</Name></School>"
                    "<School><SchoolID>2</SchoolID><Name>İki</Name><Unknown>x</Unknown></School></Schools>") +
        "<Classes><Class><ClassID>3</ClassID><ClassName>9-A</ClassName><GradeID>12</GradeID><TeacherID>5</TeacherID>"
        "</Class><Class><ClassID>7</ClassID><SchoolID>2</SchoolID><ClassName>HAZIRLIK-UZUN-AD</ClassName></Class>"
        "<Class><ClassID>0</ClassID></Class></Classes>"
        "<Students><Student><StudentID>120</StudentID><FirstName>Elif</FirstName><LastName>Ak</LastName>"
        "<ClassID>3</ClassID><Include>5,,7</Include><MyENA>1</MyENA><NatID>12345678901</NatID></Student>"
        "<Student><StudentID>900</StudentID><StudentNo>15</StudentNo></Student>"
        "<Student><StudentNo>16</StudentNo><StudentID>901</StudentID><Include></Include></Student>"
        "<Student><StudentID>-4</StudentID></Student></Students>"
        "<Result>1</Result>"));
    ASSERT_EQ(read.result, 1);
    const ListRegistry& r = *read.staged;
    ASSERT_EQ(r.MySchools.count, 2);
    EXPECT_EQ(r.MySchools.head->Name, std::u16string_view(u"Bir"));
    ASSERT_EQ(r.MyClasses.count, 2);
    const Class* first = r.MyClasses.head;
    EXPECT_EQ(first->CID, 3);
    EXPECT_EQ(first->ScID, 1); // no school named: the first
    EXPECT_EQ(first->TcID, 5);
    EXPECT_EQ(first->GradeID, 12);
    EXPECT_EQ(first->next->ScID, 2);
    EXPECT_EQ(first->next->ClassName, std::u16string_view(u"HAZIRLIK-")); // cut to nine characters
    ASSERT_EQ(r.MyStudents.count, 3);
    const Student* elif = r.MyStudents.head;
    EXPECT_EQ(elif->SID, 120);
    EXPECT_EQ(elif->ScID, 1);
    // The empty place between the two commas is kept as 0, whereas an empty Include element,
    // checked further down, gives no entries.
    EXPECT_EQ(Includes(elif), (std::vector<int>{5, 0, 7}));
    EXPECT_EQ(elif->MyENA, 1);
    EXPECT_EQ(elif->NatID, std::u16string_view(u"12345678901"));
    const Student* byNumber = elif->next;
    // StudentID and StudentNo both set SID, and the later element wins. This pupil's 900 is
    // replaced by 15, while the next one has the number first and keeps 901. ZembrikID takes the
    // number in both cases.
    EXPECT_EQ(byNumber->SID, 15); // the number came last
    EXPECT_EQ(byNumber->ZembrikID, 15);
    EXPECT_EQ(byNumber->next->SID, 901); // the id came last
    EXPECT_EQ(byNumber->next->ZembrikID, 16);
    EXPECT_TRUE(Includes(byNumber->next).empty());
    EXPECT_EQ(r.MyTeachers.count, 0);
    // The next id is one above the largest id kept: 7 gives 8 for the classes and 901 gives 902
    // for the pupils. With no teachers at all it is 2.
    EXPECT_EQ(r.NextMyClassId, 8);
    EXPECT_EQ(r.NextMyStudentId, 902);
    EXPECT_EQ(r.NextMyTeacherId, 2);
}

TEST(MySchoolFile, TeachersKeepSchoolZeroAndTheTypeKeepsItsLowByte)
{
    const MySchoolFileRead read = ReadMySchoolXml(
        Doc(std::string(kSchool) + "<Teachers><Teacher><TeacherID>9</TeacherID><FirstName>Ali</FirstName>"
                                   "<DisplayName>Ali Hoca</DisplayName></Teacher></Teachers>"));
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.staged->MySchools.head->Type, 2);
    ASSERT_NE(read.staged->MyTeachers.head, nullptr);
    // A teacher without a school stays at 0, unlike a class or a pupil, which gets the first
    // school.
    EXPECT_EQ(read.staged->MyTeachers.head->ScID, 0);
    EXPECT_EQ(read.staged->MyTeachers.head->DName, std::u16string_view(u"Ali Hoca"));
    EXPECT_EQ(read.staged->NextMyTeacherId, 10);
}

TEST(MySchoolFile, RefusedFilesSayWhyAndWhere)
{
    // A line of 0 and an empty element mean that the problem has no single place in the file, as
    // with a missing school or repeated ids.
    struct Case {
        const char* what;
        std::string text;
        int result;
        MySchoolFileProblem problem;
        int line;
        const char* element;
    };
    const Case cases[] = {
        {"not xml", "<ZembrikSchools>\n<Schools>\n</ZembrikSchools>", 3, MySchoolFileProblem::NotXml, 2, ""},
        {"other root", "<?xml version=\"1.0\"?>\n<ZembrikData/>", 2, MySchoolFileProblem::WrongRoot, 2, ""},
        {"result first", Doc(std::string("\n<Result>0</Result>") + kSchool), 2, MySchoolFileProblem::ResultFirst, 3,
         ""},
        {"no school", Doc("<Schools><School><SchoolID>0</SchoolID></School></Schools>"), 2,
         MySchoolFileProblem::NoSchool, 0, ""},
        {"empty number", Doc(std::string(kSchool) + "\n<Classes><Class><ClassID></ClassID></Class></Classes>"), 3,
         MySchoolFileProblem::NotWhole, 3, "ClassID"},
        {"number and letters",
         Doc(std::string(kSchool) + "\n\n<Students><Student><StudentNo>12a</StudentNo>"
                                    "</Student></Students>"),
         3, MySchoolFileProblem::NotWhole, 4, "StudentNo"},
        {"school id too large", Doc("<Schools><School><SchoolID>99999999999</SchoolID></School></Schools>"), 3,
         MySchoolFileProblem::NotWhole, 2, "SchoolID"},
        {"last id",
         Doc(std::string(kSchool) + "<Teachers><Teacher><TeacherID>2147483647</TeacherID></Teacher>"
                                    "</Teachers>"),
         3, MySchoolFileProblem::IdTooLarge, 2, "TeacherID"},
        // StudentNo sets the id as well: two pupils of id 15, whose sheets
        // could not be told apart.
        {"one id for two pupils",
         Doc(std::string(kSchool) + "<Students><Student><StudentID>15</StudentID></Student>"
                                    "<Student><StudentID>900</StudentID><StudentNo>15</StudentNo></Student>"
                                    "<Student><StudentID>16</StudentID></Student></Students>"),
         3, MySchoolFileProblem::RepeatedIds, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MySchoolFileRead read = ReadMySchoolXml(c.text);
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.line, c.line);
        EXPECT_EQ(read.element, c.element);
        // A refused file hands over no lists at all, not even the records read before the problem.
        EXPECT_EQ(read.staged, nullptr);
        EXPECT_EQ(read.repeatedIds,
                  c.problem == MySchoolFileProblem::RepeatedIds ? std::vector<int>{15} : std::vector<int>{});
    }
    EXPECT_EQ(ReadMySchoolFile("no_such_file.xml").problem, MySchoolFileProblem::Unreadable);
}

// Each test gets its own temporary folder and a live registry filled with generated data.
// Adjustments is shared by the whole program, so the switch is cleared before and after each test;
// otherwise the test that turns it on would change the ones that follow.
class MySchoolAdoptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Adjustments.UseMySchoolInfo = 0;
        fs::create_directories(work.path() / "db");
        fs::create_directories(work.path() / "backup");
        datagen::Generate(live, {datagen::Preset::Demo, 1});
        // The adoption tests expect these lists to end up empty, which would prove nothing if they
        // had started that way.
        ASSERT_GT(live.Exams.count, 0);
        ASSERT_GT(live.Schools.count, 0);
    }
    void TearDown() override { Adjustments.UseMySchoolInfo = 0; }
    // One school, class 3 and pupil 40 without any teacher, so the next ids after adoption are 4,
    // 41 and 2.
    MySchoolFileRead Read()
    {
        return ReadMySchoolXml(Doc(std::string(kSchool) +
                                   "<Classes><Class><ClassID>3</ClassID><ClassName>5A</ClassName></Class></Classes>"
                                   "<Students><Student><StudentID>40</StudentID><FirstName>Ece</FirstName>"
                                   "<ClassID>3</ClassID></Student></Students>"));
    }
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 give the 202612 at the start of
    // the stamp in the backup's name. A fixed time keeps that name predictable.
    std::tm When()
    {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mon = 11;
        t.tm_mday = 13;
        t.tm_hour = 9;
        return t;
    }
    test::TempWorkDir work;
    ListRegistry live;
};

TEST_F(MySchoolAdoptionTest, TheOldDatabaseIsBackedUpThenReplacedAndWritten)
{
    MySchoolFileRead read = Read();
    ASSERT_EQ(read.result, 1);
    // Counted now, because the adoption empties the list that the backup is compared with later.
    const int exams = live.Exams.count;
    bool freedAfterBackup = false;
    const MySchoolAdoption done = AdoptMySchoolFile(
        live, read, work.path() / "backup", work.path() / "db", When(), DefaultStoreSecrets(), {}, [&] {
            // The callback must run after the backup is on disk and before the live lists are
            // emptied. The flag stays false if either condition fails, or if the callback is not
            // called at all.
            freedAfterBackup =
                fs::exists(work.path() / "backup" / "ZembrikData_20261213_090000.xml") && live.Exams.count == exams;
        });
    ASSERT_EQ(done.outcome, MySchoolAdoption::Outcome::Adopted);
    EXPECT_TRUE(freedAfterBackup);
    EXPECT_EQ(done.backupPath.filename(), "ZembrikData_20261213_090000.xml");

    // The backup holds the exams that are gone.
    ListRegistry old;
    // The backup is read into a registry of its own, which shows that the file can be loaded and
    // not merely that it exists.
    ASSERT_TRUE(ReadDatabaseXml(old, done.backupPath, DefaultStoreSecrets(), {}).ok);
    EXPECT_EQ(old.Exams.count, exams);

    EXPECT_EQ(live.Exams.count, 0);
    EXPECT_EQ(live.MyExams.count, 0);
    // With the switch off, the active school and pupil lists are not tied to the new school, so
    // they end up empty while MySchools holds the record.
    EXPECT_EQ(live.Schools.count, 0);
    EXPECT_EQ(live.Students.count, 0);
    EXPECT_EQ(live.NextMyExamId, 1);
    EXPECT_EQ(live.NextMyClassId, 4);
    EXPECT_EQ(live.NextMyStudentId, 41);
    EXPECT_EQ(live.NextMyTeacherId, 2);
    ASSERT_EQ(live.MySchools.count, 1);
    EXPECT_EQ(live.MySchools.head->Name, std::u16string_view(u"Gazi Lisesi"));

    // Reading the database file again checks what was written to disk, apart from what the live
    // registry holds.
    ListRegistry written;
    ASSERT_TRUE(ReadDatabaseXml(written, done.databasePath, DefaultStoreSecrets(), {}).ok);
    EXPECT_EQ(written.Exams.count, 0);
    ASSERT_EQ(written.MyStudents.count, 1);
    EXPECT_EQ(written.MyStudents.head->SID, 40);
    EXPECT_EQ(written.MyClasses.head->ClassName, std::u16string_view(u"5A"));
}

TEST_F(MySchoolAdoptionTest, WithTheSwitchOnTheActiveRosterIsTheNewSchool)
{
    Adjustments.UseMySchoolInfo = 1;
    // Ties the active lists to the my-school lists before the adoption. The adoption has to tie
    // them again, because it replaces the very records they point to.
    AliasMySchoolLists(live);
    MySchoolFileRead read = Read();
    const MySchoolAdoption done =
        AdoptMySchoolFile(live, read, work.path() / "backup", work.path() / "db", When(), DefaultStoreSecrets(), {});
    ASSERT_EQ(done.outcome, MySchoolAdoption::Outcome::Adopted);
    // The heads are compared as pointers: both lists must share the same records, not hold equal
    // copies.
    EXPECT_EQ(live.Schools.head, live.MySchools.head);
    EXPECT_EQ(live.Students.head, live.MyStudents.head);
    EXPECT_EQ(live.Students.count, 1);
}

TEST_F(MySchoolAdoptionTest, WithoutItsBackupNothingIsReplaced)
{
    // The temporary stream closes at the end of the statement and leaves an ordinary file. Used as
    // the backup folder, that path cannot hold a file, so the backup is bound to fail.
    std::ofstream(work.path() / "blocked") << "a file where the folder should be";
    MySchoolFileRead read = Read();
    const int exams = live.Exams.count;
    // The old record's address is kept, so the check below can tell an untouched list from one
    // rebuilt with equal contents. Reading its name afterwards relies on the record not having
    // been freed.
    const School* own = live.MySchools.head;
    bool freed = false;
    const MySchoolAdoption done = AdoptMySchoolFile(live, read, work.path() / "blocked", work.path() / "db", When(),
                                                    DefaultStoreSecrets(), {}, [&] { freed = true; });
    EXPECT_EQ(done.outcome, MySchoolAdoption::Outcome::BackupFailed);
    // The callback belongs to the replacement, so a failed backup must end the adoption before it
    // is called.
    EXPECT_FALSE(freed);
    EXPECT_EQ(live.Exams.count, exams);
    EXPECT_EQ(live.MySchools.head, own);
    EXPECT_NE(own->Name, std::u16string_view(u"Gazi Lisesi"));
    // The database file is written after the backup, so a failure there leaves the db folder
    // without one.
    EXPECT_FALSE(fs::exists(work.path() / "db" / "ZembrikData.xml"));
}

} // namespace
} // namespace zembrik
