// The exam results texts for the web service.

#include "db_test_support.h"
#include "model/exam_results_upload.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::ReadBytes;

// The search resumes one character after each hit. The tags counted here cannot overlap
// themselves, so each occurrence counts once.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Sets up one exam with one instance inside a registry. Tests add students and sheets separately,
// and the two are tied only by the student id, so a sheet can exist whose student does not.
struct Fixture {
    ListRegistry r;
    Exam* exam = NewExam();
    ExamInstance* instance = new ExamInstance{};

    Fixture()
    {
        exam->EID = 31;
        exam->Published = 1;
        // A negative value, so the text also shows that the sign is written.
        exam->Evaluation = -2;
        instance->InstanceID = 77;
        // Above 2147483647, the largest signed 32-bit value, so a timestamp written as signed
        // 32-bit would come out negative.
        instance->CTS = 4000000000u;
        LinkAtTail(exam->instances, instance);
        AppendExam(r, exam);
    }

    Student* student(int id, int school)
    {
        Student* s = NewStudent();
        s->SID = id;
        s->ScID = school;
        AppendStudent(r, s);
        return s;
    }
    // Sheets go to the tail of the list, so the order of the calls is the order expected in the
    // upload. The set and the answers are defaults that a test may overwrite.
    Scan* sheet(int studentId)
    {
        Scan* s = new Scan{};
        s->SID = studentId;
        s->Set = 2;
        s->Answers.setUtf8("ABCDE");
        LinkAtTail(instance->scans, s);
        return s;
    }
};

TEST(ExamResultsUpload, OneFullSheetTextInTheFileLayout)
{
    test::TempWorkDir dir;
    Fixture f;
    f.student(5, 1);
    Scan* s = f.sheet(5);
    s->BDate.setUtf8("01.02.10");
    // The ampersand here and the less-than sign in the answers must come out as XML entities in
    // the text.
    s->ECode = u"K&1";
    s->Answers = u"A<B";
    // The numbers 1 to 5 here and 6 to 10 in the essay are all different, so two swapped fields
    // would show up in the expected text.
    Fib* fib = new Fib{1, 2, 3, 4, 5, {}, nullptr, nullptr};
    fib->Answer = u"x";
    LinkAtTail(s->fibs, fib);
    Essay* essay = new Essay{6, 7, 8, 9, 10, {}, nullptr, nullptr};
    essay->Answer = u"y";
    LinkAtTail(s->essays, essay);
    // A variable and not a literal, because the function takes the size by reference and may write
    // a corrected one back.
    int chunk = 150;
    ExamResultsUpload up = BuildExamResultsChunks(f.r, nullptr, *f.exam, f.instance, chunk, dir.path());
    ASSERT_TRUE(up.result) << up.result.error;
    ASSERT_EQ(up.texts.size(), 1u);
    EXPECT_EQ(up.count, 1);
    // Compared byte for byte, tabs included: the closing Fib and Essay tags stand one tab to the
    // left of their opening tags, and that is part of the expected layout.
    EXPECT_EQ(up.texts[0], "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                           "<ExamResults>\n"
                           "\t<Exam>\n"
                           "\t\t<EID>31</EID>\n"
                           "\t\t<TotalSeqNum>1</TotalSeqNum>\n"
                           "\t\t<SeqNum>1</SeqNum>\n"
                           "\t\t<Published>1</Published>\n"
                           "\t\t<Evaluation>-2</Evaluation>\n"
                           "\t\t<Instance>\n"
                           "\t\t\t<IID>77</IID>\n"
                           "\t\t\t<Timestamp>4000000000</Timestamp>\n"
                           "\t\t\t<Scan>\n"
                           "\t\t\t\t<Section>*</Section>\n"
                           "\t\t\t\t<Set>2</Set>\n"
                           "\t\t\t\t<UID>5</UID>\n"
                           "\t\t\t\t<BDate>01.02.10</BDate>\n"
                           "\t\t\t\t<ECode>K&amp;1</ECode>\n"
                           "\t\t\t\t<Answers>A&lt;B</Answers>\n"
                           "\t\t\t\t<Fib>\n"
                           "\t\t\t\t\t<Section>1</Section>\n"
                           "\t\t\t\t\t<Index>2</Index>\n"
                           "\t\t\t\t\t<Numblanks>3</Numblanks>\n"
                           "\t\t\t\t\t<Set>4</Set>\n"
                           "\t\t\t\t\t<Type>5</Type>\n"
                           "\t\t\t\t\t<Answer>x</Answer>\n"
                           "\t\t\t</Fib>\n"
                           "\t\t\t\t<Essay>\n"
                           "\t\t\t\t\t<Section>6</Section>\n"
                           "\t\t\t\t\t<Index>7</Index>\n"
                           "\t\t\t\t\t<NumRubrikItems>8</NumRubrikItems>\n"
                           "\t\t\t\t\t<Set>9</Set>\n"
                           "\t\t\t\t\t<Type>10</Type>\n"
                           "\t\t\t\t\t<Answer>y</Answer>\n"
                           "\t\t\t</Essay>\n"
                           "\t\t\t</Scan>\n"
                           "\t\t</Instance>\n"
                           "\t</Exam>\n"
                           "</ExamResults>\n");
    // The file name carries the text's sequence number and then the total, and the copy must equal
    // the returned text exactly.
    EXPECT_EQ(ReadBytes(dir.path() / "ExamResults_1_1.xml"), up.texts[0]);
}

