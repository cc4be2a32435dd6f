/*
 * Checks that one row of texts becomes an exam record, and that such a record can be written back
 * as a row of cells. Row fills in a grade and a five-letter key so that a test names just the
 * columns it is about, and Build passes that row to BuildExamFromRow and hands over the exam.
 * Tests of refused rows call BuildExamFromRow directly, since they need the problem and the column
 * it names. Columns are given by number, and the form moves the booklets: B and C sit at 24 and 25
 * in a sheet but at 18 and 19 in a text.
 */
#include "imports/exam_table.h"

// GCC 12 reports short string literals copied into strings as overlapping
// copies of huge sizes (a known false -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "model/number_text.h"

#include <gtest/gtest.h>

#include <map>

namespace zembrik {
namespace {

// Each title is its own column number in brackets, [0], [1] and so on, so no two are alike. The
// words are the ones looked for in the grade cell: Hz gives grade 11 and U2 gives 18.
ExamTableTexts Texts()
{
    ExamTableTexts t;
    for (int n = 0; n < kExamSheetColumns; ++n) {
        std::u16string title(1, u'[');
        title.append(FormatIntU(n)).push_back(u']');
        t.titles[static_cast<std::size_t>(n)] = std::move(title);
    }
    t.words = {u"Hz", u"Pre", u"U"};
    t.unnamedExam = u"Exam";
    t.sectionWord = u"Section";
    return t;
}

// The defaults are laid first and the given cells over them, so a test can replace the grade or
// the key, even with an empty text. The map's numbers index the row directly and must be valid
// columns.
ExamRowTexts Row(const std::map<int, std::u16string>& cells)
{
    ExamRowTexts row;
    row[1] = u"5";
    row[4] = u"ABCDE";
    for (const auto& [title, text] : cells) row[static_cast<std::size_t>(title)] = text;
    return row;
}

// The expectation does not stop the test: a refused row reports its column and yields a null
// pointer, which callers go on to dereference. Use this for rows that must build. The row number
// shows up in the exam's name when column 2 is empty.
ExamPtr Build(const std::map<int, std::u16string>& cells, ExamTableForm form = ExamTableForm::Sheet, int row = 2)
{
    BuiltExam b = BuildExamFromRow(Row(cells), form, Texts(), row);
    EXPECT_TRUE(b.exam) << "title " << b.title;
    return std::move(b.exam);
}

// Walks the linked list comparing Set, where 1 is booklet A, 2 is B, 3 is C and 4 is D. Null means
// the exam has no such booklet. The result points into the exam's own list, so keep the exam while
// using it.
const AnswerKey* Key(const Exam& e, int set)
{
    for (const AnswerKey* k = e.answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

// Copies the first n values into a vector, so that a failed comparison prints whole lists. The
// caller must keep n within the array.
std::vector<int> Ints(const int* values, int n) { return {values, values + n}; }

TEST(ExamTableTest, RowFieldsBecomeAnExam)
{
    // Section k has its name in column 8 + 2(k - 1), its question count one column later, its
    // weight in 36 + (k - 1) and its scholarship weight in 44 + (k - 1). Section 3 thus uses 12,
    // 13, 38 and 46.
    const ExamPtr e = Build({{0, u"3"},
                             {1, u"Hz"},
                             {2, u"Deneme"},
                             {3, u"Birinci"},
                             {4, u"A-B-C*1 d"},
                             {5, u"12"},
                             {6, u"4"},
                             {7, u" 3 wrong"},
                             {8, u"Türkçe"},
                             {9, u"2"},
                             {12, u"Fen"},
                             {13, u"3"},
                             {36, u"0.3333"},
                             {38, u"1.5"},
                             {44, u"2.9"},
                             {46, u"7"}});
    EXPECT_EQ(e->MyType, 3);
    EXPECT_EQ(e->GradeID, 11);
    EXPECT_EQ(e->ExamName, std::u16string_view(u"Deneme"));
    EXPECT_EQ(e->Info, std::u16string_view(u"Birinci"));
    EXPECT_EQ(e->CrsID, 12);
    EXPECT_EQ(e->Evaluation, 4);
    // The leading number is taken and the word after it dropped, so this cell needs no clean
    // number.
    EXPECT_EQ(e->NumWPT, 3);
    EXPECT_EQ(e->EID, 0);
    ASSERT_EQ(e->answerKeys.count, 1);
    const AnswerKey& a = *e->answerKeys.head;
    // The dashes, the space and the lower-case d are dropped, while the star and the digit stay.
    // That leaves five characters.
    EXPECT_EQ(a.Answers, std::u16string_view(u"ABC*1"));
    EXPECT_EQ(a.Len, 5);
    EXPECT_EQ(a.Set, 1);
    EXPECT_EQ(a.Section, 1);
    EXPECT_EQ(a.OEs, 1);
    // Booklet A carries an order as well: the identity, counted from zero.
    EXPECT_EQ(Ints(a.Order, 5), (std::vector<int>{0, 1, 2, 3, 4}));
    // Sections 1 and 3: numbers keep the gap of the empty name.
    ASSERT_EQ(e->sections.count, 2);
    const Section& s1 = *e->sections.head;
    const Section& s3 = *e->sections.tail;
    EXPECT_EQ(s1.SectionID, 1);
    EXPECT_EQ(s1.NumQS, 2);
    EXPECT_DOUBLE_EQ(s1.Weight, 0.3333);
    // 2.9 loses its fraction; it is not rounded to 3.
    EXPECT_EQ(s1.ScholarshipWeight, 2);
    EXPECT_EQ(s3.SectionID, 3);
    EXPECT_EQ(s3.Name, std::u16string_view(u"Fen"));
    EXPECT_DOUBLE_EQ(s3.Weight, 1.5);
    EXPECT_EQ(s3.ScholarshipWeight, 7);
}

TEST(ExamTableTest, TypesNamesAndDefaultSection)
{
    // A text that gives no positive number falls back to type 1 instead of being refused. 127
    // still passes, while 128 is refused in WrongFieldsAreNamed.
    for (const auto& [text, type] : std::vector<std::pair<std::u16string, int>>{
             {u"2", 2}, {u"0", 1}, {u"letters", 1}, {u"-4", 1}, {u"", 1}, {u"127", 127}})
        EXPECT_EQ(Build({{0, text}})->MyType, type);

    // No name: the row number; no first section name: one default section,
    // whatever later section columns hold.
    const ExamPtr e = Build({{10, u"Later"}, {12, u"Other"}}, ExamTableForm::Sheet, 5);
    // The row number is padded to three digits, so row 5 gives 005.
    EXPECT_EQ(e->ExamName, std::u16string_view(u"Exam-005"));
    ASSERT_EQ(e->sections.count, 1);
    EXPECT_EQ(e->sections.head->SectionID, 1);
    EXPECT_EQ(e->sections.head->Name, std::u16string_view(u"Section 1"));
    // The default section covers the whole key, here the five letters that Row puts in column 4.
    EXPECT_EQ(e->sections.head->NumQS, 5);

    // Names, descriptions and section names are cut to their fields.
    const ExamPtr cut =
        Build({{2, std::u16string(60, u'n')}, {3, std::u16string(120, u'd')}, {8, std::u16string(150, u's')}});
    // Overlong texts are shortened, not refused: 60 letters become 49, and 120 and 150 become 99.
    EXPECT_EQ(cut->ExamName.size(), 49U);
    EXPECT_EQ(cut->Info.size(), 99U);
    EXPECT_EQ(cut->sections.head->Name.size(), 99U);
}

TEST(ExamTableTest, KeysKeepTheirLettersByForm)
{
    // A key of lower-case letters makes no booklet, yet the row is an exam.
    const ExamPtr none = Build({{4, u"abc de"}});
    EXPECT_EQ(none->answerKeys.count, 0);
    // With no booklet A there is no key length to give the default section, so its count is 0.
    EXPECT_EQ(none->sections.head->NumQS, 0);

    // "12" in booklet C's column: a key of two in a sheet, nothing in a text.
    const ExamPtr sheet = Build({{25, u"12"}});
    const AnswerKey* c = Key(*sheet, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Answers, std::u16string_view(u"12"));
    // A booklet typed with its own key leaves OEs at 0 and sets SUC on the exam. The order list in
    // the next test does the opposite.
    EXPECT_EQ(c->OEs, 0);
    EXPECT_EQ(sheet->SUC, 1);
    const ExamPtr text = Build({{19, u"12"}}, ExamTableForm::Text);
    EXPECT_EQ(text->answerKeys.count, 1);
    EXPECT_EQ(text->SUC, 0);
    // The text form drops the digit that the sheet form would keep.
    EXPECT_EQ(Build({{4, u"AB1*"}}, ExamTableForm::Text)->answerKeys.head->Answers, std::u16string_view(u"AB*"));
}

TEST(ExamTableTest, OrderListsCountFromOneInSheetsAndZeroInTexts)
{
    const ExamPtr sheet = Build({{4, u"ABCDE"}, {24, u"3,1,2"}});
    const AnswerKey* b = Key(*sheet, 2);
    ASSERT_NE(b, nullptr);
    // A sheet's 3,1,2 is lowered by one to 2,0,1, and those places in ABCDE hold C, A and B. The
    // booklet is as long as its order, 3, not as long as booklet A.
    EXPECT_EQ(Ints(b->Order, 3), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(b->Len, 3);
    EXPECT_EQ(b->OEs, 1);
    EXPECT_EQ(b->Answers, std::u16string_view(u"CAB"));
    EXPECT_EQ(sheet->SUC, 0);

    const ExamPtr text = Build({{4, u"ABCDE"}, {18, u"3,1,2"}}, ExamTableForm::Text);
    const AnswerKey* tb = Key(*text, 2);
    ASSERT_NE(tb, nullptr);
    // A text's numbers are used as they stand: places 3, 1 and 2 of ABCDE, counted from zero, hold
    // D, B and C.
    EXPECT_EQ(Ints(tb->Order, 3), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(tb->Answers, std::u16string_view(u"DBC"));

    // A longer booklet B than A reads every entry of its own.
    const ExamPtr longer = Build({{4, u"ABC"}, {24, u"1,2,3,1,2"}});
    // Entries may repeat a question: places 0, 1, 2, 0 and 1 of ABC give ABCAB.
    EXPECT_EQ(Key(*longer, 2)->Answers, std::u16string_view(u"ABCAB"));
}

TEST(ExamTableTest, WrongFieldsAreNamed)
{
    // The first 1 and 200 repeats make 201 entries, a count that the list columns refuse.
    const std::u16string many = [] {
        std::u16string s = u"1";
        for (int i = 0; i < 200; ++i) s += u",1";
        return s;
    }();
    // The title is the column the reader must name. It is not compared when the expected problem
    // is None.
    struct Case {
        std::map<int, std::u16string> cells;
        ExamTableForm form;
        int title;
        TableProblem problem;
    };
    // Row supplies ABCDE unless a case replaces it, so order entries run from 1 to 5 in a sheet
    // and from 0 to 4 in a text: 6 fails in the first and 5 in the second. Number limits depend on
    // the column: 128 is too much for the type, while the question count is tried with 3000000000,
    // beyond a 32-bit int. The last case fills column 28 too, because the number in 27 counts only
    // beside a topic list.
    const std::vector<Case> cases{
        {{{1, u"9. Sınıf"}}, ExamTableForm::Sheet, 1, TableProblem::GradeNotWhole},
        {{{1, u"200"}}, ExamTableForm::Sheet, 1, TableProblem::NumberTooLarge},
        {{{0, u"128"}}, ExamTableForm::Sheet, 0, TableProblem::NumberTooLarge},
        {{{5, u"200"}}, ExamTableForm::Sheet, 5, TableProblem::NumberTooLarge},
        {{{6, u"-129"}}, ExamTableForm::Sheet, 6, TableProblem::NumberTooLarge},
        {{{7, u"99999999999"}}, ExamTableForm::Text, 7, TableProblem::NumberTooLarge},
        {{{8, u"S"}, {9, u"3000000000"}}, ExamTableForm::Sheet, 9, TableProblem::NumberTooLarge},
        {{{4, std::u16string(201, u'A')}}, ExamTableForm::Sheet, 4, TableProblem::TooManyEntries},
        {{{26, std::u16string(201, u'B')}}, ExamTableForm::Sheet, 26, TableProblem::TooManyEntries},
        {{{24, many}}, ExamTableForm::Sheet, 24, TableProblem::TooManyEntries},
        {{{28, many}}, ExamTableForm::Sheet, 28, TableProblem::TooManyEntries},
        {{{52, u"1"}, {53, u"1"}, {24, u"1,2"}, {28, u"1"}, {30, many}}, ExamTableForm::Sheet, 0, TableProblem::None},
        {{{24, u"0,1"}}, ExamTableForm::Sheet, 24, TableProblem::OrderOutOfRange},
        {{{24, u"6,1"}}, ExamTableForm::Sheet, 24, TableProblem::OrderOutOfRange},
        {{{24, u"1,,2"}}, ExamTableForm::Sheet, 24, TableProblem::OrderOutOfRange},
        {{{19, u"5,0"}}, ExamTableForm::Text, 19, TableProblem::OrderOutOfRange},
        {{{18, u"-1,0"}}, ExamTableForm::Text, 18, TableProblem::OrderOutOfRange},
        // Without booklet A no order entry names a question.
        {{{4, u"xyz"}, {24, u"1,2"}}, ExamTableForm::Sheet, 24, TableProblem::OrderOutOfRange},
        {{{28, u"1"}, {27, u"4000000000"}}, ExamTableForm::Sheet, 27, TableProblem::NumberTooLarge},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const BuiltExam b = BuildExamFromRow(Row(c.cells), c.form, Texts(), 2);
        EXPECT_EQ(b.problem, c.problem) << "case " << i;
        if (c.problem == TableProblem::None) {
            // Lists of booklets that are not typed on their own are ignored.
            EXPECT_TRUE(b.exam) << "case " << i;
            continue;
        }
        EXPECT_FALSE(b.exam) << "case " << i;
        EXPECT_EQ(b.title, c.title) << "case " << i;
    }
}

TEST(ExamTableTest, PerQuestionListsOfOwnKeysGoToBookletsInTheirOrder)
{
    // Booklets A, C and D typed on their own: B's columns feed C, C's feed D.
    const ExamPtr e = Build({{4, u"ABC"},
                             {25, u"CAB"},
                             {26, u"BCA"},
                             {27, u"42"},
                             {28, u"1,2,3"},
                             {29, u"4,5,6"},
                             {30, u"7,8,9"},
                             {31, u"10,11,12"},
                             {32, u"101,102,103"},
                             {33, u""},
                             {52, u"1.5,2,0.25"},
                             {53, u"2,2,2"}});
    // Lists go by position among the typed booklets, not by letter: the second topic column, 29,
    // goes to C and the third, 30, to D. Column 31 finds no fourth booklet to take it.
    ASSERT_EQ(e->answerKeys.count, 3);
    EXPECT_EQ(e->SUC, 1);
    EXPECT_EQ(e->ATTID, 42);
    const AnswerKey* a = Key(*e, 1);
    const AnswerKey* c = Key(*e, 3);
    const AnswerKey* d = Key(*e, 4);
    EXPECT_EQ(a->TEs, 1);
    EXPECT_EQ(Ints(a->Topics, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Ints(c->Topics, 3), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(Ints(d->Topics, 3), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(c->TEs, 1);
    EXPECT_EQ(a->SEs, 1);
    EXPECT_EQ(c->SEs, 0); // an empty cell is no list
    EXPECT_EQ(a->QWs, 1);
    EXPECT_DOUBLE_EQ(a->Qweights[2], 0.25);
    EXPECT_EQ(c->QWs, 1);
    // Only two weight lists are given, so D, the third booklet, has the flag at 0 and zero values.
    EXPECT_EQ(d->QWs, 0);
    EXPECT_DOUBLE_EQ(d->Qweights[0], 0.0);
}

TEST(ExamTableTest, OrderedBookletsTakeBookletAListsRearranged)
{
    const ExamPtr e = Build({{4, u"ABCD"},
                             {24, u"4,3,2,1"},
                             {25, u"2,1"},
                             {28, u"11,12,13,14"},
                             {29, u"99,99,99,99"},
                             {32, u"1,1,2,2"},
                             {52, u"1,2,3,4"}});
    const AnswerKey* b = Key(*e, 2);
    const AnswerKey* c = Key(*e, 3);
    EXPECT_EQ(b->TEs, 1);
    // Place i of B takes A's entry at Order[i], so 4,3,2,1 turns 11,12,13,14 into 14,13,12,11. The
    // 99s of column 29 are ignored because B is an order and not a key of its own.
    EXPECT_EQ(Ints(b->Topics, 4), (std::vector<int>{14, 13, 12, 11}));
    EXPECT_EQ(Ints(b->Subsects, 4), (std::vector<int>{2, 2, 1, 1}));
    EXPECT_DOUBLE_EQ(b->Qweights[0], 4.0);
    // C has two questions, so 2,1 picks 12 and 11, and the places past its length hold 0.
    EXPECT_EQ(Ints(c->Topics, 4), (std::vector<int>{12, 11, 0, 0}));

    // Lists of a kind count only when booklet A's column holds one.
    const ExamPtr none = Build({{4, u"AB"}, {24, u"2,1"}, {27, u"5"}, {29, u"1,2"}});
    EXPECT_EQ(Key(*none, 1)->TEs, 0);
    EXPECT_EQ(Key(*none, 2)->TEs, 0);
    EXPECT_EQ(none->ATTID, 0);
}

// A cell holds one kind of value, so at most one branch runs, and an empty cell leaves its text as
// it was. Doubles get four decimals: 0.25 becomes 0.2500, and a finer weight would not survive the
// round trip.
ExamRowTexts TextsOf(const ExamRowCells& cells)
{
    ExamRowTexts row;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (const auto* n = std::get_if<std::int32_t>(&cells[i])) row[i] = FormatIntU(*n);
        if (const auto* d = std::get_if<double>(&cells[i])) row[i] = FormatFixedU(*d, 4);
        if (const auto* t = std::get_if<std::u16string>(&cells[i])) row[i] = *t;
    }
    return row;
}

TEST(ExamTableTest, WrittenRowsFollowTheTable)
{
    const ExamPtr e = Build({{0, u"2"},
                             {1, u"U2"},
                             {4, u"ABC"},
                             {8, u"One"},
                             {9, u"3"},
                             {10, u"Two"},
                             {36, u"0.25"},
                             {24, u"3,1,2"},
                             {25, u"2"},
                             {27, u"9"},
                             {28, u"5,6,7"}});
    // A one-question order written back is a single number, read as a key.
    EXPECT_EQ(Key(*e, 3)->OEs, 0);
    const ExamRowCells cells = ExamToRowCells(*e, Texts().words);
    // std::get throws when the cell holds another kind of value, so these lines check the kind as
    // well as the value.
    EXPECT_EQ(std::get<std::int32_t>(cells[0]), 2);
    EXPECT_EQ(std::get<std::u16string>(cells[1]), u"U2");
    EXPECT_EQ(std::get<std::u16string>(cells[4]), u"ABC");
    EXPECT_EQ(std::get<std::int32_t>(cells[9]), 3);
    EXPECT_DOUBLE_EQ(std::get<double>(cells[36]), 0.25);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(cells[37])); // weight 0
    EXPECT_TRUE(std::holds_alternative<std::monostate>(cells[44]));
    // The stored order 2,0,1 is raised by one again on writing, as sheets count from one.
    EXPECT_EQ(std::get<std::u16string>(cells[24]), u"3,1,2");
    EXPECT_EQ(std::get<std::u16string>(cells[25]), u"2");
    EXPECT_EQ(std::get<std::int32_t>(cells[27]), 9);
    EXPECT_EQ(std::get<std::u16string>(cells[28]), u"5,6,7");
    // Booklet B carries no topic list of its own.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(cells[29]));

    const ExamPtr back = std::move(BuildExamFromRow(TextsOf(cells), ExamTableForm::Sheet, Texts(), 2).exam);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GradeID, 18);
    EXPECT_EQ(Key(*back, 2)->Answers, std::u16string_view(u"CAB"));
    EXPECT_EQ(Ints(Key(*back, 1)->Topics, 3), (std::vector<int>{5, 6, 7}));

    // An exam without keys writes an empty key cell and no booklet columns.
    ExamPtr bare(NewExam());
    bare->GradeID = 11;
    const ExamRowCells b = ExamToRowCells(*bare, Texts().words);
    // Grade 11 is written as its word, not as a number.
    EXPECT_EQ(std::get<std::u16string>(b[1]), u"Hz");
    EXPECT_EQ(std::get<std::u16string>(b[4]), u"");
    for (int t = 24; t < kExamSheetColumns; ++t)
        EXPECT_TRUE(std::holds_alternative<std::monostate>(b[static_cast<std::size_t>(t)])) << t;
}

TEST(ExamTableTest, ColumnLetters)
{
    // Columns count from 1 and the letters have no zero: 26 is still Z, 27 is 1 * 26 + 1 and gives
    // AA, and 56 is 2 * 26 + 4 and gives BD.
    EXPECT_EQ(ColumnLetters(1), u"A");
    EXPECT_EQ(ColumnLetters(26), u"Z");
    EXPECT_EQ(ColumnLetters(27), u"AA");
    EXPECT_EQ(ColumnLetters(56), u"BD");
}

} // namespace
} // namespace zembrik
