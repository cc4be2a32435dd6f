#include "lists/list_rows.h"

#include "app/support/lists_fixture.h"

#include "model/lookup_texts.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace zembrik {
namespace {

class ListRowsTest : public ::testing::Test {
protected:
    void SetUp() override { lists.followsUseMySchoolInfo = false; }
    Exam* AddExam(int eid, int grade, int type, int course, bool published, int keyLength = 0)
    {
        Exam* e = NewExam();
        e->EID = eid;
        e->GradeID = static_cast<std::int8_t>(grade);
        e->Type = static_cast<std::int8_t>(type);
        e->CrsID = static_cast<std::int8_t>(course);
        e->Published = published ? 1 : 0;
        e->ExamName.setUtf8(std::string(1, 'D').append(std::to_string(eid)));
        if (keyLength > 0) {
            AnswerKey* k = NewAnswerKey();
            k->Set = 1;
            k->Len = keyLength;
            AppendAnswerKey(e, k);
        }
        AppendExam(lists, e);
        return e;
    }
    void AddStudent(int sid, int school, int cls, int puid = 0)
    {
        Student* s = NewStudent();
        s->SID = sid;
        s->ScID = school;
        s->CID = cls;
        s->PUID = puid;
        s->ZembrikID = sid + 100;
        s->Name.setUtf8(std::string("Ad").append(std::to_string(sid)));
        AppendStudent(lists, s);
    }
    void AddClass(int cid, int school, int grade, const char* name)
    {
        Class* c = NewClass();
        c->CID = cid;
        c->ScID = school;
        c->GradeID = grade;
        c->ClassName.setUtf8(name);
        AppendClass(lists, c);
    }
    // A new sitting of the exam with one sheet for each pupil id, in order.
    static ExamInstance* AddSitting(Exam* exam, std::initializer_list<int> sheetsOf)
    {
        ExamInstance* sitting = NewExamInstance();
        AppendExamInstance(exam, sitting);
        for (int sid : sheetsOf) {
            Scan* sheet = NewScan();
            sheet->SID = sid;
            AppendScan(sitting, sheet);
        }
        return sitting;
    }
    ListRegistry lists;
};

std::vector<int> Ids(const std::vector<ListRow>& rows)
{
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const ListRow& r : rows) ids.push_back(r.id);
    return ids;
}

TEST_F(ListRowsTest, ExamFiltersAndPublishedRule)
{
    AddExam(1, 9, 2, 1, true, 20);
    AddExam(2, 9, 2, 2, false);
    AddExam(3, 10, 3, 1, true);
    AddExam(4, 9, 6, 1, false);
    struct Case {
        ExamListFilter filter;
        std::vector<int> ids;
    } cases[] = {
        {{0, 0, 0, 8}, {1, 2, 3, 4}},
        {{9, 0, 0, 8}, {1, 2, 4}},
        {{9, 2, 0, 8}, {1, 2}},
        {{9, 2, 1, 8}, {1}},
        {{0, 0, 1, 3}, {1, 3, 4}},
        // A student sees published exams only.
        {{0, 0, 0, 4}, {1, 3}},
        {{0, 6, 0, 4}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ids(ExamRows(lists, c.filter)), c.ids)
            << c.filter.grade << "/" << c.filter.type << "/" << c.filter.course << "/" << c.filter.userType;
    }
}

TEST_F(ListRowsTest, ExamRowCells)
{
    ResetLookupTexts();
    Exam* e = AddExam(7, 9, 2, 1, true, 20);
    const ListRow with = ExamRow(*e, 3);
    EXPECT_EQ(with.cells[0], "3");
    EXPECT_EQ(with.cells[1], QStringLiteral("Yaprak Test"));
    EXPECT_EQ(with.cells[2], QStringLiteral("7. Sınıf"));
    EXPECT_EQ(with.cells[3], "D7");
    EXPECT_EQ(with.cells[5], "20");
    EXPECT_EQ(with.cells[6], ""); // no sittings
    EXPECT_EQ(with.colour, QColor(Qt::darkGreen));
    Exam* bare = AddExam(8, 17, 9, 0, false);
    test::AddInstance(bare, 1);
    const ListRow without = ExamRow(*bare, 1);
    EXPECT_EQ(without.cells[1], "");
    EXPECT_EQ(without.cells[2], QStringLiteral("Üniv 1"));
    EXPECT_EQ(without.cells[5], ""); // no key
    EXPECT_EQ(without.cells[6], "1");
    EXPECT_EQ(without.colour, QColor(Qt::black));
}

