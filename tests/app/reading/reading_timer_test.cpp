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
    std::vector<std::string> events;
    std::deque<bool> blankAnswers;
    int rescored = 0;
    int guidance = 0;
    void PlayBlipSound() override { events.push_back("blip"); }
    void PlayDeekSound() override { events.push_back("deek"); }
    void ShowReadStudentMessage(const Student& s, const Class& c) override
    {
        events.push_back("student " + std::to_string(s.ZembrikID) + " " + c.ClassName.utf8());
    }
    void ShowDeekMessage() override { events.push_back("deek message"); }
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
        school = NewSchool();
        school->ScID = 7;
        AppendSchool(lists, school);
        for (auto [cid, grade, name] : {std::tuple{1, 10, u"10-A"}, std::tuple{2, 11, u"11-B"}}) {
            Class* c = NewClass();
            c->CID = cid;
            c->GradeID = grade;
            c->ScID = 7;
            c->ClassName.assign(name);
            AppendClass(lists, c);
        }
        for (auto [sid, number, cid] : {std::tuple{1, 101, 1}, std::tuple{2, 102, 1}, std::tuple{3, 201, 2}}) {
            Student* s = NewStudent();
            s->SID = sid;
            s->ZembrikID = number;
            s->CID = cid;
            s->ScID = 7;
            AppendStudent(lists, s);
        }
        SsnInfo* sessions = NewSession();
        sessions->SsnGrp = 1;
        sessions->SsnCnt = 2;
        AppendSession(exam.get(), sessions);
        instance = AddInstance(exam.get(), 1);
        context.school = school;
        context.catalogueExam = exam.get();
        context.catalogueInstance = instance;
        context.studentRowIds = &rows;
        context.readingTabActive = true;
        context.now = 1700000000;
        timer.SuccReadCount = 1;
    }

    // Queues the read twice and runs two events: with N = 1 and a fresh
    // run, the second is accepted; the first finds nothing to accept.
    void Confirm(const CameraRead& r)
    {
        timer.debounce.IdenticalReadCount = 0;
        timer.debounce.LastPoppedSheet.number = -1;
        const int guidance = feedback.guidance;
        for (int i = 0; i < 2; ++i) {
            timer.queue.push_back(r);
            timer.ReadScansTimerTimer(context);
        }
        EXPECT_EQ(feedback.guidance, guidance + (context.readingTabActive ? 1 : 0));
    }

    static CameraRead Read(int number, std::u16string answers, int booklet = 1, char16_t part = u'o')
    {
        CameraRead r;
        r.number = number;
        r.answers = std::move(answers);
        r.booklet = booklet;
        r.part = part;
        return r;
    }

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
        if (c.dropOwnInstance) context.ownExam = own.get();
        Confirm(Read(c.number, u"ABCDE"));
        context.ownExam = nullptr;
        EXPECT_EQ(feedback.events, c.events);
        EXPECT_EQ(instance->scans.count, 0);
    }
}

TEST_F(ReadingTimerTest, UnlistedStudentIsRefused)
{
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
    EXPECT_EQ(s->Answers.view(), u"ABC__");
    feedback.events.clear();
    Confirm(Read(101, u"DE", 1, u'2'));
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

// A blank card shown after a pupil's own leaves the stored answers, green
// and silent, as a card that reads the same does.
TEST_F(ReadingTimerTest, ABlankCardKeepsAPupilsAnswers)
{
    Confirm(Read(101, u"ABCDE"));
    Scan* s = FindScan(instance, 1);
    ASSERT_NE(s, nullptr);
    feedback.events.clear();
    context.now = 1700000100;
    Confirm(Read(101, u"_____", 2));
    EXPECT_EQ(FindScan(instance, 1), s);
    EXPECT_EQ(s->Answers.view(), u"ABCDE");
    EXPECT_EQ(s->Set, 1);
    EXPECT_EQ(instance->LastModified, 1700000000u) << "nothing changed, nothing stamped";
    EXPECT_EQ(feedback.events, (std::vector<std::string>{"green"}));
}

TEST_F(ReadingTimerTest, NothingHappensOutsideTheReadingConditions)
{
    context.readingTabActive = false;
    Confirm(Read(101, u"ABCDE"));
    EXPECT_TRUE(feedback.events.empty());
    EXPECT_EQ(timer.queue.size(), 2u);
}

} // namespace
} // namespace zembrik
