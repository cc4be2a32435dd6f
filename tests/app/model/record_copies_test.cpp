/*
 * Checks how exam and student records are copied, how a sheet is matched to a booklet's key, and
 * how topic links pass from booklet A to the other booklets. Small helpers build an exam in
 * memory, the call under test runs on it, and the result is read straight from the linked records.
 * Appended keys, sections and entries belong to their exam or student, so freeing the owner is
 * enough. The include list test also sets the global Adjustments, which it resets before and after
 * use.
 */
#include "model/developer_mode.h"
#include "model/exam_lookups.h"
#include "model/record_copies.h"
#include "model/settings_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace zembrik {
namespace {

// Set comes from the number of keys already in the exam, so keys are numbered from 1 in order of
// creation, whatever their section. A key for section 2 added third therefore gets Set 3. The exam
// owns the returned key.
AnswerKey* Key(Exam* e, const char* answers, int section = 1)
{
    AnswerKey* k = NewAnswerKey();
    k->Answers.setUtf8(answers);
    k->Len = static_cast<int>(k->Answers.size());
    k->Section = section;
    k->Set = e->answerKeys.count + 1;
    AppendAnswerKey(e, k);
    return k;
}

Section* AddSection(Exam* e, int id, int questions)
{
    Section* s = NewSection();
    s->SectionID = id;
    s->NumQS = questions;
    return AppendSection(e, s);
}

// Frees the exam when the scope ends, also when a failed ASSERT leaves the test early.
struct ExamHolder {
    Exam* e = NewExam();
    ~ExamHolder() { FreeExam(e); }
};

TEST(DetectBookletSet, PicksTheFirstKeyWithTheMostMatches)
{
    // "ABBA" agrees with key 1 in its first two places and with key 2 in its last two, so 2
    // against 2 leaves the earlier key. "**XD" scores 1, 0 and 3, and key 3 wins.
    struct Case {
        const char* sheet;
        int expected;
    } cases[] = {
        {"ABCD", 1},              // equal to key 1
        {"DCBA", 2}, {"ABBA", 1}, // a tie between 1 and 2 goes to the earlier key
        {"____", 1},              // blanks never match
        {"**XD", 3},              // a cancelled question matches only '*'
    };
    ExamHolder h;
    Key(h.e, "ABCD");
    Key(h.e, "DCBA");
    Key(h.e, "**XX");
    for (const Case& c : cases) {
        Scan* s = NewScan();
        s->Answers.setUtf8(c.sheet);
        EXPECT_EQ(DetectBookletSet(h.e, s), c.expected) << c.sheet;
        FreeScan(s);
    }
    // Without a key there is nothing to compare, and the answer is still booklet 1, not 0.
    ExamHolder none;
    Scan* s = NewScan();
    EXPECT_EQ(DetectBookletSet(none.e, s), 1);
    FreeScan(s);
}

TEST(DetectBookletSet, InRangeComparesTheSectionsPartOfTheKey)
{
    ExamHolder h;
    AddSection(h.e, 1, 10);
    AddSection(h.e, 2, 10);
    AddSection(h.e, 3, 10);
    // Each key runs through the three sections without a gap, ten questions apiece, so section 2
    // starts at index 10. There key 2 holds ten As, and the sheet's first answer must be compared
    // with that index. With section 1 as the range the same sheet matches key 1.
    Key(h.e, "AAAAAAAAAABBBBBBBBBBCCCCCCCCCC");
    Key(h.e, "BBBBBBBBBBAAAAAAAAAACCCCCCCCCC");
    Scan* s = NewScan();
    s->Answers.setUtf8("AAAAAAAAAA"); // the second section only
    EXPECT_EQ(DetectBookletSetInRange(h.e, s, 2, 2), 2);
    EXPECT_EQ(DetectBookletSetInRange(h.e, s, 1, 1), 1);
    FreeScan(s);
}

TEST(CopyExam, CourseKindFollowsTheLastCodeFoundForSomeTypes)
{
    // The target starts with CrsID 5, which tells the outcomes apart: 3 and 6 were derived from
    // the name, 0 is a reset for type 4 although the name holds the same words as in the first
    // case, and 5 means the copy left the field alone.
    struct Case {
        int type;
        const char* name;
        int expected;
    } cases[] = {
        {2, "MAT FEN deneme", 3},
        {4, "MAT FEN deneme", 0},
        {1, "DIN ve HAY", 6},
        {6, "genel", 5 /* kept */},
    };
    for (const Case& c : cases) {
        ExamHolder source;
        ExamHolder target;
        source.e->Type = static_cast<std::int8_t>(c.type);
        source.e->ExamName.setUtf8(c.name);
        target.e->CrsID = 5;
        CopyExam(target.e, source.e);
        EXPECT_EQ(target.e->CrsID, c.expected) << c.type << " " << c.name;
    }
}

TEST(CopyExam, CopiesTheDefinitionAndLeavesTheInstances)
{
    ExamHolder source;
    ExamHolder target;
    Exam* s = source.e;
    s->EID = 7;
    s->ExamName.setUtf8("Deneme");
    Section* sec = AddSection(s, 1, 3);
    SubSect* sub = NewSubSect();
    sub->ID = 11;
    sub->NumQS = 3;
    AppendSubSect(sec, sub);
    SsnInfo* ssn = NewSession();
    ssn->SsnGrp = 1;
    ssn->Sections[11] = 9;
    AppendSession(s, ssn);
    AppendFibQuestion(s, NewFib());
    AppendEssayQuestion(s, NewEssay());
    AnswerKey* a = Key(s, "ABC");
    a->SEs = 1;
    // These links in the first key let the copy build sectionMap, with section 1 as root and
    // subsection 11 as its child. No topic links are set, so topicMap stays null.
    a->Subsects[0] = a->Subsects[1] = a->Subsects[2] = 11;
    Key(s, "CAB")->Order[0] = 2;

    // The target already holds an instance with one sheet and a section of its own. The copy has
    // to drop that section, so the count ends at 1 and not 2, but keep the very same instance with
    // its sheet.
    ExamInstance* i = NewExamInstance();
    AppendScan(i, NewScan());
    AppendExamInstance(target.e, i);
    AppendSection(target.e, NewSection());

    CopyExam(target.e, s);
    Exam* t = target.e;
    EXPECT_EQ(t->EID, 7);
    EXPECT_EQ(t->ExamName, u"Deneme");
    EXPECT_EQ(t->sections.count, 1);
    EXPECT_EQ(t->sections.head->subsections.count, 1);
    EXPECT_EQ(t->sessions.head->Sections[11], 9);
    EXPECT_EQ(t->fibs.count, 1);
    EXPECT_EQ(t->essays.count, 1);
    EXPECT_EQ(t->answerKeys.count, 2);
    EXPECT_EQ(t->answerKeys.tail->Order[0], 2);
    EXPECT_EQ(t->instances.head, i);
    EXPECT_EQ(i->scans.count, 1);
    ASSERT_NE(t->sectionMap, nullptr);
    EXPECT_EQ(t->sectionMap->firstRoot->ID, 1);
    EXPECT_EQ(t->sectionMap->firstRoot->firstChild->ID, 11);
    EXPECT_EQ(t->topicMap, nullptr);
}

TEST(ExamLinks, OtherBookletsTakeBookletAsTopicsThroughTheirOrder)
{
    ExamHolder h;
    AnswerKey* a = Key(h.e, "AB*");
    a->TEs = 1;
    a->Topics[0] = 5;
    a->Topics[1] = 6;
    a->Topics[2] = 7;
    AnswerKey* b = Key(h.e, "*AB");
    // Order maps a question of this booklet to its index in booklet A. Question 0 takes index 2,
    // which is cancelled and gives 0, and questions 1 and 2 take indexes 0 and 1, topics 5 and 6.
    b->Order[0] = 2;
    b->Order[1] = 0;
    b->Order[2] = 1;
    // This key is in section 2, so the copy within section 1 must not touch it.
    AnswerKey* other = Key(h.e, "ABC", 2);

    CopyTopicLinksFromBookletA(h.e);
    EXPECT_EQ(b->TEs, 1);
    EXPECT_EQ(b->Topics[0], 0); // cancelled
    EXPECT_EQ(b->Topics[1], 5);
    EXPECT_EQ(b->Topics[2], 6);
    EXPECT_EQ(a->Topics[2], 0);
    EXPECT_EQ(other->TEs, 0);

    // Kept: booklet A keeps the link of its cancelled question, yet the
    // question belongs to no topic.
    a->Topics[2] = 7;
    CopyTopicLinksFromBookletA(h.e, CancelledLinks::Kept);
    EXPECT_EQ(a->Topics[2], 7);
    EXPECT_EQ(b->Topics[0], 0);
    EXPECT_EQ(b->Topics[1], 5);
    EXPECT_TRUE(QuestionsOfTopic(h.e, 7, 1).empty());
    EXPECT_EQ(QuestionsOfTopic(h.e, 6, 1), std::vector<int>{2});

    h.e->Evaluation = 2; // national: cancelled questions count under their links
    // The link of A's third question is still 7 from the Kept call, and now it also reaches the
    // first question of the other booklet. QuestionsOfTopic counts from 1, hence 3 for index 2.
    CopyTopicLinksFromBookletA(h.e);
    EXPECT_EQ(a->Topics[2], 7);
    EXPECT_EQ(b->Topics[0], 7);
    EXPECT_EQ(QuestionsOfTopic(h.e, 7, 1), std::vector<int>{3});
}

TEST(ExamLinks, NoSubsectionMapWithoutLinksInBookletA)
{
    ExamHolder h;
    EXPECT_EQ(BuildSubsectionMap(h.e), nullptr);
    Key(h.e, "AB");
    EXPECT_EQ(BuildSubsectionMap(h.e), nullptr);
}

TEST(RosterCopies, StudentValuesReplaceTheIncludeList)
{
    Student* source = NewStudent();
    Student* target = NewStudent();
    source->SID = 5;
    source->Username.setUtf8("ali");
    source->GbID = 9;
    for (int id : {3, 4}) {
        IncludeEntry* e = NewIncludeEntry();
        e->ExamID = id;
        AppendIncludeEntry(source, e);
    }
    // Three old entries against two new ones: a count of 2 with ids 3 and 4 proves that the old
    // list is replaced, neither extended nor overwritten in part.
    for (int id : {7, 8, 9}) {
        IncludeEntry* e = NewIncludeEntry();
        e->ExamID = id;
        AppendIncludeEntry(target, e);
    }
    CopyStudentValues(target, source);
    EXPECT_EQ(target->SID, 5);
    EXPECT_EQ(target->Username, u"ali");
    EXPECT_EQ(target->GbID, 0);
    ASSERT_EQ(target->includes.count, 2);
    EXPECT_EQ(target->includes.head->ExamID, 3);
    EXPECT_EQ(target->includes.tail->ExamID, 4);
    FreeStudent(source);
    FreeStudent(target);

    ListRegistry r;
    Student* listed = NewStudent();
    listed->SID = 8;
    listed->Username.setUtf8("x");
    AppendIncludeEntry(listed, NewIncludeEntry());
    AppendStudent(r, listed);
    // The lookup goes by SID, and an unknown one gives null. The copy carries neither the user
    // name nor the include entries, and it is not in the registry, so the test frees it.
    EXPECT_EQ(CopyStudent(r, 9), nullptr);
    Student* copy = CopyStudent(r, 8);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Username.empty());
    EXPECT_EQ(copy->includes.count, 0);
    FreeStudent(copy);
}

