/*
 * Checks the order that SortListRows gives to rows of text cells in the exam, own exam, sitting
 * and student lists. The tests build rows by hand, sort a copy by one column and direction, and
 * compare the resulting ids with an expected sequence. Most expectations are written out; one test
 * instead derives them from CompareListRows, so that the sort and the two-row comparison cannot
 * drift apart. The cells are text, yet numbers, scores, dates and grades must order by value, with
 * blanks given a fixed place. DateCellValue and DateCellText, which turn date cells into values
 * and back, are checked here too.
 */
#include "lists/list_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace zembrik {
namespace {

// Leaves grade and sortKey as ListRow sets them; tests that depend on these assign them after the
// call.
ListRow Row(int id, std::vector<QString> cells)
{
    ListRow r;
    r.id = id;
    r.cells = std::move(cells);
    return r;
}

// Keeps the order of the rows, because that order is what the tests compare.
std::vector<int> Ids(const std::vector<ListRow>& rows)
{
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const ListRow& r : rows) ids.push_back(r.id);
    return ids;
}

TEST(ListSort, ExamColumnsWithTieBreaksAndEmptyCells)
{
    // columns: 0 number, 1 type, 2 grade, 3 code, 4 name, 5 questions, 6 sittings
    const std::vector<ListRow> rows{
        Row(1, {"1", "Yaprak Test", "5. Sınıf", "D3", "b", "20", "2"}),
        Row(2, {"2", "Yaprak Test", "5. Sınıf", "D1", "a", "40", "2"}),
        Row(3, {"3", "Ders Tarama", "7. Sınıf", "D2", "c", "", ""}),
        Row(4, {"4", "Ders Tarama", "5. Sınıf", "D4", "d", "30", "1"}),
    };
    // Worked for column 6 ascending: row 3 is blank and counts 0, row 4 has 1, and rows 1 and 2
    // tie at 2 sittings. The tie puts row 2 with 40 questions before row 1 with 20, giving 3, 4,
    // 2, 1. Descending turns the tie-break round as well, so the result is the exact reverse.
    struct Case {
        int column;
        bool ascending;
        std::vector<int> ids;
    } cases[] = {
        // Type, ties by grade then code.
        {1, true, {4, 3, 2, 1}},
        // Grade, ties by type then code.
        {2, true, {4, 2, 1, 3}},
        {3, true, {2, 3, 1, 4}},
        {4, false, {4, 3, 1, 2}},
        // An empty count is 0.
        {5, true, {3, 1, 4, 2}},
        // Equal sitting counts: more questions first when ascending ...
        {6, true, {3, 4, 2, 1}},
        // ... and fewer first when descending.
        {6, false, {1, 2, 4, 3}},
        // Column 0 never reorders.
        {0, false, {1, 2, 3, 4}},
    };
    for (const Case& k : cases) {
        // Sorting a new copy keeps the order left by one case from deciding ties in the next.
        std::vector<ListRow> sorted = rows;
        SortListRows(sorted, ListKind::Exams, k.column, k.ascending);
        EXPECT_EQ(Ids(sorted), k.ids) << "column " << k.column << (k.ascending ? " up" : " down");
    }
}

// Grade names do not sort as text ("Prep" among the grades): the grade
// column goes by the grade's code.
TEST(ListSort, GradeColumnFollowsTheGradeNotItsName)
{
    // By code the order is 7, 10, 11, 15, 18, which is ids 2, 4, 3, 1, 5. As text, "Grade 12"
    // would come before "Grade 5" and "Prep" after both.
    const struct {
        int id;
        const char* name;
        int grade;
    } exams[] = {{1, "Grade 12", 15}, {2, "Grade 5", 7}, {3, "Prep", 11}, {4, "Grade 8", 10}, {5, "Year 2", 18}};
    std::vector<ListRow> rows;
    for (const auto& e : exams) {
        rows.push_back(Row(e.id, {QString::number(e.id), "Test", e.name, "D" + QString::number(e.id), "", "", ""}));
        rows.back().grade = e.grade;
    }
    std::vector<ListRow> sorted = rows;
    SortListRows(sorted, ListKind::Exams, 2, true);
    EXPECT_EQ(Ids(sorted), (std::vector<int>{2, 4, 3, 1, 5}));
    // The type column's ties go by grade too.
    SortListRows(sorted, ListKind::Exams, 1, false);
    EXPECT_EQ(Ids(sorted), (std::vector<int>{5, 1, 3, 4, 2}));
    SortListRows(sorted, ListKind::MyExams, 2, false);
    EXPECT_EQ(Ids(sorted), (std::vector<int>{5, 1, 3, 4, 2}));
}

