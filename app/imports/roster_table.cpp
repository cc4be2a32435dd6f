/*
 * Reads classes, teachers and students from a spreadsheet or a tab-separated text into a scratch
 * registry, can put them in place of the live lists, and writes such lists out as a workbook with
 * the same titles. Both readers look for title rows first and then stage the rows below them, so a
 * failed read leaves the live lists untouched. The caller reads, asks PlanRosterReplace what would
 * be lost, and then calls ReplaceMySchoolRoster. That last step moves the staged nodes into the
 * live registry, so a read result serves for one replacement and the plan must be made before it.
 */
#include "imports/roster_table.h"

#include "imports/exam_export.h"
#include "imports/exam_table.h"

#include "imports/topic_table.h"
#include "imports/utf16_lines.h"
#include "model/number_text.h"
#include "model/report_request.h"
#include "model/roster_identity.h"
#include "model/text_helpers.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <unordered_map>

namespace zembrik {
namespace {

// Bounds the search for the school heading and the teacher titles; the student titles have their
// own row limit below. The column bound also holds for the student titles.
constexpr int kSearchRows = 499;
constexpr int kSearchColumns = 499;
constexpr int kSchoolNameColumns = 50;
// ReadRosterSheet multiplies this by ten, so the student titles are looked for in up to 5000 rows.
constexpr int kStudentSearchRows = 500;

bool Contains(std::u16string_view text, const std::u16string& title)
{
    // An empty title would be found at position 0 of every text and turn each line into a heading,
    // so it matches nothing.
    return !title.empty() && text.find(title) != std::u16string_view::npos;
}

// Class and teacher names are Turkish: "9-i" and "9-ı" stay two classes.
std::u16string Upper(std::u16string_view text) { return UpperTurkish(text); }

std::u16string Trim(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
    return std::u16string(text);
}

// True for the first row of a student number; a later one is named once.
bool KeepFirstNumber(std::unordered_map<int, bool>& numbers, int number, RosterImport& out)
{
    // emplace leaves an existing entry alone and reports false, so the numbers 12, 12, 12 keep the
    // first row, drop two, and put 12 into repeatedNumbers once.
    if (numbers.emplace(number, true).second) return true;
    if (std::find(out.repeatedNumbers.begin(), out.repeatedNumbers.end(), number) == out.repeatedNumbers.end())
        out.repeatedNumbers.push_back(number);
    return false;
}

std::unique_ptr<ListRegistry> ScratchRegistry()
{
    auto r = std::make_unique<ListRegistry>();
    r->followsUseMySchoolInfo = false;
    return r;
}

// A number cell is not text: a class or name cell that holds the bare number 9 reads as empty in
// ReadRosterSheet.
bool IsText(const ReadCell& c) { return c.kind == ReadCell::Kind::Text; }

// The table keeps a class's teacher only as the teacher's class: each
// class takes the first teacher of its own again, so a round trip keeps it.
void LinkClassTeachers(ListRegistry& staged)
{
    // The inner loop ends as soon as the class has a teacher. With two teachers of one class, the
    // one earlier in the staged list wins, whatever their order in the file.
    for (Class* c = staged.MyClasses.head; c != nullptr; c = c->next)
        for (const Teacher* t = staged.MyTeachers.head; t != nullptr && c->TcID == 0; t = t->next)
            if (t->CID == c->CID) c->TcID = t->TcID;
}

// A file that gave no row at all is no roster: replacing by it would empty
// the own school. Nor is one without a student table: its student rows
// were read as nothing, or as teachers under titles not recognised.
RosterImport RefusedWhenIncomplete(RosterImport out)
{
    // Needs a staged registry, so the readers call this after making one. It must run once all
    // teachers are staged, or a class could miss its own.
    LinkClassTeachers(*out.staged);
    const ListRegistry& r = *out.staged;
    // The ok() tests keep a problem found earlier. No rows at all is reported before a missing
    // student table; teachers with student titles but no student rows still pass.
    if (out.ok() && r.MyClasses.count == 0 && r.MyTeachers.count == 0 && r.MyStudents.count == 0)
        out.problem = RosterProblem::NoRoster;
    else if (out.ok() && !out.studentTable)
        out.problem = RosterProblem::NoStudentTable;
    return out;
}

// Places in the title list, where 0 is the school heading. 1 and 5 head the running number, 2 to 4
// a teacher's first name, last name and class, and 6 to 9 a student's number, first name, last
// name and class.
constexpr int kTeacherTitles[] = {1, 2, 3, 4};
constexpr int kStudentTitles[] = {5, 6, 7, 8, 9};

// A row of student titles, whole or not: two cells or more that each are
// one of them. A teacher table ends there, so that the rows of a student
// table whose titles were not all recognised never become teachers.
bool IsStudentTitleRow(const std::vector<std::u16string>& cells, const TitleTexts& titles)
{
    // Counts cells, not titles: the break lets a cell count once even when it equals several
    // titles. Just exact matches count, and a row with a single one stays a data row.
    int found = 0;
    for (const std::u16string& cell : cells) {
        if (cell.empty()) continue;
        for (int n : kStudentTitles)
            if (static_cast<std::size_t>(n) < titles.size() &&
                MatchTitleCell(cell, titles[static_cast<std::size_t>(n)]) == TitleMatch::Same) {
                ++found;
                break;
            }
    }
    return found >= 2;
}

} // namespace

// Leaves variants empty, so allTitles falls back to the single title texts.
RosterTexts LoadRosterTexts()
{
    RosterTexts t;
    for (int n = 0; n < kRosterTitles; ++n)
        t.titles[static_cast<std::size_t>(n)] = GetText("NoForm", "ExcelColumnsForMySchool", n);
    t.words = LoadGradeWords();
    t.forms = SplitTitleForms(LoadTitleTexts("RosterTitleForms", kRosterTitles, {}));
    return t;
}

RosterTexts LoadRosterTexts(const std::filesystem::path& dbFolder)
{
    RosterTexts t = LoadRosterTexts();
    t.variants = LoadTitleTexts("ExcelColumnsForMySchool", kRosterTitles, dbFolder);
    // Replaces the forms that the call above loaded without a folder.
    t.forms = SplitTitleForms(LoadTitleTexts("RosterTitleForms", kRosterTitles, dbFolder));
    return t;
}

// Cuts each text at its bars into separate forms, keeping the place of the title. "No||Nr|No"
// gives "No" and "Nr": the empty piece and the repeat are dropped.
TitleTexts SplitTitleForms(const TitleTexts& joined)
{
    TitleTexts out(joined.size());
    for (std::size_t n = 0; n < joined.size(); ++n)
        for (const std::u16string& text : joined[n]) {
            std::size_t start = 0;
            for (;;) {
                const std::size_t bar = text.find(u'|', start);
                // With no further bar the count is npos, which takes the rest of the text.
                std::u16string form = TrimTopicText(
                    std::u16string_view(text).substr(start, bar == std::u16string::npos ? bar : bar - start));
                if (!form.empty() && std::find(out[n].begin(), out[n].end(), form) == out[n].end())
                    out[n].push_back(std::move(form));
                if (bar == std::u16string::npos) break;
                // After a closing bar, start equals the text's length. substr allows that and
                // gives an empty form, which is dropped, and the loop then ends.
                start = bar + 1;
            }
        }
    return out;
}

// Gathers every text accepted for each title. Variants, when loaded, take the place of the plain
// titles instead of adding to them; the forms are then appended without repeats. Forms beyond the
// last title are ignored.
TitleTexts RosterTexts::allTitles() const
{
    TitleTexts out;
    if (!variants.empty()) {
        out = variants;
    } else {
        for (const std::u16string& t : titles) out.push_back({t});
    }
    for (std::size_t n = 0; n < out.size() && n < forms.size(); ++n)
        for (const std::u16string& form : forms[n])
            if (std::find(out[n].begin(), out[n].end(), form) == out[n].end()) out[n].push_back(form);
    return out;
}

// Builds the list of titles a student table needs, in column order: wordings of one title are
// joined by " / " and the titles by "; ", as in "No / Nr; Name".
std::u16string StudentTitlesLookedFor(const RosterTexts& texts)
{
    const TitleTexts all = texts.allTitles();
    std::u16string out;
    for (int n : kStudentTitles) {
        if (!out.empty()) out += u"; ";
        std::u16string one;
        // The place is not checked against the size, so the texts must hold an entry for every
        // student title up to 9.
        for (const std::u16string& text : all[static_cast<std::size_t>(n)]) {
            if (text.empty()) continue;
            if (!one.empty()) one += u" / ";
            one += text;
        }
        out += one;
    }
    return out;
}

// Tells whether a class name gives a grade, without staging anything. It prepares the name just as
// StageRosterClass does, so both judge the same text.
RosterProblem RosterClassProblem(std::u16string_view text, const GradeWords& words)
{
    WText<10> name;
    name = Upper(text);
    const GradeRead grade = GradeFromClassName(name.view(), words);
    if (grade.ok()) return RosterProblem::None;
    // Every failure other than NotWhole is reported as out of range.
    return grade.problem == GradeProblem::NotWhole ? RosterProblem::ClassNotWhole : RosterProblem::ClassOutOfRange;
}

// Finds or makes the staged class of this name. It returns null, with problem set, when the name
// gives no grade; on success problem is left as the caller set it.
Class* StageRosterClass(ListRegistry& staged, std::u16string_view text, const GradeWords& words, RosterProblem& problem)
{
    WText<10> name;
    name = Upper(text);
    // Looked up first, so that all rows of a class share one node and one id.
    if (Class* found = FindMyClassByName(staged, name.view())) return found;
    if (const RosterProblem p = RosterClassProblem(text, words); p != RosterProblem::None) {
        problem = p;
        return nullptr;
    }
    const GradeRead grade = GradeFromClassName(name.view(), words);
    Class* cls = NewClass();
    // The id comes from the staged registry's own counter. It may equal the id of a different live
    // class until ReplaceMySchoolRoster maps it.
    cls->CID = staged.NextMyClassId++;
    cls->ScID = 1;
    cls->ClassName = name.view();
    cls->GradeID = grade.code;
    InsertMyClassSorted(staged, cls);
    return cls;
}

RosterImport ReadRosterSheet(const std::filesystem::path& path, const RosterTexts& texts)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    if (!opened.reader) {
        RosterImport out;
        // No scratch registry is made on this path, so a caller must check the problem before
        // using staged.
        out.problem = RosterProblem::NotWorkbook;
        out.readerError = opened.error;
        return out;
    }
    return ReadRosterSheet(*opened.reader, texts);
}

