/*
 * Checks loading through round trips, small hand-written files and refusals. A test saves a
 * registry built in memory, or has WriteDb encipher the marked values of a body into db.xml, then
 * loads the file into a ListRegistry and looks at records, next free ids and messages. WriteDb and
 * Load share one file name and one set of secrets, so a test has to write before it loads. Refused
 * or declined loads are judged by comparing DescribeCounts of a filled registry before and after.
 * The global Adjustments changes what a load does and is therefore reset around each test.
 */
#include "db_test_support.h"

#include "model/settings_records.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

namespace zembrik {
namespace {

using test::ReadBytes;
using test::StatusLog;
using test::WriteBytes;

// Each test gets its own object, so files, secrets and messages do not pass from one test to the
// next. Tests that loop over several cases share one log, however, and must clear it themselves
// before they count messages.
class DatabaseLoadTest : public ::testing::Test {
protected:
    // UseMySchoolInfo, which one test here turns on, makes the plain lists share the own ones;
    // left set, it would change the results of later tests.
    void SetUp() override { Adjustments = {}; }
    void TearDown() override { Adjustments = {}; }

    // A file around `body`, its "{E:...}" values enciphered in order.
    void WriteDb(const std::string& body, const char* root = "ZembrikDB")
    {
        // The body goes in as it is, without escaping, so a test can give the reader a bare "&", a
        // control character or an unknown element.
        std::string text =
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<") + root + ">\n" + body + "</" + root + ">\n";
        // Enciphered as one text, because each value's cipher depends on the enciphered values
        // before it.
        WriteBytes("db.xml", test::Encipher(text, secrets.databaseKeyText()));
    }

    // Reads the db.xml written last. The options default to no topic map builder and no question
    // before the replacing; a test that needs either passes its own.
    StoreResult Load(ListRegistry& into, const DatabaseReadOptions& options = {})
    {
        return ReadDatabaseXml(into, "db.xml", secrets, log.sink(), options);
    }

