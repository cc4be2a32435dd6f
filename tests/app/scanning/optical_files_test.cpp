// Optical-reader text files: the line layouts read by hand-written lines,
// their encodings, the exports' columns, and exports read back.

#include "scanning/optical_export.h"
#include "scanning/optical_read.h"
#include "scanning/optical_text_codec.h"

#include "datagen/scan_fixture.h"
#include "model/exam_lookups.h"
#include "model/list_registry.h"
#include "model/utf.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

namespace zembrik {
namespace {

// A fixed time for the reads, so a LastModified stamp can be compared exactly. Tests that need a
// later read add a few seconds to it.
constexpr std::uint32_t kNow = 1'800'000'000;

// The bytes are decoded as UTF-8, so a two-byte letter such as the one in "U\xC4\x9Fur" becomes
// one column of the line.
std::u16string U(std::string_view ascii) { return Utf8ToUtf16(ascii); }

// Brings the text to exactly this width: shorter text gets spaces behind it, longer text is cut.
// The callers depend on this to keep the columns that follow in place.
std::string Pad(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// Covers the steps under the readers: cutting a file into lines, turning bytes into UTF-16 and
// back, and dropping a line's end.
TEST(OpticalCodec, LinesAndEncodings)
{
    // Byte lines stop after '\n' or at 499 bytes.
    const std::string longLine(600, 'x');
    // The long line has 600 letters and a line feed. Its first piece takes 499 bytes, and the
    // second the other 101 and the '\n', which makes 102. The final "z" is a piece although no
    // line feed closes it.
    const auto pieces = SplitByteLines("ab\r\ncd\n" + longLine + "\nz");
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0], "ab\r\n");
    EXPECT_EQ(pieces[1], "cd\n");
    EXPECT_EQ(pieces[2].size(), 499u);
    EXPECT_EQ(pieces[3].size(), 102u);
    EXPECT_EQ(pieces[4], "z");

    struct Case {
        const char* name;
        // The cases pass their byte count with the literal, because the text holds zero bytes and
        // a string built from the literal alone would end at the first of them. The mark is a
        // literal of its own in the first case, since the 'a' behind it would be read as a further
        // hex digit of the escape.
        std::string bytes;
    } utf16[] = {
        {"little-endian mark", std::string("\xFF\xFE"
                                           "a\0\x5F\x01\n\0b\0",
                                           10)},
        {"big-endian mark", std::string("\xFE\xFF\0a\x01\x5F\0\n\0b", 10)},
        {"no mark: little-endian", std::string("a\0\x5F\x01\n\0b\0", 8)},
    };
    // The three cases hold the same text, U+015F being 5F 01 in little-endian order and 01 5F in
    // big-endian. The mark must not show up in the first line, which keeps its line feed.
    for (const Case& c : utf16) {
        const auto lines = SplitOpticalUtf16Lines(c.bytes);
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], u"a\u015F\n") << c.name;
        EXPECT_EQ(lines[1], u"b") << c.name;
    }

    // Windows-1254: ş ğ İ ı.
    EXPECT_EQ(DecodeCodePage("\xFE\xF0\xDD\xFD", kOpticalCodePage), u"şğİı");
    // U+4E2D has no place in the code page and goes out as '?', one byte for one character, so the
    // columns behind it do not move.
    EXPECT_EQ(EncodeCodePage(u"Ayşe Ğ\u4E2D", kOpticalCodePage), "Ay\xFE"
                                                                 "e \xD0?");
    EXPECT_EQ(LineContent(u"ab\r\n"), u"ab");
    EXPECT_EQ(LineContent(u"ab"), u"ab");
}

// A school (77) with a class of grade 12: students 12, 345 and the class
// filler; a catalogue exam (IID 4321) and an own exam, each of three
// sections of 20 questions and booklets A-D.
class Optical : public ::testing::Test {
protected:
    // The school, class and exams above; `withInstance` false: the exam
    // has no sitting yet.
    static datagen::ScanFixtureRequest Request(bool withInstance = true)
    {
        // The numbers are text with their leading zeros, while the tests look the same pupils up
        // as the integers 12 and 345. Some tests call this again to build a second registry with
        // the same roster.
        datagen::ScanFixtureRequest r;
        r.schoolId = 77;
        r.instanceId = 4321;
        r.numbers = {"0012", "0345"};
        r.classSize = 3;
        r.withInstance = withInstance;
        return r;
    }
    void SetUp() override
    {
        // The lookups by number and the reads search `lists`, so it must be filled before a test
        // body runs.
        fixture = datagen::MakeScanFixture(lists, Request());
        context.now = kNow;
        context.instanceTimeText = u"now";
    }
    // A catalogue answer line: head, part, booklet, fields.
    static std::u16string CatalogueLine(int number, char part, char booklet, const std::string& fields,
                                        const char* end = "\r\n")
    {
        char head[32];
        // Six digits of school, six of exam, "00", four digits of number, then part and booklet
        // make 20 characters. For pupil 12 and booklet B this gives "00007700432100", "0012", "
        // B".
        std::snprintf(head, sizeof head, "%06d%06d00%04d%c%c", 77, 4321, number, part, booklet);
        return U(head + fields + end);
    }
    // Looks in the exam's first sitting only, and among the pupils of school 77 in the fixture's
    // own lists. Null means an unknown pupil, an exam without a sitting or a pupil without a
    // sheet; tests with a second sitting or a second registry call FindScan themselves.
    Scan* SheetOf(const Exam* exam, int number) const
    {
        const Student* s = FindStudentByNumber(lists, number, 77);
        return s != nullptr && exam->instances.head != nullptr ? FindScan(exam->instances.head, s->SID) : nullptr;
    }
    std::string Answers(const Exam* exam, int number) const
    {
        const Scan* sheet = SheetOf(exam, number);
        return sheet != nullptr ? sheet->Answers.utf8() : "<none>";
    }
    // The reference is to one static string that the next call may overwrite, so a caller copies
    // the text it wants to keep.
    const std::string& KeyOf(int set) const
    {
        static std::string text;
        for (const AnswerKey* k = fixture.exam->answerKeys.head; k != nullptr; k = k->next)
            if (k->Set == set) text = k->Answers.utf8();
        return text;
    }

    // Declared before `fixture`, whose pointers lead to records in these lists, so the lists are
    // destroyed after it.
    ListRegistry lists;
    datagen::ScanFixture fixture;
    // One context serves the reads of a test. A test that needs another time or another selected
    // sitting changes it between two reads.
    OpticalReadContext context;
    // A read adds its counts to the result it is given. A test that wants the counts of one read
    // alone passes a fresh result or clears this one.
    OpticalReadResult result;
};

// Neither an exam nor a school is handed to the reader here, so it has to find both from the
// digits at the head of each line.
TEST_F(Optical, CatalogueLinesBecomeSheets)
{
    const std::string a20(20, 'A'), b20(20, 'B'), c20(20, 'C');
    std::vector<std::u16string> lines = {
        CatalogueLine(12, ' ', 'B', a20 + b20 + c20 + "Ali           Kaya          "),
        // Unknown student: skipped.
        CatalogueLine(9998, ' ', 'A', a20),
        // The last line without its line feed keeps its last answer; the
        // fields past the line's end are blanks.
        CatalogueLine(345, ' ', 'C', "ABCD" + std::string(16, ' ') + "E", ""),
    };
    ReadCatalogueOpticalLines(lists, lines, context, nullptr, nullptr, result);
    EXPECT_EQ(Answers(fixture.exam, 12), a20 + b20 + c20);
    // Booklets count from 1, so 'B' is 2.
    EXPECT_EQ(SheetOf(fixture.exam, 12)->Set, 2);
    // The sheet keeps the line's first 14 characters as its code: school, exam and the two zeros,
    // without the pupil's number.
    EXPECT_EQ(SheetOf(fixture.exam, 12)->ECode.utf8(), "00007700432100");
    // A blank answer is stored as '_'. The line carries 21 answers: four letters, 16 blanks that
    // fill up the first section, and 'E' as the second section's first. The other 39 of the 60
    // questions come out blank.
    EXPECT_EQ(Answers(fixture.exam, 345), "ABCD" + std::string(16, '_') + "E" + std::string(39, '_'));
    // Three lines went in, and the one with number 9998 is not counted.
    EXPECT_EQ(result.linesStored, 2);
    EXPECT_EQ(result.lastExam, fixture.exam);
    ExamInstance* instance = fixture.exam->instances.head;
    EXPECT_EQ(instance->scans.count, 2);
    EXPECT_EQ(instance->LastModified, kNow);
    EXPECT_EQ(instance->SendStatus, 0) << "new sheets mark the instance unsent";
    EXPECT_EQ(result.touched.count(instance), 1u);
}