// Works in three passes: find the title rows, stage the teachers, stage the students. The first
// class name without a valid grade ends the read, and the result then holds what was staged so far
// together with the cell at fault.
RosterImport ReadRosterSheet(SpreadsheetReader& reader, const RosterTexts& texts)
{
    RosterImport out;
    out.staged = ScratchRegistry();
    ListRegistry& staged = *out.staged;
    // Just the sheet marked active in the workbook is read.
    const int sheet = reader.activeSheet();
    if (const std::string error = reader.openSheet(sheet); !error.empty()) {
        out.problem = RosterProblem::NotWorkbook;
        out.readerError = error;
        return out;
    }
    const SheetExtent extent = reader.extent(sheet);
    const int cols = std::min(extent.cols, kSearchColumns);
    const TitleTexts titles = texts.allTitles();
    // Records the cell that stopped the read; title is the place in the title list of the column
    // it belongs to.
    auto fail = [&](int row, int col, int title, RosterProblem p) {
        out.problem = p;
        out.title = title;
        out.row = row;
        out.column = ColumnLetters(col);
    };
    // A row's texts by column from 0 (empty for any other cell).
    auto rowTexts = [&](int row) {
        std::vector<std::u16string> cells(static_cast<std::size_t>(cols));
        // Sheet columns count from 1 and the vector from 0, so column B lands in cells[1]. The +1
        // where the finder's results are stored undoes this.
        for (int col = 1; col <= cols; ++col)
            if (ReadCell c = reader.cell(sheet, row, col); IsText(c)) cells[static_cast<std::size_t>(col - 1)] = c.text;
        return cells;
    };
    auto text = [&](int row, int col) {
        const ReadCell c = reader.cell(sheet, row, col);
        return IsText(c) ? TrimTopicText(c.text) : std::u16string();
    };

    // The school heading and the two tables' header rows.
    int schoolRow = 0, schoolCol = 0, teacherRow = 0, studentRow = 0;
    int teacherCols[3] = {0, 0, 0};    // first name, last name, class
    int studentCols[4] = {0, 0, 0, 0}; // number, first name, last name, class
    const TitleColumnFinder teacherTitles(titles, kTeacherTitles), studentTitles(titles, kStudentTitles);
    // One pass looks for both the school heading and the teacher titles and ends at the latter, so
    // a school heading below the teacher titles is not seen.
    for (int row = 1; row <= std::min(extent.rows, kSearchRows) && teacherRow == 0; ++row) {
        const std::vector<std::u16string> cells = rowTexts(row);
        if (schoolRow == 0)
            for (std::size_t c = 0; c < cells.size(); ++c)
                if (!cells[c].empty() && MatchTitleCell(cells[c], titles[0]) != TitleMatch::None) {
                    schoolRow = row;
                    schoolCol = static_cast<int>(c) + 1;
                    break;
                }
        // The row of the school heading is never tried as a title row.
        if (row == schoolRow) continue;
        const std::vector<int> found = teacherTitles.find(cells);
        // found[0], the running number, is not required, as nothing is read from that column. A
        // negative entry means the title was not found.
        if (found[1] >= 0 && found[2] >= 0 && found[3] >= 0) {
            teacherRow = row;
            // With the titles in columns A to D, found is 0, 1, 2, 3 and teacherCols becomes 2, 3,
            // 4.
            for (int k = 0; k < 3; ++k) teacherCols[k] = found[static_cast<std::size_t>(k) + 1] + 1;
        }
    }
    // Starts below the teacher titles, else below the school heading, else at row 1. With teacher
    // titles in row 3 the search covers rows 4 to 5003 at most.
    const int studentFrom = teacherRow != 0 ? teacherRow + 1 : schoolRow != 0 ? schoolRow + 1 : 1;
    for (int row = studentFrom; row <= extent.rows && row < studentFrom + kStudentSearchRows * 10 && studentRow == 0;
         ++row) {
        const std::vector<int> found = studentTitles.find(rowTexts(row));
        // Skips the running number again, but needs all four others: a student table with one
        // title missing is not taken as one.
        if (std::all_of(found.begin() + 1, found.end(), [](int c) { return c >= 0; })) {
            studentRow = row;
            for (int k = 0; k < 4; ++k) studentCols[k] = found[static_cast<std::size_t>(k) + 1] + 1;
        }
    }
    out.teacherTable = teacherRow != 0;
    out.studentTable = studentRow != 0;

    // The name is the first text cell to the right of the heading. Cells of other kinds are passed
    // over, while an empty text cell ends the search without a name.
    if (schoolRow != 0)
        for (int col = schoolCol + 1; col <= schoolCol + kSchoolNameColumns; ++col) {
            const ReadCell c = reader.cell(sheet, schoolRow, col);
            if (!IsText(c)) continue;
            if (!c.text.empty()) {
                out.hasSchoolName = true;
                out.schoolName = c.text;
            }
            break;
        }

    // Blank rows inside a table are passed over; they are named once a row
    // of the table follows them.
    std::vector<SkippedRosterRow> blanks;
    // Must run before the row adds an entry of its own, so that skipped stays in row order. Blank
    // entries carry title -1 and no column, since they concern the whole row.
    auto dataRow = [&] {
        out.skipped.insert(out.skipped.end(), blanks.begin(), blanks.end());
        blanks.clear();
    };
    if (teacherRow != 0) {
        // Without student titles the teacher table may run to the end of the sheet.
        const int last = studentRow != 0 ? studentRow - 1 : extent.rows;
        for (int row = teacherRow + 1; row <= last; ++row) {
            // Reached when the student titles were only partly recognised, so that studentRow is 0
            // or lies further down.
            if (IsStudentTitleRow(rowTexts(row), titles)) break;
            const std::u16string cls = text(row, teacherCols[2]);
            const std::u16string first = text(row, teacherCols[0]);
            const std::u16string lastName = text(row, teacherCols[1]);
            if (cls.empty() && first.empty() && lastName.empty()) {
                blanks.push_back({row, {}, -1});
                continue;
            }
            dataRow();
            Class* found = nullptr;
            if (!cls.empty()) {
                RosterProblem p = RosterProblem::None;
                // Staged before the names are looked at, so a row with just a class still adds
                // that class.
                found = StageRosterClass(staged, cls, texts.words, p);
                if (found == nullptr) {
                    fail(row, teacherCols[2], 4, p);
                    return out;
                }
            }
            if (first.empty() || lastName.empty()) {
                // A class alone makes no teacher, as the export writes a class
                // without a teacher; half a name is named.
                if (!first.empty() || !lastName.empty())
                    out.skipped.push_back(
                        {row, ColumnLetters(first.empty() ? teacherCols[0] : teacherCols[1]), first.empty() ? 2 : 3});
                continue;
            }
            Teacher* t = NewTeacher();
            t->TcID = staged.NextMyTeacherId++;
            t->ScID = 1;
            // 0 stands for no class; ReplaceMySchoolRoster and the workbook writer both test for
            // it.
            t->CID = found != nullptr ? found->CID : 0;
            t->Name = CapitalizeNameParts(first);
            t->Last = CapitalizeNameParts(lastName);
            InsertMyTeacherSorted(staged, t);
        }
        // Blank rows after the last teacher are the gap between the tables and are not named.
        blanks.clear();
    }
    // The teachers staged so far do not make a roster: this returns NoRoster or NoStudentTable.
    if (studentRow == 0) return RefusedWhenIncomplete(std::move(out));

    std::unordered_map<int, bool> numbers; // the first row of a number wins
    for (int row = studentRow + 1; row <= extent.rows; ++row) {
        const std::u16string cls = text(row, studentCols[3]);
        const std::u16string first = text(row, studentCols[1]);
        const std::u16string lastName = text(row, studentCols[2]);
        const ReadCell num = reader.cell(sheet, row, studentCols[0]);
        // Any text that is not blank counts as a number being present; what it is worth is settled
        // further down by ParseIntLenient. A number cell that is not finite counts as missing.
        const bool hasNumber = (num.kind == ReadCell::Kind::Number && std::isfinite(num.number)) ||
                               (IsText(num) && !TrimTopicText(num.text).empty());
        if (cls.empty() && first.empty() && lastName.empty() && !hasNumber) {
            blanks.push_back({row, {}, -1});
            continue;
        }
        dataRow();
        if (!cls.empty()) {
            // Checked before the missing cells, so a bad class stops the read even on a row that
            // would have been skipped. Nothing is staged yet.
            if (const RosterProblem p = RosterClassProblem(cls, texts.words); p != RosterProblem::None) {
                fail(row, studentCols[3], 9, p);
                return out;
            }
        }
        // A row without one of its cells makes no student, and says which.
        const int missing = !hasNumber ? 0 : first.empty() ? 1 : lastName.empty() ? 2 : cls.empty() ? 3 : -1;
        if (missing >= 0) {
            // One value picks both column and title: a missing last name is 2, giving
            // studentCols[2] and title 8. When several cells are missing, the leftmost in the
            // order number, first name, last name, class is named.
            out.skipped.push_back({row, ColumnLetters(studentCols[missing]), 6 + missing});
            continue;
        }
        int number = 0;
        // Converting a double beyond the range of int is undefined in C++, so it is clamped first:
        // 3e10 becomes INT_MAX, and 12.9 is cut to 12.
        if (num.kind == ReadCell::Kind::Number)
            number = static_cast<int>(std::trunc(std::clamp(num.number, double(INT_MIN), double(INT_MAX))));
        else
            number = ParseIntLenient(num.text);
        if (!KeepFirstNumber(numbers, number, out)) continue;
        // Made only for a row that makes its student: a dropped row leaves no
        // empty class behind.
        RosterProblem unused = RosterProblem::None;
        Student* s = NewStudent();
        s->SID = staged.NextMyStudentId++;
        // Cannot be null here: StageRosterClass fails just for names that RosterClassProblem
        // rejects, and this one has passed it.
        s->CID = StageRosterClass(staged, cls, texts.words, unused)->CID;
        s->ScID = 1;
        s->ZembrikID = number;
        s->Name = CapitalizeNameParts(Trim(CapitalizeNameParts(first)));
        s->Last = CapitalizeNameParts(Trim(CapitalizeNameParts(lastName)));
        AppendMyStudent(staged, s);
    }
    return RefusedWhenIncomplete(std::move(out));
}