TEST(ExamResultsUpload, ChunksFillUpAndSkipSheetsThatDoNotTakePart)
{
    struct Case {
        const char* name;
        int sheets;
        int chunkSize;
        bool mixed; // every sixth student deleted, every fourth of another school
        bool schoolFilter;
        std::vector<int> scansPerText;
        int chunkSizeAfter;
    } cases[] = {
        {"150 sheets", 150, 150, false, false, {150}, 150},
        {"151 sheets", 151, 150, false, false, {150, 1}, 150},
        {"size 0 acts as 150", 151, 0, false, false, {150, 1}, 150},
        {"size -5 acts as 150", 151, -5, false, false, {150, 1}, 150},
        {"deleted students take no place", 30, 10, true, false, {10, 10, 5}, 10},
        {"school filter", 30, 10, true, true, {10, 10}, 10},
        {"no sheet takes part", 0, 10, false, false, {}, 10},
    };
    // In the mixed cases sheets 6, 12, 18, 24 and 30 have no student, so 25 of 30 remain and fill
    // 10, 10 and 5. The school filter also drops 4, 8, 16, 20 and 28, which leaves 20 in two
    // texts. An instance without sheets gives no text at all.
    for (const Case& c : cases) {
        test::TempWorkDir dir;
        Fixture f;
        for (int i = 1; i <= c.sheets; ++i) {
            // A deleted student is simply one missing from the registry; the sheet is still added
            // below.
            if (!c.mixed || i % 6 != 0) f.student(i, c.mixed && i % 4 == 0 ? 2 : 1);
            f.sheet(i);
        }
        School school{};
        school.ScID = 1;
        int chunk = c.chunkSize;
        ExamResultsUpload up =
            BuildExamResultsChunks(f.r, c.schoolFilter ? &school : nullptr, *f.exam, f.instance, chunk, dir.path());
        ASSERT_TRUE(up.result) << c.name;
        // A size of 0 or less is replaced by 150, and the caller sees that value in its own
        // variable.
        EXPECT_EQ(chunk, c.chunkSizeAfter) << c.name;
        // Has to stop the test on a mismatch, because the loop below uses the text's index in
        // scansPerText.
        ASSERT_EQ(up.texts.size(), c.scansPerText.size()) << c.name;
        int total = 0;
        for (std::size_t i = 0; i < up.texts.size(); ++i) {
            const std::string& t = up.texts[i];
            EXPECT_EQ(Count(t, "<Scan>"), c.scansPerText[i]) << c.name << " text " << i;
            // Sequence numbers start at 1, and each text also names the total, so the number of
            // texts must be known before a text is complete.
            EXPECT_NE(t.find("<SeqNum>" + std::to_string(i + 1) + "</SeqNum>"), std::string::npos);
            EXPECT_NE(t.find("<TotalSeqNum>" + std::to_string(up.texts.size()) + "</TotalSeqNum>"), std::string::npos);
            // Student 6 is the first one left out of the registry, and student 4, checked under
            // the school filter, is the first one of the other school.
            if (c.mixed) {
                EXPECT_EQ(t.find("<UID>6</UID>"), std::string::npos) << "a deleted student's sheet went out";
            }
            if (c.schoolFilter) {
                EXPECT_EQ(t.find("<UID>4</UID>"), std::string::npos);
            }
            const std::filesystem::path copy =
                dir.path() / ("ExamResults_" + std::to_string(i + 1) + "_" + std::to_string(up.texts.size()) + ".xml");
            EXPECT_TRUE(std::filesystem::exists(copy));
            // The copy holds the pupils' answers: for the user's eyes only.
            EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                << c.name;
            total += c.scansPerText[i];
        }
        // The count is the number of sheets over all texts, not the number of texts.
        EXPECT_EQ(up.count, total) << c.name;
    }
}