TEST_F(Optical, CatalogueBookletsAndBlankLines)
{
    // A line whose booklet is blank takes the key it matches best.
    const std::string keyC = KeyOf(3);
    // The answers are booklet C's own key for the 60 questions, so C fits better than the other
    // booklets and the sheet must get 3.
    ReadCatalogueOpticalLines(lists, {CatalogueLine(12, ' ', ' ', keyC.substr(0, 60))}, context, nullptr, nullptr,
                              result);
    EXPECT_EQ(SheetOf(fixture.exam, 12)->Set, 3);
    // An exam with one booklet: booklet B gives 0.
    while (fixture.exam->answerKeys.count > 1) RemoveAnswerKey(fixture.exam, fixture.exam->answerKeys.tail);
    // (A line of 39 characters or less would be a fill-in line.)
    ReadCatalogueOpticalLines(lists, {CatalogueLine(345, ' ', 'B', Pad("AB", 40))}, context, nullptr, nullptr, result);
    EXPECT_EQ(SheetOf(fixture.exam, 345)->Set, 0);
    // Fields of spaces for a pupil without a sheet store none.
    RemoveScan(fixture.exam->instances.head, SheetOf(fixture.exam, 345));
    // A later time than that of the reads above, so the stamp checked below can come from the next
    // read only.
    context.now = kNow + 9;
    ReadCatalogueOpticalLines(lists, {CatalogueLine(345, ' ', 'A', std::string(60, ' '))}, context, nullptr, nullptr,
                              result);
    // The line does name a booklet, 'A', but a booklet without answers is not enough to make a
    // sheet.
    EXPECT_EQ(SheetOf(fixture.exam, 345), nullptr);
    // This differs from a blank line for a pupil who already has a sheet: that one is set aside
    // and leaves the stamp alone, as ABlankLineKeepsAnEarlierSheet checks.
    EXPECT_EQ(fixture.exam->instances.head->LastModified, kNow + 9) << "the read stamps the instance";
}

// Booklet B holds each section's questions in reverse; booklet A, as stored,
// has no order. A line of the other booklet than the stored sheet's lands
// whole, each answer at its question's place in the sheet's booklet.
TEST_F(Optical, ALineOfAnotherBookletStoresExactlyItsAnswers)
{
    // The second key in the list is booklet B's; the first, A's, is left as the fixture made it.
    AnswerKey* b = fixture.exam->answerKeys.head->next;
    b->OEs = 1;
    // p / 20 * 20 is the first position of the section, and 19 - p % 20 counts back from its end.
    // Position 0 gets 19, 19 gets 0, 20 gets 39 and 59 gets 40, so no question leaves its section.
    for (int p = 0; p < 60; ++p) b->Order[p] = p / 20 * 20 + 19 - p % 20;
    std::string line;
    // Stepping by 7 modulo 5 makes neighbours differ (A, C, E, B, D), and p / 20 shifts the
    // pattern per section, so the sections start with A, B and C. An answer put at a neighbour's
    // place or in another section's shows up.
    for (int p = 0; p < 60; ++p) line += static_cast<char>('A' + (p * 7 + p / 20) % 5);
    struct Case {
        char stored;
        char read;
    };
    // The first read of a case creates the sheet, which fixes its booklet; the second brings a
    // line of the other booklet for the same pupil.
    for (const Case c : {Case{'A', 'B'}, Case{'B', 'A'}}) {
        ReadCatalogueOpticalLines(lists, {CatalogueLine(12, ' ', c.stored, std::string(60, 'E'))}, context, nullptr,
                                  nullptr, result);
        ReadCatalogueOpticalLines(lists, {CatalogueLine(12, ' ', c.read, line)}, context, nullptr, nullptr, result);
        const Scan* sheet = SheetOf(fixture.exam, 12);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->Set, c.stored - 'A' + 1) << "the stored sheet keeps its booklet";
        // Booklet B's position p holds booklet A's question Order[p].
        std::string expected(60, '?');
        // With A stored and B read, the line's position 0 is question 19, so its 'A' belongs at
        // place 19 of the sheet. With B stored and A read, place 0 of the sheet holds question 19
        // and takes the line's answer 19, a 'D'.
        for (int p = 0; p < 60; ++p) {
            const int j = b->Order[p];
            if (c.stored == 'A')
                expected[static_cast<std::size_t>(j)] = line[static_cast<std::size_t>(p)];
            else
                expected[static_cast<std::size_t>(p)] = line[static_cast<std::size_t>(j)];
        }
        EXPECT_EQ(Answers(fixture.exam, 12), expected) << c.stored << " over " << c.read;
        // Without this the next case would find a sheet that keeps booklet A, and its first line
        // could not set booklet B.
        RemoveScan(fixture.exam->instances.head, const_cast<Scan*>(sheet));
    }
}

TEST_F(Optical, FillInLinesUpdateOneAnswer)
{
    // The pupil gets a sheet with answers first, so the test can show that a fill-in line changes
    // none of them.
    ReadCatalogueOpticalLines(lists, {CatalogueLine(12, ' ', 'A', std::string(20, 'D'))}, context, nullptr, nullptr,
                              result);
    const std::string head = "00007700432100"
                             "0012";
    // "11032" carries section 1, index 3 and type 2, and the answer follows it. The whole line is
    // 28 characters with its end, short enough to be taken as a fill-in line.
    ReadCatalogueOpticalLines(lists, {U(head + "11032ABC\r\n")}, context, nullptr, nullptr, result);
    Scan* sheet = SheetOf(fixture.exam, 12);
    Fib* fib = FindScanFib(sheet, 1, 3);
    ASSERT_NE(fib, nullptr);
    EXPECT_EQ(fib->Type, 2);
    EXPECT_EQ(fib->Answer.utf8(), "ABC") << "the line end is no answer";
    EXPECT_EQ(sheet->Answers.utf8().substr(0, 20), std::string(20, 'D')) << "answers stay";
    // An existing fill-in answer keeps its type; the answer is cut to 10.
    ReadCatalogueOpticalLines(lists, {U(head + "1103512345678901")}, context, nullptr, nullptr, result);
    // The pointer found after the first line still serves here: the second line updates that
    // record and adds none, as the count below confirms.
    EXPECT_EQ(fib->Type, 2);
    EXPECT_EQ(fib->Answer.utf8(), "1234567890");
    EXPECT_EQ(sheet->fibs.count, 1);
}

TEST_F(Optical, SelectedExamReaderChecksTheGradeAndWidensLongLines)
{
    std::string fields;
    // Each section has 20 answers in a field 40 wide, so the sections begin at 0, 40 and 80 of the
    // fields.
    for (int s = 0; s < 3; ++s) fields += Pad(std::string(20, static_cast<char>('A' + s)), 40);
    // Two lines of 20 + 120 + 2 = 142 and 20 + 190 + 2 = 212 characters.
    const auto wide = CatalogueLine(12, ' ', 'A', Pad(fields, 190));
    // The wide fields are what this case is about, so the line has to stay long enough for them.
    // The padding to 190 gives it that length without adding an answer.
    ASSERT_GE(wide.size(), 210u);
    ReadCatalogueOpticalLines(lists, {wide}, context, fixture.exam, fixture.school, result);
    // Fields read 20 wide would take the 20 spaces behind the first section for the second one,
    // and the B answers would end up in the third.
    EXPECT_EQ(Answers(fixture.exam, 12), std::string(20, 'A') + std::string(20, 'B') + std::string(20, 'C'));
    // A student of another grade is skipped.
    fixture.cls->GradeID = 5;
    // The line is full of answers, and pupil 345 belongs to the school and the class, so the
    // missing sheet comes from the changed grade.
    ReadCatalogueOpticalLines(lists, {CatalogueLine(345, ' ', 'A', fields)}, context, fixture.exam, fixture.school,
                              result);
    EXPECT_EQ(SheetOf(fixture.exam, 345), nullptr);
}

