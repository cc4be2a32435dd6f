// Which students, classes and sections a report covers.

#include "app/support/report_fixture.h"

#include "report_model/record_index.h"
#include "report_model/report_population.h"

#include "model/record_copies.h"
#include "scoring/instance_evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <tuple>
#include <vector>

namespace zembrik {
namespace {

struct PopulationFixture : ::testing::Test {
    ReportData data;
    PopulationInputs in;
    void SetUp() override
    {
        data = GenerateReportData();
        ASSERT_NE(data.reportExam, nullptr);
        in.lists = &Lists();
        in.exam = data.reportExam;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) in.schoolIds.push_back(s->ScID);
    }
    void TearDown() override { FreeReportData(); }
};

TEST_F(PopulationFixture, AllSchoolsComeBySchoolThenClassNameThenNumber)
{
    const std::vector<int> ids = CollectReportStudentIds(in, 0, 0);
    ASSERT_FALSE(ids.empty());
    // Independently: every sheet's known student of the exam's grade, whether
    // the roster names them for the exam or not, ordered by (school position,
    // class name, number).
    const ExamInstance* first = data.reportExam->instances.head;
    std::vector<std::tuple<std::size_t, std::u16string, int, int>> expected;
    for (const Scan* s = first->scans.head; s != nullptr; s = s->next) {
        const Student* st = FindStudent(Lists(), s->SID);
        if (st == nullptr) continue;
        const Class* c = FindClass(Lists(), st->CID);
        if (c == nullptr || c->GradeID != data.reportExam->GradeID) continue;
        const auto school = std::find(in.schoolIds.begin(), in.schoolIds.end(), st->ScID) - in.schoolIds.begin();
        expected.emplace_back(static_cast<std::size_t>(school), c->ClassName.str(), st->ZembrikID, st->SID);
    }
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
               std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
    });
    std::vector<int> want;
    want.reserve(expected.size());
    for (const auto& e : expected) want.push_back(std::get<3>(e));
    EXPECT_EQ(ids, want);
}

TEST_F(PopulationFixture, ClassesSortByCodePointsAndGradeZeroTakesEveryGrade)
{
    const std::vector<int> all = CollectSchoolClassIds(in, in.schoolIds[0], 0);
    std::vector<std::u16string> names;
    names.reserve(all.size());
    for (int id : all) names.push_back(FindClass(Lists(), id)->ClassName.str());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"10A", u"10B", u"9A"}));
    const std::vector<int> tenth = CollectSchoolClassIds(in, in.schoolIds[0], 13);
    EXPECT_EQ(tenth.size(), 2u);
    // With no school list the current school's classes count.
    PopulationInputs alone = in;
    alone.schoolIds.clear();
    EXPECT_TRUE(CollectSchoolClassIds(alone, 0, 0).empty());
    alone.currentSchool = FindSchool(Lists(), in.schoolIds[1]);
    EXPECT_EQ(CollectSchoolClassIds(alone, 999, 0).size(), 3u);
}