TEST_F(ListRowsTest, NextInstanceIdFollowsTheLastNotTheCount)
{
    Exam* e = AddExam(1, 9, 2, 1, true);
    EXPECT_EQ(NextInstanceId(*e), 1);
    test::AddInstance(e, 7);
    EXPECT_EQ(NextInstanceId(*e), 8);
    test::AddInstance(e, 3);
    EXPECT_EQ(NextInstanceId(*e), 4);
    const std::vector<ListRow> rows = InstanceRows(*e);
    EXPECT_EQ(Ids(rows), (std::vector<int>{7, 3}));
    EXPECT_EQ(rows[1].cells[0], "2");
    EXPECT_EQ(rows[1].cells[1], "D1");
}

TEST_F(ListRowsTest, StudentFilters)
{
    AddClass(1, 1, 9, "7-A");
    AddClass(2, 1, 10, "8-A");
    AddClass(3, 2, 9, "7-B");
    AddStudent(10, 1, 1, 50);
    AddStudent(11, 1, 2, 51);
    AddStudent(12, 2, 3, 50);
    AddStudent(13, 1, 1, 51);
    AddStudent(14, 1, 99); // a class that is not there
    Exam* exam = AddExam(1, 9, 2, 1, true);
    // Student 13 takes none of the exams; 11 only exam 1.
    IncludeEntry* none = NewIncludeEntry();
    none->ExamID = -1;
    AppendIncludeEntry(FindStudent(lists, 13), none);
    // The selected sitting has sheets of 13 and of 12 (another school); 10
    // and 13 are left out of the own exam.
    ExamInstance* sitting = AddSitting(exam, {13, 12});
    FindStudent(lists, 10)->MyENA = 1;
    FindStudent(lists, 13)->MyENA = 1;
    struct Case {
        StudentListFilter filter;
        std::vector<int> ids;
    } cases[] = {
        // No school chosen: every school's students.
        {{0, 0, 0, nullptr, nullptr, false, 8, 1}, {10, 11, 12, 13, 14}},
        {{0, 0, 9, exam, nullptr, false, 8, 1, sitting}, {10, 12, 13}},
        {{0, 3, 0, nullptr, nullptr, false, 8, 1}, {12}},
        {{1, 0, 0, nullptr, nullptr, false, 8, 1}, {10, 11, 13, 14}},
        {{1, 1, 0, nullptr, nullptr, false, 8, 1}, {10, 13}},
        {{1, 0, 9, nullptr, nullptr, false, 8, 1}, {10, 13}},
        {{1, 0, 0, exam, nullptr, false, 8, 1}, {10, 11, 14}},
        // A sheet in the sitting lists its student whatever the roster says.
        {{1, 0, 0, exam, nullptr, false, 8, 1, sitting}, {10, 11, 13, 14}},
        {{1, 1, 0, exam, nullptr, false, 8, 1, sitting}, {10, 13}},
        {{1, 0, 0, nullptr, exam, false, 8, 1}, {11, 14}},
        {{1, 0, 0, nullptr, exam, true, 8, 1}, {10, 11, 13, 14}},
        {{1, 0, 0, nullptr, exam, false, 8, 1, sitting}, {11, 13, 14}},
        // A student sees only their own row; a parent their children.
        {{1, 0, 0, nullptr, nullptr, false, 4, 11}, {11}},
        {{1, 0, 0, nullptr, nullptr, false, 4, 12}, {}},
        {{1, 0, 0, nullptr, nullptr, false, 5, 51}, {11, 13}},
    };
    for (const Case& c : cases) EXPECT_EQ(Ids(StudentRows(lists, c.filter)), c.ids);
    const std::vector<ListRow> rows = StudentRows(lists, {1, 0, 0, nullptr, nullptr, false, 8, 1});
    EXPECT_EQ(rows[0].cells[1], "7-A");
    EXPECT_EQ(rows[0].cells[4], "110");
    EXPECT_EQ(rows[3].cells[1], ""); // class not found
    EXPECT_EQ(rows[3].cells.size(), 11U);
}