// The school is passed as text, not as a number, so that a test can put a letter into its field.
std::u16string OwnLine(const char* school, int number, char booklet, const std::string& answers,
                       const char* end = "\r\n")
{
    char head[32];
    // Eleven digits where the national id stands, here zeros, then five of school, four of number
    // and one of booklet make 21 characters. The answers therefore start at column 21, one further
    // than in a catalogue line.
    std::snprintf(head, sizeof head, "%011d%s%04d%c", 0, school, number, booklet);
    return U(head + answers + end);
}

TEST_F(Optical, OwnExamLinesAndTheirStop)
{
    Exam* own = fixture.ownExam;
    const std::vector<std::u16string> lines = {
        OwnLine("00077", 12, 'B', std::string(60, 'E')),
        // The last answer of a line without a line feed is kept.
        OwnLine("00077", 345, 'A', std::string(59, ' ') + "D", ""),
    };
    // Here the exam is given by the caller, since an own exam's line carries a school and a pupil
    // but no exam.
    ReadMyExamOpticalLines(lists, lines, context, own, result);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(Answers(own, 12), std::string(60, 'E'));
    EXPECT_EQ(SheetOf(own, 12)->Set, 2);
    EXPECT_EQ(Answers(own, 345), std::string(59, '_') + "D");
    EXPECT_EQ(own->instances.head->LastModified, kNow);

    // A letter in the school field stops the read; earlier lines stay.
    OpticalReadResult stopped;
    // The faulty line stands between two good ones, so the test sees both sides of the stop: the
    // first line is stored over the earlier sheet, and the third is not reached.
    ReadMyExamOpticalLines(lists,
                           {OwnLine("00077", 12, 'A', std::string(60, 'A')), OwnLine("0007X", 345, 'A', "B"),
                            OwnLine("00077", 345, 'A', std::string(60, 'C'))},
                           context, own, stopped);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(Answers(own, 12), std::string(60, 'A'));
    // Still the answers from the first read; the "C" line behind the stop has not touched them.
    EXPECT_EQ(Answers(own, 345), std::string(59, '_') + "D");

    // An unknown school stops it too; a blank line with booklet 0 stores no
    // sheet for a pupil without one.
    RemoveScan(own->instances.head, SheetOf(own, 12));
    OpticalReadResult unknown;
    // The blank line stands before the one with the unknown school. The other way round it would
    // not be reached, and the missing sheet would prove nothing about blank lines.
    ReadMyExamOpticalLines(lists, {OwnLine("00077", 12, ' ', std::string(60, ' ')), OwnLine("00078", 12, 'A', "A")},
                           context, own, unknown);
    EXPECT_TRUE(unknown.stopped);
    EXPECT_EQ(SheetOf(own, 12), nullptr);
}

// Builds one line of the second layout with fixed columns: number at 7, booklet at 39, date at 41,
// fields of 25 from 49 on and the code at 178.
std::u16string Line2(int number, char booklet, const std::string& date, const std::vector<std::string>& fields,
                     const std::string& code)
{
    std::string line(49, ' ');
    char n[8];
    std::snprintf(n, sizeof n, "%04d", number);
    // Replacing four characters by four keeps the length, so the number must have no more than
    // four digits. The date below must have exactly eight characters for the same reason.
    line.replace(7, 4, n);
    line[39] = booklet;
    line.replace(41, 8, date);
    for (const auto& f : fields) line += Pad(f, 25);
    // Five fields end at 49 + 125 = 174 and fit before the code; a sixth would be cut at 178. With
    // the ten digits of code and the line end the line has 190 characters.
    line = Pad(line, 178) + code + "\r\n";
    return U(line);
}

TEST_F(Optical, SecondLayoutReadsUtf16Lines)
{
    // The exam's IID must fit the code's five digits.
    fixture.exam->IID = 4321;
    // The code is five digits of school and five of exam, "00077" and "04321". In the first line
    // the third field holds a single answer, so the rest of that section has to come out blank.
    const std::vector<std::u16string> lines = {
        Line2(12, 'D', "20261213", {std::string(20, 'A'), std::string(20, 'B'), "C"}, "0007704321"),
        Line2(345, 'A', " 0000000", {"E"}, "0007704321"), U(std::string(148, 'x') + "\r\n"), // 150 characters: no code
    };
    ReadOpticalLines2(lists, lines, context, result);
    const Scan* sheet = SheetOf(fixture.exam, 12);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Answers.utf8(), std::string(20, 'A') + std::string(20, 'B') + "C" + std::string(19, '_'));
    EXPECT_EQ(sheet->Set, 4);
    EXPECT_EQ(sheet->BDate.utf8(), "20261213");
    EXPECT_EQ(sheet->ECode.utf8(), "0007704321");
    EXPECT_TRUE(SheetOf(fixture.exam, 345)->BDate.view().empty()) << "a date that begins with a space is not kept";
    // The line without a code is left out of the count and does not stop the read.
    EXPECT_EQ(result.linesStored, 2);
    EXPECT_EQ(fixture.exam->instances.head->LastModified, kNow);

    // The same through a file with its byte-order mark.
    test::TempWorkDir dir;
    std::string bytes = "\xFF\xFE";
    // The low byte goes first, which is the order the mark FF FE announces.
    for (char16_t c : Line2(345, 'B', "20270101", {"DD"}, "0007704321")) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the read opens it.
    std::ofstream("two.txt", std::ios::binary) << bytes;
    const OpticalReadResult fromFile = ReadOpticalFile2(lists, "two.txt", context);
    EXPECT_TRUE(fromFile.opened);
    // The sheet had "E" as its first answer from the read above; the line from the file replaces
    // it and leaves the third answer blank.
    EXPECT_EQ(Answers(fixture.exam, 345).substr(0, 3), "DD_");
    // A file that cannot be opened is reported by the flag in the result, not by an exception.
    EXPECT_FALSE(ReadOpticalFile2(lists, "missing.txt", context).opened);
}

