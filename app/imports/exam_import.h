#pragma once
// Reading a whole exam table (sheet or tab-separated text) into fresh exams.
// Nothing reaches the database here: the caller appends the exams only when
// the whole table was read, so a bad file changes nothing. The title row may
// stand below a banner line, and blank rows inside the table are passed over
// and named.

#include "imports/exam_table.h"
#include "model/list_registry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

class SpreadsheetReader;

enum class ImportProblem {
    None,
    Unreadable,  // the file cannot be opened or read
    NotWorkbook, // the spreadsheet reader refused it
    NoHeader,    // a text table whose first 20 lines name no grade, name, description and key columns
    BadRow,      // a row or line with a wrong field
};

// A row that holds something but lacks its grade (title 1) or its booklet A
// key (title 4), or holds a formula the reader cannot give (an .xls), or a
// blank row with rows after it (title -1): skipped, and named to the user.
struct SkippedExamRow {
    int row = 0; // sheet row or text line, from 1
    std::u16string column;
    int title = 0;
    // The cell of `title` holds a formula whose value the reader cannot give.
    bool formula = false;
};

struct ExamImport {
    std::vector<ExamPtr> exams;
    std::vector<SkippedExamRow> skipped;
    ImportProblem problem = ImportProblem::None;
    // For a bad row: the sheet row or text line (from 1), the column (sheet
    // letters, or the text field from 1), the title and the fault.
    int row = 0;
    std::u16string column;
    int title = -1;
    TableProblem rowProblem = TableProblem::None;
    std::string readerError; // the spreadsheet reader's own words, for logs

    bool ok() const { return problem == ImportProblem::None; }
};

ExamImport ReadExamSheet(const std::filesystem::path& path, const ExamTableTexts& texts);
ExamImport ReadExamSheet(SpreadsheetReader& reader, const ExamTableTexts& texts);
ExamImport ReadExamTextTable(const std::filesystem::path& path, const ExamTableTexts& texts);
ExamImport ReadExamTextLines(const std::vector<std::u16string>& lines, const ExamTableTexts& texts);

// Appends the exams in order, each with the next own-exam id; returns how
// many.
int AppendImportedExams(ListRegistry& lists, std::vector<ExamPtr>& exams);

// The names of the read exams that an own exam already has, each once, in
// table order.
std::vector<std::u16string> HeldExamNames(const ListRegistry& lists, const std::vector<ExamPtr>& exams);
// Drops the read exams whose name an own exam already has.
void DropHeldExams(const ListRegistry& lists, std::vector<ExamPtr>& exams);

// The rows of a sheet searched for the title row.
inline constexpr int kExamHeaderSearchRows = 20;

} // namespace zembrik