// The sitting's count, the student list and the note under it agree: each
// counted sheet is listed, left out by a school or class the user chose, or
// named by its reason. A pupil's replaced sheet counts nowhere.
TEST_F(ListRowsTest, EverySheetOfTheSittingIsListedOrSaidWhyNot)
{
    AddClass(1, 1, 10, "8-A");
    AddClass(2, 1, 7, "5-A");
    AddClass(3, 2, 10, "8-B");
    AddStudent(20, 1, 1);
    AddStudent(21, 1, 1);
    AddStudent(22, 1, 2); // another grade
    AddStudent(23, 2, 3); // another school
    AddStudent(24, 1, 2); // another grade
    Exam* exam = AddExam(1, 10, 5, 0, true);
    // 21 was read twice: the second sheet is replaced by the first. 900 is on no roster.
    ExamInstance* sitting = AddSitting(exam, {20, 21, 22, 21, 23, 24, 900});
    EXPECT_EQ(SittingSheetCount(*sitting), 6);
    EXPECT_EQ(InstanceRows(*exam)[0].cells[3], "6");

    struct Case {
        StudentListFilter filter;
        std::vector<int> listed;
        int otherGrade, notOnRoster;
    } cases[] = {
        // Every school, the exam's grade: 3 listed + 2 + 1 = the sitting's 6.
        {{0, 0, 10, exam, nullptr, false, 8, 1, sitting}, {20, 21, 23}, 2, 1},
        // One school: the other school's sheet is the user's choice, not said.
        {{1, 0, 10, exam, nullptr, false, 8, 1, sitting}, {20, 21}, 2, 1},
        // Every grade: the pupils of the other grade are listed.
        {{1, 0, 0, exam, nullptr, false, 8, 1, sitting}, {20, 21, 22, 24}, 0, 1},
        {{0, 1, 10, exam, nullptr, false, 8, 1, sitting}, {20, 21}, 0, 1},
        // A pupil's own login hears of no other sheet; without a sitting there is none.
        {{0, 0, 10, exam, nullptr, false, 4, 20, sitting}, {20}, 0, 0},
        {{0, 0, 10, exam, nullptr, false, 8, 1, nullptr}, {20, 21, 23}, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<ListRow> rows = StudentRows(lists, c.filter);
        EXPECT_EQ(Ids(rows), c.listed) << c.filter.school << "/" << c.filter.cls << "/" << c.filter.grade;
        const UnlistedSheets n = UnlistedSittingSheets(lists, c.filter, rows);
        EXPECT_EQ(n.otherGrade, c.otherGrade) << c.filter.school << "/" << c.filter.cls << "/" << c.filter.grade;
        EXPECT_EQ(n.notOnRoster, c.notOnRoster) << c.filter.school << "/" << c.filter.cls << "/" << c.filter.grade;
    }
}

// A pupil's later sheets in a sitting do not count: each is named with its
// place among his sheets and its booklet, beside the one that counts.
TEST_F(ListRowsTest, APupilsLaterSheetsAreNamedBesideTheOneThatCounts)
{
    Exam* exam = AddExam(1, 10, 5, 0, true);
    ExamInstance* sitting = NewExamInstance();
    AppendExamInstance(exam, sitting);
    EXPECT_TRUE(UncountedSittingSheets(*exam, *sitting).empty());
    const std::pair<int, int> sheets[] = {{20, 1}, {21, 2}, {20, 3}, {22, 1}, {20, 4}, {21, 1}};
    for (const auto& [sid, set] : sheets) {
        Scan* sheet = NewScan();
        sheet->SID = sid;
        sheet->Set = set;
        AppendScan(sitting, sheet);
    }
    struct Seen {
        int sid, place, booklet, countedPlace, countedBooklet;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const UncountedSheet& u : UncountedSittingSheets(*exam, *sitting))
        seen.push_back({u.studentId, u.place, u.booklet, u.countedPlace, u.countedBooklet});
    const std::vector<Seen> expected = {{20, 2, 3, 1, 1}, {20, 3, 4, 1, 1}, {21, 2, 1, 1, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(static_cast<int>(seen.size()) + SittingSheetCount(*sitting), sitting->scans.count);

    // With keys for B and C only, 20's first sheet (of A) cannot be scored:
    // his second (C) counts; 21's first (B) still does.
    for (int set : {2, 3}) {
        AnswerKey* key = NewAnswerKey();
        key->Set = set;
        AppendAnswerKey(exam, key);
    }
    seen.clear();
    for (const UncountedSheet& u : UncountedSittingSheets(*exam, *sitting))
        seen.push_back({u.studentId, u.place, u.booklet, u.countedPlace, u.countedBooklet});
    const std::vector<Seen> keyed = {{20, 1, 1, 2, 3}, {20, 3, 4, 2, 3}, {21, 2, 1, 1, 2}};
    EXPECT_EQ(seen, keyed);
}

// The sitting's row counts its sheets as they are now: a sheet read or
// deleted after the list was shown changes the count at the next listing.
TEST_F(ListRowsTest, TheSittingsCountFollowsItsSheets)
{
    Exam* exam = AddExam(1, 10, 5, 0, true, 10);
    ExamInstance* sitting = NewExamInstance();
    AppendExamInstance(exam, sitting);
    const auto shown = [&] { return InstanceRows(*exam)[0].cells[3]; };
    EXPECT_EQ(shown(), "0");
    std::vector<Scan*> added;
    for (int sid : {20, 21, 20}) {
        Scan* sheet = NewScan();
        sheet->SID = sid;
        AppendScan(sitting, sheet);
        added.push_back(sheet);
    }
    EXPECT_EQ(shown(), "2"); // 20's second sheet does not count
    Scan* another = NewScan();
    another->SID = 22;
    AppendScan(sitting, another);
    EXPECT_EQ(shown(), "3");
    RemoveScan(sitting, added[1]);
    EXPECT_EQ(shown(), "2");
    RemoveScan(sitting, added[0]);
    EXPECT_EQ(shown(), "2"); // 20's other sheet counts now
    EXPECT_EQ(shown(), QString::number(SittingSheetCount(*sitting)));
}

// Of two records with one id the first counts, as the list finders take it:
// its class's name and grade for a pupil's row, its school and class for a
// sheet the list leaves out.
TEST_F(ListRowsTest, OfRecordsWithOneIdTheFirstCounts)
{
    AddClass(1, 1, 10, "8-A");
    AddClass(1, 1, 7, "5-Z"); // the same id again
    AddClass(2, 1, 7, "5-A");
    AddClass(3, 2, 10, "8-B");
    AddStudent(20, 1, 1);
    AddStudent(30, 1, 2); // grade 7 ...
    AddStudent(30, 2, 3); // ... and again, in the other school at grade 10
    Exam* exam = AddExam(1, 10, 5, 0, true);
    ExamInstance* sitting = AddSitting(exam, {20, 30});
    const StudentListFilter tenth{1, 0, 10, exam, nullptr, false, 8, 1, sitting};
    const std::vector<ListRow> rows = StudentRows(lists, tenth);
    ASSERT_EQ(Ids(rows), (std::vector<int>{20}));
    EXPECT_EQ(rows[0].cells[1], "8-A");
    // 30 is of school 1 at grade 7 by his first record: his sheet is of another grade.
    const UnlistedSheets n = UnlistedSittingSheets(lists, tenth, rows);
    EXPECT_EQ(n.otherGrade, 1);
    EXPECT_EQ(n.notOnRoster, 0);
    EXPECT_TRUE(StudentRows(lists, {1, 1, 7, nullptr, nullptr, false, 8, 1}).empty());
}

// Names and numbers that many pupils have show as each pupil's own, past the
// count of different texts the rows share too, and a pupil's row number as
// its place in the list.
TEST_F(ListRowsTest, RepeatedNamesAndNumbersShowAsEachPupilsOwn)
{
    AddClass(1, 1, 10, "8-A");
    constexpr int kPupils = 6000;
    const auto name = [](int i) { return std::string("N").append(std::to_string(i % 5000)); };
    const auto last = [](int i) { return std::string("L").append(std::to_string(i % 3)); };
    const auto number = [](int i) { return i % 4700 - 5; };
    for (int i = 0; i < kPupils; ++i) {
        Student* s = NewStudent();
        s->SID = i + 1;
        s->ScID = 1;
        s->CID = 1;
        s->ZembrikID = number(i);
        s->Name.setUtf8(name(i));
        s->Last.setUtf8(last(i));
        AppendStudent(lists, s);
    }
    const std::vector<ListRow> rows = StudentRows(lists, {0, 0, 0, nullptr, nullptr, false, 8, 1});
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kPupils));
    int wrong = 0;
    for (int i = 0; i < kPupils; ++i) {
        const std::vector<QString>& cells = rows[static_cast<std::size_t>(i)].cells;
        if (cells[0] != QString::number(i + 1) || cells[1] != "8-A" || cells[2] != QString::fromStdString(name(i)) ||
            cells[3] != QString::fromStdString(last(i)) || cells[4] != QString::number(number(i)))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    // The same name is one text in memory, not one per pupil.
    EXPECT_TRUE(rows[7].cells[2].isSharedWith(rows[5007].cells[2]));
    EXPECT_TRUE(rows[1].cells[3].isSharedWith(rows[4].cells[3]));
}

TEST(RowNumberText, IsTheNumbersText)
{
    for (int n : {1, 2, 9, 10, 4096, 100000, 0, -3, (1 << 21) + 1, 7, 1})
        EXPECT_EQ(RowNumberText(n), QString::number(n)) << n;
    EXPECT_TRUE(RowNumberText(12).isSharedWith(RowNumberText(12)));
}

} // namespace
} // namespace zembrik