// A blank sheet read after a pupil's own is a stray: in every layout its
// line leaves the earlier answers, booklet and stamp as they were.
TEST_F(Optical, ABlankLineKeepsAnEarlierSheet)
{
    fixture.exam->IID = 4321; // the second layout's five-digit code
    Exam* own = fixture.ownExam;
    const std::string blank60(60, ' ');
    // `read` hides which reader a case uses, so one loop can put each layout through the same two
    // lines. `exam` tells the loop where to look for the sheet.
    struct Case {
        const char* name;
        Exam* exam;
        std::function<void(const std::u16string&)> read;
        std::u16string answered, blank;
    };
    // The answered lines use booklet B, and the blank ones name C or none, so a booklet taken over
    // by mistake would show. Blank comes in several forms: spaces, spaces followed by a name, '_'
    // characters and no fields at all.
    const std::vector<Case> cases = {
        {"catalogue", fixture.exam,
         [&](const std::u16string& l) { ReadCatalogueOpticalLines(lists, {l}, context, nullptr, nullptr, result); },
         CatalogueLine(12, ' ', 'B', std::string(60, 'D')), CatalogueLine(12, ' ', 'C', blank60)},
        {"catalogue, part 1", fixture.exam,
         [&](const std::u16string& l) { ReadCatalogueOpticalLines(lists, {l}, context, nullptr, nullptr, result); },
         CatalogueLine(12, '1', 'B', std::string(60, 'D')), CatalogueLine(12, '1', ' ', blank60)},
        {"selected exam", fixture.exam,
         [&](const std::u16string& l) {
             ReadCatalogueOpticalLines(lists, {l}, context, fixture.exam, fixture.school, result);
         },
         CatalogueLine(12, ' ', 'B', std::string(60, 'D')), CatalogueLine(12, ' ', ' ', blank60 + "Ali Kaya")},
        {"own exam", own, [&](const std::u16string& l) { ReadMyExamOpticalLines(lists, {l}, context, own, result); },
         OwnLine("00077", 12, 'B', std::string(60, 'D')), OwnLine("00077", 12, ' ', std::string(60, '_'))},
        {"second layout", fixture.exam,
         [&](const std::u16string& l) { ReadOpticalLines2(lists, {l}, context, result); },
         Line2(12, 'B', "20261213", {std::string(20, 'D'), std::string(20, 'D'), std::string(20, 'D')}, "0007704321"),
         Line2(12, 'C', "20270101", {}, "0007704321")},
    };
    for (const Case& c : cases) {
        // The case before has left the clock 60 seconds ahead, so it is set back before the sheet
        // is made.
        context.now = kNow;
        c.read(c.answered);
        const Scan* before = SheetOf(c.exam, 12);
        ASSERT_NE(before, nullptr) << c.name;
        const std::string answers = before->Answers.utf8();
        // Makes sure the first line really stored its answers. Otherwise the comparison after the
        // blank line could be one blank sheet with another and would still hold.
        ASSERT_NE(answers.find('D'), std::string::npos) << c.name;
        const int stored = result.linesStored;
        context.now = kNow + 60;
        c.read(c.blank);
        const Scan* after = SheetOf(c.exam, 12);
        // The same record, not an equal one: the sheet must not be removed and made anew.
        ASSERT_EQ(after, before) << c.name << ": the sheet stays";
        EXPECT_EQ(after->Answers.utf8(), answers) << c.name;
        EXPECT_EQ(after->Set, 2) << c.name;
        EXPECT_EQ(c.exam->instances.head->LastModified, kNow) << c.name << ": nothing changed, nothing stamped";
        EXPECT_EQ(result.linesStored, stored) << c.name;
        EXPECT_EQ(result.blankKept, 1) << c.name << ": the line is counted as set aside";
        // Cleared so that blankKept counts from zero in the next case, where exactly one line is
        // expected again.
        result = {};
        // Several cases share the catalogue exam and pupil 12, so each must start without a sheet.
        RemoveScan(c.exam->instances.head, const_cast<Scan*>(after));
    }
}

// An exam of two sittings: its lines go to the sitting selected in the
// window, as the scanner's sheets do; a sitting of another exam selects
// nothing, and the lines go to the exam's first.
TEST_F(Optical, LinesGoToTheSelectedSitting)
{
    fixture.exam->IID = 4321;
    Exam* own = fixture.ownExam;
    for (Exam* exam : {fixture.exam, own}) {
        // An exam may come without a sitting; it then gets a first one here, so both exams have
        // two when the loop ends.
        if (exam->instances.head == nullptr) SittingForRead(exam, nullptr, kNow, u"first");
        ExamInstance* second = NewExamInstance();
        // One above the last sitting's number, so the two sittings of an exam can be told apart.
        second->InstanceID = exam->instances.tail->InstanceID + 1;
        AppendExamInstance(exam, second);
    }
    ExamInstance* catalogueSecond = fixture.exam->instances.tail;
    ExamInstance* ownSecond = own->instances.tail;
    struct Case {
        const char* name;
        Exam* exam;
        std::function<void()> read;
    };
    const std::string d60(60, 'D');
    const std::vector<Case> cases = {
        {"catalogue", fixture.exam,
         [&] {
             ReadCatalogueOpticalLines(lists, {CatalogueLine(12, ' ', 'B', d60)}, context, nullptr, nullptr, result);
         }},
        {"selected exam", fixture.exam,
         [&] {
             ReadCatalogueOpticalLines(lists, {CatalogueLine(12, ' ', 'B', d60)}, context, fixture.exam, fixture.school,
                                       result);
         }},
        {"own exam", own,
         [&] { ReadMyExamOpticalLines(lists, {OwnLine("00077", 12, 'B', d60)}, context, own, result); }},
        {"second layout", fixture.exam,
         [&] { ReadOpticalLines2(lists, {Line2(12, 'B', "20261213", {"DD"}, "0007704321")}, context, result); }},
    };
    // The sheets are searched by the pupil's SID in a sitting named by the test, since SheetOf
    // looks only in the first.
    const Student* pupil = FindStudentByNumber(lists, 12, 77);
    for (const Case& c : cases) {
        ExamInstance* second = c.exam == own ? ownSecond : catalogueSecond;
        // In the first round each exam's own second sitting is selected. In the second round the
        // two selections are crossed, so a reader finds a sitting that is not its exam's and has
        // to fall back to the first.
        for (const bool selectSecond : {true, false}) {
            // The other exam's sitting stands selected in the second round.
            context.selectedInstance = selectSecond ? catalogueSecond : nullptr;
            context.selectedMyInstance = selectSecond ? ownSecond : catalogueSecond;
            if (!selectSecond) context.selectedInstance = ownSecond;
            c.read();
            // The second round expects the head of the exam's own list, not the sitting that
            // stands selected.
            ExamInstance* expected = selectSecond ? second : c.exam->instances.head;
            ExamInstance* other = selectSecond ? c.exam->instances.head : second;
            Scan* sheet = FindScan(expected, pupil->SID);
            EXPECT_NE(sheet, nullptr) << c.name << (selectSecond ? ": selected sitting" : ": first sitting");
            // The other sitting must stay empty, which rules out a line stored in both.
            EXPECT_EQ(FindScan(other, pupil->SID), nullptr) << c.name;
            // A sheet left here would be found in the `other` sitting of the next round and fail
            // the check there.
            if (sheet != nullptr) RemoveScan(expected, sheet);
        }
    }
}

// The export's columns.
class OpticalExport : public Optical {
protected:
    // Appends a sheet to the exam's first sitting and creates that sitting if there is none. It
    // does not look for a sheet the pupil already has, which lets a test give one pupil two. The
    // number must belong to a pupil of school 77. `set` is 1 for booklet A, and 0 leaves the
    // booklet blank in the export.
    Scan* AddSheet(Exam* exam, int number, int set, const std::u16string& answers)
    {
        if (exam->instances.head == nullptr) {
            ExamInstance* i = NewExamInstance();
            i->InstanceID = 1;
            AppendExamInstance(exam, i);
        }
        Scan* sheet = NewScan();
        sheet->SID = FindStudentByNumber(lists, number, 77)->SID;
        sheet->Set = set;
        sheet->Answers.assign(answers);
        AppendScan(exam->instances.head, sheet);
        return sheet;
    }
    // Adds a fill-in answer directly to the sheet, without the cut to ten characters a read makes.
    static void AddFib(Scan* sheet, int section, int index, int type, std::u16string_view answer)
    {
        Fib* fib = NewFib();
        fib->Section = section;
        fib->Index = index;
        fib->Type = type;
        fib->Answer.assign(answer);
        AppendScanFib(sheet, fib);
    }
    // Replaces the exam's sections by new ones numbered from 1 in the order given. The old ones
    // must go first, or the new would be appended behind the fixture's three.
    void Sections(Exam* exam, std::initializer_list<int> counts)
    {
        while (exam->sections.head != nullptr) RemoveSection(exam, exam->sections.head);
        int id = 0;
        for (int n : counts) {
            Section* s = NewSection();
            s->SectionID = ++id;
            s->NumQS = n;
            AppendSection(exam, s);
        }
    }
};

