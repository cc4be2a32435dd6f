// A damaged database file changes nothing: a load or merge either takes the
// whole file or leaves the database exactly as it was.

#include "db_test_support.h"

#include "model/settings_records.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zembrik {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Every load and merge gets this fixed time, so the clock can't make two compared states differ.
constexpr std::uint32_t kMergeTime = 1800000000u;

// A small database with one record of most kinds; `tag` makes two of them
// differ in every list.
void BuildSmallDatabase(ListRegistry& r, int tag)
{
    // Ids derive from the tag: with 2 the school is 2, the student 102, the class 12 and the exam
    // 22. The section and the instance have id 1 under either tag.
    School* school = NewSchool();
    school->ScID = tag;
    school->Name.setUtf8("Okul " + std::to_string(tag));
    AppendSchool(r, school);
    Student* student = NewStudent();
    student->SID = 100 + tag;
    student->ScID = tag;
    student->Name.setUtf8("Ayşe");
    AppendIncludeEntry(student, NewIncludeEntry());
    AppendStudent(r, student);
    Class* cls = NewClass();
    cls->CID = 10 + tag;
    cls->ClassName.setUtf8("9-A");
    InsertMyClassSorted(r, cls);
    Exam* exam = NewExam();
    exam->EID = 20 + tag;
    exam->ExamName.setUtf8("Deneme");
    Section* section = NewSection();
    section->SectionID = 1;
    section->NumQS = 2;
    section->Name.setUtf8("Türkçe");
    // The tests below search the saved file for the exact text of this weight and of the key's
    // lists, such as 1.50000000 and 5,6. Changing a value here means changing those strings too.
    section->Weight = 1.5;
    AppendSection(exam, section);
    AnswerKey* key = NewAnswerKey();
    key->Set = 1;
    key->Len = 2;
    key->Answers = u"AB";
    key->OEs = 1;
    // Only the first place is set; the second stays 0, which is saved as 1,0.
    key->Order[0] = 1;
    key->TEs = 1;
    key->Topics[0] = 5;
    key->Topics[1] = 6;
    key->QWs = 1;
    key->Qweights[0] = 2;
    key->Qweights[1] = 1;
    AppendAnswerKey(exam, key);
    ExamInstance* instance = NewExamInstance();
    instance->InstanceID = 1;
    Scan* scan = NewScan();
    scan->SID = 100 + tag;
    scan->Answers = u"AC";
    AppendScan(instance, scan);
    AppendExamInstance(exam, instance);
    AppendMyExam(r, exam);
}

// Saves a database with tag 2 once per test and keeps its bytes. Tests damage a copy of those
// bytes and read it into a live database with tag 1, so old and new records can be told apart.
class DatabaseDamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Adjustments lives outside the fixture, so it is reset before and after each test to keep
        // one test from affecting another.
        Adjustments = {};
        options.now = kMergeTime;
        ListRegistry source;
        BuildSmallDatabase(source, 2);
        ASSERT_TRUE(SaveDatabaseXml(source, "whole.xml", secrets, {}));
        whole = ReadBytes("whole.xml");
    }
    void TearDown() override { Adjustments = {}; }

    // The database as its file text: equal texts, equal databases.
    std::string State(const ListRegistry& r) { return BuildDatabaseXml(r, secrets, {}) + test::DescribeCounts(r); }

    // What a load and a merge of the undamaged file give.
    std::string LoadedWhole()
    {
        // Starts from the same tag 1 database as ExpectAllOrNothing, so the two resulting texts
        // can be compared directly.
        ListRegistry r;
        BuildSmallDatabase(r, 1);
        EXPECT_TRUE(ReadDatabaseXml(r, "whole.xml", secrets, {}, options));
        return State(r);
    }
    std::string MergedWhole()
    {
        ListRegistry r;
        BuildSmallDatabase(r, 1);
        EXPECT_TRUE(MergeDatabaseXml(r, "whole.xml", secrets, {}, options));
        return State(r);
    }

    // Loads and merges `bytes` into a live database; each must take all of
    // it (and then match the undamaged file) or leave the database as it was.
    // Returns how many of the two took the file.
    int ExpectAllOrNothing(const std::string& bytes, const std::string& loaded, const std::string& merged)
    {
        // The file stays in place after the return; BadWeightsAndKeyListsAreRefusedWithTheirLine
        // reads it once more for its error text.
        WriteBytes("damaged.xml", bytes);
        int took = 0;
        using Reader = std::function<StoreResult(ListRegistry&)>;
        const std::pair<Reader, const std::string*> readers[] = {
            {[&](ListRegistry& r) { return ReadDatabaseXml(r, "damaged.xml", secrets, {}, options); }, &loaded},
            {[&](ListRegistry& r) { return MergeDatabaseXml(r, "damaged.xml", secrets, {}, options); }, &merged},
        };
        for (const auto& [read, expected] : readers) {
            // Each reader gets its own live database, so the merge never starts from what the load
            // left.
            ListRegistry live;
            BuildSmallDatabase(live, 1);
            const std::string before = State(live);
            // Equal text alone wouldn't reveal records that were freed and rebuilt alike; the same
            // address for the first school shows the list was left in place.
            const School* firstSchool = live.Schools.head;
            StoreResult result = read(live);
            if (result) {
                ++took;
                EXPECT_EQ(State(live), *expected);
            } else {
                EXPECT_FALSE(result.error.empty());
                EXPECT_EQ(State(live), before);
                EXPECT_EQ(live.Schools.head, firstSchool);
            }
        }
        return took;
    }

    test::TempWorkDir dir;
    StoreSecrets secrets = DefaultStoreSecrets();
    DatabaseReadOptions options;
    std::string whole;
};

