// The walks of the own exams, own school, topic trees and course tree
// replies on replies given as text: what each builds, drops, raises and
// refuses, and when it fails.

#include "web/own_exam_reply.h"
#include "web/own_school_reply.h"
#include "web/service_endpoint.h"
#include "web/topic_tree_reply.h"

#include "datagen/own_service_replies.h"
#include "datagen/topic_trees.h"
#include "model/store_secrets.h"
#include "model/topic_tree_upload.h"
#include "model/utf.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

namespace zembrik {
namespace {

// Keeps the parsed document alive next to the root it hands out. The elements belong to the
// document, so a Parsed has to outlive the walk that reads it.
struct Parsed {
    tinyxml2::XMLDocument doc;
    explicit Parsed(const std::string& xml) { EXPECT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml; }
    const tinyxml2::XMLElement& root() const { return *doc.RootElement(); }
};

// ---- own exams ----

std::vector<int> StagedEids(const OwnExamsWalk& w)
{
    std::vector<int> ids;
    // A removal has no staged exam, so its global id is negated to keep both kinds in one list in
    // reply order. Exam 3 followed by a removal of 900 would give {3, -900}.
    for (const OwnExamEffect& e : w.effects) ids.push_back(e.staged != nullptr ? e.staged->EID : -e.removeGlobalId);
    return ids;
}

// One exam carries the known elements, an unknown one that must be skipped, and next to each good
// child a sibling that must be dropped. The counts of 1 below therefore check two things at once:
// the good child was read and its faulty neighbour was not kept.
TEST(OwnExamsWalk, EveryElementFillsItsField)
{
    Parsed p("<MyExams><MyExam><EID>12</EID><IID>3</IID><Name>Deneme &amp; 1</Name><Info>Bilgi</Info>"
             "<GradeID>11</GradeID><CourseID>2</CourseID><Evaluation>1</Evaluation><SUC>1</SUC>"
             "<Published>1</Published><DeletedFromInternet>1</DeletedFromInternet><Locked>1</Locked>"
             "<CreatedBy>42</CreatedBy><CreatedName>Ayşe</CreatedName><CreatedLastName>Kaya</CreatedLastName>"
             "<CreatedSchoolId>x7</CreatedSchoolId><ATTID>1</ATTID><GlobalID>900</GlobalID>"
             "<MHavremontEID>5</MHavremontEID><MHavremontIID>6</MHavremontIID><NumWPT>4</NumWPT><Type>2</Type>"
             "<Unknown>9</Unknown>"
             "<Section><SectionID>1</SectionID><Session>1</Session><NumQS>20</NumQS><Name>Türkçe</Name>"
             "<Weight>0.25</Weight><ScholarshipWeight>3.9</ScholarshipWeight>"
             "<SubSect><ID>101</ID><NumQS>10</NumQS><Name>A</Name></SubSect>"
             "<SubSect><ID>0</ID><NumQS>10</NumQS></SubSect></Section>"
             "<Section><SectionID>2</SectionID><NumQS>0</NumQS><SubSect><ID>201</ID><NumQS>1</NumQS></SubSect>"
             "</Section>"
             "<Fib><Section>1</Section><Index>2</Index><Numblanks>3</Numblanks><Set>1</Set><Type>1</Type>"
             "<Answer>42</Answer></Fib><Fib><Section>0</Section><Index>2</Index></Fib>"
             "<Essay><Section>1</Section><Index>3</Index><NumRubrikItems>5</NumRubrikItems><Answer>r</Answer></Essay>"
             "<AnswerKey><Set>1</Set><Len>3</Len><Answers>ABC</Answers><Order>2,0,1</Order><OEs>0</OEs>"
             "<Topics>7,,9</Topics><Subsects>101,101,101</Subsects><Qweights>0.5,0.25,0.25</Qweights></AnswerKey>"
             "<AnswerKey><Set>2</Set><Len>0</Len></AnswerKey>"
             "<MyInstance><IID>4</IID><Timestamp>1765000000</Timestamp>"
             "<Scan><UID>10</UID><Set>2</Set><Answers>AB </Answers><Fibs><Fib><Section>1</Section><Index>2</Index>"
             "<Answer>41</Answer></Fib></Fibs><Essays><Essay><Section>1</Section><Index>3</Index><Answer>75</Answer>"
             "</Essay></Essays></Scan><Scan><UID>0</UID></Scan></MyInstance>"
             "<MyInstance><Timestamp>1</Timestamp><Scan><UID>11</UID></Scan></MyInstance>"
             "</MyExam></MyExams>");
    OwnExamsWalk w;
    WalkOwnExamsReply(p.root(), w);
    ASSERT_EQ(w.effects.size(), 1u);
    const Exam& e = *w.effects[0].staged;
    EXPECT_EQ(e.EID, 12);
    EXPECT_EQ(e.IID, 3);
    EXPECT_EQ(e.ExamName.str(), u"Deneme & 1");
    EXPECT_EQ(e.Info.str(), u"Bilgi");
    EXPECT_EQ(e.GradeID, 11);
    EXPECT_EQ(e.CrsID, 2);
    EXPECT_EQ(e.Evaluation, 1);
    EXPECT_EQ(e.SUC, 1);
    EXPECT_EQ(e.Published, 1);
    EXPECT_EQ(e.DeletedFromInternet, 1);
    EXPECT_EQ(e.Locked, 1);
    EXPECT_EQ(e.CreatedBy, 42);
    EXPECT_EQ(e.CreatedName.str(), u"Ayşe");
    EXPECT_EQ(e.CreatedLastName.str(), u"Kaya");
    EXPECT_EQ(e.CreatedSchoolId, 0) << "a school id that is no number is no error";
    EXPECT_EQ(e.ATTID, 1);
    EXPECT_EQ(e.GlobalID, 900);
    EXPECT_EQ(e.MHavremontEID, 5);
    EXPECT_EQ(e.MHavremontIID, 6);
    EXPECT_EQ(e.NumWPT, 4);
    // The reply's Type element lands in MyType, and the exam's own Type field stays at 0. Mixing
    // up the two would pass unnoticed without both checks.
    EXPECT_EQ(e.MyType, 2);
    EXPECT_EQ(e.Type, 0);
    // The second section has no questions (NumQS 0), so it is dropped together with its subsection
    // 201.
    ASSERT_EQ(e.sections.count, 1);
    const Section& s = *e.sections.head;
    EXPECT_EQ(s.Name.str(), u"Türkçe");
    EXPECT_DOUBLE_EQ(s.Weight, 0.25);
    // The scholarship weight is a whole number, and 3.9 is cut to 3 rather than rounded to 4. The
    // plain weight above keeps its fraction.
    EXPECT_EQ(s.ScholarshipWeight, 3);
    // The subsection with ID 0 is dropped, although it has ten questions.
    ASSERT_EQ(s.subsections.count, 1);
    EXPECT_EQ(s.subsections.head->ID, 101);
    // The fib with Section 0 is dropped, because sections count from 1 here.
    ASSERT_EQ(e.fibs.count, 1);
    EXPECT_EQ(e.fibs.head->Numblanks, 3);
    EXPECT_EQ(e.fibs.head->Answer.str(), u"42");
    ASSERT_EQ(e.essays.count, 1);
    EXPECT_EQ(e.essays.head->NumRubrikItems, 5);
    // The key of set 2 has Len 0 and is dropped.
    ASSERT_EQ(e.answerKeys.count, 1);
    const AnswerKey& k = *e.answerKeys.head;
    EXPECT_EQ(k.Answers.str(), u"ABC");
    // The reply's key names no section, so the field keeps its 0.
    EXPECT_EQ(k.Section, 0);
    EXPECT_EQ((std::vector<int>{k.Order[0], k.Order[1], k.Order[2]}), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(k.OEs, 0) << "a flag after its list overrides the list's 1";
    // The empty entry in "7,,9" holds its place as 0. If it were skipped, the 9 would slide to the
    // second question.
    EXPECT_EQ((std::vector<int>{k.Topics[0], k.Topics[1], k.Topics[2]}), (std::vector<int>{7, 0, 9}));
    // These three flags have no element of their own in this reply. The lists of topics,
    // subsections and weights set them to 1 by being there.
    EXPECT_EQ(k.TEs, 1);
    EXPECT_EQ(k.SEs, 1);
    EXPECT_EQ(k.QWs, 1);
    EXPECT_DOUBLE_EQ(k.Qweights[0], 0.5);
    ASSERT_EQ(e.instances.count, 1) << "an instance without IID is dropped";
    const ExamInstance& i = *e.instances.head;
    EXPECT_EQ(i.InstanceID, 4);
    // The Timestamp goes to CTS as a number, and the text field ITS gets nothing from it.
    EXPECT_EQ(i.CTS, 1765000000u);
    EXPECT_TRUE(i.ITS.empty());
    // The scan of UID 0 is dropped, and the other one stays.
    ASSERT_EQ(i.scans.count, 1);
    EXPECT_EQ(i.scans.head->Set, 2);
    // The blank at the end stands for the third answer, so the text must not be trimmed on the way
    // in.
    EXPECT_EQ(i.scans.head->Answers.str(), u"AB ");
    EXPECT_EQ(i.scans.head->fibs.head->Answer.str(), u"41");
    EXPECT_EQ(i.scans.head->essays.head->Answer.str(), u"75");
}

TEST(OwnExamsWalk, SessionsAreWrittenAfterEveryChild)
{
    // The order of the children decides. An exam-level SsnCnt after the session list overwrites
    // the count of group 1, so 2 becomes 6, while the same element without a list makes a group 1
    // of its own. Group 0 writes no session at all. A count read before a group change carries on
    // into the next group, which is why group 2 also shows the 5.
    struct Case {
        std::string body;
        std::vector<std::vector<int>> sessions; // SsnGrp, SsnCnt, Sections...
    } cases[] = {
        {"<SsnCnt>3</SsnCnt>", {{1, 3, 0, 0}}},
        {"<Sessions><SsnInfo><SsnCnt>2</SsnCnt><SsnGrp>0</SsnGrp><Sections>1,2</Sections></SsnInfo></Sessions>", {}},
        {"<Sessions><SsnInfo><SsnGrp>2</SsnGrp><SsnCnt>4</SsnCnt><Sections>1,,3</Sections></SsnInfo></Sessions>",
         {{2, 4, 1, 0}}},
        // The group changes half-way: the first group keeps what it had by then.
        {"<Sessions><SsnInfo><SsnGrp>1</SsnGrp><SsnCnt>5</SsnCnt><SsnGrp>2</SsnGrp><Sections>7</Sections>"
         "</SsnInfo></Sessions>",
         {{1, 5, 0, 0}, {2, 5, 7, 0}}},
        {"<Sessions><SsnInfo><SsnGrp>1</SsnGrp><SsnCnt>2</SsnCnt></SsnInfo></Sessions><SsnCnt>6</SsnCnt>",
         {{1, 6, 0, 0}}},
    };
    for (const Case& c : cases) {
        Parsed p("<MyExams><MyExam><EID>1</EID>" + c.body + "</MyExam></MyExams>");
        OwnExamsWalk w;
        WalkOwnExamsReply(p.root(), w);
        ASSERT_EQ(w.effects.size(), 1u) << c.body;
        // Only the first two section slots are compared. "1,,3" therefore shows as 1, 0: the empty
        // entry keeps its slot, and the 3 lies beyond the two that are looked at.
        std::vector<std::vector<int>> got;
        for (const SsnInfo* s = w.effects[0].staged->sessions.head; s; s = s->next)
            got.push_back({s->SsnGrp, s->SsnCnt, s->Sections[0], s->Sections[1]});
        EXPECT_EQ(got, c.sessions) << c.body;
    }
}

TEST(OwnExamsWalk, ItemsResultsRemovalsAndFailures)
{
    const auto item = [](const std::string& inner) { return "<MyExam>" + inner + "</MyExam>"; };
    // The highest EID is raised as soon as it is read, even if the item then fails or is not
    // staged: an item with EID 6 and an empty NumWPT throws, yet maxEid is 6. INT_MAX is refused
    // before that, because the next free id is one higher and would not fit in an int. A Result of
    // 0 marks the reply as refused but leaves the staged exams in the walk, and without a Result
    // neither flag is set.
    struct Case {
        std::string body;
        std::vector<int> effects; // staged EIDs; a removal as minus its GlobalID
        int maxEid;
        bool refused, succeeded, fails;
    } cases[] = {
        {"<Result>1</Result>", {}, 0, false, true, false},
        {item("<EID>1</EID>") + item("<EID>2</EID>") + "<Result>0</Result>", {1, 2}, 2, true, false, false},
        {item("<Name>x</Name>") + item("<EID>0</EID>") + item("<EID>3</EID>"), {3}, 3, false, false, false},
        {item("<EID>40</EID><GlobalID>900</GlobalID><DeleteThis>1</DeleteThis>"), {-900}, 40, false, false, false},
        // A removal without a GlobalID names no exam of this computer.
        {item("<EID>7</EID><DeleteThis>1</DeleteThis>"), {}, 7, false, false, false},
        {item("<EID>5</EID>") + item("<EID>6</EID><NumWPT></NumWPT>"), {5}, 6, false, false, true},
        {item("<EID>2147483647</EID>"), {}, 0, false, false, true},
        {item("<EID>1</EID><Section><SectionID>1</SectionID><NumQS>2</NumQS><Weight>x</Weight></Section>"),
         {},
         1,
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        Parsed p("<MyExams>" + c.body + "</MyExams>");
        OwnExamsWalk w;
        bool failed = false;
        // The throw is caught by hand because what was read before it stays in the walk and is
        // checked too. Exam 5 is still staged after exam 6 has failed.
        try {
            WalkOwnExamsReply(p.root(), w);
        } catch (const WebError&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.body;
        EXPECT_EQ(StagedEids(w), c.effects) << c.body;
        EXPECT_EQ(w.maxEid, c.maxEid) << c.body;
        EXPECT_EQ(w.refused, c.refused) << c.body;
        EXPECT_EQ(w.succeeded, c.succeeded) << c.body;
    }
}

TEST(OwnExamsWalk, ApplyRaisesTheCounterAndRemovesOnlyTheOwnExamOfTheGlobalId)
{
    // Three exams that a careless removal could confuse: a catalogue exam and an own exam share
    // EID 40, and a second own exam has no GlobalID. Only the GlobalID within the own list may
    // decide.
    ListRegistry r;
    r.followsUseMySchoolInfo = false;
    Exam* catalogue = NewExam();
    catalogue->EID = 40;
    AppendExam(r, catalogue);
    Exam* own = NewExam();
    own->EID = 40;
    own->GlobalID = 900;
    AppendMyExam(r, own);
    Exam* unsent = NewExam();
    unsent->EID = 41;
    AppendMyExam(r, unsent);
    // The start values lie below the reply's EID of 40, on it, one above it and well above it. The
    // counter must end one past the highest id seen and never go down, so 10, 40 and 41 end at 41
    // and 60 stays.
    for (int before : {10, 40, 41, 60}) {
        r.NextMyExamId = before;
        Parsed p("<MyExams><MyExam><EID>40</EID><GlobalID>777</GlobalID><DeleteThis>1</DeleteThis></MyExam></MyExams>");
        OwnExamsWalk w;
        // The removal matches no exam, but its EID 40 still counts as used and raises the counter.
        WalkOwnExamsReply(p.root(), w);
        EXPECT_EQ(ApplyOwnExamsWalk(r, w), 0) << "no own exam has GlobalID 777";
        EXPECT_EQ(r.NextMyExamId, std::max(before, 41)) << before;
    }
    Parsed p("<MyExams><MyExam><EID>40</EID><GlobalID>900</GlobalID><DeleteThis>1</DeleteThis></MyExam></MyExams>");
    OwnExamsWalk w;
    WalkOwnExamsReply(p.root(), w);
    std::vector<Exam*> removed;
    // The callback only notes the address, and the test compares it without reading through it, so
    // nothing here depends on how long the removed exam lives.
    EXPECT_EQ(ApplyOwnExamsWalk(r, w, [&](Exam* e) { removed.push_back(e); }), 1);
    EXPECT_EQ(removed, std::vector<Exam*>{own});
    EXPECT_EQ(r.MyExams.count, 1);
    EXPECT_EQ(r.MyExams.head, unsent);
    EXPECT_EQ(r.Exams.count, 1) << "the catalogue exam of the same EID stays";
    // One past INT_MAX would overflow, so the counter stops at INT_MAX instead of wrapping to a
    // negative id.
    RaiseNextId(r.NextMyExamId, INT_MAX);
    EXPECT_EQ(r.NextMyExamId, INT_MAX);
    FreeDatabase(r);
}

TEST(OwnExamsWalk, TheGeneratedReplyReadsBackToTheExam)
{
    ListRegistry r;
    r.followsUseMySchoolInfo = false;
    Exam* exam = datagen::SharedOwnExam(r, 5, 900, 120, 7, 100);
    // The generator writes a single exam element, so the root and the Result are added around it
    // here.
    Parsed p("<MyExams>" + datagen::MyExamElement(*exam) + "<Result>1</Result></MyExams>");
    OwnExamsWalk w;
    WalkOwnExamsReply(p.root(), w);
    ASSERT_EQ(w.effects.size(), 1u);
    const Exam& d = *w.effects[0].staged;
    EXPECT_EQ(d.Info.str(), exam->Info.str());
    EXPECT_EQ(d.sections.count, 3);
    EXPECT_EQ(d.answerKeys.count, 4);
    EXPECT_EQ(d.answerKeys.tail->Answers.str(), exam->answerKeys.tail->Answers.str());
    // The positions 5 and 60 lie inside the comma lists, where one skipped or doubled entry would
    // have shifted the value. The first and last keys are taken so that both ends of the key list
    // are covered.
    EXPECT_EQ(d.answerKeys.tail->Order[5], exam->answerKeys.tail->Order[5]);
    EXPECT_DOUBLE_EQ(d.answerKeys.head->Qweights[60], exam->answerKeys.head->Qweights[60]);
    ASSERT_EQ(d.instances.count, 1);
    EXPECT_EQ(d.instances.head->scans.count, 7);
    EXPECT_EQ(d.instances.head->scans.tail->Answers.str(), exam->instances.head->scans.tail->Answers.str());
    // This exam was never appended to a list of the registry, so it has to be freed by itself.
    FreeExam(exam);
    ClearStudents(r);
}

// ---- own school ----

TEST(OwnSchoolWalk, KeptRecordsCountersAndResult)
{
    // The counts are what is left in the walk's lists. A record with GlobalID 0 is read but not
    // kept. A Result of 0 keeps the teacher before it, while the pupil after it is not taken. A
    // failure empties what came before: the school in front of two pupils with the same id is gone
    // as well.
    struct Case {
        std::string body;
        int schools, classes, teachers, students;
        bool refused, succeeded, fails;
    } cases[] = {
        {"<School><SchoolID>3</SchoolID><GlobalID>900</GlobalID><Name>Okul</Name><Type>2</Type></School>", 1, 0, 0, 0,
         false, false, false},
        {"<Class><ClassID>4</ClassID><GlobalID>901</GlobalID></Class>", 0, 1, 0, 0, false, false, false},
        {"<School><SchoolID>3</SchoolID><GlobalID>0</GlobalID></School><Result>1</Result>", 0, 0, 0, 0, false, true,
         false},
        {"<Teacher><TeacherID>2</TeacherID><GlobalID>5</GlobalID></Teacher><Result>0</Result>"
         "<Student><StudentID>9</StudentID><GlobalID>1</GlobalID></Student>",
         0, 0, 1, 0, true, false, false},
        {"<Student><StudentID>0</StudentID><GlobalID>1</GlobalID></Student>"
         "<Student><StudentID>9</StudentID><GlobalID>1</GlobalID><ZembrikID></ZembrikID></Student>",
         0, 0, 0, 0, false, false, true},
        {"<Class><ClassID>2147483647</ClassID><GlobalID>1</GlobalID></Class>", 0, 0, 0, 0, false, false, true},
        // Two pupils of one id: nothing of the reply is kept.
        {"<School><SchoolID>3</SchoolID><GlobalID>900</GlobalID></School>"
         "<Student><StudentID>9</StudentID><GlobalID>1</GlobalID></Student>"
         "<Student><StudentID>9</StudentID><GlobalID>2</GlobalID></Student><Result>1</Result>",
         0, 0, 0, 0, false, true, true},
    };
    for (const Case& c : cases) {
        Parsed p("<SchoolData>" + c.body + "</SchoolData>");
        OwnSchoolWalk w;
        // The flags are compared even after a throw. With the doubled pupil, succeeded is already
        // true when the failure comes, so that flag alone does not tell that the records can be
        // used.
        bool failed = false;
        try {
            WalkOwnSchoolReply(p.root(), w);
        } catch (const WebError&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.body;
        EXPECT_EQ(w.schools.count, c.schools) << c.body;
        EXPECT_EQ(w.classes.count, c.classes) << c.body;
        EXPECT_EQ(w.teachers.count, c.teachers) << c.body;
        EXPECT_EQ(w.students.count, c.students) << c.body;
        EXPECT_EQ(w.refused, c.refused) << c.body;
        EXPECT_EQ(w.succeeded, c.succeeded) << c.body;
    }
}

TEST(OwnSchoolWalk, StagingRaisesEachCounterByItsOwnKind)
{
    // The pupil has a GlobalID and is kept, and the class has GlobalID 0 and is dropped. Their
    // ids, 40 and 8, are far enough apart to show a counter raised by the wrong kind.
    Parsed p("<SchoolData><Student><StudentID>40</StudentID><GlobalID>7</GlobalID><Name>Ali</Name>"
             "<LastName>Can</LastName><ClassID>3</ClassID><SchoolID>1</SchoolID><ZembrikID>1234</ZembrikID></Student>"
             "<Class><ClassID>8</ClassID><GlobalID>0</GlobalID><Desig>9-A</Desig></Class></SchoolData>");
    for (int before : {12, 40, 41, 60}) {
        // Registry and walk are made anew for each start value, so that neither a counter nor a
        // staged record of one round reaches the next.
        ListRegistry r;
        r.followsUseMySchoolInfo = false;
        r.NextMyStudentId = before;
        r.NextMyClassId = 5;
        r.NextMyTeacherId = 3;
        OwnSchoolWalk w;
        WalkOwnSchoolReply(p.root(), w);
        EXPECT_EQ(StageOwnSchoolWalk(r, w), 0);
        EXPECT_EQ(r.NextMyStudentId, std::max(before, 41)) << before;
        EXPECT_EQ(r.NextMyClassId, 9) << "a dropped class still raises its counter";
        // The reply holds no teacher, so this counter keeps its start value.
        EXPECT_EQ(r.NextMyTeacherId, 3);
        ASSERT_EQ(r.DownloadedStudents.count, 1);
        EXPECT_EQ(r.DownloadedStudents.head->ZembrikID, 1234);
        EXPECT_EQ(r.DownloadedStudents.head->Last.str(), u"Can");
        EXPECT_EQ(r.DownloadedClasses.count, 0);
        // The staged pupil now hangs in the registry's list and is freed from there before the
        // registry goes out of scope.
        FreeAll(r.DownloadedStudents, FreeStudent);
    }
}

// ---- topic trees ----

const std::u16string& Key()
{
    // Built once and kept until the program ends, so the returned reference stays valid. The
    // chunks are enciphered with the same key that the walks decipher with.
    static const std::u16string key = DefaultStoreSecrets().storePassPhrase;
    return key;
}

std::string Chunk(int itemId, int total, int seq, std::u16string_view plain, int deleted = 0)
{
    // The outer GlobalID is always 5, whatever the plain text says. This lets a test show that the
    // GlobalID inside the joined text decides whether a tree is kept. The outer Deleted, in
    // contrast, can be set apart from the inner one.
    return "<TopicListItem><ItemId>" + std::to_string(itemId) + "</ItemId><TotalSeqNum>" + std::to_string(total) +
           "</TotalSeqNum><SeqNum>" + std::to_string(seq) + "</SeqNum><Locked>0</Locked><GlobalID>5</GlobalID>" +
           "<Deleted>" + std::to_string(deleted) + "</Deleted><ChunkData>" + EncipherTopicChunk(plain, Key()) +
           "</ChunkData></TopicListItem>";
}

std::u16string TreeText(int itemId, int globalId, std::u16string_view name, int deleted = 0)
{
    // The tree gets no topics, so its text holds little more than the tree's own fields and is
    // easy to cut into pieces.
    TopicTree t{};
    t.ItemID = itemId;
    t.GlobalID = globalId;
    t.Deleted = deleted;
    t.ItemName.assign(name);
    return TopicTreeText(t, false);
}

std::vector<std::u16string> TreeNames(const TopicTreesWalk& w)
{
    std::vector<std::u16string> names;
    for (const TopicTree* t = w.trees.head; t; t = t->next) names.push_back(t->ItemName.str());
    return names;
}

TEST(TopicTreesWalk, ChunksJoinInReplyOrder)
{
    const std::u16string a = TreeText(7, 5, u"Fen"), b = TreeText(9, 6, u"Matematik & Geometri");
    const std::u16string zero = TreeText(3, 0, u"Gönderilmemiş"), gone = TreeText(4, 8, u"Silinmiş", 1);
    const auto split3 = [&](const std::u16string& t) {
        // The third piece takes the remainder of the division: a text of 100 units is cut into 33,
        // 33 and 34.
        const std::size_t n = t.size() / 3;
        return Chunk(9, 3, 1, t.substr(0, n)) + Chunk(9, 3, 2, t.substr(n, n)) + Chunk(9, 3, 3, t.substr(2 * n));
    };
    // maxItemId also counts trees that are then dropped: items 3 and 4 leave no tree but raise it
    // to 4. A refusal after the chunks throws away the tree of item 7 yet keeps its id as the
    // highest.
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::u16string> trees;
        int maxItemId;
        bool refused, haveData;
    } cases[] = {
        {"three chunks", Chunk(7, 1, 1, a) + split3(b), {u"Fen", u"Matematik & Geometri"}, 9, false, true},
        {"a deleted chunk", Chunk(7, 1, 1, a, 1) + Chunk(9, 1, 1, b), {u"Matematik & Geometri"}, 9, false, true},
        {"inner GlobalID 0 or Deleted", Chunk(3, 1, 1, zero) + Chunk(4, 1, 1, gone), {}, 4, false, true},
        {"result only", "<Result>1</Result>", {}, 0, false, true},
        {"result 0 after the chunks", Chunk(7, 1, 1, a) + "<Result>0</Result>", {}, 7, true, false},
        {"nothing", "<Other/>", {}, 0, false, false},
    };
    for (const Case& c : cases) {
        Parsed p("<TopicTreeData>" + c.body + "</TopicTreeData>");
        TopicTreesWalk w;
        WalkTopicTreesReply(p.root(), Key(), {}, w);
        EXPECT_EQ(TreeNames(w), c.trees) << c.name;
        EXPECT_EQ(w.maxItemId, c.maxItemId) << c.name;
        EXPECT_EQ(w.refused, c.refused) << c.name;
        // Complete takes both data and no refusal. An accepting Result counts as data even without
        // a tree, while a reply with only an unknown element does not.
        EXPECT_EQ(w.complete, c.haveData && !c.refused) << c.name;
    }
}

TEST(TopicTreesWalk, BlanksForPlusAndPiecesSplitInsideASurrogatePair)
{
    // A name with a character outside the BMP, cut between its two units.
    const std::u16string text = TreeText(7, 5, u"Ağaç \U0001F333 Dal");
    std::size_t at = 0;
    // Code units from 0xD800 to 0xDBFF open a surrogate pair, so the index after one is the cut
    // between its halves. Stopping one short of the end leaves at least one unit for the second
    // piece.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF) at = i + 1;
    ASSERT_GT(at, 0u);
    // Neither piece is valid UTF-16 alone. The walk has to join the units first and convert
    // afterwards, or the character would be lost at the seam.
    std::string body = Chunk(7, 2, 1, text.substr(0, at)) + Chunk(7, 2, 2, text.substr(at));
    // The service may hand "+" over as a blank.
    std::size_t plus = 0, blanks = 0;
    while ((plus = body.find('+', plus)) != std::string::npos) body[plus] = ' ', ++blanks;
    // If the enciphered text held no plus sign, the replacement would do nothing and the test
    // would prove nothing about it.
    EXPECT_GT(blanks, 0u);
    Parsed p("<TopicTreeData>" + body + "</TopicTreeData>");
    TopicTreesWalk w;
    test::TempWorkDir dir;
    // Given a path, the walk also writes the deciphered trees to that file.
    WalkTopicTreesReply(p.root(), Key(), dir.path() / "MyTopics.xml", w);
    ASSERT_EQ(w.trees.count, 1);
    EXPECT_EQ(w.trees.head->ItemName.str(), u"Ağaç \U0001F333 Dal");
    // Opened in binary mode so that the line ends are compared as written, without conversion by
    // the platform.
    std::ifstream kept(dir.path() / "MyTopics.xml", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Topics>\n<TopicListItem>", 0), 0u) << file;
    // The four bytes are the UTF-8 form of U+1F333. Two halves converted separately would give
    // other bytes here.
    EXPECT_NE(file.find("Ağaç \xF0\x9F\x8C\xB3 Dal"), std::string::npos);
    // The closing tag has 9 characters and the line end 1, which makes the last 10 bytes of the
    // file.
    EXPECT_EQ(file.substr(file.size() - 10), "</Topics>\n");
}

TEST(TopicTreesWalk, FailuresLeaveNoTrees)
{
    const std::u16string a = TreeText(7, 5, u"Fen");
    const std::size_t half = a.size() / 2;
    // The two pieces around the missing middle chunk add up to the whole text, so only the
    // sequence numbers 1 and 3 of 3 can reveal the gap. The case of the joined text is the
    // reverse: its numbering is complete, and the half text fails when it is read. The largest
    // ItemId leaves no room for a next id.
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"a missing last chunk", Chunk(7, 2, 1, a.substr(0, half))},
        {"a missing middle chunk", Chunk(7, 3, 1, a.substr(0, half)) + Chunk(7, 3, 3, a.substr(half))},
        {"a chunk that does not decipher",
         "<TopicListItem><ItemId>1</ItemId><TotalSeqNum>1</TotalSeqNum><SeqNum>1</SeqNum><ChunkData>%%</ChunkData>"
         "</TopicListItem>"},
        {"an odd number of bytes",
         "<TopicListItem><ItemId>1</ItemId><TotalSeqNum>1</TotalSeqNum><SeqNum>1</SeqNum><ChunkData>QUJD</ChunkData>"
         "</TopicListItem>"},
        {"a joined text that does not read", Chunk(7, 1, 1, a.substr(0, half))},
        {"an empty number", "<TopicListItem><ItemId></ItemId></TopicListItem>"},
        {"the largest ItemId", Chunk(INT_MAX, 1, 1, a)},
    };
    for (const Case& c : cases) {
        // An accepting Result follows each body, so the failure must come from the chunks and not
        // from a missing or refusing result.
        Parsed p("<TopicTreeData>" + c.body + "<Result>1</Result></TopicTreeData>");
        TopicTreesWalk w;
        EXPECT_THROW(WalkTopicTreesReply(p.root(), Key(), {}, w), WebError) << c.name;
        EXPECT_FALSE(w.complete) << c.name;
        EXPECT_EQ(w.trees.count, 0) << c.name;
    }
}

TEST(TopicTreesWalk, AGeneratedReplyOfManyChunksReadsBack)
{
    RecordList<TopicTree> trees;
    for (int i = 0; i < 3; ++i) {
        TopicTree* t = datagen::RandomTopicTree(40 + i, 2 + i, 7, 300, false);
        t->GlobalID = 100 + i;
        t->ItemName.assign(u"Ağaç " + Utf8ToUtf16(std::to_string(i)));
        LinkAtTail(trees, t);
    }
    // The trees are linked into one reply and carry different item and global ids, so chunks
    // joined to the wrong tree would change a text below.
    Parsed p(datagen::TopicTreeReply(trees, Key(), 1000));
    TopicTreesWalk w;
    WalkTopicTreesReply(p.root(), Key(), {}, w);
    ASSERT_EQ(w.trees.count, 3);
    // Both lists are stepped together with only the first as the end condition. The count of 3
    // asserted above keeps the second from running out earlier.
    for (const TopicTree *a = trees.head, *b = w.trees.head; a; a = a->next, b = b->next) {
        EXPECT_EQ(CountTopicNodes(b), CountTopicNodes(a));
        // Equal texts mean that the topics and their fields agree, not just their number. The node
        // count before it gives a shorter message when whole branches are missing.
        EXPECT_EQ(TopicTreeText(*b, false), TopicTreeText(*a, false));
    }
    FreeAll(trees, FreeTopicTree);
}

// ---- course tree ----

std::string Item(int type, int id, const std::string& desc = "")
{
    // A name is written only if one is given and an id only if it is above 0. The tests can
    // therefore offer items that lack these elements altogether, which differs from empty ones: an
    // empty number makes a walk fail.
    return "<Topic><Deleted>0</Deleted>" + (desc.empty() ? "" : "<Desc>" + desc + "</Desc>") + "<ItemType>" +
           std::to_string(type) + "</ItemType>" + (id > 0 ? "<TopicId>" + std::to_string(id) + "</TopicId>" : "") +
           "</Topic>";
}

// "id(parent id)" of every node below the course, in pre-order.
std::string Shape(const Topic* node)
{
    // An entry reads as id, parent id, altType and level: "2(1:AÖA:L4) " is node 2 under node 1 at
    // level 4. The children of a node follow it before its next sibling does.
    std::string s;
    for (const Topic* c = node->firstChild; c; c = c->next) {
        s += std::to_string(c->ID) + "(" + std::to_string(node->ID) + ":" + Utf16ToUtf8(c->altType.view()) + ":L" +
             std::to_string(c->Level) + ") ";
        s += Shape(c);
    }
    return s;
}

TEST(CourseTreeWalk, ItemParentsByType)
{
    // An item goes under the latest item of the type one lower, or straight under the course if
    // there is none. Its level is one more than its parent's: the course is at 2, so types 1 to 4
    // in a row get levels 3 to 6, while a type 4 that comes first gets level 3. Types 5 and 0 are
    // dropped.
    struct Case {
        std::string items;
        std::string shape;
    } cases[] = {
        {Item(1, 1) + Item(2, 2) + Item(3, 3) + Item(4, 4) + Item(2, 5) + Item(3, 6),
         "1(100:ÖA:L3) 2(1:AÖA:L4) 3(2:[KONU]:L5) 4(3:KAZANIM:L6) 5(1:AÖA:L4) 6(5:[KONU]:L5) "},
        // A type 3 after a new type 1 goes under the last type 2 of the list.
        {Item(1, 1) + Item(2, 2) + Item(1, 3) + Item(3, 4), "1(100:ÖA:L3) 2(1:AÖA:L4) 4(2:[KONU]:L5) 3(100:ÖA:L3) "},
        {Item(4, 1) + Item(3, 2) + Item(5, 3) + Item(0, 4), "1(100:KAZANIM:L3) 2(100:[KONU]:L3) "},
    };
    for (const Case& c : cases) {
        Parsed p("<HavremontCourseTreeData><Grade><Grade>9. Sınıf</Grade><GradeID>12</GradeID><Courses><Course>"
                 "<CourseID>100</CourseID><Name>Fizik</Name><Topics>" +
                 c.items + "</Topics></Course></Courses></Grade><Result>1</Result></HavremontCourseTreeData>");
        CourseTreeWalk w;
        WalkCourseTreeReply(p.root(), w);
        ASSERT_TRUE(w.complete && w.succeeded);
        const TopicTree& t = *w.tree;
        // The course tree reply carries no such values, so the walk sets the tree's id, global id
        // and name by itself.
        EXPECT_EQ(t.ItemID, 1);
        EXPECT_EQ(t.GlobalID, 0);
        EXPECT_EQ(t.ItemName.str(), u"Havremont");
        ASSERT_EQ(t.RootCount, 1);
        const Topic* grade = t.firstRoot;
        EXPECT_EQ(grade->Desc.str(), u"9. Sınıf");
        EXPECT_EQ(grade->ID, 12);
        EXPECT_EQ(grade->Level, 1);
        ASSERT_NE(grade->firstChild, nullptr);
        EXPECT_EQ(grade->firstChild->Desc.str(), u"Fizik");
        // The course takes over the grade's id, which works here because the GradeID stands before
        // the courses in the reply.
        EXPECT_EQ(grade->firstChild->Grade, 12);
        EXPECT_EQ(Shape(grade->firstChild), c.shape);
    }
}

TEST(CourseTreeWalk, ItemsWithoutNamesAndLateGradeIds)
{
    // The GradeID comes after the courses this time. The walk reads the elements in reply order
    // and does not go back to fill in what it has already built.
    Parsed p("<HavremontCourseTreeData><Grade><Courses><Course><CourseID>1</CourseID><Topics>" + Item(1, 5, "Kuvvet") +
             Item(2, 0) +
             "</Topics></Course></Courses><GradeID>9</GradeID></Grade>"
             "<Result>1</Result></HavremontCourseTreeData>");
    CourseTreeWalk w;
    WalkCourseTreeReply(p.root(), w);
    const Topic* course = w.tree->firstRoot->firstChild;
    EXPECT_EQ(w.tree->firstRoot->Grade, 9);
    EXPECT_EQ(course->Grade, 0) << "the course was built before its grade's id came";
    // The second item has type 2 and still hangs under the type 1 before it, although it brings
    // neither a name nor an id.
    const Topic* second = course->firstChild->firstChild;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Desc.str(), u"") << "no name of the item before it";
    EXPECT_EQ(second->ID, 0);
}

TEST(CourseTreeWalk, RefusedOrUnacceptedRepliesAreNotComplete)
{
    // Without a Result the reply is neither refused nor accepted, so a caller has to look at both
    // flags. The empty GradeID throws before the accepting Result after it is reached, and
    // succeeded stays false.
    struct Case {
        std::string body;
        bool refused, succeeded, fails;
    } cases[] = {
        {"<Grade><GradeID>9</GradeID></Grade><Result>0</Result>", true, false, false},
        {"<Grade><GradeID>9</GradeID></Grade>", false, false, false},
        {"<Grade><GradeID></GradeID></Grade><Result>1</Result>", false, false, true},
    };
    for (const Case& c : cases) {
        Parsed p("<HavremontCourseTreeData>" + c.body + "</HavremontCourseTreeData>");
        CourseTreeWalk w;
        bool failed = false;
        try {
            WalkCourseTreeReply(p.root(), w);
        } catch (const WebError&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails) << c.body;
        EXPECT_EQ(w.refused, c.refused) << c.body;
        EXPECT_EQ(w.succeeded, c.succeeded) << c.body;
    }
}

} // namespace
} // namespace zembrik
