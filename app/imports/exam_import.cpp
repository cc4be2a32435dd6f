#include "imports/exam_import.h"

#include "platform/spreadsheet_reader.h"

#include "imports/blank_rows.h"
#include "imports/table_titles.h"
#include "imports/topic_table.h"
#include "imports/utf16_lines.h"
#include "model/number_text.h"

#include <unordered_set>

#include <algorithm>

#include <array>
#include <cmath>

namespace zembrik {
namespace {

// The longest text of each text-table field, by title.
constexpr std::array<std::size_t, kExamTextColumns> kTextFieldLimits{
    19, 19, 49, 99, 249, 19, 19, 19, 99, 19, 99, 19, 99, 19, 99, 19, 99, 19, 999, 999, 999, 19, 999, 999, 999, 999};

constexpr int kFirstWeightTitle = 36;
constexpr int kLastWeightTitle = 51;
constexpr int kHeaderSearchLines = 20;

std::u16string CellText(const ReadCell& cell, int title)
{
    switch (cell.kind) {
    case ReadCell::Kind::Text:
        return cell.text;
    case ReadCell::Kind::Number: {
        if (!std::isfinite(cell.number)) return {};
        if (title >= kFirstWeightTitle && title <= kLastWeightTitle) return FormatFixedU(cell.number, 4);
        // Far beyond any field: kept large so that the field check refuses it.
        const double t = std::trunc(std::clamp(cell.number, -9.0e18, 9.0e18));
        return FormatIntU(static_cast<std::int64_t>(t));
    }
    default:
        return {};
    }
}

ExamImport BadRow(int row, std::u16string column, int title, TableProblem problem)
{
    ExamImport out;
    out.problem = ImportProblem::BadRow;
    out.row = row;
    out.column = std::move(column);
    out.title = title;
    out.rowProblem = problem;
    return out;
}

// Field `column` of a text line: after that many tabs, up to a tab, CR, LF or
// the end, at most `limit` units.
std::u16string TextField(std::u16string_view line, int column, std::size_t limit)
{
    std::size_t at = 0;
    for (int tabs = 0; tabs < column; ++tabs) {
        at = line.find(u'\t', at);
        if (at == std::u16string_view::npos) return {};
        ++at;
    }
    std::size_t end = line.find_first_of(u"\t\r\n", at);
    if (end == std::u16string_view::npos) end = line.size();
    return std::u16string(line.substr(at, std::min(end - at, limit)));
}

// A spreadsheet's trailing blanks would make "D1 " a second exam beside D1.
void TrimFields(ExamRowTexts& fields)
{
    for (std::u16string& f : fields) f = TrimTopicText(f);
}

bool AllEmpty(const ExamRowTexts& fields)
{
    return std::all_of(fields.begin(), fields.end(), [](const std::u16string& f) { return TrimGradeText(f).empty(); });
}

// The required field a row lacks: the grade (1) or the booklet A key (4); -1
// when it has both.
int MissingTitle(const ExamRowTexts& fields)
{
    if (fields[1].empty()) return 1;
    if (fields[4].empty()) return 4;
    return -1;
}

// The texts each title may have: this language's, then the others'.
TitleTexts ExamTitles(const ExamTableTexts& texts, int count)
{
    TitleTexts out(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        auto& t = out[static_cast<std::size_t>(n)];
        t.push_back(texts.titles[static_cast<std::size_t>(n)]);
        for (const auto& other : texts.otherTitles) t.push_back(other[static_cast<std::size_t>(n)]);
    }
    return out;
}

} // namespace

ExamImport ReadExamSheet(const std::filesystem::path& path, const ExamTableTexts& texts)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    if (!opened.reader) {
        ExamImport out;
        out.problem = ImportProblem::NotWorkbook;
        out.readerError = opened.error;
        return out;
    }
    return ReadExamSheet(*opened.reader, texts);
}

ExamImport ReadExamSheet(SpreadsheetReader& reader, const ExamTableTexts& texts)
{
    ExamImport out;
    const int sheet = reader.activeSheet();
    if (const std::string error = reader.openSheet(sheet); !error.empty()) {
        out.problem = ImportProblem::NotWorkbook;
        out.readerError = error;
        return out;
    }
    const SheetExtent extent = reader.extent(sheet);
    // The title row: the first of the top rows whose column A names the type
    // or the grade, or whose columns B to E name the grade, name,
    // description and booklet A key, in any language the program speaks.
    // Lines above it (a banner) are no exams. The grade title in A moves the
    // grade to column A.
    const TitleTexts titles = ExamTitles(texts, kExamSheetColumns);
    auto isTitle = [&](int row, int column, int title) {
        const ReadCell c = reader.cell(sheet, row, column);
        return c.kind == ReadCell::Kind::Text &&
               MatchTitleCell(c.text, titles[static_cast<std::size_t>(title)]) != TitleMatch::None;
    };
    int header = 0;
    bool gradeFromA = false;
    for (int row = 1; row <= std::min(extent.rows, kExamHeaderSearchRows) && header == 0; ++row) {
        if (isTitle(row, 1, 1) && !isTitle(row, 1, 0)) {
            header = row;
            gradeFromA = true;
        } else if (isTitle(row, 1, 0) ||
                   (isTitle(row, 2, 1) && isTitle(row, 3, 2) && isTitle(row, 4, 3) && isTitle(row, 5, 4))) {
            header = row;
        }
    }
    const int gradeColumn = gradeFromA ? 1 : 2;
    BlankRows<SkippedExamRow> blanks(out.skipped);
    for (int row = header + 1; row <= extent.rows; ++row) {
        ExamRowTexts fields;
        int formula = -1; // the first title whose cell is a formula without its value
        for (int title = 0; title < kExamSheetColumns; ++title) {
            const int column = title == 1 ? gradeColumn : title + 1;
            const ReadCell cell = reader.cell(sheet, row, column);
            if (cell.formula && formula < 0) formula = title;
            fields[static_cast<std::size_t>(title)] = CellText(cell, title);
        }
        TrimFields(fields);
        if (AllEmpty(fields) && formula < 0) {
            blanks.blank({row, {}, -1});
            continue;
        }
        blanks.data();
        // Read as empty, the formula's cell would give the exam a wrong or
        // default value without a word.
        if (formula >= 0) {
            out.skipped.push_back({row, ColumnLetters(formula == 1 ? gradeColumn : formula + 1), formula, true});
            continue;
        }
        if (const int missing = MissingTitle(fields); missing >= 0) {
            out.skipped.push_back({row, ColumnLetters(missing == 1 ? gradeColumn : missing + 1), missing});
            continue;
        }
        BuiltExam built = BuildExamFromRow(fields, ExamTableForm::Sheet, texts, row);
        if (!built.exam) {
            const int column = built.title == 1 ? gradeColumn : built.title + 1;
            return BadRow(row, ColumnLetters(column), built.title, built.problem);
        }
        out.exams.push_back(std::move(built.exam));
    }
    return out;
}

