/*
 * Turns one table row into a new exam, and an exam back into the cells of a sheet row. Reading
 * goes through a RowBuilder, which fills its exam in a fixed order and stops at the first wrong
 * field, so the caller gets either a finished exam or a title number with its fault. Booklet A is
 * read before the sections, the other booklets and the lists per question, because these take
 * counts, answers or values from it. The writer uses the sheet's title numbers and undoes the
 * reader's shift of the question orders.
 */
#include "imports/exam_table.h"

#include "imports/table_titles.h"
#include "model/number_lists.h"
#include "model/number_text.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"

#include <algorithm>
#include <climits>

namespace zembrik {
namespace {

// Where the columns of each form stand, by title number.
struct Layout {
    // The number of name and count pairs, which start at title 8 in both forms: 8 pairs fill
    // titles 8 to 23 of a sheet, 5 pairs fill 8 to 17 of a text.
    int sections;
    int booklets; // B; C and D follow
    int topicTree;
    int topics; // booklet A's; B to D follow
};

// The blocks must meet without overlap. In a sheet the booklets take 24 to 26, the topic tree 27
// and the topics 28 to 31; in a text they take 18 to 20, 21 and 22 to 25.
constexpr Layout kSheet{8, 24, 27, 28};
constexpr Layout kText{5, 18, 21, 22};
// First titles of two blocks of four, one per booklet, that a text table does not have: 32 to 35
// and 52 to 55. The section weights (36 to 43) and scholarship weights (44 to 51) lie between
// them.
constexpr int kSubsects = 32;
constexpr int kQuestionWeights = 52;

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

struct Number {
    std::int64_t value = 0;
    // Set when more digits follow a value that has already reached 10^12. The value then lacks
    // those digits, so huge has to be tested along with it.
    bool huge = false;
};

// As the wide-character library reads an integer: blanks, a sign, the digits
// that follow; anything after them is ignored and no digits read 0.
Number LenientNumber(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    // The digits must follow the sign at once: "-5x" gives -5, but "- 5" gives 0.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    Number n;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Stops the value from growing long before 64 bits overflow, yet far above what an int
        // holds, so a real int is not cut.
        if (n.value < 1000000000000LL)
            n.value = n.value * 10 + (text[i] - u'0');
        else
            n.huge = true;
    }
    if (negative) n.value = -n.value;
    return n;
}

// Builds one exam from one row. It keeps references to the fields and texts, which must outlive
// it, and it serves a single build(), since that moves the exam out.
class RowBuilder {
public:
    RowBuilder(const ExamRowTexts& f, ExamTableForm form, const ExamTableTexts& t, int row)
        : f_(f), form_(form), t_(t), row_(row), layout_(form == ExamTableForm::Sheet ? kSheet : kText), exam_(NewExam())
    {}

    BuiltExam build();

private:
    // Keeps the first fault and ignores later ones. The result is false so that a step can report
    // and leave in one return.
    bool fail(int title, TableProblem problem)
    {
        if (problem_ == TableProblem::None) {
            title_ = title;
            problem_ = problem;
        }
        return false;
    }
    // An empty or wordy cell reads as 0, which every range used here contains, so a missing number
    // is no fault. On failure `out` keeps its old value.
    bool integer(int title, std::int64_t low, std::int64_t high, int& out)
    {
        const Number n = LenientNumber(f_[title]);
        if (n.huge || n.value < low || n.value > high) return fail(title, TableProblem::NumberTooLarge);
        out = static_cast<int>(n.value);
        return true;
    }
    bool byte(int title, std::int8_t& out)
    {
        int v = 0;
        if (!integer(title, INT8_MIN, INT8_MAX, v)) return false;
        out = static_cast<std::int8_t>(v);
        return true;
    }
    // Entries of a comma list; an empty cell holds none.
    bool entries(int title, std::size_t& count)
    {
        // Counts separators, not numbers, so "1,,3" has three entries and "1," has two. The limit
        // is also the length of the record's arrays, so it is checked before a list is split into
        // them.
        const std::u16string& cell = f_[title];
        count = cell.empty() ? 0 : static_cast<std::size_t>(std::count(cell.begin(), cell.end(), u',')) + 1;
        return count <= kMaxListEntries || fail(title, TableProblem::TooManyEntries);
    }
    bool type();
    bool grade();
    void names();
    bool bookletA();
    bool sections();
    bool otherBooklets();
    bool lists();
    template <class T>
    bool listKind(int firstTitle, int AnswerKey::*flag, T (AnswerKey::*values)[kMaxKeyQuestions]);
    AnswerKey* bookletAKey() const { return keyA_; }