// Splits at line feeds and at the character with code 7. Empty lines in between are kept, so that
// index plus one stays the line number; a separator at the very end adds no empty line.
std::vector<std::u16string> RosterTextLines(std::string_view bytes)
{
    const std::u16string text = DecodeTextTable(bytes);
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || text[i] == 7) {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

RosterImport ReadRosterText(const std::filesystem::path& path, const RosterTexts& texts)
{
    std::string bytes;
    // As with a workbook that does not open, this result gets no scratch registry.
    if (!ReadTextTableBytes(path, bytes)) {
        RosterImport out;
        out.problem = RosterProblem::Unreadable;
        return out;
    }
    return ReadRosterTextBytes(bytes, texts);
}

// Reads in a single pass, with section telling which table a line belongs to. The tables may come
// in either order, and a later title line switches the section and sets the fields anew. The order
// of the tests matters: headings are sorted out before a line is taken as data.
RosterImport ReadRosterTextBytes(std::string_view bytes, const RosterTexts& texts)
{
    RosterImport out;
    out.staged = ScratchRegistry();
    ListRegistry& staged = *out.staged;
    const std::vector<std::u16string> lines = RosterTextLines(bytes);
    const TitleTexts titles = texts.allTitles();
    enum class Section { None, Teachers, Students } section = Section::None;
    // Fields count from 0 here, unlike the sheet's columns, so 1 is added wherever a field is
    // reported.
    int teacherFields[3] = {0, 0, 0};
    int studentFields[4] = {0, 0, 0, 0};
    std::unordered_map<int, bool> numbers;
    const TitleColumnFinder teacherTitles(titles, kTeacherTitles), studentTitles(titles, kStudentTitles);
    // Keeps empty fields, so that positions match the titles: "a", tab, tab, "b" gives three
    // cells. An empty line gives one empty cell.
    auto fields = [](const std::u16string& line) {
        std::vector<std::u16string> cells;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find(u'\t', start);
            cells.push_back(TrimTopicText(std::u16string_view(line).substr(
                start, tab == std::u16string::npos ? std::u16string::npos : tab - start)));
            if (tab == std::u16string::npos) break;
            start = tab + 1;
        }
        return cells;
    };
    // The field of the school heading, or -1.
    auto schoolField = [&](const std::vector<std::u16string>& cells) {
        for (std::size_t f = 0; f < cells.size(); ++f)
            if (!cells[f].empty() && MatchTitleCell(cells[f], titles[0]) != TitleMatch::None)
                return static_cast<int>(f);
        return -1;
    };
    // Blank lines inside a table are passed over; they are named once a
    // line of the table follows them.
    std::vector<SkippedRosterRow> blanks;
    // Called for each data line before it can add its own entry, which keeps skipped in line
    // order.
    auto dataLine = [&] {
        out.skipped.insert(out.skipped.end(), blanks.begin(), blanks.end());
        blanks.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::u16string& line = lines[i];
        const int lineNumber = static_cast<int>(i) + 1;
        const std::vector<std::u16string> cells = fields(line);
        // The plain title may stand anywhere in the line. If it does not, schoolField tries every
        // accepted wording cell by cell.
        const std::size_t at = Contains(line, texts.title(0)) ? line.find(texts.title(0)) : std::u16string::npos;
        if (const int f = at == std::u16string::npos ? schoolField(cells) : -1; at != std::u16string::npos || f >= 0) {
            std::u16string name;
            if (at != std::u16string::npos) {
                const std::size_t tab = line.find(u'\t', at);
                name = TrimTopicText(std::u16string_view(line).substr(tab == std::u16string::npos ? at : tab));
            } else {
                const std::u16string rest = TabFieldToEnd(line, f + 1, std::u16string::npos);
                name = TrimTopicText(rest);
            }
            // A heading without a name leaves a name found earlier in place.
            if (!name.empty()) {
                out.hasSchoolName = true;
                out.schoolName = name;
            }
            continue;
        }
        if (const std::vector<int> t = teacherTitles.find(cells); t[1] >= 0 && t[2] >= 0 && t[3] >= 0) {
            // The finder gives one entry per title asked for, so dropping the first leaves exactly
            // the three that teacherFields can hold.
            std::copy(t.begin() + 1, t.end(), teacherFields);
            section = Section::Teachers;
            out.teacherTable = true;
            // Blank lines before a title line lie between tables, so they are forgotten instead of
            // named.
            blanks.clear();
            continue;
        }
        // Tried after the teacher titles, so a line that satisfies both opens a teacher table.
        if (const std::vector<int> t = studentTitles.find(cells);
            std::all_of(t.begin() + 1, t.end(), [](int c) { return c >= 0; })) {
            std::copy(t.begin() + 1, t.end(), studentFields);
            section = Section::Students;
            out.studentTable = true;
            blanks.clear();
            continue;
        }
        // Student titles that are not whole end a teacher table: the lines
        // below them are no teachers.
        if (section == Section::Teachers && (Contains(line, texts.title(5)) || IsStudentTitleRow(cells, titles))) {
            // Lines are now ignored until a whole title line opens a section again.
            section = Section::None;
            blanks.clear();
            continue;
        }
        // Any other heading line that is not whole changes nothing.
        if (Contains(line, texts.title(1)) || Contains(line, texts.title(5))) continue;
        // Text outside a table is dropped before the blank test, so its blank lines are never
        // named.
        if (section == Section::None) continue;
        if (IsBlankLine(line)) {
            blanks.push_back({lineNumber, {}, -1});
            continue;
        }
        if (section == Section::Teachers) {
            dataLine();
            const std::u16string cls = TrimTopicText(TabField(line, teacherFields[2], 19));
            Class* found = nullptr;
            if (!cls.empty()) {
                // Teacher classes keep their case.
                WText<10> name;
                name = cls;
                // StageRosterClass is not used here because it would turn the name into capitals;
                // the steps below otherwise follow it.
                found = FindMyClassByName(staged, name.view());
                if (found == nullptr) {
                    const GradeRead grade = GradeFromClassName(name.view(), texts.words);
                    if (!grade.ok()) {
                        out.problem = grade.problem == GradeProblem::NotWhole ? RosterProblem::ClassNotWhole
                                                                              : RosterProblem::ClassOutOfRange;
                        out.row = lineNumber;
                        // Text has no column letters, so the field is given as a number from 1:
                        // field 2 is reported as "3".
                        out.column = FormatIntU(teacherFields[2] + 1);
                        out.title = 4;
                        return out;
                    }
                    found = NewClass();
                    found->CID = staged.NextMyClassId++;
                    found->ScID = 1;
                    found->ClassName = name.view();
                    found->GradeID = grade.code;
                    InsertMyClassSorted(staged, found);
                }
            }
            const std::u16string first = CapitalizeNameParts(TrimTopicText(TabField(line, teacherFields[0], 199)));
            const std::u16string last = CapitalizeNameParts(TrimTopicText(TabField(line, teacherFields[1], 199)));
            // As in the sheet, the class is already staged by now, and a line with half a name is
            // named under title 2 or 3.
            if (first.empty() || last.empty()) {
                if (!first.empty() || !last.empty())
                    out.skipped.push_back({lineNumber,
                                           FormatIntU((first.empty() ? teacherFields[0] : teacherFields[1]) + 1),
                                           first.empty() ? 2 : 3});
                continue;
            }
            Teacher* t = NewTeacher();
            t->TcID = staged.NextMyTeacherId++;
            t->ScID = 1;
            t->CID = found != nullptr ? found->CID : 0;
            t->Name = first;
            t->Last = last;
            InsertMyTeacherSorted(staged, t);
            continue;
        }
        dataLine();
        const int number = ParseIntLenient(TabField(line, studentFields[0], 19));
        if (number == 0) {
            // No number: the line makes no student, and is named.
            out.skipped.push_back({lineNumber, FormatIntU(studentFields[0] + 1), 6});
            continue;
        }
        const std::u16string cls = TrimTopicText(TabField(line, studentFields[3], 19));
        // A student line with a number but no class ends the whole read here, whereas the sheet
        // reader skips such a row and names it.
        if (cls.empty()) {
            out.problem = RosterProblem::ClassEmpty;
            out.row = lineNumber;
            out.column = FormatIntU(studentFields[3] + 1);
            out.title = 9;
            return out;
        }
        if (const RosterProblem p = RosterClassProblem(cls, texts.words); p != RosterProblem::None) {
            out.problem = p;
            out.row = lineNumber;
            out.column = FormatIntU(studentFields[3] + 1);
            out.title = 9;
            return out;
        }
        // Comes after the class checks, so a repeated number with a bad class still stops the
        // read.
        if (!KeepFirstNumber(numbers, number, out)) continue;
        RosterProblem unused = RosterProblem::None;
        Student* s = NewStudent();
        s->SID = staged.NextMyStudentId++;
        // Not null, since the same class text has just passed RosterClassProblem.
        s->CID = StageRosterClass(staged, cls, texts.words, unused)->CID;
        s->ScID = 1;
        s->ZembrikID = number;
        s->Name = CapitalizeNameParts(TrimTopicText(TabField(line, studentFields[1], 199)));
        s->Last = CapitalizeNameParts(TrimTopicText(TabField(line, studentFields[2], 199)));
        AppendMyStudent(staged, s);
    }
    return RefusedWhenIncomplete(std::move(out));
}