TEST_F(DatabaseDamageTest, AFileCutAtAnyByteIsTakenWholeOrNotAtAll)
{
    const std::string loaded = LoadedWhole();
    const std::string merged = MergedWhole();
    // If both results were equal, a reader doing the other's work would go unnoticed.
    ASSERT_NE(loaded, merged);
    // Starts with an empty file and stops one byte short of the whole one. That last cut loses
    // only the final line feed, so both readers take it and the count is 2.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE("cut after " + std::to_string(size) + " of " + std::to_string(whole.size()) + " bytes");
        const int took = ExpectAllOrNothing(whole.substr(0, size), loaded, merged);
        // Only the last line feed can go without losing the root's end tag.
        EXPECT_EQ(took, size + 1 == whole.size() ? 2 : 0);
        // One fault would probably repeat for every later size, so the first failing cut ends the
        // loop.
        if (HasFailure()) break;
    }
}

TEST_F(DatabaseDamageTest, DamagedBytesAreRefusedOrReadAsTheFileSays)
{
    const std::string loaded = LoadedWhole();
    const std::string merged = MergedWhole();
    // Replaces the first match only. A missing text is reported with EXPECT because ASSERT returns
    // no value and can't be used in a function that returns a string.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // Skips the five characters of the tag to reach the first letter of the enciphered id.
    // Swapping A for B, and anything else for A, makes sure the letter really changes.
    const std::size_t sid = whole.find("<SID>") + 5;
    std::string flipped = whole;
    flipped[sid] = flipped[sid] == 'A' ? 'B' : 'A';
    const std::size_t students = whole.find("\t<Students>");
    // 13 is the length of the end tag with its tab and line feed (1 + 11 + 1), so the copied block
    // consists of whole lines and lands right behind the original.
    const std::size_t studentsEnd = whole.find("\t</Students>\n") + 13;
    std::string twice = whole;
    twice.insert(studentsEnd, whole.substr(students, studentsEnd - students));
    std::string withNul = whole;
    // Lands after "Ok", inside the name, so a reader that stopped at the zero byte would lose the
    // rest.
    withNul.insert(whole.find("Okul 2") + 2, 1, '\0');

    struct Case {
        const char* name;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"one letter of an enciphered id changed", flipped, true},
        {"an end tag lost", replaced("</Class>", "</Clas>"), true},
        {"a plain number with a letter in it", replaced("<Set>1</Set>", "<Set>1x</Set>"), true},
        {"a container copied: its values are deciphered out of order", twice, true},
        {"a zero byte inside a name", withNul, true},
        // No save writes these; read, they would drop the key or the section.
        {"a negative key length", replaced("<Len>2</Len>", "<Len>-2</Len>"), true},
        {"a negative question count of a section", replaced("<NumQS>2</NumQS>", "<NumQS>-1</NumQS>"), true},
        {"an element of another name in a school: passed over", replaced("<Type>", "<Extra>1</Extra><Type>"), false},
        {"a comment between two records: passed over", replaced("\t<Exams>", "\t<!-- yedek -->\n\t<Exams>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Load and merge must agree on each file: a count of 1 fails in either case.
        EXPECT_EQ(ExpectAllOrNothing(c.bytes, loaded, merged), c.refused ? 0 : 2);
    }
}

// Weights and the per-question lists of a key that no save writes are
// refused with their line and element, not read as some other value.
TEST_F(DatabaseDamageTest, BadWeightsAndKeyListsAreRefusedWithTheirLine)
{
    const std::string loaded = LoadedWhole();
    const std::string merged = MergedWhole();
    // Each case breaks one value. With a key of length 2 the places are 0 and 1, so an order of
    // 1,2 is out of range, and 99999999999 doesn't fit in 32 bits. The Qweights case replaces just
    // the opening tag, which puts nan before the existing weights.
    struct Case {
        const char* from;
        const char* to;
        const char* element;
    } cases[] = {
        {"<Weight>1.50000000</Weight>", "<Weight>nan</Weight>", "Weight"},
        {"<Weight>1.50000000</Weight>", "<Weight>inf</Weight>", "Weight"},
        {"<Weight>1.50000000</Weight>", "<Weight>0,5</Weight>", "Weight"},
        {"<Weight>1.50000000</Weight>", "<Weight>1.5abc</Weight>", "Weight"},
        {"<Weight>1.50000000</Weight>", "<Weight>-1</Weight>", "Weight"},
        {"<Order>1,0</Order>", "<Order>1,2</Order>", "Order"},
        {"<Order>1,0</Order>", "<Order>-1,0</Order>", "Order"},
        {"<Order>1,0</Order>", "<Order>1,x</Order>", "Order"},
        {"<Topics>5,6</Topics>", "<Topics>5,99999999999</Topics>", "Topics"},
        {"<Topics>5,6</Topics>", "<Topics>5,,6</Topics>", "Topics"},
        {"<Topics>5,6</Topics>", "<Topics>5;6</Topics>", "Topics"},
        {"<Qweights>", "<Qweights>nan,", "Qweights"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to));
        std::string text = whole;
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string_view(c.from).size(), c.to);
        EXPECT_EQ(ExpectAllOrNothing(text, loaded, merged), 0);
        const int line =
            static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
        ListRegistry r;
        const StoreResult read = ReadDatabaseXml(r, "damaged.xml", secrets, {}, options);
        EXPECT_NE(read.error.find("line " + std::to_string(line) + ", <" + c.element + ">"), std::string::npos)
            << read.error;
    }
}

} // namespace
} // namespace zembrik