// Schools listed in any order, twice, or unknown give each listed school's
// classes in name order, once per listing, the same through a build's
// index as by a walk of the classes; and the roll of every school is the
// same either way.
TEST_F(PopulationFixture, SchoolsListedInAnyOrderGiveTheirClassesInThatOrder)
{
    ASSERT_GE(in.schoolIds.size(), 2u);
    const int a = in.schoolIds[0], b = in.schoolIds[1];
    // One class of the first school stands last, after the other schools'.
    Class* moved = Lists().Classes.head;
    while (moved != nullptr && moved->ScID != a) moved = moved->next;
    ASSERT_NE(moved, nullptr);
    Unlink(Lists().Classes, moved);
    moved->next = moved->prev = nullptr;
    LinkAtTail(Lists().Classes, moved);
    const std::vector<std::vector<int>> lists = {{b, a}, {a, b, a}, {b, 12345, b}, {12345}};
    for (const std::vector<int>& schools : lists) {
        std::vector<int> want;
        for (int school : schools) {
            std::vector<const Class*> of;
            for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
                if (c->ScID == school) of.push_back(c);
            std::stable_sort(of.begin(), of.end(),
                             [](const Class* x, const Class* y) { return x->ClassName.view() < y->ClassName.view(); });
            for (const Class* c : of) want.push_back(c->CID);
        }
        PopulationInputs walked = in;
        walked.schoolIds = schools;
        const PopulationInputs indexed = IndexedPopulation(walked);
        ASSERT_NE(indexed.index, nullptr);
        EXPECT_EQ(CollectSchoolClassIds(walked, 0, 0), want) << schools.size() << " schools";
        EXPECT_EQ(CollectSchoolClassIds(indexed, 0, 0), want) << schools.size() << " schools";
        EXPECT_EQ(CollectReportStudentIds(indexed, 0, 0), CollectReportStudentIds(walked, 0, 0));
    }
}

TEST_F(PopulationFixture, OneSchoolFollowsTheStudentListOrder)
{
    const School* school = FindSchool(Lists(), in.schoolIds[1]);
    in.currentSchool = school;
    // The list as the Scans tab shows it: every student, newest first.
    for (const Student* s = Lists().Students.tail; s != nullptr; s = s->prev) in.studentListIds.push_back(s->SID);
    const std::vector<int> ids = CollectReportStudentIds(in, school->ScID, 0);
    ASSERT_FALSE(ids.empty());
    std::vector<int> want;
    for (int id : in.studentListIds) {
        const Student* s = FindStudent(Lists(), id);
        if (s->ScID == school->ScID && FindScan(data.instance, id) != nullptr) want.push_back(id);
    }
    EXPECT_EQ(ids, want);
}

// Reports list a sheet's student whatever the roster says; the sheet makers
// follow the roster (developer mode lets everyone through).
TEST_F(PopulationFixture, ExcludedStudentsWithASheetAreReportedButGetNoForm)
{
    // A student of the exam's grade with a sheet who takes no exam.
    Student* st = nullptr;
    for (const Scan* s = data.instance->scans.head; s != nullptr && st == nullptr; s = s->next)
        if (Student* cand = FindStudent(Lists(), s->SID); cand != nullptr)
            if (const Class* c = FindClass(Lists(), cand->CID); c && c->GradeID == data.reportExam->GradeID) st = cand;
    ASSERT_NE(st, nullptr);
    FreeAll(st->includes, [](IncludeEntry* e) { delete e; });
    IncludeEntry* none = NewIncludeEntry();
    none->ExamID = -1;
    AppendIncludeEntry(st, none);
    auto has = [&](const std::vector<int>& ids) { return std::find(ids.begin(), ids.end(), st->SID) != ids.end(); };
    in.currentSchool = FindSchool(Lists(), st->ScID);
    in.studentListIds = {st->SID};
    for (bool developer : {false, true}) {
        in.developerMode = developer;
        EXPECT_TRUE(has(CollectReportStudentIds(in, 0, 0))) << developer;
        EXPECT_TRUE(has(CollectReportStudentIds(in, st->ScID, 0))) << developer;
        EXPECT_EQ(has(CollectFormStudentIds(in, st->ScID, 0)), developer);
    }

    // An own exam: MyENA leaves the student out of the sheet makers only.
    PopulationInputs own = in;
    own.exam = nullptr;
    own.myExam = data.reportExam;
    st->MyENA = 1;
    for (bool developer : {false, true}) {
        own.developerMode = developer;
        EXPECT_TRUE(has(CollectReportStudentIds(own, 0, 0))) << developer;
        EXPECT_TRUE(has(CollectReportStudentIds(own, st->ScID, 0))) << developer;
        EXPECT_EQ(has(CollectFormStudentIds(own, st->ScID, 0)), developer);
    }
}

