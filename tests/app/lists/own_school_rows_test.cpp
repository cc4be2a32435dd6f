/*
 * Checks the rows listed for a school's own classes, teachers and students, and the edits behind
 * them. The fixture fills one ListRegistry with three classes, three teachers and four students
 * that refer to each other by id, where 0 means no link. The tests build rows from it, filter and
 * sort them, or delete a record and look at the ids the others still hold. Most expectations are
 * lists of ids, so changing a sample record shifts the results of several tests.
 */
#include "lists/own_school_rows.h"

#include "model/list_registry.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// Keeps the order of the rows, so comparing the result with a list checks order as well as
// selection.
std::vector<int> Ids(const std::vector<ListRow>& rows)
{
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const ListRow& r : rows) ids.push_back(r.id);
    return ids;
}

class OwnSchoolRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Classes: 7-A (grade 9, teacher 1), 5-B (grade 7), Kulüp (no grade, teacher 2).
        struct C {
            int id;
            const char16_t* name;
            int grade, teacher;
        };
        for (const C& c : {C{1, u"7-A", 9, 1}, C{2, u"5-B", 7, 0}, C{3, u"Kulüp", 0, 2}}) {
            Class* k = NewClass();
            k->CID = c.id;
            k->ClassName.assign(c.name);
            k->GradeID = c.grade;
            k->TcID = c.teacher;
            InsertMyClassSorted(lists, k);
        }
        struct T {
            int id;
            const char16_t *name, *last;
            int cls;
        };
        // Links are stored on both sides: class 1 and teacher 1 name each other, as do class 3 and
        // teacher 2. Class 2 and teacher 3 stay unlinked.
        for (const T& t : {T{1, u"Ali", u"Yılmaz", 1}, T{2, u"Zeynep", u"Ak", 3}, T{3, u"Can", u"Ak", 0}}) {
            Teacher* k = NewTeacher();
            k->TcID = t.id;
            k->Name.assign(t.name);
            k->Last.assign(t.last);
            k->CID = t.cls;
            InsertMyTeacherSorted(lists, k);
        }
        struct S {
            int id;
            const char16_t *name, *last;
            int cls, number;
        };
        // Class 1 gets number 12 before number 3, so sorting by number has to reverse the order of
        // appending.
        for (const S& s : {S{10, u"Ece", u"Kara", 1, 12}, S{11, u"Ada", u"Kara", 1, 3}, S{12, u"Bora", u"Er", 2, 5},
                           S{13, u"Deniz", u"Su", 0, 7}}) {
            Student* k = NewStudent();
            k->SID = s.id;
            k->Name.assign(s.name);
            k->Last.assign(s.last);
            k->CID = s.cls;
            k->ZembrikID = s.number;
            AppendMyStudent(lists, k);
        }
    }
    // The lists hold the records made in SetUp, so one call releases them all.
    void TearDown() override { FreeDatabase(lists); }
    ListRegistry lists;
};

TEST_F(OwnSchoolRowsTest, RowsFiltersAndColours)
{
    const auto classes = MyClassRows(lists, 0);
    ASSERT_EQ(classes.size(), 3U);
    for (const ListRow& r : classes) {
        // Class 3 has grade 0, which turns its row red.
        const bool graded = r.id != 3;
        EXPECT_EQ(r.colour, graded ? QColor(Qt::black) : QColor(Qt::red)) << r.id;
        if (r.id == 1) {
            EXPECT_EQ(r.cells[3], QStringLiteral("Ali Yılmaz"));
        }
        if (r.id == 2) {
            EXPECT_EQ(r.cells[3], QString());
        }
    }
    EXPECT_EQ(Ids(MyClassRows(lists, 7)), std::vector<int>{2});

    // A 0 leaves that filter open, and both must match: {9, 2} is empty because class 2 is in
    // grade 7. Student 13 has no class and appears only with both filters open.
    struct Case {
        int grade, cls;
        std::vector<int> ids;
    } cases[] = {{0, 0, {10, 11, 12, 13}}, {9, 0, {10, 11}}, {9, 1, {10, 11}}, {9, 2, {}}, {0, 2, {12}}};
    for (const Case& c : cases) EXPECT_EQ(Ids(MyStudentRows(lists, c.grade, c.cls)), c.ids) << c.grade << c.cls;
    const auto students = MyStudentRows(lists, 0, 0);
    // Unsorted rows follow the order of appending, so index 3 is student 13.
    EXPECT_EQ(students[3].colour, QColor(Qt::red));
    EXPECT_EQ(students[3].cells[1], QString());
    EXPECT_EQ(MyStudentClassItems(lists, 7).size(), 1U);
    EXPECT_EQ(MyTeacherRows(lists)[0].cells.size(), 4U);
}

