/*
 * Drives ReadingTimer without a camera or a window. A test puts CameraRead values in the timer's
 * queue and calls its timer event with a ReadingContext; the timer looks the pupil up in the
 * lists, stores or merges a Scan in the current exam instance, and reports through
 * ReadingFeedback. RecordingFeedback writes those reports down in order, so a test can compare
 * both the stored sheet and the exact sequence of signals. Most tests go through Confirm, which
 * supplies the repeated read that the timer wants before it accepts a sheet.
 */
#include "reading/reading_timer.h"

#include "model/list_registry.h"

#include "app/support/lists_fixture.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

using test::AddInstance;
using test::AddSheet;
using test::MakeExam;

class RecordingFeedback : public ReadingFeedback {
public:
    // Holds the signals in call order. Tests compare the whole list, so an extra, missing or
    // swapped signal fails them.
    std::vector<std::string> events;
    // Replies for AskStoreBlankSheet, used up from the front. When none is left the answer is no,
    // so an unexpected question stores nothing but still leaves an ask event.
    std::deque<bool> blankAnswers;
    // Counted apart from events, as is guidance, so that the expected event lists stay short.
    int rescored = 0;
    int guidance = 0;
    void PlayBlipSound() override { events.push_back("blip"); }
    void PlayDeekSound() override { events.push_back("deek"); }
    void ShowReadStudentMessage(const Student& s, const Class& c) override
    {
        events.push_back("student " + std::to_string(s.ZembrikID) + " " + c.ClassName.utf8());
    }
    void ShowDeekMessage() override { events.push_back("deek message"); }
    void ShowSharedNumberMessage(int number) override { events.push_back("shared " + std::to_string(number)); }
    void ShowReadGuidanceMessage() override { ++guidance; }
    void SetGauge(bool green) override { events.push_back(green ? "green" : "red"); }
    void SetGaugeProgress(int) override {}
    bool AskStoreBlankSheet() override
    {
        events.push_back("ask");
        const bool yes = !blankAnswers.empty() && blankAnswers.front();
        if (!blankAnswers.empty()) blankAnswers.pop_front();
        return yes;
    }
    void ShowStudentScoreRow(Exam*, Scan*, int) override { ++rescored; }
    void SelectAndSortByScore(int) override {}
    void SheetAdded(ExamInstance*, bool, int) override { events.push_back("added"); }
    void ShowStatus(const std::u16string&) override { events.push_back("status"); }
};

// A school with a class of grade 10 (students 101 and 102) and one of grade
// 11 (student 201), both listed; an exam of grade 10 with sections of 3 and 2.
class ReadingTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pupils are given as id, number and class: the card carries the number 101, while scans
        // and the row list use the id 1.
        school = AddRoster(7, {{1, 10, u"10-A"}, {2, 11, u"11-B"}}, {{1, 101, 1}, {2, 102, 1}, {3, 201, 2}});
        SsnInfo* sessions = NewSession();
        // This session is what lets the part sheets 1 and 2 fill the exam's two sections
        // separately.
        sessions->SsnGrp = 1;
        sessions->SsnCnt = 2;
        AppendSession(exam.get(), sessions);
        instance = AddInstance(exam.get(), 1);
        context.school = school;
        context.catalogueExam = exam.get();
        context.catalogueInstance = instance;
        // The context keeps a pointer, so a test that assigns new ids to rows changes the list the
        // timer sees without touching the context.
        context.studentRowIds = &rows;
        context.readingTabActive = true;
        // A fixed time, so that the stamp on an instance can be compared exactly.
        context.now = 1700000000;
        timer.SuccReadCount = 1;
    }

    // A school with its classes (id, grade, name) and pupils (id, number,
    // class).
    School* AddRoster(int schoolId, std::initializer_list<std::tuple<int, int, const char16_t*>> classes,
                      std::initializer_list<std::tuple<int, int, int>> pupils)
    {
        // The school's id goes into each class and pupil below. Class and pupil ids must differ
        // between schools, because tests find a stored sheet by the pupil's id alone.
        School* added = NewSchool();
        added->ScID = schoolId;
        AppendSchool(lists, added);
        for (auto [cid, grade, name] : classes) {
            Class* c = NewClass();
            c->CID = cid;
            c->GradeID = grade;
            c->ScID = schoolId;
            c->ClassName.assign(name);
            AppendClass(lists, c);
        }
        for (auto [sid, number, cid] : pupils) {
            Student* s = NewStudent();
            s->SID = sid;
            s->ZembrikID = number;
            s->CID = cid;
            s->ScID = schoolId;
            AppendStudent(lists, s);
        }
        return added;
    }

    // Queues the read twice and runs two events: with N = 1 and a fresh
    // run, the second is accepted; the first finds nothing to accept.
    void Confirm(const CameraRead& r)
    {
        timer.debounce.IdenticalReadCount = 0;
        // No test reads the number -1, so the first of the two reads cannot match what was popped
        // before. Without this reset, a call that repeats the previous card would start in the
        // middle of a run of identical reads.
        timer.debounce.LastPoppedSheet.number = -1;
        const int guidance = feedback.guidance;
        for (int i = 0; i < 2; ++i) {
            timer.queue.push_back(r);
            timer.ReadScansTimerTimer(context);
        }
        // Two events with the reading tab active show the guidance exactly once; with the tab left
        // they show none.
        EXPECT_EQ(feedback.guidance, guidance + (context.readingTabActive ? 1 : 0));
    }

    // The defaults stand for a whole card of booklet 1. The sitting is left unset, and such reads
    // are still stored; only the test about another sitting fills it in.
    static CameraRead Read(int number, std::u16string answers, int booklet = 1, char16_t part = u'o')
    {
        CameraRead r;
        r.number = number;
        r.answers = std::move(answers);
        r.booklet = booklet;
        r.part = part;
        return r;
    }

    // lists and feedback must stay declared above timer, which is constructed from them, since
    // members are initialised in order of declaration.
    ListRegistry lists;
    School* school = nullptr;
    ExamPtr exam = MakeExam(0, 0, {3, 2}, {u"ABCDE"});
    ExamInstance* instance = nullptr;
    std::vector<int> rows{1, 2, 3};
    ReadingContext context;
    RecordingFeedback feedback;
    ReadingTimer timer{lists, feedback};
};