    const ExamRowTexts& f_;
    ExamTableForm form_;
    const ExamTableTexts& t_;
    int row_;
    Layout layout_;
    ExamPtr exam_;
    // Points into the exam and owns nothing. It stays null when the row gives booklet A no key, so
    // later steps must test it.
    AnswerKey* keyA_ = nullptr;
    int title_ = -1;
    TableProblem problem_ = TableProblem::None;
};

// An empty cell, 0 or a negative number gives type 1, while a number above 127 is a fault.
bool RowBuilder::type()
{
    const Number n = LenientNumber(f_[0]);
    // A long number with a minus sign is below 1 too; testing huge here sends it on to the fault
    // instead of to type 1.
    if (n.value < 1 && !n.huge) {
        exam_->MyType = 1;
        return true;
    }
    if (n.huge || n.value > INT8_MAX) return fail(0, TableProblem::NumberTooLarge);
    exam_->MyType = static_cast<std::int8_t>(n.value);
    return true;
}

bool RowBuilder::grade()
{
    // Returns only codes that fit a byte when ok(), so the cast below loses nothing. A text that
    // matches no rule gives code 0, not a fault.
    const GradeRead g = GradeFromTableText(f_[1], t_.words);
    if (g.problem == GradeProblem::NotWhole) return fail(1, TableProblem::GradeNotWhole);
    if (!g.ok()) return fail(1, TableProblem::NumberTooLarge);
    exam_->GradeID = static_cast<std::int8_t>(g.code);
    return true;
}

// Cannot fail. An unnamed exam takes the row number, padded to three digits: row 7 ends in "-007".
void RowBuilder::names()
{
    if (!f_[2].empty())
        exam_->ExamName.assign(f_[2]);
    else
        exam_->ExamName.assign(FormatUiText(u"%s-%03d", {t_.unnamedExam, std::int64_t{row_}}));
    exam_->Info.assign(f_[3]);
}

bool RowBuilder::bookletA()
{
    // Characters that are no key letters are dropped before counting, so "A B-C" makes three
    // questions. If nothing is left, the exam has no booklet A and the row still goes on.
    const std::u16string letters = KeptKeyLetters(f_[4], form_);
    if (letters.size() > static_cast<std::size_t>(kMaxKeyQuestions)) return fail(4, TableProblem::TooManyEntries);
    if (letters.empty()) return true;
    AnswerKey* key = NewAnswerKey();
    key->Section = 1;
    key->Set = 1;
    key->Len = static_cast<int>(letters.size());
    key->OEs = 1;
    // Booklet A is the reference for the other booklets' orders, so its own order is 0, 1, 2 and
    // so on.
    for (int i = 0; i < key->Len; ++i) key->Order[i] = i;
    key->Answers.assign(letters);
    AppendAnswerKey(exam_.get(), key);
    keyA_ = key;
    return true;
}

// The first section's name decides. When it is empty, one default section takes all of booklet A's
// questions and the remaining section columns are not read.
bool RowBuilder::sections()
{
    if (f_[8].empty()) {
        Section* s = NewSection();
        s->SectionID = 1;
        s->Name.assign(FormatUiText(u"%s 1", {t_.sectionWord}));
        s->NumQS = keyA_ != nullptr ? keyA_->Len : 0;
        AppendSection(exam_.get(), s);
        return true;
    }
    for (int i = 1; i <= layout_.sections; ++i) {
        // A gap is allowed and the ID keeps the column's place: names in the first and third pair
        // give sections 1 and 3, which the writer puts back in the same columns.
        if (f_[6 + 2 * i].empty()) continue;
        int count = 0, scholarship = 0;
        // The numbers are checked before the section is created, so a failing row has no loose
        // section to free.
        if (!integer(7 + 2 * i, INT_MIN, INT_MAX, count)) return false;
        const bool sheet = form_ == ExamTableForm::Sheet;
        if (sheet && !integer(43 + i, INT_MIN, INT_MAX, scholarship)) return false;
        Section* s = NewSection();
        s->SectionID = i;
        s->Name.assign(f_[6 + 2 * i]);
        s->NumQS = count;
        if (sheet) {
            s->Weight = ParseDoubleLenient(f_[35 + i]);
            s->ScholarshipWeight = scholarship;
        }
        AppendSection(exam_.get(), s);
    }
    return true;
}

// A comma tells the two kinds of cell apart: with one, the cell lists booklet A's question
// numbers; without one, it holds the booklet's own answers. With answers ABCD in booklet A, the
// sheet cell "2,1,4,3" becomes order 1,0,3,2 and answers BADC.
bool RowBuilder::otherBooklets()
{
    // Sheets count questions from 1 and text tables from 0, while Order is kept from 0.
    const int shift = form_ == ExamTableForm::Sheet ? 1 : 0;
    const int countA = keyA_ != nullptr ? keyA_->Len : 0;
    for (int b = 0; b < 3; ++b) {
        const int title = layout_.booklets + b;
        const std::u16string& cell = f_[title];
        if (cell.empty()) continue;
        // Owns the key until it is appended, so the failing returns and the `continue` below free
        // it.
        std::unique_ptr<AnswerKey> key(NewAnswerKey());
        key->Section = 1;
        key->Set = b + 2;
        if (cell.find(u',') != std::u16string::npos) {
            std::size_t count = 0;
            if (!entries(title, count)) return false;
            const int n = SplitInts(key->Order, cell);
            for (int i = 0; i < n; ++i) {
                key->Order[i] -= shift;
                // Without booklet A countA is 0 and no entry can pass, so the empty view below is
                // never indexed.
                if (key->Order[i] < 0 || key->Order[i] >= countA) return fail(title, TableProblem::OrderOutOfRange);
            }
            key->OEs = 1;
            key->Len = n;
            std::u16string answers;
            const std::u16string_view a = keyA_ != nullptr ? keyA_->Answers.view() : std::u16string_view{};
            for (int i = 0; i < n; ++i) answers += a[static_cast<std::size_t>(key->Order[i])];
            key->Answers.assign(answers);
        } else {
            const std::u16string letters = KeptKeyLetters(cell, form_);
            if (letters.size() > static_cast<std::size_t>(kMaxKeyQuestions))
                return fail(title, TableProblem::TooManyEntries);
            if (letters.empty()) continue;
            key->Len = static_cast<int>(letters.size());
            key->Answers.assign(letters);
            // A single booklet with answers of its own sets this for the whole exam, and
            // listKind() then reads the booklets' list columns instead of deriving them.
            exam_->SUC = 1;
        }
        AppendAnswerKey(exam_.get(), key.release());
    }
    return true;
}

template <class T>
bool RowBuilder::listKind(int firstTitle, int AnswerKey::*flag, T (AnswerKey::*values)[kMaxKeyQuestions])
{
    // Booklet A's column decides for all: when it is empty, the other booklets' columns of this
    // kind are not read.
    if (keyA_ == nullptr || f_[firstTitle].empty()) return true;
    auto fill = [&](AnswerKey* key, int title) {
        std::size_t count = 0;
        if (!entries(title, count)) return false;
        if (count == 0) return true;
        int stored = 0;
        if constexpr (std::is_same_v<T, double>)
            stored = SplitDoubles(key->*values, f_[title]);
        else
            stored = SplitInts(key->*values, f_[title]);
        // The flag tells the writer and lists() that the array holds values, so it stays 0 when no
        // number was stored.
        if (stored > 0) key->*flag = 1;
        return true;
    };
    if (!fill(keyA_, firstTitle)) return false;
    if (exam_->answerKeys.count <= 1) return true;
    if (exam_->SUC != 0) {
        int title = firstTitle + 1;
        for (AnswerKey* key = keyA_->next; key != nullptr && title <= firstTitle + 3; key = key->next, ++title)
            if (!fill(key, title)) return false;
        return true;
    }
    // With SUC at 0 the other booklets came from order lists, so their values follow from booklet
    // A's: topics 5,7,9 and order 2,0,1 give 9,5,7.
    for (AnswerKey* key = keyA_->next; key != nullptr; key = key->next) {
        // Orders were checked against booklet A when the booklet was made.
        for (int i = 0; i < KeyLength(*key); ++i) (key->*values)[i] = (keyA_->*values)[key->Order[i]];
        key->*flag = 1;
    }
    return true;
}

bool RowBuilder::lists()
{
    if (!listKind(layout_.topics, &AnswerKey::TEs, &AnswerKey::Topics)) return false;
    // The topic tree matters only when booklet A has topics; otherwise its cell is not read and a
    // wrong number there does no harm.
    if (keyA_ != nullptr && keyA_->TEs != 0 && !integer(layout_.topicTree, INT_MIN, INT_MAX, exam_->ATTID))
        return false;
    if (form_ == ExamTableForm::Text) return true;
    return listKind(kSubsects, &AnswerKey::SEs, &AnswerKey::Subsects) &&
           listKind(kQuestionWeights, &AnswerKey::QWs, &AnswerKey::Qweights);
}

BuiltExam RowBuilder::build()
{
    // Each step needs the ones before it: sections() and otherBooklets() use keyA_, and lists()
    // uses the orders and SUC that otherBooklets() sets. The && chain stops at the first fault.
    bool ok = type() && grade();
    if (ok) {
        names();
        ok = bookletA() && byte(5, exam_->CrsID) && byte(6, exam_->Evaluation) &&
             integer(7, INT_MIN, INT_MAX, exam_->NumWPT) && sections() && otherBooklets() && lists();
    }
    if (!ok) return {nullptr, title_, problem_};
    return {std::move(exam_), -1, TableProblem::None};
}

// The two overloads choose the cell's kind, so the exam's byte fields become 32-bit integers.
// Cells that are never put stay empty.
void Put(ExamRowCells& row, int title, std::int32_t value) { row[static_cast<std::size_t>(title)] = value; }
void Put(ExamRowCells& row, int title, std::u16string value)
{
    row[static_cast<std::size_t>(title)] = std::move(value);
}

std::u16string Ints(const int (&values)[kMaxKeyQuestions], const AnswerKey& key)
{
    return JoinInts(std::span<const int>(values, static_cast<std::size_t>(KeyLength(key))));
}
std::u16string Doubles(const double (&values)[kMaxKeyQuestions], const AnswerKey& key)
{
    return JoinDoubles(std::span<const double>(values, static_cast<std::size_t>(KeyLength(key))));
}

} // namespace