TEST_F(OwnSchoolRowsTest, SortColumnsAndClassOrder)
{
    struct Case {
        OwnSchoolList list;
        int item;
        bool ascending;
        std::vector<int> ids;
    } cases[] = {
        // A class without a grade sorts first; the same class by number.
        {OwnSchoolList::Students, 0, true, {13, 12, 11, 10}},
        {OwnSchoolList::Students, 1, true, {11, 12, 13, 10}},
        {OwnSchoolList::Students, 3, true, {12, 11, 10, 13}},
        {OwnSchoolList::Classes, 0, true, {3, 2, 1}},
        {OwnSchoolList::Classes, 0, false, {1, 2, 3}},
        {OwnSchoolList::Teachers, 2, true, {3, 2, 1}}, // last name, then first name
    };
    // Rows are built anew for each case, so no earlier sort can decide a tie.
    for (const Case& c : cases) {
        std::vector<ListRow> rows = c.list == OwnSchoolList::Students  ? MyStudentRows(lists, 0, 0)
                                    : c.list == OwnSchoolList::Classes ? MyClassRows(lists, 0)
                                                                       : MyTeacherRows(lists);
        SortOwnSchoolRows(rows, c.list, OwnSchoolSortColumn(c.list, c.item), c.ascending, lists);
        EXPECT_EQ(Ids(rows), c.ids) << static_cast<int>(c.list) << "/" << c.item;
    }
    EXPECT_EQ(OwnSchoolSortColumn(OwnSchoolList::Classes, 2), 0);
    // An index of -1, which selects no item, still gives column 0.
    EXPECT_EQ(OwnSchoolSortColumn(OwnSchoolList::Students, -1), 0);
}

TEST_F(OwnSchoolRowsTest, DeletingAClassOrATeacherCascades)
{
    DeleteMyClass(lists, FindMyClass(lists, 1));
    EXPECT_EQ(FindMyClass(lists, 1), nullptr);
    EXPECT_EQ(FindMyTeacher(lists, 1)->CID, 0);
    // Students outlive their class: 10 and 11 fall back to 0, 12 keeps class 2, and the count
    // stays 4.
    EXPECT_EQ(FindMyStudent(lists, 10)->CID, 0);
    EXPECT_EQ(FindMyStudent(lists, 11)->CID, 0);
    EXPECT_EQ(FindMyStudent(lists, 12)->CID, 2);
    EXPECT_EQ(lists.MyStudents.count, 4);

    DeleteMyTeacher(lists, FindMyTeacher(lists, 2));
    EXPECT_EQ(FindMyTeacher(lists, 2), nullptr);
    EXPECT_EQ(FindMyClass(lists, 3)->TcID, 0);
    EXPECT_EQ(FindMyClass(lists, 2)->TcID, 0);
    EXPECT_EQ(lists.MyClasses.count, 2);
}

TEST_F(OwnSchoolRowsTest, SchoolNameIsCreatedTrimmedAndCut)
{
    EXPECT_EQ(FindMySchool(lists, 1), nullptr);
    School* s = SetMySchoolName(lists, QStringLiteral("  A "));
    EXPECT_EQ(FindMySchool(lists, 1), s);
    EXPECT_EQ(s->Name.str(), u"A");
    // The second call must reuse the record, since s is read again below. The limit counts UTF-16
    // units: 200 letters become 130.
    SetMySchoolName(lists, QString(200, QChar(u'ş')));
    EXPECT_EQ(lists.MySchools.count, 1);
    EXPECT_EQ(s->Name.str(), std::u16string(130, u'ş'));
}

} // namespace
} // namespace zembrik