// The Turkish alphabet on every desktop (the suite runs under C and tr_TR).
TEST(ListSort, TurkishLettersOrderInTheTurkishAlphabet)
{
    // Holds the letter pairs where plain code point order fails: Ç, İ, Ö, Ş and Ü all have code
    // points above Z, so those names would land after Zeynep.
    const std::vector<QString> names{"Zeynep", "Şule",  "Sevgi", "Çağla", "Cem", "Ömer",
                                     "Oya",    "İlker", "Irmak", "Uğur",  "Ümit"};
    std::vector<ListRow> rows;
    for (std::size_t i = 0; i < names.size(); ++i)
        rows.push_back(Row(static_cast<int>(i), {"", "", names[i], "", "1"}));
    SortListRows(rows, ListKind::Students, 2, true);
    QStringList got;
    for (const ListRow& r : rows) got << r.cells[2];
    EXPECT_EQ(got.join(' '), QStringLiteral("Cem Çağla Irmak İlker Oya Ömer Sevgi Şule Uğur Ümit Zeynep"));
}

TEST(ListSort, StudentColumns)
{
    // columns: 1 class, 2 name, 3 last, 4 number, 10 score
    auto student = [](int id, const char* cls, const char* number, const char* score) {
        // Eleven cells, because the score is read from index 10. Cells left unset stay empty,
        // which makes column 9 a tie throughout and must keep the input order.
        std::vector<QString> cells(11);
        cells[1] = QString::fromUtf8(cls);
        cells[4] = QString::fromUtf8(number);
        cells[10] = QString::fromUtf8(score);
        return Row(id, cells);
    };
    const std::vector<ListRow> rows{
        student(1, "8-B", "12", " 45.000"), student(2, "8-A", "30", ""),      student(3, "8-A", "7", "45.000"),
        student(4, "8-B", "", "100.000"),   student(5, "8-A", "21", "9.500"),
    };
    // Worked for column 10 ascending: row 2 has no score and counts -1, then 9.5, then rows 1 and
    // 3 tie at 45 despite the leading space in one of them, then 100. Numbers 12 and 7 break the
    // tie with the larger first, so 1 precedes 3. Compared as text, "100.000" would come before
    // "9.500".
    struct Case {
        int column;
        bool ascending;
        std::vector<int> ids;
    } cases[] = {
        // Without a sheet the score counts -1: first when ascending.
        {10, true, {2, 5, 1, 3, 4}},
        // Equal scores, descending: smaller number first.
        {10, false, {4, 3, 1, 5, 2}},
        // An empty number counts -1.
        {4, true, {4, 3, 1, 5, 2}},
        // Class, ties by number in the same direction.
        {1, true, {3, 5, 2, 4, 1}},
        {1, false, {1, 4, 2, 5, 3}},
        {9, true, {1, 2, 3, 4, 5}},
    };
    for (const Case& k : cases) {
        std::vector<ListRow> sorted = rows;
        SortListRows(sorted, ListKind::Students, k.column, k.ascending);
        EXPECT_EQ(Ids(sorted), k.ids) << "column " << k.column << (k.ascending ? " up" : " down");
    }
}

// Every column sorts as its comparator orders two rows, stable among equal
// ones, up and down: rows with ties, blanks, signs and dates in every form.
TEST(ListSort, EveryColumnSortsAsItsComparatorOrdersTwoRows)
{
    const char* const numbers[] = {"7", "", " ", "07", "-3", "12", "7", "0", "x", "120", "-3", "5"};
    const char* const dates[] = {"01.02.2024 10:00:00", "", "2024-01-01", "1.2.2024 10:00",     "01.02.2024 10:00:00",
                                 "31.12.2023",          "", "garbage",    "2023-12-31 23:59:59"};
    const char* const texts[] = {"Ali", "ali", "Çiğdem", "", "Ilgın", "İlker", "Zeki", "Ali"};
    std::vector<ListRow> rows;
    for (int i = 0; i < 60; ++i) {
        std::vector<QString> cells(11);
        for (int c = 0; c < 11; ++c) {
            // The step through the samples differs by column, so ties in one column do not line up
            // with ties in another. For i = 2 and c = 2, k is 12: even, so the cell is dates[12 %
            // 9], which is "1.2.2024 10:00".
            const int k = i * (c + 3) + c;
            // Columns 2 and 4 mix dates with numbers because their meaning depends on the list
            // kind: dates for sittings, name and number for students.
            cells[static_cast<std::size_t>(c)] = QString::fromUtf8(
                c == 2 || c == 4   ? (k % 2 == 0 ? dates[k % std::size(dates)] : numbers[k % std::size(numbers)])
                : c == 1 || c == 3 ? texts[k % std::size(texts)]
                                   : numbers[k % std::size(numbers)]);
        }
        rows.push_back(Row(i + 1, cells));
        // Periods of 4 and 5 over 60 rows make both fields repeat, in different combinations.
        rows.back().grade = i % 4;
        rows.back().sortKey = i % 5;
    }
    const std::pair<ListKind, std::vector<int>> columns[] = {
        {ListKind::Exams, {1, 2, 3, 5, 6}},
        {ListKind::MyExams, {5, 7}},
        {ListKind::Instances, {2, 3, 4}},
        {ListKind::Students, {1, 2, 4, 10}},
    };
    for (const auto& entry : columns)
        for (const ListKind kind = entry.first; int column : entry.second)
            for (bool ascending : {true, false}) {
                std::vector<ListRow> expected = rows;
                // Descending tests r > 0 and does not reverse an ascending result. A reversal
                // would also turn round equal rows, which must keep their input order in both
                // directions.
                std::stable_sort(expected.begin(), expected.end(), [&](const ListRow& a, const ListRow& b) {
                    const int r = CompareListRows(kind, column, a, b);
                    return ascending ? r < 0 : r > 0;
                });
                std::vector<ListRow> sorted = rows;
                SortListRows(sorted, kind, column, ascending);
                EXPECT_EQ(Ids(sorted), Ids(expected))
                    << "kind " << static_cast<int>(kind) << ", column " << column << (ascending ? " up" : " down");
            }
}