TEST_F(ReadingTimerTest, StoresAFirstSheetAndStampsTheInstance)
{
    // Marks the instance as already sent, so that the checks below can see a stored sheet clear
    // both the status and its text.
    instance->SendStatus = 1;
    instance->STS.assign(u"sent");
    Confirm(Read(101, u"ABCDE"));
    Scan* s = FindScan(instance, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Answers.view(), u"ABCDE");
    EXPECT_EQ(instance->LastModified, 1700000000u);
    EXPECT_EQ(instance->SendStatus, 0);
    EXPECT_TRUE(instance->STS.empty());
    EXPECT_EQ(feedback.rescored, 1);
    EXPECT_EQ(feedback.events, (std::vector<std::string>{"green", "blip", "added"}));
}

TEST_F(ReadingTimerTest, RefusesWithoutStoring)
{
    // A number that nobody has gets the general message, while pupil 201 is found and named, being
    // in grade 11 when the exam is for grade 10.
    struct Case {
        const char* name;
        int number;
        bool dropOwnInstance;
        std::vector<std::string> events;
    } cases[] = {
        {"unknown number", 999, false, {"deek", "deek message", "red"}},
        {"another grade", 201, false, {"deek", "student 201 11-B", "red"}},
        // An own exam is current, its instance is not: nowhere to store.
        {"own exam without instance", 101, true, {"deek", "deek message", "red"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedback.events.clear();
        auto own = MakeExam(0, 0, {5}, {u"ABCDE"});
        // ownInstance stays null here. The refusal shows that an own exam takes precedence: the
        // read is not stored in the catalogue instance, which is still set.
        if (c.dropOwnInstance) context.ownExam = own.get();
        Confirm(Read(c.number, u"ABCDE"));
        // own is destroyed at the end of each pass, so the context must not keep pointing at it.
        context.ownExam = nullptr;
        EXPECT_EQ(feedback.events, c.events);
        EXPECT_EQ(instance->scans.count, 0);
    }
}

TEST_F(ReadingTimerTest, UnlistedStudentIsRefused)
{
    // Pupil 101 has id 1 and is still in the registry; being absent from the list is enough for a
    // refusal.
    rows = {2, 3};
    Confirm(Read(101, u"ABCDE"));
    EXPECT_EQ(instance->scans.count, 0);
    EXPECT_EQ(feedback.events.front(), "deek");
}

TEST_F(ReadingTimerTest, PartSheetsMergeAndBlipOnlyForANewPart)
{
    Confirm(Read(101, u"ABC", 1, u'1'));
    Scan* s = FindScan(instance, 1);
    ASSERT_NE(s, nullptr);
    // Part 1 fills the first section of three, and the two places of the other section are blank
    // until part 2 arrives.
    EXPECT_EQ(s->Answers.view(), u"ABC__");
    feedback.events.clear();
    Confirm(Read(101, u"DE", 1, u'2'));
    // The merge changes the stored scan in place, so the pointer taken after the first part still
    // shows the result.
    EXPECT_EQ(s->Answers.view(), u"ABCDE");
    EXPECT_EQ(feedback.events, (std::vector<std::string>{"blip", "green"}));
    EXPECT_EQ(feedback.rescored, 2);
    // Left under the camera: merged again, green and silent, not rescored.
    feedback.events.clear();
    Confirm(Read(101, u"DE", 1, u'2'));
    EXPECT_EQ(feedback.events, (std::vector<std::string>{"green"}));
    EXPECT_EQ(feedback.rescored, 2);
    EXPECT_EQ(instance->scans.count, 1);
}

TEST_F(ReadingTimerTest, BlankSheetFollowsTheAnswer)
{
    feedback.blankAnswers = {false};
    Confirm(Read(101, u"_____"));
    EXPECT_EQ(instance->scans.count, 0);
    // The same blank sheet again: dropped without a question.
    feedback.events.clear();
    // Clears the whole debounce state, so the silence that follows has to come from a memory of
    // the refused blank sheet kept elsewhere.
    timer.debounce = {};
    Confirm(Read(101, u"_____"));
    EXPECT_EQ(feedback.events, (std::vector<std::string>{"red"}));
    // Another student's blank sheet asks; yes stores it as read.
    feedback.events.clear();
    feedback.blankAnswers = {true};
    Confirm(Read(102, u"_____"));
    EXPECT_EQ(feedback.events.front(), "ask");
    ASSERT_NE(FindScan(instance, 2), nullptr);
    EXPECT_EQ(FindScan(instance, 2)->Answers.view(), u"_____");
}

// Read by sections (the second one here): a card changes only it of a
// stored sheet, a first sheet gets blanks elsewhere, and a choice made for
// another exam leaves the whole card to the read.
TEST_F(ReadingTimerTest, AReadBySectionsKeepsTheOtherSections)
{
    Scan* stored = NewScan();
    stored->SID = 1;
    stored->Set = 1;
    stored->Answers.assign(u"CCCAA");
    AppendScan(instance, stored);
    const auto other = MakeExam(0, 0, {3, 2}, {u"ABCDE"});
    struct Case {
        const char* name;
        int number;
        const Exam* choiceFor;
        std::u16string_view stored;
    } cases[] = {
        {"over a stored sheet", 101, exam.get(), u"CCCDE"},
        {"a first sheet", 102, exam.get(), u"___DE"},
        {"a choice for another exam", 101, other.get(), u"ABCDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first row turns this sheet into CCCDE, so each row starts again from the same
        // answers.
        stored->Answers.assign(u"CCCAA");
        // Bit 0 stands for the first section and bit 1 for the second. With 0b10 the stored CCC
        // stays and the card's DE replaces AA, giving CCCDE.
        context.sections = {c.choiceFor, 0b10};
        Confirm(Read(c.number, u"ABCDE"));
        // Pupil numbers here are the id plus 100, so 102 gives id 2.
        const Scan* sheet = FindScan(instance, c.number - 100);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->Answers.view(), c.stored);
    }
}

// A blank card shown after a pupil's own leaves the stored answers, green
// and silent, as a card that reads the same does.
TEST_F(ReadingTimerTest, ABlankCardKeepsAPupilsAnswers)
{
    Confirm(Read(101, u"ABCDE"));
    Scan* s = FindScan(instance, 1);
    ASSERT_NE(s, nullptr);
    feedback.events.clear();
    // A later time and, in the next read, another booklet make any unwanted change visible in
    // LastModified or Set.
    context.now = 1700000100;
    Confirm(Read(101, u"_____", 2));
    EXPECT_EQ(FindScan(instance, 1), s);
    EXPECT_EQ(s->Answers.view(), u"ABCDE");
    EXPECT_EQ(s->Set, 1);
    EXPECT_EQ(instance->LastModified, 1700000000u) << "nothing changed, nothing stamped";
    EXPECT_EQ(feedback.events, (std::vector<std::string>{"green"}));
}

TEST_F(ReadingTimerTest, ReadingBlocksOnlyWhereTheListCannotShowTheSheet)
{
    auto own = MakeExam(0, 0, {5}, {u"ABCDE"});
    ExamInstance* ownSitting = AddInstance(own.get(), 1);
    const std::vector<int> none;
    struct Case {
        const char* name;
        bool school;
        bool ownExam;
        bool listed;
        bool keyReading;
        ReadingBlock expected;
    } cases[] = {
        {"catalogue exam, a school", true, false, true, false, ReadingBlock::None},
        // The read number names the pupil, and so the school.
        {"catalogue exam, every school", false, false, true, false, ReadingBlock::None},
        {"own exam, a school", true, true, true, false, ReadingBlock::None},
        {"own exam, every school", false, true, true, false, ReadingBlock::SchoolNeeded},
        {"nobody listed", false, true, false, false, ReadingBlock::NotReady},
        {"key reading", false, true, false, true, ReadingBlock::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, so one row's settings do not reach the next.
        ReadingContext k = context;
        k.school = c.school ? school : nullptr;
        k.ownExam = c.ownExam ? own.get() : nullptr;
        k.ownInstance = c.ownExam ? ownSitting : nullptr;
        // With an empty list the result is NotReady even though the school is missing too, so that
        // reason comes before SchoolNeeded. Key reading needs neither a school nor a list.
        k.studentRowIds = c.listed ? &rows : &none;
        k.keyEditorOpen = k.keyReadingEnabled = c.keyReading;
        EXPECT_EQ(ReadingBlockOf(k), c.expected);
        EXPECT_EQ(ReadingPossible(k), c.expected == ReadingBlock::None);
    }
}

// With no school chosen, a second school lists pupil 301 and a pupil 101
// as the first school has.
TEST_F(ReadingTimerTest, UnderEverySchoolTheReadNumberNamesThePupil)
{
    // Number 101 now belongs to ids 1 and 5. It is ambiguous only while both are listed; with 5
    // left out of the list, the sheet goes to id 1.
    AddRoster(8, {{3, 10, u"10-C"}}, {{4, 301, 3}, {5, 101, 3}});
    context.school = nullptr;
    struct Case {
        const char* name;
        std::vector<int> listed;
        int number;
        int storedFor; // 0: nobody
        std::vector<std::string> events;
    } cases[] = {
        {"a number of one school", {1, 2, 3, 4, 5}, 301, 4, {"green", "blip", "added"}},
        {"a number of both schools", {1, 2, 3, 4, 5}, 101, 0, {"deek", "shared 101", "red"}},
        // The list leaves the second school's 101 out: the number is the first's.
        {"a number listed in one school", {1, 2, 3, 4}, 101, 1, {"green", "blip", "added"}},
        {"a number of nobody listed", {2, 3, 4}, 101, 0, {"deek", "deek message", "red"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        while (instance->scans.head != nullptr) RemoveScan(instance, instance->scans.head);
        // Sheets and events are both emptied for each row, so the count below is that row's alone.
        feedback.events.clear();
        rows = k.listed;
        Confirm(Read(k.number, u"ABCDE"));
        EXPECT_EQ(feedback.events, k.events);
        EXPECT_EQ(instance->scans.count, k.storedFor != 0 ? 1 : 0);
        if (k.storedFor != 0) {
            EXPECT_NE(FindScan(instance, k.storedFor), nullptr);
        }
    }
}

TEST_F(ReadingTimerTest, NothingHappensOutsideTheReadingConditions)
{
    context.readingTabActive = false;
    Confirm(Read(101, u"ABCDE"));
    EXPECT_TRUE(feedback.events.empty());
    // Both reads are still queued: with the tab left, an event takes nothing out.
    EXPECT_EQ(timer.queue.size(), 2u);
}

// Reads wait while the reading tab is left; those taken for a sitting are
// dropped once another is chosen, never stored there.
TEST_F(ReadingTimerTest, ReadsTakenForAnotherSittingAreDropped)
{
    ExamInstance* other = AddInstance(exam.get(), 2);
    CameraRead forFirst = Read(101, u"ABCDE");
    forFirst.sitting = instance;
    context.readingTabActive = false;
    Confirm(forFirst);
    // These two reads must still be waiting, or the check below that they are dropped would prove
    // nothing.
    ASSERT_EQ(timer.queue.size(), 2u);
    context.readingTabActive = true;
    context.catalogueInstance = other;
    CameraRead forOther = Read(102, u"EDCBA");
    forOther.sitting = other;
    // The queue now holds four reads, two for each sitting, but only two events run. The second
    // sitting's sheet is still accepted and the queue ends empty, so dropping the stale reads does
    // not use up an event.
    Confirm(forOther);
    EXPECT_EQ(FindScan(other, 1), nullptr);
    ASSERT_NE(FindScan(other, 2), nullptr);
    EXPECT_EQ(FindScan(other, 2)->Answers.view(), u"EDCBA");
    EXPECT_EQ(instance->scans.count, 0);
    EXPECT_TRUE(timer.queue.empty());
}

} // namespace
} // namespace zembrik