TEST_F(OpticalExport, CatalogueAnswerFieldsByKind)
{
    // `widths` are the answer fields expected in the line, and `tail` gives ranges of questions,
    // the end not included. In the third case {60, 65} means questions 60 to 64, the five of the
    // first section that its field of 60 cannot hold.
    struct Case {
        const char* name;
        int evaluation;
        std::initializer_list<int> sections;
        std::vector<int> widths;
        // After the names: the answers no field has room for, in order.
        std::vector<std::pair<int, int>> tail = {};
    } cases[] = {
        {"national 4x40", 2, {40, 40, 40, 40}, {40, 40, 40, 40}},
        {"80 and 40", 3, {80, 40}, {80, 40}},
        {"first section longer than its field", 6, {65, 20, 40}, {60, 20, 40}, {{60, 65}}},
        {"small sections: six fields of 20", 0, {20, 20, 20, 20, 20, 20, 20}, {20, 20, 20, 20, 20, 20}, {{120, 140}}},
    };
    for (const Case& c : cases) {
        fixture.exam->Evaluation = static_cast<std::int8_t>(c.evaluation);
        Sections(fixture.exam, c.sections);
        while (fixture.exam->instances.head != nullptr) RemoveExamInstance(fixture.exam, fixture.exam->instances.head);
        std::u16string answers;
        // 200 answers are more than the sections of any case ask for, so the length check below
        // also shows that surplus answers are not written.
        for (int q = 0; q < 200; ++q) answers += static_cast<char16_t>(u'A' + q % 5);
        answers[2] = u'_';
        AddSheet(fixture.exam, 12, 0, answers);
        int count = 0;
        const std::u16string text =
            BuildOpticalExportText(lists, u"", nullptr, fixture.exam, fixture.exam->instances.head, count);
        EXPECT_EQ(count, 1) << c.name;
        int total = 0;
        for (int w : c.widths) total += w;
        std::u16string tail;
        for (const auto& [from, to] : c.tail)
            for (int q = from; q < to; ++q)
                tail += answers[static_cast<std::size_t>(q)] == u'_' ? u' ' : answers[static_cast<std::size_t>(q)];
        // Head 20, fields, two names of 14, tail and line end. The first case gives 20 + 160 + 28
        // + 0 + 2 = 210, the third 20 + 120 + 28 + 5 + 2 = 175.
        ASSERT_EQ(text.size(), 20u + total + 28 + tail.size() + 2) << c.name;
        EXPECT_EQ(text.substr(20u + total + 28, tail.size()), tail) << c.name;
        EXPECT_EQ(text.substr(0, 20), u"00007700432100"
                                      u"0012 "
                                      u" ")
            << c.name;
        EXPECT_EQ(text.substr(20, 4), u"AB D") << c.name << ": a blank is a space";
        // Each field starts with the answers of its section, taken one
        // section after the other.
        std::size_t at = 20, position = 0;
        // Sections and widths are walked together, so a case needs at least as many sections as
        // widths. A section beyond the last field is checked through the tail above.
        auto section = fixture.exam->sections.head;
        for (int w : c.widths) {
            const int n = section->NumQS;
            EXPECT_EQ(text[at + 5], answers[position + 5] == u'_' ? u' ' : answers[position + 5]) << c.name;
            if (n < w) {
                EXPECT_EQ(text[at + static_cast<std::size_t>(n)], u' ') << c.name;
            }
            // The two counters move apart where a section is longer than its field. In the third
            // case the second field begins 60 columns on, but its first answer is number 65.
            at += static_cast<std::size_t>(w);
            position += static_cast<std::size_t>(n);
            section = section->next;
        }
        EXPECT_TRUE(text.ends_with(u"\r\n")) << c.name;
    }
}

// The expected text pins the whole file, column by column, for one sheet with a fill-in answer.
// The second pupil belongs to school 78 and tests the filter.
TEST_F(OpticalExport, SchoolFilterNamesAndRecordLines)
{
    School* other = NewSchool();
    other->ScID = 78;
    AppendSchool(lists, other);
    Student* stranger = NewStudent();
    stranger->SID = 999;
    stranger->ZembrikID = 5;
    stranger->ScID = 78;
    AppendStudent(lists, stranger);
    Student* ali = FindStudentByNumber(lists, 12, 77);
    ali->Name.assign(u"Ali");
    ali->Last.assign(u"Abcdefghijklmnopqrst");
    Scan* sheet = AddSheet(fixture.exam, 12, 2, u"AB");
    AddFib(sheet, 1, 3, 2, u"XY");
    Scan* foreign = NewScan();
    foreign->SID = 999;
    AppendScan(fixture.exam->instances.head, foreign);

    int count = 0;
    const std::u16string text =
        BuildOpticalExportText(lists, u"", fixture.school, fixture.exam, fixture.exam->instances.head, count);
    // The count is of sheets, not of lines: this sheet writes an answer line and a fill-in line.
    EXPECT_EQ(count, 1);
    // The two answers and 118 spaces fill the 120 columns of the fields. Each name has 14 columns,
    // so "Ali" gets 11 spaces and the long surname loses everything after its 'n'.
    const std::u16string expected = u"00007700432100"
                                    u"0012 B"
                                    u"AB" +
                                    std::u16string(118, u' ') + u"Ali" + std::u16string(11, u' ') + u"Abcdefghijklmn" +
                                    u"\r\n" +
                                    u"00007700432100"
                                    u"0012"
                                    u"11032XY\r\n";
    EXPECT_EQ(text, expected);
    // Without a school the filter is off, and the sheet of the pupil from school 78 goes out too.
    BuildOpticalExportText(lists, u"", nullptr, fixture.exam, fixture.exam->instances.head, count);
    EXPECT_EQ(count, 2);
    // An export without a sitting must set the count to 0, not leave the 2 from the call before.
    BuildOpticalExportText(lists, u"", nullptr, fixture.exam, nullptr, count);
    EXPECT_EQ(count, 0);
}

TEST_F(OpticalExport, OwnExamLines)
{
    Exam* own = fixture.ownExam;
    // The key's length decides how wide the answer field is, so the names start at 21 + 50 = 71.
    own->answerKeys.head->Len = 50;
    Student* ali = FindStudentByNumber(lists, 12, 77);
    AddSheet(own, 12, 0, u"AB_C");
    Student* veli = FindStudentByNumber(lists, 345, 77);
    veli->NatID.assign(u"12345678901");
    AddSheet(own, 345, 4, u"D");
    int count = 0;
    const std::u16string text = BuildMyExamOpticalExportText(lists, u"", nullptr, own, own->instances.head, count);
    EXPECT_EQ(count, 2);
    const std::u16string first = text.substr(0, text.find(u"\r\n"));
    // This pupil's national id goes out as eleven zeros, and the sheet's Set of 0 as a blank
    // booklet. The zeros keep the school at column 11.
    EXPECT_EQ(first.substr(0, 21), u"00000000000"
                                   u"00077"
                                   u"0012"
                                   u" ");
    EXPECT_EQ(first.substr(21, 50), u"AB C" + std::u16string(46, u' '));
    EXPECT_EQ(first.size(), 21u + 50 + 28);
    std::u16string name = ali->Name.str();
    name.resize(14, u' ');
    EXPECT_EQ(first.substr(71, 14), name);
    // With an id set, the digits take the place of the zeros. The first D is the booklet, from Set
    // 4, and the second is the answer.
    EXPECT_NE(text.find(u"12345678901"
                        u"00077"
                        u"0345"
                        u"D"
                        u"D"),
              std::u16string::npos);
}

