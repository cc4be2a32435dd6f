/*
 * Checks which camera sheet codes an own exam gets and how own exams become list rows that are
 * filtered, coloured and sorted. The codes are tested first as a plain lookup by evaluation,
 * question count and grade, then through the rebuild that writes them into a fixed array with a
 * count. The row tests share a fixture whose registry holds six exams; MyExamRows reads that
 * registry, and one test checks that it also changes a record. Sorting is tested on hand-made rows
 * that need no registry.
 */
#include "lists/camera_form_types.h"
#include "lists/own_exam_rows.h"

#include "app/support/lists_fixture.h"

#include "model/list_registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zembrik {
namespace {

TEST(OwnExamFormTypes, EveryRowOfTheTable)
{
    // These 28 codes are expected for evaluation 1, 20 questions and grade 6. Vectors are compared
    // element by element, so the order of the codes counts, not just which ones are present.
    const std::vector<int> young20{15, 67, 48, 42, 31, 16, 46, 41, 27, 5,  47, 10, 4,  19,
                                   17, 45, 29, 23, 30, 66, 52, 32, 36, 54, 26, 21, 24, 44};
    // The cases sit on both sides of the question limits: 20 and 21, 30 and 31, 50 and 51, 160 and
    // 161. With evaluation 0 and grade 9, 160 questions still give six codes and 161 give an empty
    // list, while evaluation 2 gives the same three codes for 100 and 161.
    struct Case {
        int evaluation, questions, grade;
        std::vector<int> codes;
    } cases[] = {
        {2, 100, 4, {52, 33, 32}},
        {2, 161, 15, {52, 33, 32}},
        {5, 20, 3, {59}},
        {0, 20, 11, {52, 32, 31, 36, 54, 26, 21, 24, 44, 15, 67, 48, 42, 31, 27, 5, 19, 17, 45, 29, 66}},
        {9, 20, 7, {15, 67, 48, 42, 31, 27, 5, 19, 17, 45, 29, 66, 32, 36, 54, 26, 21, 24, 44, 3, 1, 0}},
        {1, 20, 6, young20},
        {0, 21, 15, {52, 32, 31, 36, 54, 26, 15, 67, 48, 42, 27}},
        {12, 30, 10, {15, 67, 48, 42, 31, 27, 32, 36, 54, 26, 5, 1}},
        {0, 30, 0, {15, 67, 48, 42, 31, 16, 46, 41, 27, 5, 47, 10, 4, 32, 36, 54, 26}},
        {0, 31, 12, {52, 32, 31, 36, 54, 15, 67, 48, 42, 27}},
        {0, 50, 8, {15, 67, 48, 42, 31, 27, 32, 36, 54, 5, 1}},
        {0, 50, 5, {15, 67, 48, 42, 31, 16, 46, 41, 27, 47, 32, 36, 5}},
        {0, 51, 20, {52, 32, 31, 15, 67, 48, 42}},
        {0, 160, 9, {15, 67, 48, 42, 31, 32}},
        {0, 160, 4, {15, 67, 48, 42, 31, 16, 46, 40}},
        {0, 161, 9, {}},
        {1, 400, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.evaluation << "/" << c.questions << "/" << c.grade);
        EXPECT_EQ(OwnExamFormTypes(c.evaluation, c.questions, c.grade), c.codes);
    }
    // The 2nd grade's large-bubble sheet is 40, every other young grade's 41.
    EXPECT_EQ(OwnExamFormTypes(1, 20, 4)[7], 40);
    // Position 7 counts from 0, so this is the eighth code; young20 above holds 41 there for grade
    // 6 too.
    EXPECT_EQ(OwnExamFormTypes(1, 20, 5)[7], 41);
}

TEST(OwnExamFormTypes, RebuildKeepsTheWholeListAndAnExamWithoutKeyChangesNothing)
{
    // The 99 with a count of 1 shows whether a rebuild touched the array: without a key both must
    // stay as they are.
    std::array<int, 40> codes{};
    codes[0] = 99;
    int count = 1;
    auto keyless = test::MakeExam(0, 4, {20}, {});
    RebuildOwnExamCameraFormTypes(*keyless, codes, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(codes[0], 99);

    auto exam = test::MakeExam(0, 4, {20}, {std::u16string(20, u'A')});
    exam->GradeID = 4;
    RebuildOwnExamCameraFormTypes(*exam, codes, count);
    // The count is used as an iterator offset next, and a value above 40 would run past the array,
    // so a mismatch has to end the test here.
    ASSERT_EQ(count, 28);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + count), OwnExamFormTypes(0, 20, 4));
    EXPECT_EQ(codes[28], 0);