// A later sitting's sheets decide who is listed for it, not the first's.
TEST_F(PopulationFixture, TheSelectedSittingsSheetsAreRead)
{
    const std::vector<int> first = CollectReportStudentIds(in, 0, 0);
    ASSERT_GT(first.size(), 1u);
    ExamInstance* later = NewExamInstance();
    later->InstanceID = 99;
    AppendExamInstance(data.reportExam, later);
    Scan* sheet = NewScan();
    sheet->SID = first.back();
    AppendScan(later, sheet);
    const School* school = FindSchool(Lists(), FindStudent(Lists(), sheet->SID)->ScID);
    in.instance = later;
    EXPECT_EQ(CollectReportStudentIds(in, 0, 0), std::vector<int>{sheet->SID});
    in.instance = nullptr;
    EXPECT_EQ(CollectReportStudentIds(in, later, 0, 0), std::vector<int>{sheet->SID});
    EXPECT_EQ(CollectReportStudentIds(in, 0, 0), first);
    // One school through the student list alike.
    in.currentSchool = school;
    in.studentListIds = first;
    EXPECT_EQ(CollectReportStudentIds(in, later, school->ScID, 0), std::vector<int>{sheet->SID});
    // A sitting of another exam stands for the exam's first.
    ExamInstance stranger;
    EXPECT_EQ(CollectReportStudentIds(in, &stranger, 0, 0).size(), CollectReportStudentIds(in, 0, 0).size());
}

// A page build's look-ups kept for the next build: a sheet read in between
// is on the next page, and the next build's look-ups find it.
TEST_F(PopulationFixture, ASheetReadBetweenTwoBuildsIsSeenByTheNextOne)
{
    ExamInstance* sitting = data.reportExam->instances.head;
    const std::vector<int> all = CollectReportStudentIds(in, 0, 0);
    ASSERT_GT(all.size(), 1u);
    const int late = all.back();
    const Student* pupil = FindStudent(Lists(), late);
    ASSERT_NE(pupil, nullptr);
    // His sheet is not read yet.
    Scan* sheet = FindScan(sitting, late);
    ASSERT_NE(sheet, nullptr);
    Unlink(sitting->scans, sheet);
    sheet->next = sheet->prev = nullptr;
    MarkInstanceChanged(sitting, data.context);
    in.index = IndexFor(nullptr, Lists(), sitting);
    const std::vector<int> before = CollectReportStudentIds(in, 0, 0);
    EXPECT_EQ(std::count(before.begin(), before.end(), late), 0);
    EXPECT_EQ(in.index->scan(late), nullptr);

    LinkAtTail(sitting->scans, sheet);
    MarkInstanceChanged(sitting, data.context);
    EXPECT_EQ(CollectReportStudentIds(in, 0, 0), all);
    const RecordIndexPtr next = IndexFor(in.index, Lists(), sitting);
    EXPECT_EQ(next->scan(late), sheet);
    const std::vector<const Student*> ofClass = next->sheetStudentsOf(pupil->CID);
    EXPECT_EQ(std::count(ofClass.begin(), ofClass.end(), pupil), 1);
}