// A cell of spaces alone is an empty one: no number, not 0.
TEST(ListSort, BlankCellsSortAsEmpty)
{
    auto student = [](int id, const char* number, const char* score) {
        std::vector<QString> cells(11);
        cells[4] = QString::fromUtf8(number);
        cells[10] = QString::fromUtf8(score);
        return Row(id, cells);
    };
    const std::vector<ListRow> rows{student(1, "0", "0.000"), student(2, "  ", " "), student(3, "\t", "\t \n"),
                                    student(4, "5", "0.500"), student(5, "", ""),    student(6, "3", " 2.000")};
    // In the number column, rows 2, 3 and 5 are blank and come first in their input order,
    // followed by 0, 3 and 5 from rows 1, 6 and 4. Read as 0, the blanks would tie with row 1
    // instead of preceding it.
    const struct {
        int column;
        std::vector<int> ids;
    } cases[] = {
        {4, {2, 3, 5, 1, 6, 4}},
        {10, {2, 3, 5, 1, 4, 6}},
    };
    for (const auto& k : cases) {
        std::vector<ListRow> sorted = rows;
        SortListRows(sorted, ListKind::Students, k.column, true);
        EXPECT_EQ(Ids(sorted), k.ids) << "column " << k.column;
    }
}

TEST(ListSort, InstanceDatesAreReadInEveryFormWeWriteOrMet)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"14.11.2023 22:13:20", true},
                 {"4.1.2024 9:05:00", true},
                 {"2023-11-14 22:13:20", true},
                 {"2023-11-14T22:13:20", true},
                 {"14.11.2023", true},
                 {"", false},
                 {"  ", false},
                 {"yarın", false}};
    // A value of 0 stands for a cell that holds no readable date.
    for (const Case& c : cases) EXPECT_EQ(DateCellValue(QString::fromUtf8(c.text)) != 0, c.valid) << c.text;
    // The same moment must give one value whichever form it was written in, or a list with mixed
    // forms would sort wrongly.
    EXPECT_EQ(DateCellValue("14.11.2023 22:13:20"), DateCellValue("2023-11-14 22:13:20"));
    EXPECT_EQ(DateCellText(static_cast<qint64>(DateCellValue("05.03.2024 08:09:10"))), "05.03.2024 08:09:10");

    // The forms are mixed on purpose. Descending by column 2 has to give February 2024, December
    // 2023, then the blank; as text, "2023-12-31" would beat "01.02.2024". Column 3 likewise needs
    // 5 before 12.
    std::vector<ListRow> rows{Row(1, {"", "", "01.02.2024 10:00:00", "5", ""}),
                              Row(2, {"", "", "", "12", "02.02.2024 10:00:00"}),
                              Row(3, {"", "", "2023-12-31 23:59:59", "", "01.01.2024 00:00:00"})};
    auto sorted = rows;
    SortListRows(sorted, ListKind::Instances, 2, false);
    EXPECT_EQ(Ids(sorted), (std::vector<int>{1, 3, 2}));
    sorted = rows;
    SortListRows(sorted, ListKind::Instances, 3, true);
    EXPECT_EQ(Ids(sorted), (std::vector<int>{3, 1, 2}));
    sorted = rows;
    SortListRows(sorted, ListKind::Instances, 4, true);
    EXPECT_EQ(Ids(sorted), (std::vector<int>{1, 3, 2}));
}

} // namespace
} // namespace zembrik