TEST(ExamResultsUpload, SheetsGoInListOrderWithoutGapsAcrossChunks)
{
    test::TempWorkDir dir;
    Fixture f;
    for (int i = 1; i <= 7; ++i) {
        // Sheet 3 has no student and is skipped without using up a place: with size 2 the texts
        // hold 1 and 2, then 4 and 5, then 6 and 7.
        if (i != 3) f.student(i, 1);
        f.sheet(i);
    }
    int chunk = 2;
    ExamResultsUpload up = BuildExamResultsChunks(f.r, nullptr, *f.exam, f.instance, chunk, dir.path());
    ASSERT_EQ(up.texts.size(), 3u);
    std::string all;
    for (const auto& t : up.texts) all += t;
    std::size_t at = 0;
    // Each search starts at the previous hit, so the ids must appear in this order and not merely
    // be present.
    for (int id : {1, 2, 4, 5, 6, 7}) {
        std::size_t next = all.find("<UID>" + std::to_string(id) + "</UID>", at);
        ASSERT_NE(next, std::string::npos) << id;
        at = next;
    }
    EXPECT_EQ(Count(up.texts[1], "<UID>"), 2);
}

TEST(ExamResultsUpload, WithoutAnInstanceOneTextWithoutSheets)
{
    test::TempWorkDir dir;
    Fixture f;
    f.student(1, 1);
    f.sheet(1);
    int chunk = 0;
    // With a null instance the linked sheet is ignored and one text without an Instance element
    // still comes out, whereas an instance without sheets yields no text.
    ExamResultsUpload up = BuildExamResultsChunks(f.r, nullptr, *f.exam, nullptr, chunk, dir.path());
    ASSERT_EQ(up.texts.size(), 1u);
    EXPECT_EQ(up.count, 0);
    EXPECT_EQ(chunk, 0); // only an upload of sheets takes the size
    EXPECT_EQ(up.texts[0].find("<Instance>"), std::string::npos);
    EXPECT_NE(up.texts[0].find("<TotalSeqNum>1</TotalSeqNum>\n\t\t<SeqNum>1</SeqNum>"), std::string::npos);
}

TEST(ExamResultsUpload, AFailedCopyFailsTheBuildAndNothingIsSent)
{
    test::TempWorkDir dir;
    Fixture f;
    for (int i = 1; i <= 3; ++i) {
        f.student(i, 1);
        f.sheet(i);
    }
    // Size 1 gives each of the three sheets its own text, so the second copy's name ends in 2_3.
    int chunk = 1;
    // The second copy's name is taken by a folder, so it cannot be written.
    std::filesystem::create_directories(dir.path() / "ExamResults_2_3.xml" / "x");
    // The inner folder keeps the blocking one from being empty, so it cannot be removed or
    // replaced as an empty folder could. One failed copy empties the whole list of texts, so a
    // caller has no partial upload to send.
    ExamResultsUpload up = BuildExamResultsChunks(f.r, nullptr, *f.exam, f.instance, chunk, dir.path());
    EXPECT_FALSE(up.result);
    EXPECT_TRUE(up.texts.empty());
    // The target folder does not exist here, and the build reports failure instead of creating it.
    up = BuildExamResultsChunks(f.r, nullptr, *f.exam, f.instance, chunk, dir.path() / "no-log-folder");
    EXPECT_FALSE(up.result);
    EXPECT_TRUE(up.texts.empty());
}

} // namespace
} // namespace zembrik