// A sheet stored or removed by whatever reader, with nothing else said, is
// seen by look-ups made before it: the sitting's revision moves with its
// sheets, and so does the shared index of its sheets.
TEST_F(PopulationFixture, LookUpsMadeBeforeASheetIsStoredOrRemovedSeeTheChange)
{
    ExamInstance* sitting = data.reportExam->instances.head;
    const std::vector<int> all = CollectReportStudentIds(in, 0, 0);
    ASSERT_FALSE(all.empty());
    const Student* pupil = FindStudent(Lists(), all.back());
    ASSERT_NE(pupil, nullptr);
    // His sheet is not read yet.
    RemoveScan(sitting, FindScan(sitting, pupil->SID));
    ASSERT_EQ(FindScan(sitting, pupil->SID), nullptr);
    const RecordIndexPtr index = IndexFor(nullptr, Lists(), sitting);
    ASSERT_EQ(index->scan(pupil->SID), nullptr);
    Scan* sheet = NewScan();
    sheet->SID = pupil->SID;
    AppendScan(sitting, sheet);
    EXPECT_FALSE(index->covers(&Lists(), sitting));
    EXPECT_EQ(index->scan(pupil->SID), sheet);
    const std::vector<const Student*> ofClass = index->sheetStudentsOf(pupil->CID);
    EXPECT_EQ(std::count(ofClass.begin(), ofClass.end(), pupil), 1);
    in.index = index;
    const std::vector<int> listed = CollectReportStudentIds(in, 0, 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), pupil->SID), 1);

    const RecordIndexPtr after = IndexFor(index, Lists(), sitting);
    RemoveScan(sitting, sheet);
    EXPECT_EQ(after->scan(pupil->SID), nullptr);
    in.index = after;
    const std::vector<int> again = CollectReportStudentIds(in, 0, 0);
    EXPECT_EQ(std::count(again.begin(), again.end(), pupil->SID), 0);
}

// A pupil's earlier sheet of a booklet without a key does not stand for him
// in a report: a build's look-ups, and a stale one's walk, find his sheet
// that can be scored, and he is listed once.
TEST_F(PopulationFixture, AReportReadsThePupilsSheetThatCanBeScored)
{
    ExamInstance* sitting = data.reportExam->instances.head;
    const std::vector<int> all = CollectReportStudentIds(in, 0, 0);
    ASSERT_FALSE(all.empty());
    const int sid = all.front();
    Scan* good = FindScan(sitting, sid);
    ASSERT_NE(good, nullptr);
    const RecordIndexPtr before = IndexFor(nullptr, Lists(), sitting);
    Unlink(sitting->scans, good);
    good->next = good->prev = nullptr;
    Scan* keyless = NewScan();
    keyless->SID = sid;
    keyless->Set = 9; // no booklet of that number has a key
    keyless->Answers = good->Answers;
    LinkAtTail(sitting->scans, keyless);
    LinkAtTail(sitting->scans, good);
    MarkInstanceChanged(sitting, data.context);
    EXPECT_EQ(before->scan(sid), good);
    const RecordIndexPtr now = IndexFor(before, Lists(), sitting);
    EXPECT_EQ(now->scan(sid), good);
    const std::vector<int> listed = CollectReportStudentIds(in, 0, 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), sid), 1);
}

TEST(SectionOfQuestion, RunningNumbersMapToSectionAndPosition)
{
    Exam exam;
    int id = 1;
    for (int n : {20, 15, 10}) {
        Section* s = NewSection();
        s->SectionID = id++;
        s->NumQS = n;
        char name[8];
        std::snprintf(name, sizeof name, "B%d", s->SectionID);
        s->Name.setUtf8(name);
        AppendSection(&exam, s);
    }
    PopulationInputs in;
    in.myExam = &exam;
    struct Case {
        int n;
        bool found;
        int section, index;
    };
    const Case cases[] = {{1, true, 1, 1},   {20, true, 1, 20}, {21, true, 2, 1},
                          {45, true, 3, 10}, {46, false, 0, 0}, {0, false, 0, 0}};
    for (const Case& c : cases) {
        const QuestionSection q = FindSectionOfQuestion(in, c.n);
        EXPECT_EQ(q.found, c.found) << c.n;
        EXPECT_EQ(q.sectionId, c.section) << c.n;
        EXPECT_EQ(q.index, c.index) << c.n;
    }
    EXPECT_EQ(FindSectionOfQuestion(in, 21).name, u"B2");
    FreeAll(exam.sections, FreeSection);
}