    auto longExam = test::MakeExam(0, 4, {161}, {std::u16string(161, u'A')});
    // Unlike the exam without a key, one that is too long does change the list: the 28 codes of
    // the previous rebuild give way to a count of 0.
    RebuildOwnExamCameraFormTypes(*longExam, codes, count);
    EXPECT_EQ(count, 0);
}

struct OwnSpec {
    int eid;
    int grade, type;
    int globalId, published, locked, removed;
    int createdBy;
    const char16_t* first;
    const char16_t* last;
};

// The returned exam belongs to the registry it was appended to and goes away with FreeDatabase, so
// a caller must not delete it. Grade and type are narrowed to 8 bits and must fit in -128 to 127.
Exam* AddOwn(ListRegistry& lists, const OwnSpec& s)
{
    Exam* e = NewExam();
    e->EID = s.eid;
    e->GradeID = static_cast<std::int8_t>(s.grade);
    e->MyType = static_cast<std::int8_t>(s.type);
    e->GlobalID = s.globalId;
    e->Published = s.published;
    e->Locked = s.locked;
    e->DeletedFromInternet = s.removed;
    e->CreatedBy = s.createdBy;
    e->CreatedName.assign(s.first);
    e->CreatedLastName.assign(s.last);
    AppendMyExam(lists, e);
    return e;
}

std::vector<int> Ids(const std::vector<ListRow>& rows)
{
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const ListRow& r : rows) ids.push_back(r.id);
    return ids;
}

class OwnExamRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values follow the field order of OwnSpec. The order of the entries matters as well,
        // since the row tests compare id lists as sequences.
        for (const OwnSpec& s : std::initializer_list<OwnSpec>{
                 {1, 9, 1, 10, 0, 0, 0, 0, u"", u""},             // shared: status 1
                 {2, 9, 2, 11, 1, 0, 0, 7, u"Ayşe", u"Kaya"},     // published: 2
                 {3, 12, 1, 12, 1, 1, 0, 9, u"Mehmet", u"Demir"}, // locked: 3
                 {4, 9, 1, 0, 0, 0, 0, 7, u"Ayşe", u"Kaya"},      // local: 4
                 {5, 9, 1, 13, 1, 0, 1, 0, u"", u""},             // removed from the service
                 {6, 12, 2, 14, 0, 0, 0, 5, u"Veli", u""},        // creator without a last name
             })
            AddOwn(lists, s);
    }
    void TearDown() override { FreeDatabase(lists); }
    ListRegistry lists;
};