    // First of the members, so it outlives the others when the object is destroyed.
    test::TempWorkDir dir;
    StoreSecrets secrets = DefaultStoreSecrets();
    StatusLog log;
};

// Two equal saves show that the load kept what the writer puts out. They do not show a value that
// goes wrong in the same way both times, so single values are checked as well.
TEST_F(DatabaseLoadTest, SaveLoadSaveGivesTheSameBytes)
{
    ListRegistry original;
    test::BuildFullDatabase(original);
    ASSERT_TRUE(SaveDatabaseXml(original, "first.xml", secrets, log.sink()));

    ListRegistry loaded;
    ASSERT_TRUE(ReadDatabaseXml(loaded, "first.xml", secrets, log.sink()));
    ASSERT_TRUE(SaveDatabaseXml(loaded, "second.xml", secrets, log.sink()));
    EXPECT_EQ(ReadBytes("first.xml"), ReadBytes("second.xml"));
    EXPECT_TRUE(log.messages.empty());
    // National ids and results are for this account alone.
    EXPECT_EQ(std::filesystem::status("first.xml").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A few values that only survive when reading decodes what writing escaped.
    EXPECT_EQ(loaded.Schools.head->Name, u"Ali & Veli <A> Lisesi");
    // 200 wraps to -56 in the signed 8-bit field and must still be saved as it was read.
    EXPECT_EQ(loaded.Schools.head->Type, static_cast<std::int8_t>(200));
    // Spaces at both ends belong to the name and are not trimmed.
    EXPECT_EQ(loaded.Schools.head->next->Name, u"  Boşluklu  ");
    EXPECT_EQ(loaded.Teachers.head->DName, u"   ");
    EXPECT_EQ(loaded.MySchools.head->Name, u"Benim Okulum\r\nKampüs\t2");
    EXPECT_EQ(loaded.MyExams.head->ExamName, u"Benim <sınavım>");
    // The top of the unsigned 32-bit range; reading it as a signed number would fail or change it.
    EXPECT_EQ(loaded.MyExams.head->instances.head->CTS, 4294967295u);
    EXPECT_EQ(loaded.Exams.head->instances.head->LastModified, 3000000000u);
    EXPECT_EQ(loaded.Exams.head->instances.head->scans.head->essays.count, 1);
    EXPECT_EQ(loaded.MyStudents.head->MyENA, 1);
    EXPECT_EQ(loaded.Exams.head->MHavremontEID, 7001);
    EXPECT_EQ(loaded.NextMyExamId, 9);
    // The counters follow from the highest own id of each kind: the last own student is 2002, so
    // the next is 2003.
    EXPECT_EQ(loaded.NextMyStudentId, 2003);
}

// Booklet A holds more topic values than its length, and booklet B's order
// points past that length: the saves after each load must agree.
TEST_F(DatabaseLoadTest, KeyValuesPastTheLengthDoNotChangeOnResave)
{
    const std::string fixture = std::string(ZEMBRIK_FIXTURES_DIR) + "/model/booklet_topics_past_length.xml";
    ListRegistry first;
    // The first load may bring the fixture's odd keys into a settled form, so the fixture itself
    // is not compared; the two saves made after loads are.
    ASSERT_TRUE(ReadDatabaseXml(first, fixture, secrets, log.sink()));
    ASSERT_TRUE(SaveDatabaseXml(first, "first.xml", secrets, log.sink()));
    ListRegistry second;
    ASSERT_TRUE(ReadDatabaseXml(second, "first.xml", secrets, log.sink()));
    ASSERT_TRUE(SaveDatabaseXml(second, "second.xml", secrets, log.sink()));
    EXPECT_EQ(ReadBytes("first.xml"), ReadBytes("second.xml"));

    const Exam* exam = first.Exams.head;
    ASSERT_NE(exam, nullptr);
    // Two keys are needed before the code below follows a.next without a null test.
    ASSERT_EQ(exam->answerKeys.count, 2);
    const AnswerKey& a = *exam->answerKeys.head;
    const AnswerKey& b = *a.next;
    // The first four entries are compared, not just those within the key's length, since values
    // past the length are the point here. 101 stands first in booklet A and third in booklet B.
    EXPECT_EQ(std::vector<int>(a.Topics, a.Topics + 4), (std::vector<int>{101, 1, 0, 0}));
    EXPECT_EQ(std::vector<int>(b.Topics, b.Topics + 4), (std::vector<int>{0, 1, 101, 0}));
}

// Own teachers of one name and own classes of one grade and name keep the
// file's order, and a name with a character the file cannot carry sorts as
// it will be saved, so each load and save gives the same file.
TEST_F(DatabaseLoadTest, SortedOwnRecordsKeepTheirOrderAcrossLoadsAndSaves)
{
    // Classes 1 and 2 are equal in grade and name, teachers 4 and 5 in name, so only their ids
    // show a swap. In "\x01hmet" the escape ends before the "h", which is no hex digit; a letter
    // from a to f there would become part of the escape.
    WriteDb("<MyClasses><Class><CID>{E:1}</CID><ClassName>9-A</ClassName><GradeID>{E:12}</GradeID></Class>"
            "<Class><CID>{E:2}</CID><ClassName>9-A</ClassName><GradeID>{E:12}</GradeID></Class></MyClasses>\n"
            "<MyTeachers><Teacher><TcID>{E:3}</TcID><Name>\x01hmet</Name></Teacher>"
            "<Teacher><TcID>{E:4}</TcID><Name>Zehra</Name><CID>{E:1}</CID></Teacher>"
            "<Teacher><TcID>{E:5}</TcID><Name>Zehra</Name><CID>{E:2}</CID></Teacher></MyTeachers>\n");
    ListRegistry first;
    ASSERT_TRUE(Load(first));
    std::vector<int> teachers, classes;
    // Only the two teachers of one name are collected, so the check does not depend on where
    // teacher 3 is sorted.
    for (const Teacher* t = first.MyTeachers.head; t != nullptr; t = t->next)
        if (t->Name == std::u16string_view(u"Zehra")) teachers.push_back(t->TcID);
    for (const Class* c = first.MyClasses.head; c != nullptr; c = c->next) classes.push_back(c->CID);
    // An insert that put an equal record in front of the earlier one would give 5, 4 here and turn
    // the pair round again at the next load.
    EXPECT_EQ(teachers, (std::vector<int>{4, 5}));
    EXPECT_EQ(classes, (std::vector<int>{1, 2}));
    ASSERT_NE(FindMyTeacher(first, 3), nullptr);
    // XML 1.0 does not allow the character U+0001, so the load already holds U+FFFD in its place.
    // Sorting therefore sees the same name before and after a save.
    EXPECT_EQ(FindMyTeacher(first, 3)->Name, std::u16string_view(u"\uFFFDhmet"));

    // The first save comes from a registry sorted out of the hand-written file, the second from
    // one sorted out of a saved file; equal bytes show that the order has settled.
    ASSERT_TRUE(SaveDatabaseXml(first, "first.xml", secrets, log.sink()));
    ListRegistry second;
    ASSERT_TRUE(ReadDatabaseXml(second, "first.xml", secrets, log.sink()));
    ASSERT_TRUE(SaveDatabaseXml(second, "second.xml", secrets, log.sink()));
    EXPECT_EQ(ReadBytes("first.xml"), ReadBytes("second.xml"));
}

TEST_F(DatabaseLoadTest, LongIncludeListsSurviveARoundTrip)
{
    ListRegistry original;
    School* s = NewSchool();
    s->ScID = 1;
    AppendSchool(original, s);
    Student* st = NewStudent();
    st->SID = 1;
    // Joined with commas, the ids 1 to 6000 take 22893 digits and 5999 commas, 28892 characters in
    // a single value, so a fixed buffer or a length limit on the way would show.
    for (int id = 1; id <= 6000; ++id) {
        IncludeEntry* e = NewIncludeEntry();
        e->ExamID = id;
        AppendIncludeEntry(st, e);
    }
    AppendStudent(original, st);
    ASSERT_TRUE(SaveDatabaseXml(original, "db.xml", secrets, log.sink()));
    ListRegistry loaded;
    ASSERT_TRUE(Load(loaded));
    ASSERT_EQ(loaded.Students.head->includes.count, 6000);
    // The count alone would not notice a damaged end of the list, so the last id is checked too.
    EXPECT_EQ(loaded.Students.head->includes.tail->ExamID, 6000);
}

// An exam may have 200 questions: its key and its sheets keep the 200th.
TEST_F(DatabaseLoadTest, KeysAndSheetsOfTheLongestExamSurviveARoundTrip)
{
    ListRegistry original;
    Exam* exam = NewExam();
    exam->EID = 1;
    AnswerKey* key = NewAnswerKey();
    key->Set = 1;
    // The length has to be set along with the letters: a key with a length of 0 is dropped on
    // loading.
    key->Len = kMaxKeyQuestions;
    // The last letter differs from all before it, so a text cut by one or shifted by one does not
    // compare equal.
    const std::u16string letters = std::u16string(kMaxKeyQuestions - 1, u'A') + u"E";
    key->Answers = letters;
    AppendAnswerKey(exam, key);
    ExamInstance* instance = NewExamInstance();
    // An instance with an id below 1 would be dropped on loading, and its sheet with it.
    instance->InstanceID = 1;
    Scan* sheet = NewScan();
    sheet->SID = 1;
    sheet->Answers = letters;
    AppendScan(instance, sheet);
    AppendExamInstance(exam, instance);
    AppendExam(original, exam);
    ASSERT_TRUE(SaveDatabaseXml(original, "db.xml", secrets, log.sink()));
    ListRegistry loaded;
    ASSERT_TRUE(Load(loaded));
    ASSERT_NE(loaded.Exams.head, nullptr);
    EXPECT_EQ(loaded.Exams.head->answerKeys.head->Answers.view(), letters);
    EXPECT_EQ(loaded.Exams.head->instances.head->scans.head->Answers.view(), letters);
}

// Earlier versions keyed the first question of a later section as the
// previous section's NumQS + 1; a load moves such items, and the sheets'
// fill-in answers, to today's key, and a second save writes what the first
// load gave.
TEST_F(DatabaseLoadTest, ItemsOfEarlierFilesLoadAtTheirQuestion)
{
    ListRegistry original;
    Exam* exam = NewExam();
    exam->EID = 1;
    // Three sections of two questions each: questions 1 and 2, 3 and 4, 5 and 6. Question 3 is
    // thus the first of section 2 and question 5 the first of section 3.
    for (int id : {1, 2, 3}) {
        Section* section = NewSection();
        section->SectionID = id;
        section->NumQS = 2;
        AppendSection(exam, section);
    }
    AnswerKey* key = NewAnswerKey();
    key->Set = 1;
    key->Len = 6;
    // The characters at questions 3 and 5 differ from the others; these are the two questions the
    // fill-in and the essay item below belong to.
    key->Answers = u"AA1A3A";
    AppendAnswerKey(exam, key);
    // Makes a new record at each call, as the exam's list and the sheet's list each need one of
    // their own.
    auto fib = [](int section, int index) {
        Fib* f = NewFib();
        f->Section = section;
        f->Index = index;
        f->Type = 1;
        f->Answer = u"42";
        return f;
    };
    // The earlier key of question 3: section 1 has 2 questions, so 2 + 1 = 3 is written as its
    // index. After the load it is section 2, index 1.
    AppendFibQuestion(exam, fib(1, 3));
    Essay* essay = NewEssay();
    essay->Section = 2;
    // Index 3 of section 2 in the same way means question 5, and loads as section 3, index 1.
    essay->Index = 3;
    essay->Answer = u"100,75,50,25,0";
    AppendEssayQuestion(exam, essay);
    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = 1;
    Scan* sheet = NewScan();
    sheet->SID = 1;
    sheet->Answers = u"AA_AAA";
    // The sheet's answer carries the same earlier key as the question; if only one of the two
    // moved, they would no longer match.
    AppendScanFib(sheet, fib(1, 3));
    AppendScan(instance, sheet);
    AppendExamInstance(exam, instance);
    AppendExam(original, exam);
    ASSERT_TRUE(SaveDatabaseXml(original, "db.xml", secrets, log.sink()));

    ListRegistry loaded;
    ASSERT_TRUE(Load(loaded));
    const Exam* back = loaded.Exams.head;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->fibs.head->Section, 2);
    EXPECT_EQ(back->fibs.head->Index, 1);
    EXPECT_EQ(back->essays.head->Section, 3);
    EXPECT_EQ(back->essays.head->Index, 1);
    const Fib* answer = back->instances.head->scans.head->fibs.head;
    EXPECT_EQ(answer->Section, 2);
    EXPECT_EQ(answer->Index, 1);

    // An item already moved is within its section, index 1 of 2, and must stay there: moving it
    // again at the next load would make the third file differ from the second.
    ASSERT_TRUE(SaveDatabaseXml(loaded, "second.xml", secrets, log.sink()));
    ListRegistry again;
    ASSERT_TRUE(ReadDatabaseXml(again, "second.xml", secrets, log.sink()));
    ASSERT_TRUE(SaveDatabaseXml(again, "third.xml", secrets, log.sink()));
    EXPECT_EQ(ReadBytes("second.xml"), ReadBytes("third.xml"));
}

TEST_F(DatabaseLoadTest, TheFirstOwnRecordsOfANewDatabaseSurviveASave)
{
    ListRegistry fresh;
    Exam* exam = NewExam();
    // Takes the counter's value and then raises it, so the first own exam gets id 1 and the next
    // free id is 2.
    exam->EID = fresh.NextMyExamId++;
    exam->ExamName.setUtf8("İlk sınav");
    AppendMyExam(fresh, exam);
    Class* cls = NewClass();
    cls->CID = fresh.NextMyClassId++;
    cls->ClassName.setUtf8("9-A");
    // The class gets its id before it goes into the sorted list, in the same way a new record is
    // made in use.
    InsertMyClassSorted(fresh, cls);
    ASSERT_TRUE(SaveDatabaseXml(fresh, "db.xml", secrets, log.sink()));

    ListRegistry loaded;
    ASSERT_TRUE(Load(loaded));
    // The counts matter here: a load without own records also sets the next ids to 2, so the
    // checks of the counters below would pass even if both records were lost.
    ASSERT_EQ(loaded.MyExams.count, 1);
    EXPECT_EQ(loaded.MyExams.head->ExamName, u"İlk sınav");
    ASSERT_EQ(loaded.MyClasses.count, 1);
    EXPECT_EQ(loaded.MyClasses.head->ClassName, u"9-A");
    EXPECT_EQ(loaded.NextMyExamId, 2);
    EXPECT_EQ(loaded.NextMyClassId, 2);
}

// The largest own id leaves no next id: such a file is refused, by the load
// and by the merge, and the database stays as it was.
TEST_F(DatabaseLoadTest, AnOwnIdWithNoRoomForTheNextIdIsRefused)
{
    // One row for each kind of own record: its name for the trace, a function that puts an id into
    // a minimal file, and the counter that id raises. The lambdas capture nothing, so they convert
    // to plain function pointers.
    struct Case {
        const char* name;
        std::string (*body)(const std::string& id);
        // A pointer to member lets the same loop read a different counter in each row, as
        // live.*c.next.
        int ListRegistry::*next;
    } cases[] = {
        {"own exam",
         [](const std::string& id) { return "<MyExams><Exam><EID>{E:" + id + "}</EID></Exam></MyExams>\n"; },
         &ListRegistry::NextMyExamId},
        {"own class",
         [](const std::string& id) { return "<MyClasses><Class><CID>{E:" + id + "}</CID></Class></MyClasses>\n"; },
         &ListRegistry::NextMyClassId},
        {"own student",
         [](const std::string& id) {
             return "<MyStudents><Student><SID>{E:" + id + "}</SID></Student></MyStudents>\n";
         },
         &ListRegistry::NextMyStudentId},
        {"own teacher",
         [](const std::string& id) {
             return "<MyTeachers><Teacher><TcID>{E:" + id + "}</TcID></Teacher></MyTeachers>\n";
         },
         &ListRegistry::NextMyTeacherId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled anew for each row, so that lists emptied by a refused file would show in the
        // counts.
        ListRegistry live;
        test::BuildFullDatabase(live);
        const std::string before = test::DescribeCounts(live);

        // 2147483647 is the largest 32-bit int; the next id, one higher, would overflow.
        WriteDb(c.body("2147483647"));
        EXPECT_FALSE(Load(live));
        EXPECT_EQ(test::DescribeCounts(live), before);
        // The merge gets an empty sink: a refusal must come back in the result even when nobody
        // listens to messages.
        EXPECT_FALSE(MergeDatabaseXml(live, "db.xml", secrets, {}));
        EXPECT_EQ(test::DescribeCounts(live), before);

        // One less is the highest id accepted: its next id, 2147483647, just fits.
        WriteDb(c.body("2147483646"));
        // Here the merge comes first and adds to the full database; the load after it goes into an
        // empty registry, so both ways of raising the counter are covered.
        ASSERT_TRUE(MergeDatabaseXml(live, "db.xml", secrets, {}));
        EXPECT_EQ(live.*c.next, 2147483647);
        ListRegistry loaded;
        ASSERT_TRUE(Load(loaded));
        EXPECT_EQ(loaded.*c.next, 2147483647);
    }
    // A catalogue exam's id raises nothing and is kept.
    WriteDb("<Exams><Exam><EID>{E:2147483647}</EID></Exam></Exams>\n");
    ListRegistry loaded;
    ASSERT_TRUE(Load(loaded));
    EXPECT_EQ(loaded.Exams.head->EID, 2147483647);
    // Still the value of a file with no own exams.
    EXPECT_EQ(loaded.NextMyExamId, 2);
}

// One hand-written file and what must come of it. The name goes into the trace, the body between
// the root tags, and check sees the registry only after the load has succeeded.
struct FileCase {
    const char* name;
    std::string body;
    std::function<void(const ListRegistry&)> check;
};

// Wraps the text in one catalogue exam with id 10. The enciphered id comes first, so marked values
// in the inside text follow it in the cipher chain.
std::string CatalogueExam(const std::string& inside)
{
    return "\t<Exams>\n\t\t<Exam>\n\t\t\t<EID>{E:10}</EID>\n" + inside + "\t\t</Exam>\n\t</Exams>\n";
}

// The answers are "AB" whatever the length says, so a test can state a length beyond the text.
// Extra elements come after the answers, so the reader meets them with the length already known.
std::string Key(int set, int len, const std::string& extra = "")
{
    return "<AnswerKey><Set>" + std::to_string(set) + "</Set><Len>" + std::to_string(len) +
           "</Len><Answers>{E:AB}</Answers>" + extra + "</AnswerKey>\n";
}

TEST_F(DatabaseLoadTest, HandWrittenFilesLoadToTheExpectedRecords)
{
    const std::vector<FileCase> cases = {
        {"unknown elements passed over, last value wins",
         "<Unknown><School><ScID>1</ScID></School></Unknown>\n"
         "<Schools><Note/><School><Extra>x</Extra><ScID>{E:4}</ScID><Name>A</Name><Name>B</Name></School></Schools>\n",
         [](const ListRegistry& r) {
             // The ScID inside Unknown is plain text. Passing it over must neither add a school
             // nor take part in the deciphering, or the 4 below would come out wrong.
             ASSERT_EQ(r.Schools.count, 1);
             EXPECT_EQ(r.Schools.head->ScID, 4);
             EXPECT_EQ(r.Schools.head->Name, u"B");
         }},
        {"next free ids", "<MyClasses><Class><CID>{E:7}</CID></Class><Class><CID>{E:3}</CID></Class></MyClasses>\n",
         [](const ListRegistry& r) {
             // The highest id counts, not the last one read: 7 and then 3 give 8. Kinds without
             // records get 2.
             EXPECT_EQ(r.NextMyClassId, 8);
             EXPECT_EQ(r.NextMyExamId, 2);
             EXPECT_EQ(r.NextMyStudentId, 2);
             EXPECT_EQ(r.NextMyTeacherId, 2);
         }},
        {"include list with an empty piece, escapes decoded",
         "<Students><Student><SID>{E:2}</SID><Name>&lt;Ali &amp; Can&gt;</Name><Include>{E:12,,15}</Include>"
         "<Last>Kaya & Oğlu</Last></Student></Students>\n",
         [](const ListRegistry& r) {
             const Student* s = r.Students.head;
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->Name, u"<Ali & Can>");
             EXPECT_EQ(s->Last, u"Kaya & Oğlu"); // a bare "&" of an older file
             // "12,,15" gives three entries: the empty piece is kept as 0, so the entries after it
             // hold their places.
             ASSERT_EQ(s->includes.count, 3);
             EXPECT_EQ(s->includes.head->ExamID, 12);
             EXPECT_EQ(s->includes.head->next->ExamID, 0);
             EXPECT_EQ(s->includes.tail->ExamID, 15);
         }},
        {"a booklet without a key is kept as read after the keys",
         CatalogueExam(Key(1, 2) + Key(2, 2) +
                       "<ExamInstance><InstanceID>1</InstanceID>"
                       "<Scan><SID>{E:1}</SID><Set>4</Set></Scan><Scan><SID>{E:2}</SID></Scan></ExamInstance>\n"),
         [](const ListRegistry& r) {
             const Scan* s = r.Exams.head->instances.head->scans.head;
             // The exam has keys for booklets 1 and 2 only. Booklet 4 is left as read, while the
             // sheet that names no booklet gets 1.
             EXPECT_EQ(s->Set, 4);
             EXPECT_EQ(s->next->Set, 1);
         }},
        {"a key longer than its lists is cut to them", CatalogueExam(Key(1, 5000)),
         [](const ListRegistry& r) { EXPECT_EQ(r.Exams.head->answerKeys.head->Len, kMaxKeyQuestions); }},
        {"a booklet without a key is kept as read before the keys",
         CatalogueExam("<ExamInstance><InstanceID>1</InstanceID><Scan><SID>{E:1}</SID><Set>4</Set></Scan>"
                       "</ExamInstance>\n" +
                       Key(1, 2)),
         [](const ListRegistry& r) { EXPECT_EQ(r.Exams.head->instances.head->scans.head->Set, 4); }},
        {"keep tests of nested items",
         CatalogueExam("<Section><SectionID>1</SectionID><NumQS>0</NumQS><SubSect><ID>1</ID><NumQS>1</NumQS></SubSect>"
                       "</Section>\n"
                       "<Section><SectionID>2</SectionID><NumQS>5</NumQS><Weight>2.5</Weight>"
                       "<SubSect><ID>0</ID><NumQS>3</NumQS></SubSect><SubSect><ID>4</ID><NumQS>5</NumQS></SubSect>"
                       "</Section>\n"
                       "<Fib><Section>1</Section><Index>0</Index><Answer>{E:x}</Answer></Fib>\n"
                       "<Fib><Section>1</Section><Index>2</Index><Answer>{E:yedi}</Answer></Fib>\n"
                       "<AnswerKey><Set>1</Set><Len>0</Len></AnswerKey>\n"),
         [](const ListRegistry& r) {
             const Exam* e = r.Exams.head;
             // Section 1 is dropped for its own NumQS of 0, although its sub-section counts one
             // question.
             ASSERT_EQ(e->sections.count, 1);
             EXPECT_EQ(e->sections.head->SectionID, 2);
             EXPECT_DOUBLE_EQ(e->sections.head->Weight, 2.5);
             // In section 2 the sub-section with id 0 goes and the one with id 4 stays.
             EXPECT_EQ(e->sections.head->subsections.count, 1);
             ASSERT_EQ(e->fibs.count, 1);
             // The item with index 0 is dropped, but its enciphered answer must still be
             // deciphered in turn; otherwise "yedi", the next one, would be unreadable.
             EXPECT_EQ(e->fibs.head->Answer, u"yedi");
             EXPECT_EQ(e->answerKeys.count, 0);
         }},
        {"a sub-section without a count takes the booklets' links; one nobody links to is dropped",
         CatalogueExam("<Section><SectionID>1</SectionID><NumQS>4</NumQS>"
                       "<SubSect><ID>7</ID><NumQS>0</NumQS></SubSect><SubSect><ID>8</ID><NumQS>0</NumQS></SubSect>"
                       "<SubSect><ID>9</ID><NumQS>1</NumQS></SubSect></Section>\n" +
                       Key(1, 4, "<SEs>1</SEs><Subsects>7,9,7,7,8</Subsects>") +
                       Key(2, 4, "<SEs>1</SEs><Subsects>7,7,9,7</Subsects>")),
         [](const ListRegistry& r) {
             // Sub-section 7 is linked three times within the first key's length of 4 and so gets
             // 3. The second key also links it three times, and the two are not added to 6. The
             // link to 8 is the fifth, past the length, so 8 counts as unlinked and is dropped. 9
             // keeps its own count of 1.
             const Section* s = r.Exams.head->sections.head;
             ASSERT_NE(s, nullptr);
             std::vector<std::pair<int, int>> subs;
             for (const SubSect* sub = s->subsections.head; sub != nullptr; sub = sub->next)
                 subs.emplace_back(sub->ID, sub->NumQS);
             EXPECT_EQ(subs, (std::vector<std::pair<int, int>>{{7, 3}, {9, 1}}));
         }},
        {"sessions: the later of SsnCnt and SsnInfo group 1 wins, groups below 1 dropped",
         CatalogueExam("<SsnCnt>3</SsnCnt><Sessions><SsnInfo><SsnCnt>2</SsnCnt><SsnGrp>1</SsnGrp>"
                       "<Sections>5,6</Sections></SsnInfo><SsnInfo><SsnCnt>9</SsnCnt><SsnGrp>0</SsnGrp></SsnInfo>"
                       "</Sessions>\n"),
         [](const ListRegistry& r) {
             const Exam* e = r.Exams.head;
             ASSERT_EQ(e->sessions.count, 1);
             // The bare SsnCnt of 3 comes first and makes group 1; the SsnInfo for the same group
             // comes later and sets it to 2 without adding a second session.
             EXPECT_EQ(e->sessions.head->SsnCnt, 2);
             EXPECT_EQ(e->sessions.head->Sections[1], 6);
             // The list named two sections, so the place after them stays 0.
             EXPECT_EQ(e->sessions.head->Sections[2], 0);
         }},
        {"statistics read in, with their keep tests",
         CatalogueExam(
             "<ExamInstance><InstanceID>3</InstanceID><CTS>3000000000</CTS>"
             "<Eval><SID>{E:5}</SID><EvaluatedAt>9</EvaluatedAt>"
             "<EvalSect><SectionID>0</SectionID><Score>{E:12345}</Score><Net>{E:-250}</Net>"
             "<ClassOrder>{E:3}</ClassOrder><EvalTopic><TopicID>4</TopicID><NCorr>2</NCorr></EvalTopic>"
             "<EvalTopic><TopicID>0</TopicID></EvalTopic></EvalSect>"
             "<EvalSect><SectionID>2</SectionID><ClassOrder>{E:0}</ClassOrder></EvalSect></Eval>"
             "<EvalClass><CID>{E:8}</CID><AvrScore>{E:5000}</AvrScore><SchoolOrder>2</SchoolOrder></EvalClass>"
             "<EvalSchool><ScID>{E:0}</ScID></EvalSchool></ExamInstance>\n"),
         [](const ListRegistry& r) {
             const ExamInstance* i = r.Exams.head->instances.head;
             EXPECT_EQ(i->CTS, 3000000000u);
             ASSERT_EQ(i->evals.count, 1);
             const Eval* ev = i->evals.head;
             // The section result with id 0 and class order 3 stays, the one with id 2 and class
             // order 0 goes: here the class order decides, not the id.
             ASSERT_EQ(ev->sections.count, 1);
             // 12345 thousandths give 12.345, and below it -250 hundredths give -2.5.
             EXPECT_DOUBLE_EQ(ev->sections.head->Score, 12.345);
             EXPECT_DOUBLE_EQ(ev->sections.head->Net, -2.5);
             // The topic with id 0 is dropped; the one with id 4 stays.
             EXPECT_EQ(ev->sections.head->topics.count, 1);
             ASSERT_EQ(i->evalClasses.count, 1);
             EXPECT_DOUBLE_EQ(i->evalClasses.head->AvrScore, 5.0);
             // The school result names school 0, so none is kept.
             EXPECT_EQ(i->evalSchools.count, 0);
         }},
        {"topic map cut at seven levels",
         "<MyExams><Exam><EID>{E:1}</EID><TopicTree>"
         "<Topic><ID>1</ID><Grade>9</Grade><Topic><ID>2</ID><Topic><ID>3</ID><Topic><ID>4</ID><Topic><ID>5</ID>"
         "<Topic><ID>6</ID><Topic><ID>7</ID><Topic><ID>8</ID></Topic></Topic></Topic></Topic></Topic></Topic></Topic>"
         "</Topic><Topic><ID>0</ID></Topic></TopicTree></Exam></MyExams>\n",
         [](const ListRegistry& r) {
             const ExamTreeMap* map = r.MyExams.head->topicMap;
             ASSERT_NE(map, nullptr);
             // The root that comes second in the file is the first in the map, so the deep branch
             // starting at topic 1 is reached through lastRoot. A topic with id 0 is kept here,
             // unlike schools or teachers.
             EXPECT_EQ(map->firstRoot->ID, 0);
             const Topic* t = map->lastRoot;
             int depth = 1;
             // Walks down the first children, counting topic 1 as level 1. The file nests eight
             // topics; the walk ends at topic 7, so topic 8 was left out.
             for (; t->firstChild != nullptr; t = t->firstChild) ++depth;
             EXPECT_EQ(depth, 7);
             EXPECT_EQ(t->ID, 7);
             // Only topic 1 states a grade; the topics below it take over the 9.
             EXPECT_EQ(t->Grade, 9);
             EXPECT_EQ(t->Level, 7);
         }},
        {"catalogue exam with topic links: map rebuilt from the trees, none without them",
         CatalogueExam("<TopicTree><Topic><ID>1</ID></Topic></TopicTree>" +
                       Key(1, 2, "<TEs>1</TEs><Topics>5,6</Topics>")),
         [](const ListRegistry& r) {
             // The file has a TopicTree, but this exam's booklet has topic links, so the map has
             // to come from a builder. Load was given none, so the map is null.
             EXPECT_EQ(r.Exams.head->topicMap, nullptr);
             // The tree id comes from the key's TEs value.
             EXPECT_EQ(r.Exams.head->ATTID, 1);
         }},
        {"texts longer than their field are cut",
         "<Classes><Class><CID>{E:1}</CID><ClassName>ABCDEFGHIJKLMNOP</ClassName></Class></Classes>\n",
         [](const ListRegistry& r) { EXPECT_EQ(r.Classes.head->ClassName, u"ABCDEFGHI"); }},
        {"items with ids below 1 dropped",
         "<Schools><School><ScID>{E:0}</ScID></School></Schools>"
         "<Teachers><Teacher><TcID>{E:-3}</TcID></Teacher></Teachers>\n" +
             CatalogueExam("<ExamInstance><InstanceID>0</InstanceID></ExamInstance>\n"),
         [](const ListRegistry& r) {
             // The ids 0 and -3 are both below 1; the sum is 0 only when both lists are empty.
             EXPECT_EQ(r.Schools.count + r.Teachers.count, 0);
             EXPECT_EQ(r.Exams.head->instances.count, 0);
         }},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Overwrites the file of the case before; the fresh registry below keeps its records out
        // as well.
        WriteDb(c.body);
        ListRegistry r;
        StoreResult result = Load(r);
        // A refused file ends the whole test, since the checks read list heads without testing
        // them. An ASSERT inside a check leaves only that check, and the next case still runs.
        ASSERT_TRUE(result) << result.error;
        c.check(r);
    }
}

TEST_F(DatabaseLoadTest, CatalogueTopicMapsComeFromTheBuilder)
{
    WriteDb(CatalogueExam(Key(1, 2, "<TEs>1</TEs><Topics>5,6</Topics>")));
    DatabaseReadOptions options;
    int calls = 0;
    // Called while the load is under way, for an exam that has topic links. Its tree id is already
    // set by then, because a builder needs it to choose the tree. The returned map ends up on the
    // exam.
    options.buildTopicMap = [&](Exam* e) {
        ++calls;
        EXPECT_EQ(e->ATTID, 1);
        return NewExamTreeMap();
    };
    ListRegistry r;
    ASSERT_TRUE(Load(r, options));
    // One exam with links, one call.
    EXPECT_EQ(calls, 1);
    EXPECT_NE(r.Exams.head->topicMap, nullptr);
}

TEST_F(DatabaseLoadTest, WithOwnSchoolInfoThePlainRosterAliasesTheOwnOne)
{
    // Must be set before the load, which is where the plain lists are pointed at the own ones.
    Adjustments.UseMySchoolInfo = 1;
    WriteDb("<Schools><School><ScID>{E:9}</ScID></School></Schools>\n"
            "<Classes><Class><CID>{E:9}</CID></Class></Classes>\n"
            "<MySchools><School><ScID>{E:1}</ScID><GbID>{E:100}</GbID></School></MySchools>\n"
            "<MyStudents><Student><SID>{E:4}</SID><MyENA>{E:1}</MyENA></Student></MyStudents>\n");
    ListRegistry r;
    // An own school from before the load; the head with GbID 100 checked below shows that the load
    // replaced it.
    School* old = NewSchool();
    AppendMySchool(r, old);
    ASSERT_TRUE(Load(r));
    // Compares pointers, not values: both lists lead to the same records, so a change through one
    // is seen through the other. The file's own plain school 9 is not in the list.
    EXPECT_EQ(r.Schools.head, r.MySchools.head);
    EXPECT_EQ(r.Schools.head->GbID, 100);
    EXPECT_EQ(r.Students.head, r.MyStudents.head);
    EXPECT_EQ(r.Students.head->MyENA, 1);
    // The file has a plain class but no own ones, so the shared list is empty and class 9 is not
    // taken.
    EXPECT_TRUE(r.Classes.empty());
}

TEST_F(DatabaseLoadTest, AFailedLoadLeavesTheDatabaseAsItWas)
{
    ListRegistry original;
    test::BuildFullDatabase(original);
    ASSERT_TRUE(SaveDatabaseXml(original, "good.xml", secrets, log.sink()));
    const std::string good = ReadBytes("good.xml");

    // The cipher text of the first SID: from just after "<SID>", 5 characters long, up to
    // "</SID>". The cases below use it to replace the whole value, whatever the cipher gave.
    std::string sid = good.substr(good.find("<SID>") + 5, good.find("</SID>") - good.find("<SID>") - 5);
    // Changes the first occurrence in a copy of the good file. If the text is not there, find
    // gives npos and replace throws, so a case cannot pass unnoticed on an unchanged file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each case damages the file in one way. For the numbers the limits count: 4294967296 is one
    // more than an unsigned 32-bit time can hold, and "1x" has digits followed by something else,
    // which must not be read as 1.
    struct Bad {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not XML", "ZembrikDB"},
        {"broken cipher text", replaced("<SID>" + sid, "<SID>@@@@")},
        {"cipher text of a non-number", replaced("<SID>" + sid, "<SID>QUJD")},
        {"number out of range", replaced("<ZembrikID>1234<", "<ZembrikID>99999999999<")},
        {"not a number", replaced("<SendStatus>1<", "<SendStatus>1x<")},
        {"time past 32 bits", replaced("<CTS>1700000000<", "<CTS>4294967296<")},
        {"two root elements", good + "<ZembrikDB></ZembrikDB>\n"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("db.xml", c.bytes);
        ListRegistry live;
        ASSERT_TRUE(ReadDatabaseXml(live, "good.xml", secrets, {}));
        const std::string before = test::DescribeCounts(live);
        // Keeping the address shows that the old records themselves stayed, where equal counts
        // could also come from copies.
        const Exam* firstExam = live.Exams.head;
        // The log is shared by all cases, and exactly one message is expected from each.
        log.messages.clear();

        StoreResult result = Load(live);
        EXPECT_FALSE(result);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(test::DescribeCounts(live), before);
        EXPECT_EQ(live.Exams.head, firstExam);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0].text, kDatabaseReadFailedText);
        EXPECT_EQ(log.messages[0].args, std::vector<std::u16string>{u"db.xml"});
    }