// The index finds a pupil by id as a walk of the roll from its head finds
// him: his first record when the id stands twice, wherever in the roll the
// two stand, and so too when the roll's tail or back links have gone astray.
TEST(RecordIndexPupils, EachIdFindsItsFirstRecordFromTheHead)
{
    enum class Links { Kept, StaleTail, BackLinkLost, BackLinkSkips };
    struct Case {
        std::vector<int> ids;
        Links links;
    };
    const Case cases[] = {
        {{}, Links::Kept},
        {{7}, Links::Kept},
        {{5, 5}, Links::Kept},
        {{1, 2, 3, 2, 1}, Links::Kept},
        {{1, 2, 3, 4, 3, 2}, Links::Kept},
        {{1, 2, 3, 4, 9, 8, 9}, Links::Kept},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 1}, Links::Kept},
        // Ids far apart, at the ends of the range, and below zero.
        {{2147483647, -2147483647 - 1, 0, 2147483647, -5}, Links::Kept},
        {{1000000, 3, 1000000, -40}, Links::Kept},
        {{1, 2, 3, 4, 3, 2}, Links::StaleTail},
        {{1, 2, 3, 4, 3, 2}, Links::BackLinkLost},
        {{1, 2, 3, 4, 3, 2}, Links::BackLinkSkips},
    };
    for (const Case& c : cases) {
        ListRegistry lists;
        lists.followsUseMySchoolInfo = false;
        std::vector<Student*> made;
        for (int id : c.ids) {
            Student* st = NewStudent();
            st->SID = id;
            AppendStudent(lists, st);
            made.push_back(st);
        }
        Student* tail = lists.Students.tail;
        Student* lastPrev = tail != nullptr ? tail->prev : nullptr;
        switch (c.links) {
        case Links::Kept:
            break;
        case Links::StaleTail:
            lists.Students.tail = made[made.size() - 2];
            break;
        case Links::BackLinkLost:
            made[made.size() - 2]->prev = nullptr;
            break;
        case Links::BackLinkSkips:
            tail->prev = made[1];
            break;
        }
        const RecordIndex index(lists, nullptr);
        for (std::size_t k = 0; k < made.size(); ++k) {
            const auto first = std::find(c.ids.begin(), c.ids.end(), c.ids[k]);
            EXPECT_EQ(index.student(c.ids[k]), made[static_cast<std::size_t>(first - c.ids.begin())])
                << "case of " << c.ids.size() << " ids, links " << static_cast<int>(c.links) << ", row " << k;
        }
        EXPECT_EQ(index.student(99), nullptr);
        // Put back as made, so the registry frees each record once.
        lists.Students.tail = tail;
        if (tail != nullptr) tail->prev = lastPrev;
        if (made.size() > 1) made[made.size() - 2]->prev = made.size() > 2 ? made[made.size() - 3] : nullptr;
    }
}
// An index made after the roll changed finds each pupil as the roll now
// stands, whatever an earlier index of that roll found: a record added,
// taken out, moved or given another id is seen, and one taken out is never
// returned.
TEST(RecordIndexPupils, AnIndexMadeAfterTheRollChangedSeesTheChange)
{
    enum class Change { None, AddAtTail, AddAtHead, AddInside, TakeHead, TakeInside, TakeTail, Swap, NewId, Empty };
    struct Case {
        std::vector<int> ids;
        Change change;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, Change::None},        {{1, 2, 3, 4, 5, 6}, Change::AddAtTail},
        {{1, 2, 3, 4, 5, 6}, Change::AddAtHead},   {{1, 2, 3, 4, 5, 6}, Change::AddInside},
        {{1, 2, 3, 4, 5, 6}, Change::TakeHead},    {{1, 2, 3, 4, 5, 6}, Change::TakeInside},
        {{1, 2, 3, 4, 5, 6}, Change::TakeTail},    {{1, 2, 3, 4, 5, 6}, Change::Swap},
        {{1, 2, 3, 4, 5, 6}, Change::NewId},       {{1, 2, 3, 4, 5, 6}, Change::Empty},
        {{4, 9, 4, 700000, 9}, Change::AddInside}, {{4, 9, 4, 700000, 9}, Change::TakeInside},
        {{4, 9, 4, 700000, 9}, Change::Swap},      {{}, Change::AddAtTail},
    };
    for (const Case& c : cases) {
        ListRegistry lists;
        lists.followsUseMySchoolInfo = false;
        auto make = [](int id) {
            Student* st = NewStudent();
            st->SID = id;
            return st;
        };
        for (int id : c.ids) AppendStudent(lists, make(id));
        // The first index knows the roll as it was.
        const RecordIndex before(lists, nullptr);
        for (const Student* st = lists.Students.head; st != nullptr; st = st->next)
            ASSERT_NE(before.student(st->SID), nullptr);
        RecordList<Student>& roll = lists.Students;
        std::vector<Student*> gone;
        auto take = [&](Student* st) {
            Unlink(roll, st);
            gone.push_back(st);
        };
        switch (c.change) {
        case Change::None:
            break;
        case Change::AddAtTail:
            AppendStudent(lists, make(2));
            break;
        case Change::AddAtHead:
            LinkBefore(roll, roll.head, make(3));
            break;
        case Change::AddInside:
            LinkBefore(roll, roll.head->next->next, make(4));
            break;
        case Change::TakeHead:
            take(roll.head);
            break;
        case Change::TakeInside:
            take(roll.head->next->next);
            break;
        case Change::TakeTail:
            take(roll.tail);
            break;
        case Change::Swap: {
            Student* second = roll.head->next;
            Unlink(roll, second);
            second->next = second->prev = nullptr;
            LinkAtTail(roll, second);
            break;
        }
        case Change::NewId:
            roll.head->next->SID = 77;
            break;
        case Change::Empty:
            while (roll.head != nullptr) take(roll.head);
            break;
        }
        const RecordIndex index(lists, nullptr);
        // As a walk from the head finds them now.
        std::vector<int> ids = {77, 99};
        for (const Student* st = roll.head; st != nullptr; st = st->next) ids.push_back(st->SID);
        for (const Student* st : gone) ids.push_back(st->SID);
        for (int id : ids) {
            const Student* first = nullptr;
            for (const Student* st = roll.head; st != nullptr && first == nullptr; st = st->next)
                if (st->SID == id) first = st;
            EXPECT_EQ(index.student(id), first) << "change " << static_cast<int>(c.change) << ", id " << id;
        }
        for (Student* st : gone) {
            EXPECT_NE(index.student(st->SID), st) << "change " << static_cast<int>(c.change);
            FreeStudent(st);
        }
    }
}