TEST_F(OwnExamRowsTest, StatusCodesAndWords)
{
    struct Case {
        // Locked outranks published, and published outranks the global id: {1, 1, 1} gives 3 and
        // {1, 0, 0} gives 2. With neither flag set a positive id gives 1, while 0 and -1 give 4.
        int published, locked, globalId, code;
    } cases[] = {
        {0, 0, 1, 1}, {1, 0, 1, 2}, {1, 1, 1, 3}, {0, 1, 0, 3}, {0, 0, 0, 4}, {0, 0, -1, 4}, {1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        Exam e{};
        e.Published = c.published;
        e.Locked = c.locked;
        e.GlobalID = c.globalId;
        EXPECT_EQ(MyExamStatusCode(e), c.code) << c.published << c.locked << c.globalId;
    }
}

TEST_F(OwnExamRowsTest, FiltersCombineAndARemovedExamNeverShows)
{
    // A zero or an empty creator leaves that filter open; the ones that are set must hold
    // together. Grade 9 leaves 1, 2 and 4, type 1 leaves 1, 3 and 4, so both leave 1 and 4. Exam 5
    // matches both as well, but its removed flag keeps it out.
    struct Case {
        int grade, type, status;
        QString creator;
        int userType;
        std::vector<int> ids;
    } cases[] = {
        {0, 0, 0, {}, 8, {1, 2, 3, 4, 6}},
        {9, 0, 0, {}, 8, {1, 2, 4}},
        {0, 1, 0, {}, 8, {1, 3, 4}},
        {9, 1, 0, {}, 8, {1, 4}},
        {0, 0, 4, {}, 8, {4}},
        {0, 0, 0, QStringLiteral("Ayşe Kaya"), 8, {2, 4}},
        {0, 0, 4, QStringLiteral("Ayşe Kaya"), 8, {4}},
        {0, 0, 3, QStringLiteral("Ayşe Kaya"), 8, {}},
        {0, 0, 0, {}, 4, {2, 3}}, // a student sees published or locked exams only
        {0, 0, 0, {}, 5, {1, 2, 3, 4, 6}},
    };
    for (const Case& c : cases) {
        MyExamListFilter f;
        f.grade = c.grade;
        f.type = c.type;
        f.status = c.status;
        f.creator = c.creator;
        f.userType = c.userType;
        SCOPED_TRACE(testing::Message() << c.grade << "/" << c.type << "/" << c.status << "/" << c.userType);
        EXPECT_EQ(Ids(MyExamRows(lists, f).rows), c.ids);
    }
}

TEST_F(OwnExamRowsTest, ColoursCreatorsAndAnIncompleteCreatorIsDropped)
{
    const MyExamListResult r = MyExamRows(lists, {});
    // The indexes below would run past the end of a shorter list. Rows 0 to 4 are exams 1, 2, 3, 4
    // and 6, so the first four colours belong to status codes 1 to 4.
    ASSERT_EQ(r.rows.size(), 5U);
    EXPECT_EQ(r.rows[0].colour, QColor(Qt::black));
    EXPECT_EQ(r.rows[1].colour, QColor(0, 0x80, 0));
    EXPECT_EQ(r.rows[2].colour, QColor(Qt::red));
    EXPECT_EQ(r.rows[3].colour, QColor(Qt::gray));
    EXPECT_EQ(r.rows[1].cells[8], QStringLiteral("Ayşe Kaya"));
    EXPECT_EQ(r.rows[4].cells[8], QStringLiteral("-"));
    // Building the rows changes the record: exam 6 came with creator id 5 but no last name, so the
    // id becomes 0, the cell shows a dash and Veli stays out of the creators.
    EXPECT_EQ(FindMyExam(lists, 6)->CreatedBy, 0);
    EXPECT_EQ(r.creators, (std::vector<QString>{QStringLiteral("Ayşe Kaya"), QStringLiteral("Mehmet Demir")}));
    // Empty question and sitting cells for an exam without key or sitting.
    EXPECT_EQ(r.rows[0].cells[5], QString());
    EXPECT_EQ(r.rows[0].cells[6], QString());
}

TEST(OwnExamSort, FirstSittingTimeThenGradeTypeAndCode)
{
    // Cells 1, 2 and 3 hold type, grade and code. There is no cell 7, so the sort on column 7 has
    // to take the time from sortKey.
    auto row = [](int id, qint64 key, const char* type, const char* grade, const char* code) {
        ListRow r;
        r.id = id;
        r.cells = {QString(), QString::fromUtf8(type), QString::fromUtf8(grade), QString::fromUtf8(code)};
        r.sortKey = key;
        return r;
    };
    std::vector<ListRow> rows{row(1, 300, "Basit", "9. Sınıf", "A"), row(2, 0, "Ders", "9. Sınıf", "B"),
                              row(3, 300, "Basit", "7. Sınıf", "C"), row(4, 300, "Basit", "7. Sınıf", "B"),
                              row(5, 100, "Ders", "9. Sınıf", "A")};
    SortListRows(rows, ListKind::MyExams, 7, true);
    // Keys 0 and 100 come first. Rows 1, 3 and 4 tie at 300 with the same type, so the 7th grade
    // goes before the 9th and code B before C: 4, 3, 1.
    EXPECT_EQ(Ids(rows), (std::vector<int>{2, 5, 4, 3, 1}));
    SortListRows(rows, ListKind::MyExams, 7, false);
    // Descending order turns the tie-breakers round as well, which makes this the exact reverse.
    EXPECT_EQ(Ids(rows), (std::vector<int>{1, 3, 4, 5, 2}));

    // Equal sitting counts: more questions first under an ascending sort.
    auto counted = [](int id, const char* questions, const char* sittings) {
        ListRow r;
        r.id = id;
        r.cells = {QString(), {}, {}, {}, {}, QString::fromUtf8(questions), QString::fromUtf8(sittings)};
        return r;
    };
    std::vector<ListRow> byCount{counted(1, "20", "2"), counted(2, "40", "2"), counted(3, "", ""),
                                 counted(4, "10", "1")};
    SortListRows(byCount, ListKind::MyExams, 6, true);
    // The empty sitting cell of row 3 sorts below 1. Rows 1 and 2 tie at 2 sittings, so 40
    // questions go before 20.
    EXPECT_EQ(Ids(byCount), (std::vector<int>{3, 4, 2, 1}));
}

} // namespace
} // namespace zembrik