// A stand-alone reader's line (fields, then the names): each section is
// read from its own field only. A section longer than its field reads on
// into fields no section claims; what no field carries keeps the answer
// the sheet held, and the names are never taken for answers.
TEST_F(OpticalExport, EachSectionReadsOnlyItsOwnField)
{
    // Two names of 14 columns each. They contain no answer to the exam, so a reader that ran on
    // into them would leave letters that do not belong in the sheet.
    const std::string names = "Mustafa       U\xC4\x9Fur          ";
    struct Case {
        const char* name;
        int evaluation;
        std::initializer_list<int> sections;
        std::string fields;
        std::string expected; // over a sheet of 'E' only
    };
    const std::string a20(20, 'A'), b20(20, 'B'), blank20(20, ' ');
    // The fields of each case fill 120 columns, so the names begin at the same place whatever the
    // sections are. In the second case questions 20 to 24 have no column, because the second field
    // belongs to the next section.
    const Case cases[] = {
        {"one section of 25: read on into the unclaimed field",
         0,
         {25},
         a20 + "BBBBB" + std::string(95, ' '),
         a20 + "BBBBB"},
        {"25 and 15: the second field is the second section's",
         0,
         {25, 15},
         a20 + std::string(15, 'C') + std::string(85, ' '),
         a20 + "EEEEE" + std::string(15, 'C')},
        {"seven sections: the seventh has no field",
         0,
         {20, 20, 20, 20, 20, 20, 20},
         a20 + b20 + std::string(20, 'C') + std::string(20, 'D') + std::string(20, 'A') + b20,
         a20 + b20 + std::string(20, 'C') + std::string(20, 'D') + std::string(20, 'A') + b20 + std::string(20, 'E')},
        {"a national grid of one field: the second section has none",
         7,
         {100, 10},
         std::string(100, 'A') + blank20,
         std::string(100, 'A') + std::string(10, 'E')},
        {"a national field shorter than its section",
         6,
         {65, 20, 40},
         std::string(60, 'A') + b20 + std::string(40, 'C'),
         std::string(60, 'A') + "EEEEE" + b20 + std::string(40, 'C')},
    };
    for (const Case& c : cases) {
        fixture.exam->Evaluation = static_cast<std::int8_t>(c.evaluation);
        Sections(fixture.exam, c.sections);
        while (fixture.exam->instances.head != nullptr) RemoveExamInstance(fixture.exam, fixture.exam->instances.head);
        // The sheet starts with 'E' at each question of the sections. An 'E' left afterwards marks
        // a question the line did not carry, while a question read from an empty column would be
        // '_'.
        AddSheet(fixture.exam, 12, 1, U(std::string(c.expected.size(), 'E')));
        ReadCatalogueOpticalLines(lists, {CatalogueLine(12, ' ', 'A', c.fields + names)}, context, nullptr, nullptr,
                                  result);
        EXPECT_EQ(Answers(fixture.exam, 12), c.expected) << c.name;
    }
}

// An exam of any shape goes out and comes back whole, through either
// catalogue reader where its fields allow: a section longer than its
// field, more sections than the line has fields, the national grids. What
// the fields cannot carry follows the names, so the fields stand where a
// stand-alone reader puts them.
TEST_F(OpticalExport, EveryShapeReadsBackWhole)
{
    struct Case {
        const char* name;
        int evaluation;
        std::initializer_list<int> sections;
        // The shortest line is 20 + 120 + 28 + 2 = 170. Sections of 25 and 15 add a tail of five,
        // which makes 175; a single section of 25 adds none, since it runs on into the free second
        // field.
        std::size_t lineLength; // the answer line, "\r\n" included
        bool selectedReaderToo;
    };
    const Case cases[] = {
        {"one section of 25", 0, {25}, 170, true},
        {"25 and 15", 0, {25, 15}, 175, true},
        {"20 and 15", 0, {20, 15}, 170, true},
        {"seven sections", 0, {20, 20, 20, 20, 20, 20, 20}, 190, true},
        {"nine sections: long for its tail alone", 0, {20, 20, 20, 20, 20, 20, 20, 20, 20}, 230, true},
        {"a national grid, sections of 20", 2, {20, 20, 20, 20}, 210, true},
        {"a national grid, a section longer than its field", 6, {65, 20, 40}, 175, false},
        {"a national grid, a section without a field", 7, {100, 10}, 180, false},
    };
    test::TempWorkDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.exam->Evaluation = static_cast<std::int8_t>(c.evaluation);
        Sections(fixture.exam, c.sections);
        while (fixture.exam->instances.head != nullptr) RemoveExamInstance(fixture.exam, fixture.exam->instances.head);
        int total = 0;
        for (int n : c.sections) total += n;
        for (const auto& [number, set] : {std::pair{12, 1}, std::pair{345, 3}}) {
            std::string answers;
            // 7 leaves 1 modulo 6, so the letters follow each other with a blank as each sixth.
            // Pupil 12 starts at 'A' and pupil 345 at 'D', so an answer moved by a place or given
            // to the other pupil is noticed.
            for (int q = 0; q < total; ++q) answers += "ABCDE_"[(q * 7 + number) % 6];
            AddSheet(fixture.exam, number, set, U(answers));
        }
        int count = 0;
        const std::u16string text =
            BuildOpticalExportText(lists, u"", nullptr, fixture.exam, fixture.exam->instances.head, count);
        ASSERT_EQ(count, 2);
        // Measures the first line of the file, which is an answer line since these sheets have no
        // fill-in answers.
        EXPECT_EQ(text.find(u"\r\n") + 2, c.lineLength);
        std::ofstream("export.txt", std::ios::binary) << EncodeOpticalFile(text);

        for (const bool selected : {false, true}) {
            if (selected && !c.selectedReaderToo) continue;
            ListRegistry other;
            const datagen::ScanFixture copy = datagen::MakeScanFixture(other, Request());
            // The file holds neither the evaluation nor the section lengths, and the reader needs
            // both to know where the fields are. The receiving exam must therefore get the same
            // shape first.
            copy.exam->Evaluation = fixture.exam->Evaluation;
            Sections(copy.exam, c.sections);
            const OpticalReadResult read =
                selected ? ReadCatalogueOpticalFile(other, "export.txt", context, copy.exam, copy.school)
                         : ReadCatalogueOpticalFile(other, "export.txt", context);
            EXPECT_EQ(read.linesStored, 2) << (selected ? "selected exam" : "");
            for (int number : {12, 345}) {
                const Scan* before = SheetOf(fixture.exam, number);
                const Scan* after = FindScan(copy.exam->instances.head, FindStudentByNumber(other, number, 77)->SID);
                ASSERT_NE(after, nullptr) << number;
                EXPECT_EQ(after->Answers.utf8(), before->Answers.utf8())
                    << number << (selected ? ", selected exam" : "");
                EXPECT_EQ(after->Set, before->Set) << number;
            }
        }
    }
}

// A pupil's later sheet in the sitting is not scored: the exports carry
// the sheet that counts, with its own fill-in answers, and count it once.
TEST_F(OpticalExport, OnlyTheCountedSheetGoesOut)
{
    Exam* own = fixture.ownExam;
    for (Exam* exam : {fixture.exam, own}) {
        SCOPED_TRACE(exam == own ? "own exam" : "catalogue exam");
        // The order matters: pupil 12's first sheet is the one that counts, and the later one
        // stands behind another pupil's, so the two are not neighbours in the list.
        AddFib(AddSheet(exam, 12, 1, u"AAAA"), 1, 3, 2, u"KEPT");
        AddSheet(exam, 345, 2, u"CCCC");
        AddFib(AddSheet(exam, 12, 2, u"BBBB"), 1, 3, 2, u"LATER");
        int count = 0;
        const std::u16string text =
            exam == own ? BuildMyExamOpticalExportText(lists, u"", nullptr, own, own->instances.head, count)
                        : BuildOpticalExportText(lists, u"", nullptr, exam, exam->instances.head, count);
        // Two pupils, although the sitting holds three sheets.
        EXPECT_EQ(count, 2);
        EXPECT_NE(text.find(u"AAAA"), std::u16string::npos) << Utf16ToUtf8(text);
        EXPECT_NE(text.find(u"KEPT"), std::u16string::npos);
        EXPECT_EQ(text.find(u"BBBB"), std::u16string::npos);
        EXPECT_EQ(text.find(u"LATER"), std::u16string::npos);
    }
}

TEST(OpticalExportName, PrefixBecomesAPlainName)
{
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 13 December 2026, 09:00:00.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 13;
    t.tm_hour = 9;
    EXPECT_EQ(OpticalExportFileName(u"Optik_", 77, 501, t).string(), "Optik_0007700501_20261213090000.txt");
    // A school of -1 leaves the school's digits out, and only the exam's five remain.
    EXPECT_EQ(OpticalExportFileName(u"Optik_", -1, 501, t).string(), "Optik_00501_20261213090000.txt");
    // An own exam's file carries the moment too: a later sitting's export
    // does not replace it.
    EXPECT_EQ(OpticalExportFileName(u"Optik_", 77, 9, t).string(), "Optik_0007700009_20261213090000.txt");
    // A path equal to its own last part has no folder in it, whatever the prefix brought along.
    EXPECT_EQ(OpticalExportFileName(u"../../x/", -1, 9, t).filename(), OpticalExportFileName(u"../../x/", -1, 9, t))
        << "the prefix cannot leave the folder";
}