TEST(RosterCopies, StudentTakesExamFollowsTheIncludeList)
{
    Adjustments = {};
    Student* s = NewStudent();
    EXPECT_TRUE(StudentTakesExam(s, 4)); // no entries: every exam
    for (int id : {-1, 4}) {
        IncludeEntry* e = NewIncludeEntry();
        e->ExamID = id;
        AppendIncludeEntry(s, e);
    }
    EXPECT_FALSE(StudentTakesExam(s, 4)); // -1 first: none
    // Only the position of -1 matters here: once it is gone, 4 heads the list and admits exam 4
    // alone.
    RemoveIncludeEntry(s, s->includes.head);
    EXPECT_TRUE(StudentTakesExam(s, 4));
    EXPECT_FALSE(StudentTakesExam(s, 5));
    Adjustments.DebugMode = kDeveloperDebugMode;
    // The developer value widens the lists only in a developer build.
    EXPECT_EQ(StudentTakesExam(s, 5), DeveloperBuild());
    Adjustments = {};
    FreeStudent(s);
}

TEST(SettingsRecords, DefaultsLeaveTheOwnSchoolOptionAlone)
{
    AdjustmentInfo a{};
    // Set to 1 beforehand because the record starts zeroed, and a default that wrote 0 would
    // otherwise go unnoticed.
    a.UseMySchoolInfo = 1;
    SetDefaultAdjustments(a);
    SetDefaultScannerAdjustments(a);
    EXPECT_EQ(a.UseMySchoolInfo, 1);
    EXPECT_EQ(a.SuccReadCount, 2);
    EXPECT_EQ(a.MaxInitialPlotCount, 12000);
    EXPECT_EQ(a.ScannerKValue, 47);
    EXPECT_EQ(a.formsEconoXDelta, 0);
}

} // namespace
} // namespace zembrik