// Compares without changing either side. It needs a read that has a staged registry.
RosterReplacePlan PlanRosterReplace(const ListRegistry& live, const RosterImport& read)
{
    RosterReplacePlan plan;
    const ListRegistry& staged = *read.staged;
    // Replacing would wipe the live teachers with nothing to put in their place. This verdict
    // returns before the removed numbers and the counts are filled.
    if (live.MyTeachers.count > 0 && !read.teacherTable) {
        plan.verdict = RosterReplacePlan::Verdict::NoTeacherTable;
        return plan;
    }
    plan.removedNumbers = PairStudentsByNumber(live.MyStudents, staged.MyStudents).lostNumbers;
    // The counts below are still filled, so the caller can show them next to the students who
    // would go.
    if (!plan.removedNumbers.empty()) plan.verdict = RosterReplacePlan::Verdict::RemovesStudents;
    // Each entry holds a kind, the live count and the staged count, in the order classes,
    // teachers, students.
    plan.counts = {{1, live.MyClasses.count, staged.MyClasses.count},
                   {3, live.MyTeachers.count, staged.MyTeachers.count},
                   {2, live.MyStudents.count, staged.MyStudents.count}};
    return plan;
}

// Carries over ids and kept data from live to staged nodes, empties the live lists, then moves the
// staged nodes in. All matching must come before the clearing, because ownAt, classes and teachers
// point at live nodes. Afterwards the staged lists are empty.
RosterReplaceResult ReplaceMySchoolRoster(ListRegistry& live, RosterImport& read)
{
    RosterReplaceResult result;
    ListRegistry& staged = *read.staged;
    // A student who takes the place of one of school 1 keeps that one's ids,
    // and what the table does not hold: national and SMS numbers, parents,
    // exams taken.
    std::vector<Student*> ownAt;
    int largest = 0;
    for (Student* s = live.MyStudents.head; s != nullptr; s = s->next) {
        largest = std::max(largest, s->SID);
        // Filled in list order, so the positions in pairs.ownOf can index it directly.
        ownAt.push_back(s);
    }
    const StudentPairs pairs = PairStudentsByNumber(live.MyStudents, staged.MyStudents);
    std::size_t n = 0;
    // n advances with the list, as ownOf has one entry per staged student in the same order.
    for (Student* s = staged.MyStudents.head; s != nullptr; s = s->next, ++n) {
        const int at = pairs.ownOf[n];
        if (at < 0) {
            // 0 marks a student without a live counterpart until the loop further down gives out
            // new ids.
            s->SID = 0;
            continue;
        }
        Student& was = *ownAt[static_cast<std::size_t>(at)];
        s->SID = was.SID;
        s->GbID = was.GbID;
        s->PUID = was.PUID;
        s->Username = was.Username;
        s->NatID = was.NatID;
        s->SMSID = was.SMSID;
        s->PName = was.PName;
        s->PLast = was.PLast;
        s->PSMSID = was.PSMSID;
        s->MyENA = was.MyENA;
        // Swapped, so the two nodes do not end up holding the same content when the live students
        // are cleared.
        std::swap(s->includes, was.includes);
        ++result.studentsKept;
    }
    // Classes by their name keep their id and service id; the others take
    // ids above every one in use, and the students and teachers follow.
    std::unordered_map<std::u16string, const Class*> classes;
    int largestClass = 0;
    for (const Class* c = live.MyClasses.head; c != nullptr; c = c->next) {
        // Keys are in capitals, so a difference of case does not part a class from its live one.
        // If two live classes share a key, the first is kept.
        classes.emplace(Upper(c->ClassName.str()), c);
        largestClass = std::max(largestClass, c->CID);
    }
    for (const Class* c = staged.MyClasses.head; c != nullptr; c = c->next)
        largestClass = std::max(largestClass, c->CID);
    // Say live has 9-A with id 4, and staged has 9-A as 1 and 9-B as 2. Then 1 maps to 4, 2 maps
    // to 5, and the next free class id is 6.
    std::unordered_map<int, int> classIds; // staged id to kept id
    std::vector<Class*> fresh;
    for (Class* c = staged.MyClasses.head; c != nullptr; c = c->next) {
        if (auto it = classes.find(Upper(c->ClassName.str())); it != classes.end()) {
            classIds[c->CID] = it->second->CID;
            c->GbID = it->second->GbID;
            // Removed once matched, so that two staged classes can never take the same live id.
            classes.erase(it);
        } else {
            fresh.push_back(c);
        }
    }
    // Numbered after the matching, from above the highest id on either side, so a new id meets
    // neither a kept nor a staged one. The test avoids overflowing int.
    for (Class* c : fresh) classIds[c->CID] = largestClass < INT_MAX ? ++largestClass : INT_MAX;
    // Needs the complete map: every staged class has an entry by now. Teachers and students still
    // carry the old ids and are translated next through the same map.
    for (Class* c = staged.MyClasses.head; c != nullptr; c = c->next) c->CID = classIds[c->CID];
    for (Teacher* t = staged.MyTeachers.head; t != nullptr; t = t->next)
        if (t->CID != 0) t->CID = classIds[t->CID];
    for (Student* s = staged.MyStudents.head; s != nullptr; s = s->next)
        if (s->CID != 0) s->CID = classIds[s->CID];
    staged.NextMyClassId = largestClass < INT_MAX ? largestClass + 1 : INT_MAX;

    // Teachers by their name: the service id, display name and user name.
    std::unordered_map<std::u16string, Teacher*> teachers;
    // The tab keeps first and last name apart, so "A B" with "C" differs from "A" with "B C".
    for (Teacher* t = live.MyTeachers.head; t != nullptr; t = t->next)
        teachers.emplace(Upper(t->Name.str()) + u'\t' + Upper(t->Last.str()), t);
    for (Teacher* t = staged.MyTeachers.head; t != nullptr; t = t->next) {
        auto it = teachers.find(Upper(t->Name.str()) + u'\t' + Upper(t->Last.str()));
        if (it == teachers.end()) continue;
        t->GbID = it->second->GbID;
        t->DName = it->second->DName;
        t->Username = it->second->Username;
        // Each live teacher is used once; a second staged teacher of the same name finds no entry
        // and takes nothing over.
        teachers.erase(it);
    }
    // New students count on from the highest live id, so a removed student's id is not given to
    // someone else. If the highest is 40, they get 41, 42 and so on.
    for (Student* s = staged.MyStudents.head; s != nullptr; s = s->next)
        if (s->SID == 0) s->SID = largest < INT_MAX ? ++largest : INT_MAX;

    // From here on the pointers gathered from the live lists must not be used.
    ClearReportHistory(live.ReportHistory);
    ClearMyClasses(live);
    ClearMyStudents(live);
    ClearMyTeachers(live);
    // Takes the head until the list is empty. A node is unlinked before it is inserted, so it is
    // never in two lists at once.
    while (Class* c = staged.MyClasses.head) {
        Unlink(staged.MyClasses, c);
        c->next = c->prev = nullptr; // the sorted insert keeps links it is not told to set
        InsertMyClassSorted(live, c);
        ++result.classes;
    }
    while (Teacher* t = staged.MyTeachers.head) {
        Unlink(staged.MyTeachers, t);
        t->next = t->prev = nullptr;
        InsertMyTeacherSorted(live, t);
        ++result.teachers;
    }
    int next = 1;
    // Appended in staged order, so the live list follows the order of the file.
    while (Student* s = staged.MyStudents.head) {
        Unlink(staged.MyStudents, s);
        s->next = s->prev = nullptr;
        // Ends one above the highest id: ids 3 and 41 give 42, and no students at all give 1.
        next = std::max(next, s->SID < INT_MAX ? s->SID + 1 : INT_MAX);
        AppendMyStudent(live, s);
        ++result.students;
    }
    live.NextMyClassId = staged.NextMyClassId;
    // Teachers keep their staged ids, unlike classes and students, so the TcID that
    // LinkClassTeachers gave each class still fits. The staged counter is therefore the right one
    // to go on with.
    live.NextMyTeacherId = staged.NextMyTeacherId;
    live.NextMyStudentId = next;
    // A file without a school name leaves the present name alone.
    if (read.hasSchoolName) {
        if (School* school = FindMySchool(live, 1)) {
            school->Name = read.schoolName;
        } else {
            School* made = NewSchool();
            made->ScID = 1;
            made->Name = read.schoolName;
            AppendMySchool(live, made);
        }
    }
    return result;
}