TEST_F(OpticalExport, CatalogueExportReadsBack)
{
    // Exported from one database, read into another with the same roster.
    Scan* sheet = AddSheet(fixture.exam, 12, 3, U(std::string(20, 'A') + "B_C" + std::string(17, 'D') + "E"));
    // A record in another section and of another type than in the other tests, so fixed values in
    // the reader would not pass.
    AddFib(sheet, 2, 7, 1, u"42");
    AddSheet(fixture.exam, 345, 1, u"ABCDE");
    int count = 0;
    const std::u16string text =
        BuildOpticalExportText(lists, u"", nullptr, fixture.exam, fixture.exam->instances.head, count);
    ASSERT_EQ(count, 2);

    test::TempWorkDir dir;
    std::ofstream("export.txt", std::ios::binary) << EncodeOpticalFile(text);
    ListRegistry other;
    // This copy of the exam has no sitting, so the reader has to create one before it can store
    // anything.
    const datagen::ScanFixture copy = datagen::MakeScanFixture(other, Request(false));
    const OpticalReadResult read = ReadCatalogueOpticalFile(other, "export.txt", context);
    // Two answer lines and one fill-in line are stored, while the export counted two sheets.
    EXPECT_EQ(read.linesStored, 3);
    ASSERT_EQ(copy.exam->instances.count, 1) << "an instance is made for the file";
    EXPECT_EQ(copy.exam->instances.head->InstanceID, 1);
    for (int number : {12, 345}) {
        const Scan* before = SheetOf(fixture.exam, number);
        const Student* s = FindStudentByNumber(other, number, 77);
        const Scan* after = FindScan(copy.exam->instances.head, s->SID);
        ASSERT_NE(after, nullptr) << number;
        std::string expected = before->Answers.utf8();
        // The sheets were made with 41 and 5 answers, but the exam has 60 questions, and the
        // reader fills a sheet up to that number with blanks.
        expected.resize(60, '_');
        EXPECT_EQ(after->Answers.utf8(), expected) << number;
        EXPECT_EQ(after->Set, before->Set) << number;
    }
    const Fib* back = FindScanFib(FindScan(copy.exam->instances.head, FindStudentByNumber(other, 12, 77)->SID), 2, 7);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Answer.utf8(), "42");
    EXPECT_EQ(back->Type, 1);
}