ExamTableTexts LoadExamTableTexts()
{
    ExamTableTexts t;
    for (int n = 0; n < kExamSheetColumns; ++n)
        t.titles[static_cast<std::size_t>(n)] = GetText("NoForm", "ExcelColumnsForExams", n);
    t.words = LoadGradeWords();
    t.unnamedExam = GetText("NoForm", "MiscItems", 23);
    t.sectionWord = GetText("NoForm", "MiscItems", 6);
    return t;
}

ExamTableTexts LoadExamTableTexts(const std::filesystem::path& dbFolder)
{
    ExamTableTexts t = LoadExamTableTexts();
    const std::vector<std::u16string> loaded(t.titles.begin(), t.titles.end());
    for (const auto& other : OtherLanguageTitles(dbFolder, "ExcelColumnsForExams", kExamSheetColumns, loaded)) {
        std::array<std::u16string, kExamSheetColumns> titles;
        // The copy has no bound of its own, so a title list may not hold more than the 56 entries
        // asked for.
        std::copy(other.begin(), other.end(), titles.begin());
        t.otherTitles.push_back(std::move(titles));
    }
    return t;
}

// Drops unknown characters instead of refusing the cell, lower-case letters too: "a1B*" keeps
// "1B*" in a sheet and "B*" in a text.
std::u16string KeptKeyLetters(std::u16string_view cell, ExamTableForm form)
{
    std::u16string kept;
    for (char16_t c : cell)
        if ((c >= u'A' && c <= u'E') || c == u'*' || (form == ExamTableForm::Sheet && c >= u'1' && c <= u'3'))
            kept += c;
    return kept;
}

