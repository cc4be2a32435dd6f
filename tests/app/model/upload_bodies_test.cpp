// The upload texts of own exams, the own school and topic trees: whole
// texts of small records, the chunk windows, the change test's order, and
// tree bodies read back through the download's cipher.

#include "model/exam_results_upload.h"
#include "model/own_exam_upload.h"
#include "model/school_upload.h"
#include "model/topic_tree_upload.h"

#include "datagen/own_service_replies.h"
#include "model/store_secrets.h"
#include "model/topic_store.h"
#include "model/utf.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zembrik {
namespace {

// Opened in binary so that line ends arrive unchanged, as the copies are compared byte for byte. A
// file that cannot be opened gives the empty string, which then fails the comparison with a text
// that is not empty.
std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts tags such as "<UID>". The search goes on one byte after each hit, so overlapping hits
// would count too: "aa" occurs twice in "aaa".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A small own exam with one of each part, names that need escaping.
Exam* SmallExam()
{
    // The caller owns the exam and everything appended to it, and hands it to FreeExam or to a
    // list that frees it. Each call builds an equal exam, which the change test relies on when it
    // alters one of two.
    Exam* e = NewExam();
    e->EID = 7;
    e->GlobalID = 900;
    e->MHavremontEID = 3;
    e->MHavremontIID = 4;
    e->MyType = 2;
    e->Evaluation = 1;
    e->ExamName = u"Fen & <Matematik>";
    e->Info = u"Deneme";
    e->GradeID = 11;
    e->NumWPT = 4;
    e->Published = 1;
    e->CreatedBy = 42;
    e->CreatedName = u"Ayşe";
    e->CreatedLastName = u"Kaya";
    e->CreatedSchoolId = 3;
    e->SUC = 1;
    // With a value other than 0 here, a key's topics are followed by AltTopics in the upload text;
    // TheWholeTextOfASmallExam sets it back to 0 to see them go.
    e->ATTID = 1;
    SsnInfo* ssn = NewSession();
    ssn->SsnCnt = 1;
    ssn->SsnGrp = 1;
    ssn->Sections[0] = 1;
    ssn->Sections[1] = 2;
    AppendSession(e, ssn);
    Section* s = NewSection();
    s->SectionID = 1;
    s->Session = 1;
    s->NumQS = 3;
    s->Name = u"Türkçe";
    // Weights go out with eight decimals when they have a fraction, as 1.50000000, and as a bare 2
    // when they are whole.
    s->Weight = 1.5;
    s->ScholarshipWeight = 2;
    SubSect* sub = NewSubSect();
    sub->ID = 101;
    sub->NumQS = 3;
    sub->Name = u"Okuma";
    AppendSubSect(s, sub);
    AppendSection(e, s);
    // Its session and weights stay at their defaults. The session is still written, as 0, while
    // the two weight elements are left out.
    Section* s2 = NewSection();
    s2->SectionID = 2;
    s2->NumQS = 1;
    s2->Name = u"Boş";
    AppendSection(e, s2);
    Fib* f = NewFib();
    f->Section = 1;
    f->Index = 2;
    f->Numblanks = 3;
    f->Set = 1;
    f->Type = 1;
    // Holds a character that XML must escape, as the exam name does.
    f->Answer = u"4<5";
    AppendFibQuestion(e, f);
    AnswerKey* k = NewAnswerKey();
    k->Set = 1;
    // Sets how many topics and weights are written: three of each, however many the arrays can
    // hold.
    k->Len = 3;
    k->Answers = u"ABC";
    // Says that the key has topics. The count elements appear in the text even at 0, but the list
    // behind one only when it is set, so OEs and SEs stand there without a list.
    k->TEs = 1;
    k->Topics[0] = 7;
    k->Topics[1] = 8;
    k->Topics[2] = 9;
    k->QWs = 1;
    k->Qweights[0] = 0.5;
    k->Qweights[1] = 0.25;
    k->Qweights[2] = 0.25;
    AppendAnswerKey(e, k);
    return e;
}

TEST(OwnExamUpload, TheWholeTextOfASmallExam)
{
    Exam* e = SmallExam();
    ExamInstance i{};
    i.InstanceID = 1;
    // Above 2147483647, the largest signed 32-bit value, so a timestamp printed as signed would
    // come out negative.
    i.CTS = 4000000000u;
    Scan s{};
    s.SID = 10;
    s.Set = 2;
    // The trailing blank is an unanswered question and must survive into the text; trimming it
    // would shorten the sheet from three answers to two.
    s.Answers = u"AB ";
    s.ECode = u"x&y";
    // The sheets come from this list. The instance's own scan list is empty here, yet the sheet
    // appears in the text, so it is the caller who decides which sheets go into a chunk.
    const std::vector<const Scan*> sheets{&s};
    const std::string text = BuildMyExamChunk(*e, true, 150, 1, 1, &i, sheets);
    // Compared byte for byte, so element order, tabs and line ends all count. Sections always
    // lists twelve numbers, the unused ones as 0, and AltTopics repeats 7,8,9 although only Topics
    // was filled in. The exam name, the code and the fill-in answer show the escaping of &, < and
    // >.
    const std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<ExamResults>\n"
                                 "\t<MyExam>\n"
                                 "\t\t<EID>7</EID>\n"
                                 "\t\t<TotalSeqNum>1</TotalSeqNum>\n"
                                 "\t\t<SeqNum>1</SeqNum>\n"
                                 "\t\t<GlobalID>900</GlobalID>\n"
                                 "\t\t<MHavremontEID>3</MHavremontEID>\n"
                                 "\t\t<MHavremontIID>4</MHavremontIID>\n"
                                 "\t\t<Type>2</Type>\n"
                                 "\t\t<Evaluation>1</Evaluation>\n"
                                 "\t\t<Name>Fen &amp; &lt;Matematik&gt;</Name>\n"
                                 "\t\t<Info>Deneme</Info>\n"
                                 "\t\t<GradeID>11</GradeID>\n"
                                 "\t\t<NumWPT>4</NumWPT>\n"
                                 "\t\t<Published>1</Published>\n"
                                 "\t\t<DeletedFromInternet>0</DeletedFromInternet>\n"
                                 "\t\t<Locked>0</Locked>\n"
                                 "\t\t\t<Sessions>\n"
                                 "\t\t\t\t<SsnInfo>\n"
                                 "\t\t\t\t\t<SsnCnt>1</SsnCnt>\n"
                                 "\t\t\t\t\t<SsnGrp>1</SsnGrp>\n"
                                 "\t\t\t\t\t<Sections>1,2,0,0,0,0,0,0,0,0,0,0</Sections>\n"
                                 "\t\t\t\t</SsnInfo>\n"
                                 "\t\t\t</Sessions>\n"
                                 "\t\t<ForceUnlock>1</ForceUnlock>\n"
                                 "\t\t\t<CreatedBy>42</CreatedBy>\n"
                                 "\t\t\t<CreatedName>Ayşe</CreatedName>\n"
                                 "\t\t\t<CreatedLastName>Kaya</CreatedLastName>\n"
                                 "\t\t\t<CreatedSchoolId>3</CreatedSchoolId>\n"
                                 "\t\t<SUC>1</SUC>\n"
                                 "\t\t\t<ATTID>1</ATTID>\n"
                                 "\t\t<Section>\n"
                                 "\t\t\t<SectionID>1</SectionID>\n"
                                 "\t\t\t<Session>1</Session>\n"
                                 "\t\t\t<NumQS>3</NumQS>\n"
                                 "\t\t\t<Name>Türkçe</Name>\n"
                                 "\t\t\t<Weight>1.50000000</Weight>\n"
                                 "\t\t\t<ScholarshipWeight>2</ScholarshipWeight>\n"
                                 "\t\t\t\t<SubSect>\n"
                                 "\t\t\t\t\t<ID>101</ID>\n"
                                 "\t\t\t\t\t<NumQS>3</NumQS>\n"
                                 "\t\t\t\t\t<Name>Okuma</Name>\n"
                                 "\t\t\t\t</SubSect>\n"
                                 "\t\t</Section>\n"
                                 "\t\t<Section>\n"
                                 "\t\t\t<SectionID>2</SectionID>\n"
                                 "\t\t\t<Session>0</Session>\n"
                                 "\t\t\t<NumQS>1</NumQS>\n"
                                 "\t\t\t<Name>Boş</Name>\n"
                                 "\t\t</Section>\n"
                                 "\t\t<Fib>\n"
                                 "\t\t\t<Section>1</Section>\n"
                                 "\t\t\t<Index>2</Index>\n"
                                 "\t\t\t<Numblanks>3</Numblanks>\n"
                                 "\t\t\t<Set>1</Set>\n"
                                 "\t\t\t<Type>1</Type>\n"
                                 "\t\t\t<Answer>4&lt;5</Answer>\n"
                                 "\t\t</Fib>\n"
                                 "\t\t<AnswerKey>\n"
                                 "\t\t\t<Section>*</Section>\n"
                                 "\t\t\t<Set>1</Set>\n"
                                 "\t\t\t<Len>3</Len>\n"
                                 "\t\t\t<Answers>ABC</Answers>\n"
                                 "\t\t\t<OEs>0</OEs>\n"
                                 "\t\t\t<TEs>1</TEs>\n"
                                 "\t\t\t<Topics>7,8,9</Topics>\n"
                                 "\t\t\t<AltTopics>7,8,9</AltTopics>\n"
                                 "\t\t\t<SEs>0</SEs>\n"
                                 "\t\t\t<QWs>1</QWs>\n"
                                 "\t\t\t<Qweights>0.50000000,0.25000000,0.25000000</Qweights>\n"
                                 "\t\t</AnswerKey>\n"
                                 "\t\t<MyInstance>\n"
                                 "\t\t\t<IID>1</IID>\n"
                                 "\t\t\t<Timestamp>4000000000</Timestamp>\n"
                                 "\t\t\t<Scan>\n"
                                 "\t\t\t\t<Section>*</Section>\n"
                                 "\t\t\t\t<Set>2</Set>\n"
                                 "\t\t\t\t<UID>10</UID>\n"
                                 "\t\t\t\t<ECode>x&amp;y</ECode>\n"
                                 "\t\t\t\t<Answers>AB </Answers>\n"
                                 "\t\t\t</Scan>\n"
                                 "\t\t</MyInstance>\n"
                                 "\t</MyExam>\n"
                                 "</ExamResults>\n";
    EXPECT_EQ(text, expected);
    // The same exam without an instance and without force-unlock.
    const std::string bare = BuildMyExamChunk(*e, false, 150, 1, 1, nullptr, {});
    EXPECT_EQ(bare.find("MyInstance"), std::string::npos);
    EXPECT_EQ(bare.find("ForceUnlock"), std::string::npos);
    // The key still has its topics; only the exam's value changes, and that alone drops AltTopics.
    e->ATTID = 0;
    EXPECT_EQ(Count(BuildMyExamChunk(*e, false, 150, 1, 1, nullptr, {}), "AltTopics"), 0);
    FreeExam(e);
}

TEST(OwnExamUpload, SheetWindowsCountsAndCopies)
{
    // In perChunk, -1 stands for a text without any MyInstance element and 0 for one whose
    // instance has no sheets. The item count is the exam itself plus the sheets of known students:
    // 301 sheets and 5 unknown ones give 302. They go out as 150, 150 and 1. With no sheets at all
    // there is still one text, as the exam has to be sent.
    struct Case {
        int sheets;  // sheets of known students
        int unknown; // sheets of students not in the list, between them
        bool instance;
        int chunkSize;
        std::vector<int> perChunk;
        int itemCount;
    } cases[] = {
        {0, 0, false, 150, {-1}, 1}, {300, 0, true, 150, {150, 150}, 301}, {301, 5, true, 150, {150, 150, 1}, 302},
        {0, 3, true, 150, {0}, 1},   {151, 0, true, 0, {150, 1}, 152},
    };
    for (const Case& c : cases) {
        test::TempWorkDir dir;
        ListRegistry r;
        r.followsUseMySchoolInfo = false;
        Exam* e = datagen::SharedOwnExam(r, 3, 900, 20, c.sheets, 1000);
        ExamInstance* i = e->instances.head;
        for (int k = 0; k < c.unknown; ++k) {
            Scan* s = NewScan();
            // Unknown students get numbers that start with 9, so a search for "<UID>9" finds them
            // in a text. The generated known ones must therefore not start with that digit.
            s->SID = 90000 + k;
            // Between the known sheets, where they must not shift the windows.
            if (i->scans.head != nullptr && i->scans.head->next != nullptr)
                LinkBefore(i->scans, i->scans.head->next, s);
            else
                AppendScan(i, s);
        }
        // A copy that can be written to: the builder takes the size by reference and replaces 0
        // with the size it really uses.
        int size = c.chunkSize;
        // The instance pointer is null where the row wants none, even though the generated exam
        // has one, so it is the argument that decides whether sheets are sent.
        const OwnExamUpload up = BuildMyExamChunks(r, *e, false, c.instance ? i : nullptr, size, dir.path());
        ASSERT_TRUE(up.result.ok);
        EXPECT_EQ(up.itemCount, c.itemCount) << c.sheets;
        // ASSERT, because the loop below indexes the texts by the expected count.
        ASSERT_EQ(up.texts.size(), c.perChunk.size()) << c.sheets;
        const int total = static_cast<int>(c.perChunk.size());
        for (int k = 0; k < total; ++k) {
            const std::string& t = up.texts[static_cast<std::size_t>(k)];
            // Turns the -1 of a text without an instance into the 0 sheets it must contain.
            EXPECT_EQ(Count(t, "<UID>"), std::max(0, c.perChunk[static_cast<std::size_t>(k)])) << c.sheets;
            EXPECT_EQ(Count(t, "<UID>9"), 0) << "unknown students are never sent";
            EXPECT_EQ(Count(t, "<MyInstance>"), c.perChunk[static_cast<std::size_t>(k)] < 0 ? 0 : 1);
            EXPECT_NE(t.find("<TotalSeqNum>" + std::to_string(total) + "</TotalSeqNum>"), std::string::npos);
            EXPECT_NE(t.find("<SeqNum>" + std::to_string(k + 1) + "</SeqNum>"), std::string::npos);
            // The name carries the number counted from 1 and then the total, the same two values
            // as in SeqNum and TotalSeqNum.
            const auto copy =
                dir.path() / ("ExamResults_" + std::to_string(k + 1) + "_" + std::to_string(total) + ".xml");
            EXPECT_EQ(ReadFile(copy), t);
            // The copies hold student data, so only the owner may read and write them. The mask
            // leaves out the set-id and sticky bits.
            EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        // The row with size 0 expects 150 and 1 sheets above; here the caller's variable must show
        // the 150 that was used.
        if (c.instance && c.chunkSize == 0) {
            EXPECT_EQ(size, 150);
        }
        // Frees the instance behind i and the unknown sheets linked into it as well, so nothing
        // may use i after this.
        FreeExam(e);
        ClearStudents(r);
    }
}

TEST(OwnExamUpload, AFailedCopyFailsTheBuild)
{
    Exam* e = SmallExam();
    ListRegistry r;
    int size = 150;
    // The folder does not exist, so the copy cannot be written. The texts must then be empty too:
    // a caller that looks only at them has nothing to send.
    const OwnExamUpload up = BuildMyExamChunks(r, *e, false, nullptr, size, "/nonexistent-folder/log");
    EXPECT_FALSE(up.result.ok);
    EXPECT_TRUE(up.texts.empty());
    FreeExam(e);
}

// The text between a text's first "<Scan>" line and its "</Scan>" line.
std::string ScanElement(const std::string& text)
{
    // The tabs belong to the search text, so the cut starts at the beginning of the line. If the
    // opening line is missing, the second search starts past the end and fails as well, and the
    // result is empty.
    const std::size_t from = text.find("\t\t\t<Scan>\n");
    const std::string end = "\t\t\t</Scan>\n";
    const std::size_t to = text.find(end, from);
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : text.substr(from, to + end.size() - from);
}

// An own exam's sheet goes out with its fill-in and open-ended answers, as
// a catalogue exam's sheet does: the service hands them back with the sheet
// on the next reload, which replaces the local ones.
TEST(OwnExamUpload, ASheetGoesOutWithItsFillInAndOpenEndedAnswers)
{
    Exam* e = SmallExam();
    // Section, Index, Numblanks or NumRubrikItems, Set, Type.
    AppendEssayQuestion(e, new Essay{2, 1, 4, 1, 2, {}, nullptr, nullptr});
    // An instance without sheets of its own; the sheet below is passed separately and never linked
    // into it, which is why it has to be freed by itself at the end.
    ExamInstance i{};
    i.InstanceID = 1;
    Scan* s = NewScan();
    s->SID = 10;
    s->Set = 1;
    s->Answers = u"ABC_";
    // Same section, index and set as the exam's own fill-in question, but type 2 where that has 1,
    // and another answer. The text must show type 2 and this answer, so the values are taken from
    // the sheet and not from the exam's key.
    Fib* fib = new Fib{1, 2, 3, 1, 2, {}, nullptr, nullptr};
    fib->Answer = u"güneş";
    AppendScanFib(s, fib);
    // Matches the essay question added to the exam above in section, index and set, with the
    // answer added to it.
    Essay* essay = new Essay{2, 1, 4, 1, 2, {}, nullptr, nullptr};
    essay->Answer = u"3";
    AppendScanEssay(s, essay);
    const std::vector<const Scan*> sheets{s};

    const std::string own = ScanElement(BuildMyExamChunk(*e, false, 150, 1, 1, &i, sheets));
    // The sheet has no code, so ECode is left out, where the sheet in TheWholeTextOfASmallExam has
    // one. Tabs count here too: the closing Fib and Essay lines have three, their opening lines
    // four.
    EXPECT_EQ(own, "\t\t\t<Scan>\n"
                   "\t\t\t\t<Section>*</Section>\n"
                   "\t\t\t\t<Set>1</Set>\n"
                   "\t\t\t\t<UID>10</UID>\n"
                   "\t\t\t\t<Answers>ABC_</Answers>\n"
                   "\t\t\t\t<Fib>\n"
                   "\t\t\t\t\t<Section>1</Section>\n"
                   "\t\t\t\t\t<Index>2</Index>\n"
                   "\t\t\t\t\t<Numblanks>3</Numblanks>\n"
                   "\t\t\t\t\t<Set>1</Set>\n"
                   "\t\t\t\t\t<Type>2</Type>\n"
                   "\t\t\t\t\t<Answer>güneş</Answer>\n"
                   "\t\t\t</Fib>\n"
                   "\t\t\t\t<Essay>\n"
                   "\t\t\t\t\t<Section>2</Section>\n"
                   "\t\t\t\t\t<Index>1</Index>\n"
                   "\t\t\t\t\t<NumRubrikItems>4</NumRubrikItems>\n"
                   "\t\t\t\t\t<Set>1</Set>\n"
                   "\t\t\t\t\t<Type>2</Type>\n"
                   "\t\t\t\t\t<Answer>3</Answer>\n"
                   "\t\t\t</Essay>\n"
                   "\t\t\t</Scan>\n");
    // Both uploads must give the same bytes for one sheet, so a change to how sheets are written
    // has to reach both.
    EXPECT_EQ(own, ScanElement(BuildExamResultsText(*e, &i, sheets, 150, 1, 1)))
        << "the catalogue results upload sends the same sheet alike";
    FreeScan(s);
    FreeExam(e);
}

TEST(OwnExamUpload, TheChangeTestComparesInOrderAndOnlyTheFirstStagedExam)
{
    // Each row alters one thing in the staged copy of an otherwise equal exam. Names are compared
    // with case. The weight row sets 1.5000000001 against 1.5: both print as 1.50000000, yet they
    // count as different, so the values are compared and not the upload texts. Key length, key
    // order and instances may differ without counting as a change.
    struct Case {
        const char* name;
        void (*change)(Exam&);
        bool differs;
    } cases[] = {
        {"same", [](Exam&) {}, false},
        {"name case", [](Exam& d) { d.ExamName = u"fen & <Matematik>"; }, true},
        {"info", [](Exam& d) { d.Info = u"Başka"; }, true},
        {"course", [](Exam& d) { d.CrsID = 3; }, true},
        {"catalogue type", [](Exam& d) { d.Type = 1; }, true},
        {"locked", [](Exam& d) { d.Locked = 1; }, true},
        {"first session count", [](Exam& d) { d.sessions.head->SsnCnt = 2; }, true},
        {"sessions only on one side", [](Exam& d) { FreeAll(d.sessions, [](SsnInfo* s) { delete s; }); }, true},
        {"key answers", [](Exam& d) { d.answerKeys.head->Answers = u"ABD"; }, true},
        {"key length is not compared", [](Exam& d) { d.answerKeys.head->Len = 2; }, false},
        {"key order is not compared", [](Exam& d) { d.answerKeys.head->Order[0] = 5; }, false},
        {"weight 0.1 against 0.1000000001", [](Exam& d) { d.sections.head->Weight = 1.5000000001; }, true},
        {"subsection count", [](Exam& d) { FreeAll(d.sections.head->subsections, [](SubSect* s) { delete s; }); },
         true},
        {"fill-in answer", [](Exam& d) { d.fibs.head->Answer = u"5"; }, true},
        {"instances are not compared", [](Exam& d) { AppendExamInstance(&d, NewExamInstance()); }, false},
    };
    for (const Case& c : cases) {
        // A fresh registry for each row, because only the first staged exam is looked at and one
        // left behind would hide the next.
        ListRegistry r;
        Exam* local = SmallExam();
        Exam* staged = SmallExam();
        c.change(*staged);
        // From here on the registry's list holds the staged exam, and clearing that list ends its
        // life. The local one is never listed and is freed on its own.
        AppendDownloadedExam(r, staged);
        EXPECT_EQ(MyExamDiffersFromDownload(r, *local), c.differs) << c.name;
        ClearDownloadedExams(r);
        FreeExam(local);
    }
    // A second key that differs counts, also without sessions.
    ListRegistry r;
    Exam* local = SmallExam();
    // Taken from both exams, as sessions on one side only would already count as a difference and
    // hide what the second key does.
    FreeAll(local->sessions, [](SsnInfo* s) { delete s; });
    AnswerKey* k2 = NewAnswerKey();
    k2->Set = 2;
    k2->Answers = u"CCC";
    AppendAnswerKey(local, k2);
    Exam* staged = SmallExam();
    FreeAll(staged->sessions, [](SsnInfo* s) { delete s; });
    AnswerKey* s2 = NewAnswerKey();
    s2->Set = 2;
    // Differs from the local second key in the last letter only. The first keys are equal, so the
    // comparison has to go on past them.
    s2->Answers = u"CCD";
    AppendAnswerKey(staged, s2);
    EXPECT_FALSE(MyExamDiffersFromDownload(r, *local)) << "nothing staged";
    Exam* other = SmallExam();
    // Another exam than the local one, whose GlobalID is 900. Placed first, it gives "no
    // difference" although the exam behind it has the right id and a different key, so the list is
    // not searched for a match.
    other->GlobalID = 1;
    AppendDownloadedExam(r, other);
    AppendDownloadedExam(r, staged);
    EXPECT_FALSE(MyExamDiffersFromDownload(r, *local)) << "only the first staged exam counts";
    // Taking it out of the list does not free it, hence the FreeExam that follows. The staged exam
    // moves to the front and its second key now counts.
    Unlink(r.DownloadedExams, other);
    FreeExam(other);
    EXPECT_TRUE(MyExamDiffersFromDownload(r, *local));
    ClearDownloadedExams(r);
    FreeExam(local);
}

// ---- own school ----

TEST(SchoolUpload, RunningPositionsAcrossTheFourKinds)
{
    test::TempWorkDir dir;
    ListRegistry r;
    r.followsUseMySchoolInfo = false;
    // The records add up to 2 + 10 + 5 + 300 = 317. Positions run on through schools, classes,
    // teachers and students in that order, and the windows are cut from this one sequence and not
    // per kind.
    for (int i = 1; i <= 2; ++i) {
        School* s = NewSchool();
        s->ScID = i;
        s->Name = i == 1 ? u"Okul & Kolej" : u"Lise";
        AppendMySchool(r, s);
    }
    for (int i = 1; i <= 10; ++i) {
        Class* c = NewClass();
        c->CID = i;
        c->GbID = 100 + i;
        InsertMyClassSorted(r, c);
    }
    for (int i = 1; i <= 5; ++i) {
        Teacher* t = NewTeacher();
        t->TcID = i;
        InsertMyTeacherSorted(r, t);
    }
    for (int i = 1; i <= 300; ++i) {
        Student* s = NewStudent();
        s->SID = i;
        s->ZembrikID = 1000 + i;
        AppendMyStudent(r, s);
    }
    // Passed by reference like the exam upload's size: 0 is replaced by 150.
    int size = 0;
    const SchoolDataUpload up = BuildSchoolDataChunks(MySchoolDataLists(r), size, dir.path());
    EXPECT_EQ(size, 150);
    EXPECT_EQ(up.recordCount, 317);
    ASSERT_EQ(up.texts.size(), 3u);
    // The first 150 positions take the 17 records before the students and then 133 students. The
    // second window is all students, and the last one has the remaining 317 - 300 = 17.
    struct Expect {
        int schools, classes, teachers, students;
    } expect[] = {{2, 10, 5, 133}, {0, 0, 0, 150}, {0, 0, 0, 17}};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string& t = up.texts[k];
        EXPECT_EQ(Count(t, "<School>"), expect[k].schools) << k;
        EXPECT_EQ(Count(t, "<Class>"), expect[k].classes) << k;
        EXPECT_EQ(Count(t, "<Teacher>"), expect[k].teachers) << k;
        EXPECT_EQ(Count(t, "<Student>"), expect[k].students) << k;
        EXPECT_NE(t.find("\t<TotalSeqNum>3</TotalSeqNum>\n\t<SeqNum>" + std::to_string(k + 1) + "</SeqNum>\n"),
                  std::string::npos);
        EXPECT_EQ(ReadFile(dir.path() / ("SchoolData_" + std::to_string(k + 1) + "_3.xml")), t);
    }
    // The windows join without gap or overlap: the first ends at student 133, so the second starts
    // at 134, and 150 students later the third starts at 284.
    EXPECT_NE(up.texts[1].find("<StudentID>134</StudentID>"), std::string::npos);
    EXPECT_NE(up.texts[2].find("<StudentID>284</StudentID>"), std::string::npos);
    // Unlike some parts of the exam text, empty and zero values are written here: Code stays as an
    // empty element, GlobalID and Type as 0.
    const std::string school =
        "\t<School>\n\t\t<SchoolID>1</SchoolID>\n\t\t<GlobalID>0</GlobalID>\n"
        "\t\t<Name>Okul &amp; Kolej</Name>\n\t\t<Code></Code>\n\t\t<Type>0</Type>\n\t</School>\n";
    EXPECT_NE(up.texts[0].find(school), std::string::npos) << up.texts[0].substr(0, 400);
    FreeDatabase(r);

    ListRegistry empty;
    size = 150;
    const SchoolDataUpload none = BuildSchoolDataChunks(MySchoolDataLists(empty), size, dir.path());
    // No records give no text at all, where an exam without sheets still gives one. A caller must
    // not count on a first text.
    EXPECT_TRUE(none.texts.empty());
    EXPECT_EQ(none.recordCount, 0);
}

TEST(SchoolUpload, ExactlyOneChunkOfRecords)
{
    test::TempWorkDir dir;
    ListRegistry r;
    r.followsUseMySchoolInfo = false;
    for (int i = 1; i <= 150; ++i) {
        Student* s = NewStudent();
        s->SID = i;
        AppendMyStudent(r, s);
    }
    // A full window must not bring an empty one after it. Rounding 150 / 150 + 1 up to 2 would be
    // the mistake here; the topic tree upload does count that way.
    int size = 150;
    EXPECT_EQ(BuildSchoolDataChunks(MySchoolDataLists(r), size, dir.path()).texts.size(), 1u);
    FreeDatabase(r);
}

// ---- topic trees ----

const std::u16string& Key()
{
    // Static, so that the reference handed out stays valid and the secrets are asked for once.
    static const std::u16string key = DefaultStoreSecrets().storePassPhrase;
    return key;
}

std::string ChunkData(const std::string& body)
{
    // 11 is the length of "<ChunkData>", so the piece starts right behind the tag. Both tags must
    // be in the body, as a failed search is not handled here.
    const std::size_t a = body.find("<ChunkData>") + 11, b = body.find("</ChunkData>");
    return body.substr(a, b - a);
}

TEST(TopicTreeUpload, TheTreeTextAndItsBody)
{
    // A tree of one root and one child. The child has its own values in every field that is
    // written, so a mix-up between the two nodes would show in the text.
    TopicTree* t = NewTopicTree();
    t->ItemID = 3;
    t->GlobalID = 40;
    t->Locked = 1;
    t->ItemName = u"Fen & Doğa";
    Topic* g = NewTopicNode();
    g->ID = 9;
    g->Grade = 12;
    g->Level = 1;
    g->Desc = u"9. Sınıf";
    AppendTopicRoot(t, g);
    Topic* c = NewTopicNode();
    c->ID = 4;
    // Set like the root's, but it does not appear in the text below: Grade is written for the root
    // and not for the child.
    c->Grade = 12;
    c->Level = 2;
    c->altID = 2;
    c->Desc = u"a<b";
    c->altType = u"ÖA";
    AppendTopicChild(g, c);
    // Children are nested inside their parent's Topic element, after its own fields. The second
    // argument adds the ForceUnlock line.
    EXPECT_EQ(Utf16ToUtf8(TopicTreeText(*t, true)),
              "<TopicListItem>\n<ItemID>3</ItemID>\n<GlobalID>40</GlobalID>\n<ItemName>Fen &amp; Doğa</ItemName>\n"
              "<Locked>1</Locked>\n\t\t<ForceUnlock>1</ForceUnlock>\n<Deleted>0</Deleted>\n"
              "<Topic>\n<ID>9</ID>\n<altID>0</altID>\n<Grade>12</Grade>\n<Desc>9. Sınıf</Desc>\n<altType></altType>\n"
              "<Topic>\n<ID>4</ID>\n<altID>2</altID>\n<Desc>a&lt;b</Desc>\n<altType>ÖA</altType>\n</Topic>\n"
              "</Topic>\n</TopicListItem>\n");
    test::TempWorkDir dir;
    const TopicTreeUpload up = BuildTopicTreeUploadBodies(*t, true, Key(), dir.path());
    ASSERT_EQ(up.texts.size(), 1u);
    const std::string& body = up.texts[0];
    // The header in front of the data stays readable and uses other names than the tree text
    // inside: ItemId for ItemID and Name for ItemName. TopicCount is 1, so it counts roots and not
    // the child.
    EXPECT_EQ(body.substr(0, body.find("<ChunkData>")),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TopicTreeData>\n<TopicListItem>\n<ItemId>3</ItemId>\n"
              "<TotalSeqNum>1</TotalSeqNum>\n<SeqNum>1</SeqNum>\n<GlobalID>40</GlobalID>\n"
              "<Name>Fen &amp; Doğa</Name>\n<TopicCount>1</TopicCount>\n<Locked>1</Locked>\n"
              "\t\t<ForceUnlock>1</ForceUnlock>\n<Deleted>0</Deleted>\n");
    EXPECT_EQ(body.substr(body.find("</ChunkData>")), "</ChunkData>\n</TopicListItem>\n</TopicTreeData>\n");
    // The data must open with the same key and the cipher the download uses. Deciphering gives an
    // optional; one without a value compares unequal to the text, so a failure shows here as well.
    EXPECT_EQ(DecipherTopicChunk(ChunkData(body), Key()), TopicTreeText(*t, true));
    EXPECT_EQ(ReadFile(dir.path() / "TopicTreeData_1_1.xml"), body);
    FreeTopicTree(t);
}

TEST(TopicTreeUpload, ChunkCountsAtTheBoundaryReadBack)
{
    // Units are UTF-16 units of the tree text, and a body carries up to 16384 of them. The count
    // is units / 16384 + 1 in whole numbers: 16383 gives 1, 40000 gives 2 + 1 = 3, and an exact
    // 16384 gives 2, the second one empty.
    struct Case {
        int units;
        int bodies;
    } cases[] = {{300, 1}, {16383, 1}, {16384, 2}, {16385, 2}, {40000, 3}};
    for (const Case& c : cases) {
        TopicTree* t = NewTopicTree();
        t->ItemID = 3;
        t->GlobalID = 40;
        // Roots of one letter while a whole root fits, then the last root's
        // name takes up the rest.
        const auto length = [&] { return static_cast<int>(TopicTreeText(*t, false).size()); };
        const auto addRoot = [&] {
            Topic* n = NewTopicNode();
            n->Level = 1;
            n->Desc = u"x";
            AppendTopicRoot(t, n);
        };
        // Measured without roots first, so the difference after adding one is what a root with a
        // one-letter name costs. All roots added here are alike, so each costs the same.
        const int bare = length();
        addRoot();
        const int perRoot = length() - bare;
        while (length() + perRoot <= c.units) addRoot();
        // The last root already has one letter, and the name grows by the units still missing.
        // With 20 missing it becomes 21 letters long; with none it stays at 1. The smallest row
        // must have room for one root, or the number would turn negative before the cast.
        t->lastRoot->Desc = std::u16string(static_cast<std::size_t>(1 + c.units - length()), u'x');
        // The rows are about exact sizes, so a tree that misses its size by one unit would test
        // the wrong side of the boundary.
        ASSERT_EQ(static_cast<int>(TopicTreeText(*t, false).size()), c.units);
        test::TempWorkDir dir;
        const TopicTreeUpload up = BuildTopicTreeUploadBodies(*t, false, Key(), dir.path());
        ASSERT_EQ(static_cast<int>(up.texts.size()), c.bodies) << c.units;
        std::u16string joined;
        for (int k = 0; k < c.bodies; ++k) {
            const std::string& body = up.texts[static_cast<std::size_t>(k)];
            // Every body gives the root count of the whole tree, not of its own piece.
            EXPECT_NE(body.find("<TopicCount>" + std::to_string(t->RootCount) + "</TopicCount>"), std::string::npos);
            EXPECT_NE(body.find("<SeqNum>" + std::to_string(k + 1) + "</SeqNum>"), std::string::npos);
            EXPECT_TRUE(std::filesystem::exists(
                dir.path() / ("TopicTreeData_" + std::to_string(k + 1) + "_" + std::to_string(c.bodies) + ".xml")));
            const auto piece = DecipherTopicChunk(ChunkData(body), Key());
            // Each piece is deciphered on its own, without the ones before it. The empty second
            // piece of the 16384 row must give an empty text here too, and not a failure.
            ASSERT_TRUE(piece.has_value());
            // A cut may fall inside a tag, so a single piece need not be valid XML. Only the
            // pieces joined in order can be read.
            joined += *piece;
        }
        if (c.units == 16384) {
            EXPECT_EQ(ChunkData(up.texts[1]), "") << "the second chunk is empty";
        }
        EXPECT_EQ(joined, TopicTreeText(*t, false));
        // The joined text reads back to the same tree.
        RecordList<TopicTree> back;
        // The tree text is a TopicListItem without a root of its own for a list, so it is wrapped
        // in one before it is read.
        ReadTopicTreesText("<Topics>" + Utf16ToUtf8(joined) + "</Topics>", back);
        ASSERT_EQ(back.count, 1);
        EXPECT_EQ(back.head->RootCount, t->RootCount);
        // The trees read back are separate records in their own list and are freed apart from the
        // original.
        FreeAll(back, FreeTopicTree);
        FreeTopicTree(t);
    }
}

} // namespace
} // namespace zembrik