// Writes the school in row 1, the teacher titles in row 3 and the teachers from row 4, then a
// blank row and the student table. Classes appear just as the class of a teacher or student.
// Returns the last row written, which is the student title row when there are no students.
int BuildRosterWorkbook(Workbook& book, const ListRegistry& lists, const RosterTexts& texts,
                        std::u16string_view sheetName)
{
    Worksheet& sheet = book.addWorksheet();
    (void)sheet.setName(sheetName);
    sheet.cell(1, 1).setText(texts.title(0));
    if (const School* s = lists.MySchools.head) sheet.cell(1, 2).setText(s->Name.view());
    for (int k = 0; k < 4; ++k) sheet.cell(3, k + 1).setText(texts.title(1 + k));
    // Both no class and an id that is not in the list give an empty text, and the callers then
    // leave the cell unwritten.
    auto className = [&](int cid) -> std::u16string {
        if (cid == 0) return {};
        const Class* c = FindMyClass(lists, cid);
        return c != nullptr ? c->ClassName.str() : std::u16string();
    };
    int row = 4, n = 1;
    for (const Teacher* t = lists.MyTeachers.head; t != nullptr; t = t->next, ++row, ++n) {
        // A running number for the reader of the sheet, not the teacher's id.
        sheet.cell(row, 1).setInteger(n);
        sheet.cell(row, 2).setText(t->Name.view());
        sheet.cell(row, 3).setText(t->Last.view());
        if (const std::u16string c = className(t->CID); !c.empty()) sheet.cell(row, 4).setText(c);
    }
    // With two teachers in rows 4 and 5, row 6 stays blank, the student titles go to row 7 and the
    // first student to row 8.
    ++row;
    for (int k = 0; k < 5; ++k) sheet.cell(row, k + 1).setText(texts.title(5 + k));
    ++row;
    n = 1;
    for (const Student* s = lists.MyStudents.head; s != nullptr; s = s->next, ++row, ++n) {
        sheet.cell(row, 1).setInteger(n);
        sheet.cell(row, 2).setInteger(s->ZembrikID);
        sheet.cell(row, 3).setText(s->Name.view());
        sheet.cell(row, 4).setText(s->Last.view());
        if (const std::u16string c = className(s->CID); !c.empty()) sheet.cell(row, 5).setText(c);
    }
    return row - 1;
}

// Reports the outcome in the result: exceptions from building or saving end up in error. The path
// is filled in even when nothing was written.
RosterExport WriteRosterWorkbook(const ListRegistry& lists, const RosterTexts& texts, std::u16string_view fileName,
                                 const std::filesystem::path& logFolder, const std::tm& localTime)
{
    RosterExport out;
    out.path = ExamExportPath(logFolder, fileName, localTime);
    if (logFolder.empty()) {
        out.error = "no log folder";
        return out;
    }
    try {
        Workbook book;
        BuildRosterWorkbook(book, lists, texts, fileName);
        std::error_code ec;
        // The error code is not looked at, since saving into a folder that could not be made fails
        // and is reported through saved.
        std::filesystem::create_directories(logFolder, ec);
        const FileWriteResult saved = book.save(out.path);
        out.written = saved.ok;
        out.error = saved.error;
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

} // namespace zembrik