BuiltExam BuildExamFromRow(const ExamRowTexts& fields, ExamTableForm form, const ExamTableTexts& texts, int rowNumber)
{
    return RowBuilder(fields, form, texts, rowNumber).build();
}

ExamRowCells ExamToRowCells(const Exam& e, const GradeWords& words)
{
    ExamRowCells row;
    Put(row, 0, e.MyType);
    Put(row, 1, GradeText(e.GradeID, words));
    Put(row, 2, e.ExamName.str());
    Put(row, 3, e.Info.str());
    // The head of the list is taken as booklet A, whatever its Set says.
    const AnswerKey* first = e.answerKeys.head;
    Put(row, 4, first != nullptr ? first->Answers.str() : std::u16string());
    Put(row, 5, e.CrsID);
    Put(row, 6, e.Evaluation);
    Put(row, 7, e.NumWPT);
    for (const Section* s = e.sections.head; s != nullptr; s = s->next) {
        const int i = s->SectionID;
        // Other IDs have no columns: 9 would write into booklet B's title 24.
        if (i < 1 || i > 8) continue;
        Put(row, 6 + 2 * i, s->Name.str());
        Put(row, 7 + 2 * i, s->NumQS);
        const int weightColumn = 35 + i;
        // Assigned directly because Put() takes an integer or a text, and a double handed to it
        // would lose its fraction.
        if (s->Weight > 0) row[static_cast<std::size_t>(weightColumn)] = s->Weight;
        if (s->ScholarshipWeight > 0) Put(row, 43 + i, s->ScholarshipWeight);
    }
    if (first == nullptr) return row;
    if (first->TEs != 0) {
        Put(row, 27, e.ATTID);
        Put(row, 28, Ints(first->Topics, *first));
    }
    if (first->SEs != 0) Put(row, 32, Ints(first->Subsects, *first));
    if (first->QWs != 0) Put(row, 52, Doubles(first->Qweights, *first));
    if (e.answerKeys.count <= 1) return row;
    for (const AnswerKey* k = first->next; k != nullptr; k = k->next) {
        if (k->Set < 2 || k->Set > 4) continue;
        const int b = k->Set - 2;
        if (k->OEs != 0) {
            // Undoes the reader's shift, so order 1,0,2 is written as "2,1,3". A copy is used
            // because the exam is const.
            int plusOne[kMaxKeyQuestions] = {};
            for (int i = 0; i < KeyLength(*k); ++i) plusOne[i] = k->Order[i] + 1;
            Put(row, 24 + b, Ints(plusOne, *k));
        } else {
            Put(row, 24 + b, k->Answers.str());
        }
        // Without own answers, the reader derives these lists from booklet A and the order, so
        // they are not written.
        if (e.SUC == 0) continue;
        if (first->TEs != 0 && k->TEs != 0) Put(row, 29 + b, Ints(k->Topics, *k));
        if (first->SEs != 0 && k->SEs != 0) Put(row, 33 + b, Ints(k->Subsects, *k));
        if (first->QWs != 0 && k->QWs != 0) Put(row, 53 + b, Doubles(k->Qweights, *k));
    }
    return row;
}

// Letters count from 1 with no zero digit, hence the minus one in both steps: 56 gives D with 2
// left, then B, so "BD". Zero or less gives an empty text.
std::u16string ColumnLetters(int column)
{
    std::u16string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char16_t>(u'A' + (column - 1) % 26));
    return letters;
}

} // namespace zembrik