// A line break in a name or a fill-in answer would split the line and
// could forge a line of another sitting: it goes out as a blank.
TEST_F(OpticalExport, ControlCharactersInFieldsGoOutAsBlanks)
{
    Student* ali = FindStudentByNumber(lists, 12, 77);
    ali->Name.assign(u"Al\r\n000077");
    ali->Last.assign(u"K\tx\u2028y");
    Scan* sheet = AddSheet(fixture.exam, 12, 1, u"A\nB");
    // The text behind the break imitates the head of a catalogue line for pupil 345.
    AddFib(sheet, 1, 3, 2, u"X\r\n0000770043210000345 A");
    Exam* own = fixture.ownExam;
    FindStudentByNumber(lists, 345, 77)->NatID.assign(u"1234\n567890");
    AddSheet(own, 345, 1, u"D");
    int count = 0;
    // Both texts are built before the loop starts, so `count` holds the second one's number and is
    // not checked here.
    for (const std::u16string& text :
         {BuildOpticalExportText(lists, u"", nullptr, fixture.exam, fixture.exam->instances.head, count),
          BuildMyExamOpticalExportText(lists, u"", nullptr, own, own->instances.head, count)}) {
        std::vector<std::u16string> lines;
        for (std::size_t at = 0; at < text.size();) {
            // Cuts only at a whole "\r\n". A single '\r' or '\n' stays within its line and is
            // caught by the check below.
            const std::size_t end = text.find(u"\r\n", at);
            ASSERT_NE(end, std::u16string::npos);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        for (const std::u16string& line : lines)
            EXPECT_EQ(std::count_if(line.begin(), line.end(), [](char16_t c) { return c < u' ' || c == 0x2028; }), 0)
                << Utf16ToUtf8(line);
    }
    const std::u16string catalogue =
        BuildOpticalExportText(lists, u"", nullptr, fixture.exam, fixture.exam->instances.head, count);
    // Two characters have become two blanks, so the name keeps its length and the columns after it
    // stay in place.
    EXPECT_NE(catalogue.find(u"Al  000077"), std::u16string::npos);
    EXPECT_NE(catalogue.find(u"11032X  0000770043210000345 A\r\n"), std::u16string::npos);
    // One line feed for the answer line and one for the fill-in line; the breaks inside the fields
    // have added none.
    EXPECT_EQ(std::count(catalogue.begin(), catalogue.end(), u'\n'), 2);
}

// Two pupils of one school with one number: their lines are set aside and
// named, and reading the program's own export back changes no sheet.
TEST_F(OpticalExport, ASharedNumberSetsItsLinesAside)
{
    Student* twin = NewStudent();
    const Student* ali = FindStudentByNumber(lists, 12, 77);
    twin->SID = 990;
    // The same number and school as the existing pupil 12, so a line cannot tell which of the two
    // it belongs to. Only the SID differs.
    twin->ZembrikID = 12;
    twin->ScID = 77;
    twin->CID = ali->CID;
    twin->Name.assign(u"İkiz");
    AppendStudent(lists, twin);
    AddSheet(fixture.exam, 12, 1, U(std::string(60, 'A')));
    // Built by hand because AddSheet finds its pupil by number, and that number now fits two.
    Scan* twinSheet = NewScan();
    twinSheet->SID = 990;
    twinSheet->Set = 2;
    twinSheet->Answers.assign(U(std::string(60, 'B')));
    AppendScan(fixture.exam->instances.head, twinSheet);
    AddSheet(fixture.exam, 345, 1, U(std::string(60, 'C')));
    // Lists SID, booklet and answers in the sitting's order, so an added, lost, moved or changed
    // sheet makes the lists differ.
    auto sheets = [&] {
        std::vector<std::string> out;
        for (const Scan* s = fixture.exam->instances.head->scans.head; s != nullptr; s = s->next)
            out.push_back(std::to_string(s->SID) + ":" + std::to_string(s->Set) + ":" + s->Answers.utf8());
        return out;
    };
    int count = 0;
    const std::u16string text =
        BuildOpticalExportText(lists, u"", nullptr, fixture.exam, fixture.exam->instances.head, count);
    ASSERT_EQ(count, 3);
    const std::vector<std::string> before = sheets();
    test::TempWorkDir dir;
    std::ofstream("export.txt", std::ios::binary) << EncodeOpticalFile(text);
    const OpticalReadResult read = ReadCatalogueOpticalFile(lists, "export.txt", context);
    // Lines are numbered from 1, and the two pupils' sheets were exported first.
    EXPECT_EQ(read.sharedNumberLines, (std::vector<int>{1, 2}));
    // Pupil 345's line is still stored. It carries the answers the sheet already has, so the list
    // of sheets stays equal.
    EXPECT_EQ(read.linesStored, 1);
    EXPECT_EQ(sheets(), before);
}

TEST_F(OpticalExport, OwnExportReadsBack)
{
    Exam* own = fixture.ownExam;
    AddSheet(own, 12, 2, U(std::string(30, 'C') + "_" + std::string(29, 'A')));
    int count = 0;
    const std::u16string text =
        BuildMyExamOpticalExportText(lists, u"", fixture.school, own, own->instances.head, count);
    ASSERT_EQ(count, 1);
    test::TempWorkDir dir;
    std::ofstream("own.txt", std::ios::binary) << EncodeOpticalFile(text);
    const std::string before = Answers(own, 12);
    // The sheet is taken away so that the answers compared below can come from the file only.
    // `before` is a copy and outlives it.
    RemoveScan(own->instances.head, SheetOf(own, 12));
    const OpticalReadResult read = ReadMyExamOpticalFile(lists, "own.txt", context, own);
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(Answers(own, 12), before);
    EXPECT_EQ(SheetOf(own, 12)->Set, 2);
}

// A sheet's open-ended record reads back as that, onto its pupil's sheet,
// and the pupils after it are read too: the own-exam reader had stopped the
// file at the record (written without the national id in front), the
// catalogue reader had taken it for a fill-in answer.
TEST_F(OpticalExport, AnOpenEndedRecordReadsBackAsOneAndThePupilsAfterItToo)
{
    for (Exam* exam : {fixture.exam, fixture.ownExam}) {
        SCOPED_TRACE(exam->Info.utf8());
        // The exam itself needs an open-ended question at the same section and index as the
        // pupil's record added below.
        Essay* item = NewEssay();
        item->Section = 1;
        item->Index = 4;
        item->Answer.setUtf8("100,75,50,25,0");
        AppendEssayQuestion(exam, item);
        Scan* first = AddSheet(exam, 12, 1, U(std::string(60, 'C')));
        Essay* essay = NewEssay();
        essay->Section = 1;
        essay->Index = 4;
        essay->Type = 1;
        essay->Answer.assign(u"B");
        AppendScanEssay(first, essay);
        AddSheet(exam, 345, 2, U(std::string(60, 'D')));
        int count = 0;
        const std::u16string text =
            exam == fixture.ownExam
                ? BuildMyExamOpticalExportText(lists, u"", nullptr, exam, exam->instances.head, count)
                : BuildOpticalExportText(lists, u"", nullptr, exam, exam->instances.head, count);
        ASSERT_EQ(count, 2);
        test::TempWorkDir dir;
        std::ofstream("back.txt", std::ios::binary) << EncodeOpticalFile(text);
        const std::string before12 = Answers(exam, 12), before345 = Answers(exam, 345);
        // Both sheets go before the read, so what is found afterwards was made from the file.
        RemoveScan(exam->instances.head, SheetOf(exam, 12));
        RemoveScan(exam->instances.head, SheetOf(exam, 345));
        const OpticalReadResult read = exam == fixture.ownExam ? ReadMyExamOpticalFile(lists, "back.txt", context, exam)
                                                               : ReadCatalogueOpticalFile(lists, "back.txt", context);
        EXPECT_FALSE(read.stopped);
        // Two answer lines and the record's own line; a read that stopped at the record would have
        // a smaller number.
        EXPECT_EQ(read.linesStored, 3);
        EXPECT_EQ(Answers(exam, 12), before12);
        EXPECT_EQ(Answers(exam, 345), before345);
        const Scan* back = SheetOf(exam, 12);
        ASSERT_NE(back, nullptr);
        // The record must not turn up as a fill-in answer as well.
        EXPECT_EQ(back->fibs.count, 0);
        ASSERT_EQ(back->essays.count, 1);
        EXPECT_EQ(back->essays.head->Section, 1);
        EXPECT_EQ(back->essays.head->Index, 4);
        EXPECT_EQ(back->essays.head->Type, 1);
        EXPECT_EQ(back->essays.head->Answer.str(), u"B");
    }
}

// Pupils whose names hold Turkish letters, one a fill-in answer in Turkish:
// a written file reads back whole through each reader that takes one, and
// so does the same file saved as UTF-8, with or without its mark. The
// readers find pupils by number; the names only must not move the columns
// after them (a section's questions past its field follow the names).
TEST_F(OpticalExport, TurkishLettersReadBackThroughEveryReader)
{
    FindStudentByNumber(lists, 12, 77)->Name.assign(u"Çağrı Şükrü");
    FindStudentByNumber(lists, 12, 77)->Last.assign(u"İğdeli Öztürk");
    // A name pasted with a non-breaking space after its 'Ğ'.
    FindStudentByNumber(lists, 345, 77)->Name.assign(u"Ayşe Nur");
    // In Windows-1254 the letter and the space are the bytes D0 A0, which are also a valid UTF-8
    // pair. These two bytes alone do not tell a reader which encoding the file has.
    FindStudentByNumber(lists, 345, 77)->Last.assign(u"ÇAĞ\u00A0ÖZ");
    // The first section is five longer than its field in a catalogue line, and the second claims
    // the next field, so those five answers stand after the names.
    const std::initializer_list<int> sections{25, 15};
    for (Exam* exam : {fixture.exam, fixture.ownExam}) {
        Sections(exam, sections);
        for (const auto& [number, set] : {std::pair{12, 1}, std::pair{345, 3}}) {
            std::string answers;
            for (int q = 0; q < 40; ++q) answers += "ABCDE_"[(q * 7 + number) % 6];
            Scan* sheet = AddSheet(exam, number, set, U(answers));
            AddFib(sheet, 1, 3, 2, number == 12 ? u"güneş" : u"IŞIK");
        }
    }
    enum class Reader { Catalogue, SelectedExam, OwnExam };
    enum class Saved { AsWritten, Utf8, Utf8WithMark };
    const struct {
        const char* name;
        Reader reader;
    } readers[] = {{"catalogue reader", Reader::Catalogue},
                   {"reader into the selected exam", Reader::SelectedExam},
                   {"own-exam reader", Reader::OwnExam}};
    const struct {
        const char* name;
        Saved saved;
    } savings[] = {
        {"as written", Saved::AsWritten}, {"UTF-8", Saved::Utf8}, {"UTF-8 with its mark", Saved::Utf8WithMark}};
    test::TempWorkDir dir;
    for (const auto& r : readers) {
        Exam* exam = r.reader == Reader::OwnExam ? fixture.ownExam : fixture.exam;
        int count = 0;
        const std::u16string text =
            r.reader == Reader::OwnExam
                ? BuildMyExamOpticalExportText(lists, u"", nullptr, exam, exam->instances.head, count)
                : BuildOpticalExportText(lists, u"", nullptr, exam, exam->instances.head, count);
        ASSERT_EQ(count, 2);
        for (const auto& s : savings) {
            SCOPED_TRACE(std::string(r.name) + ", file " + s.name);
            // The same text is saved either in the code page the export uses or as UTF-8, where
            // the Turkish letters take two bytes. A reader that counted columns in bytes would go
            // wrong in the second.
            std::string bytes = s.saved == Saved::AsWritten ? EncodeOpticalFile(text) : Utf16ToUtf8(text);
            if (s.saved == Saved::Utf8WithMark) bytes.insert(0, "\xEF\xBB\xBF");
            std::ofstream("turkish.txt", std::ios::binary | std::ios::trunc) << bytes;

            ListRegistry other;
            const datagen::ScanFixture copy = datagen::MakeScanFixture(other, Request());
            Exam* target = r.reader == Reader::OwnExam ? copy.ownExam : copy.exam;
            // The copy comes with three sections of 20, so it gets the lengths of the exported
            // exam before the file is read.
            Sections(target, sections);
            const OpticalReadResult read =
                r.reader == Reader::Catalogue ? ReadCatalogueOpticalFile(other, "turkish.txt", context)
                : r.reader == Reader::SelectedExam
                    ? ReadCatalogueOpticalFile(other, "turkish.txt", context, target, copy.school)
                    : ReadMyExamOpticalFile(other, "turkish.txt", context, target);
            // An answer line and a fill-in line for each of the two pupils.
            EXPECT_EQ(read.linesStored, 4);
            for (int number : {12, 345}) {
                const Scan* before = SheetOf(exam, number);
                const Scan* after = FindScan(target->instances.head, FindStudentByNumber(other, number, 77)->SID);
                ASSERT_NE(after, nullptr) << number;
                EXPECT_EQ(after->Answers.utf8(), before->Answers.utf8()) << number;
                EXPECT_EQ(after->Set, before->Set) << number;
                const Fib* fib = FindScanFib(after, 1, 3);
                ASSERT_NE(fib, nullptr) << number;
                // The exported sheet has one fill-in answer, so its head is the record to compare
                // with.
                EXPECT_EQ(fib->Answer.utf8(), before->fibs.head->Answer.utf8()) << number;
            }
        }
    }
}

} // namespace
} // namespace zembrik