ExamImport ReadExamTextTable(const std::filesystem::path& path, const ExamTableTexts& texts)
{
    const Utf16Lines read = ReadUtf16Lines(path);
    if (!read.read) {
        ExamImport out;
        out.problem = ImportProblem::Unreadable;
        return out;
    }
    return ReadExamTextLines(read.lines, texts);
}

ExamImport ReadExamTextLines(const std::vector<std::u16string>& lines, const ExamTableTexts& texts)
{
    // The title line: the first of the top lines that names the grade, name,
    // description and booklet A key columns, in any language the program
    // speaks; the data follow it.
    const TitleTexts titles = ExamTitles(texts, kExamTextColumns);
    std::vector<int> wanted(kExamTextColumns);
    for (int n = 0; n < kExamTextColumns; ++n) wanted[static_cast<std::size_t>(n)] = n;
    const TitleColumnFinder finder(titles, wanted);
    std::vector<int> columns;
    std::size_t next = 0;
    for (; next < lines.size() && next < kHeaderSearchLines; ++next) {
        std::vector<std::u16string> cells;
        for (std::size_t start = 0;;) {
            const std::size_t tab = lines[next].find(u'\t', start);
            const std::u16string_view line = lines[next];
            cells.emplace_back(TrimGradeText(line.substr(start, tab == std::u16string::npos ? tab : tab - start)));
            if (tab == std::u16string::npos) break;
            start = tab + 1;
        }
        std::vector<int> found = finder.find(cells);
        if (found[1] >= 0 && found[2] >= 0 && found[3] >= 0 && found[4] >= 0) {
            columns = std::move(found);
            ++next;
            break;
        }
    }
    ExamImport out;
    if (columns.empty()) {
        out.problem = ImportProblem::NoHeader;
        return out;
    }
    BlankRows<SkippedExamRow> blanks(out.skipped);
    for (; next < lines.size(); ++next) {
        ExamRowTexts fields;
        for (int title = 0; title < kExamTextColumns; ++title) {
            const int column = columns[static_cast<std::size_t>(title)];
            if (column >= 0)
                fields[static_cast<std::size_t>(title)] =
                    TextField(lines[next], column, kTextFieldLimits[static_cast<std::size_t>(title)]);
        }
        TrimFields(fields);
        const int lineNumber = static_cast<int>(next) + 1;
        if (AllEmpty(fields)) {
            blanks.blank({lineNumber, {}, -1});
            continue;
        }
        blanks.data();
        if (const int missing = MissingTitle(fields); missing >= 0) {
            out.skipped.push_back({lineNumber, FormatIntU(columns[static_cast<std::size_t>(missing)] + 1), missing});
            continue;
        }
        BuiltExam built = BuildExamFromRow(fields, ExamTableForm::Text, texts, lineNumber);
        if (!built.exam) {
            const int field = columns[static_cast<std::size_t>(built.title)] + 1;
            return BadRow(lineNumber, FormatIntU(field), built.title, built.problem);
        }
        out.exams.push_back(std::move(built.exam));
    }
    return out;
}

int AppendImportedExams(ListRegistry& lists, std::vector<ExamPtr>& exams)
{
    int added = 0;
    for (ExamPtr& exam : exams) {
        exam->EID = lists.NextMyExamId++;
        AppendMyExam(lists, exam.release());
        ++added;
    }
    exams.clear();
    return added;
}

} // namespace zembrik

namespace zembrik {

std::vector<std::u16string> HeldExamNames(const ListRegistry& lists, const std::vector<ExamPtr>& exams)
{
    std::unordered_set<std::u16string> held;
    for (const Exam* e = lists.MyExams.head; e != nullptr; e = e->next) held.insert(e->ExamName.str());
    std::vector<std::u16string> out;
    for (const ExamPtr& e : exams) {
        std::u16string name = e->ExamName.str();
        if (held.count(name) != 0 && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(std::move(name));
    }
    return out;
}

void DropHeldExams(const ListRegistry& lists, std::vector<ExamPtr>& exams)
{
    const std::vector<std::u16string> held = HeldExamNames(lists, exams);
    std::erase_if(
        exams, [&](const ExamPtr& e) { return std::find(held.begin(), held.end(), e->ExamName.str()) != held.end(); });
}

} // namespace zembrik