    // No file at all is a failure too, and one that has to work without a message sink.
    ListRegistry live;
    EXPECT_FALSE(ReadDatabaseXml(live, "missing.xml", secrets, {}));
}

// The program's other stores are XML files too, and the load dialog offers
// them: read as the database they would empty every list.
TEST_F(DatabaseLoadTest, AFileOfAnotherKindIsRefusedByLoadAndMerge)
{
    ListRegistry original;
    test::BuildFullDatabase(original);
    ASSERT_TRUE(SaveDatabaseXml(original, "good.xml", secrets, log.sink()));
    // The last case holds elements with the names of database lists: these names do not make a
    // file a database when the root is another.
    struct Other {
        const char* name;
        std::string text;
    } cases[] = {
        {"topic trees",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Topics>\n\t<Topic><ID>1</ID></Topic>\n</Topics>\n"},
        {"users", "<?xml version=\"1.0\"?>\n<Users>\n\t<User><Name>x</Name></User>\n</Users>\n"},
        {"lists without the database root", "<Data>\n<Exams></Exams>\n<MyStudents></MyStudents>\n</Data>\n"},
    };
    for (const Other& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("db.xml", c.text);
        // Load and merge each start from a newly read database, so a loss in one cannot hide in
        // the other.
        for (bool merge : {false, true}) {
            ListRegistry live;
            ASSERT_TRUE(ReadDatabaseXml(live, "good.xml", secrets, {}));
            const std::string before = test::DescribeCounts(live);
            log.messages.clear();
            const StoreResult result = merge ? MergeDatabaseXml(live, "db.xml", secrets, log.sink()) : Load(live);
            EXPECT_FALSE(result) << merge;
            // The refusal must be about the root; a failure for another reason, such as an
            // undecipherable value, would not prove the check.
            EXPECT_NE(result.error.find("root"), std::string::npos) << result.error;
            EXPECT_EQ(test::DescribeCounts(live), before);
            ASSERT_EQ(log.messages.size(), 1u);
            // A different text from the one for damaged files, so the user learns that the wrong
            // file was chosen.
            EXPECT_EQ(log.messages[0].text, kNotDatabaseText);
            EXPECT_EQ(log.messages[0].args, std::vector<std::u16string>{u"db.xml"});
        }
    }
}

// The caller's last word comes after the whole file was read and before
// anything goes: a no keeps the database.
TEST_F(DatabaseLoadTest, TheLoadAsksItsCallerBeforeReplacing)
{
    ListRegistry original;
    test::BuildFullDatabase(original);
    ASSERT_TRUE(SaveDatabaseXml(original, "good.xml", secrets, log.sink()));
    // A valid file with an empty exam list: accepting it empties the database, which makes the two
    // answers easy to tell apart by the counts.
    WriteDb("<Exams>\n</Exams>\n");
    for (bool yes : {false, true}) {
        ListRegistry live;
        ASSERT_TRUE(ReadDatabaseXml(live, "good.xml", secrets, {}));
        const std::string before = test::DescribeCounts(live);
        int asked = 0;
        DatabaseReadOptions options;
        // Runs inside the load, with live still holding the old records. Its return value decides
        // whether they are replaced.
        options.beforeReplace = [&] {
            ++asked;
            EXPECT_EQ(test::DescribeCounts(live), before);
            return yes;
        };
        // A declined load also returns false, so a false result does not by itself mean that the
        // file was bad.
        EXPECT_EQ(static_cast<bool>(Load(live, options)), yes);
        EXPECT_EQ(asked, 1);
        // The counts are unchanged exactly when the answer was no.
        EXPECT_EQ(test::DescribeCounts(live) == before, !yes);
    }
}

TEST_F(DatabaseLoadTest, AnotherKeyPieceCannotReadTheFile)
{
    ListRegistry original;
    test::BuildFullDatabase(original);
    ASSERT_TRUE(SaveDatabaseXml(original, "db.xml", secrets, log.sink()));
    // A copy that differs in one piece of the key, so the save above and the read below disagree
    // in nothing else.
    StoreSecrets other = secrets;
    other.databaseKeyPiece = u"another installation";
    ListRegistry r;
    // The tags are plain text and stay readable under any key; it is the enciphered values that
    // come out wrong, and the load has to refuse them instead of filling the lists with them.
    EXPECT_FALSE(ReadDatabaseXml(r, "db.xml", other, {}));
    EXPECT_EQ(r.Schools.count, 0);
}

} // namespace
} // namespace zembrik