// A class or school found by id as the lists now stand after an index of
// them was made, with the classes of each school.
TEST(RecordIndexClasses, AnIndexMadeAfterTheClassesChangedSeesTheChange)
{
    ListRegistry lists;
    lists.followsUseMySchoolInfo = false;
    std::vector<Class*> made;
    for (int id : {10, 11, 12, 13}) {
        Class* c = NewClass();
        c->CID = id;
        c->ScID = id % 2;
        AppendClass(lists, c);
        made.push_back(c);
    }
    ASSERT_EQ(RecordIndex(lists, nullptr).cls(12), made[2]);
    // The third class leaves and a class of its id comes at the end.
    Unlink(lists.Classes, made[2]);
    Class* again = NewClass();
    again->CID = 12;
    again->ScID = 1;
    AppendClass(lists, again);
    made[1]->CID = 40;
    const RecordIndex index(lists, nullptr);
    EXPECT_EQ(index.cls(12), again);
    EXPECT_EQ(index.cls(11), nullptr);
    EXPECT_EQ(index.cls(40), made[1]);
    const std::span<const Class* const> ofOne = index.classesOf(1);
    EXPECT_EQ(std::vector<const Class*>(ofOne.begin(), ofOne.end()),
              (std::vector<const Class*>{made[1], made[3], again}));
    FreeClass(made[2]);
}

} // namespace
} // namespace zembrik
