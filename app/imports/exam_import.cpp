#include "imports/exam_import.h"

#include "platform/spreadsheet_reader.h"

#include "imports/utf16_lines.h"
#include "model/number_text.h"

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
    const ReadCell a1 = reader.cell(sheet, 1, 1);
    const bool a1Text = a1.kind == ReadCell::Kind::Text;
    // The header of this language, or of another the program speaks: then
    // its grade title in A1 still moves the grade to column A.
    bool header = false, gradeFromA = false;
    auto headerOf = [&](const std::array<std::u16string, kExamSheetColumns>& titles) {
        if (header || !a1Text) return;
        header = (!titles[0].empty() && a1.text == titles[0]) || (!titles[1].empty() && a1.text == titles[1]);
        gradeFromA = header && a1.text == titles[1];
    };
    headerOf(texts.titles);
    for (const auto& titles : texts.otherTitles) headerOf(titles);
    const int gradeColumn = gradeFromA ? 1 : 2;
    for (int row = header ? 2 : 1; row <= extent.rows; ++row) {
        ExamRowTexts fields;
        for (int title = 0; title < kExamSheetColumns; ++title) {
            const int column = title == 1 ? gradeColumn : title + 1;
            fields[static_cast<std::size_t>(title)] = CellText(reader.cell(sheet, row, column), title);
        }
        fields[1] = std::u16string(TrimGradeText(fields[1]));
        if (AllEmpty(fields)) break;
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
    std::array<int, kExamTextColumns> columns;
    columns.fill(-1);
    auto tabsBefore = [](std::u16string_view line, std::size_t at) {
        return static_cast<int>(std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(at), u'\t'));
    };
    std::size_t next = 0;
    for (; next < lines.size() && next < kHeaderSearchLines; ++next) {
        const std::u16string& line = lines[next];
        bool headerLine = false;
        for (int title = 0; title < kExamTextColumns; ++title) {
            const std::u16string& text = texts.titles[static_cast<std::size_t>(title)];
            if (text.empty() || (title >= 2 && !headerLine)) continue;
            const std::size_t at = line.find(text);
            if (at == std::u16string::npos) continue;
            columns[static_cast<std::size_t>(title)] = tabsBefore(line, at);
            if (title < 2) headerLine = true;
        }
        if (std::all_of(columns.begin(), columns.end(), [](int c) { return c >= 0; })) {
            ++next;
            break;
        }
    }
    ExamImport out;
    if (columns[1] < 0 || columns[2] < 0 || columns[3] < 0 || columns[4] < 0) {
        out.problem = ImportProblem::NoHeader;
        return out;
    }
    for (; next < lines.size(); ++next) {
        ExamRowTexts fields;
        for (int title = 0; title < kExamTextColumns; ++title) {
            const int column = columns[static_cast<std::size_t>(title)];
            if (column >= 0)
                fields[static_cast<std::size_t>(title)] =
                    TextField(lines[next], column, kTextFieldLimits[static_cast<std::size_t>(title)]);
        }
        if (AllEmpty(fields)) break;
        const int lineNumber = static_cast<int>(next) + 1;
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
