#pragma once
// The exam table: one own exam per row, as a 56-column sheet or a 26-column
// tab-separated text. This module turns one row's field texts into a fresh
// exam (or says which field is wrong and why) and one exam into the cells
// of a sheet row. Column titles come from the language file, so a table
// follows the language of the program that wrote it.

#include "imports/grade_text.h"
#include "model/exam_ptr.h"
#include "model/exam_records.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace zembrik {

inline constexpr int kExamSheetColumns = 56;
inline constexpr int kExamTextColumns = 26;
inline constexpr int kMaxListEntries = kMaxKeyQuestions;

enum class ExamTableForm { Sheet, Text };

struct ExamTableTexts {
    // ("NoForm", "ExcelColumnsForExams", n).
    std::array<std::u16string, kExamSheetColumns> titles;
    GradeWords words;
    std::u16string unnamedExam; // ("NoForm", "MiscItems", 23), before "-%03d" of the row
    std::u16string sectionWord; // ("NoForm", "MiscItems", 6), the default section's "%s 1"
    // The titles of the other language files: a table written by the program
    // in another language has its header row too.
    std::vector<std::array<std::u16string, kExamSheetColumns>> otherTitles;
};

ExamTableTexts LoadExamTableTexts();
// The same, with the titles of every other "Language_*.xml" in `dbFolder`.
ExamTableTexts LoadExamTableTexts(const std::filesystem::path& dbFolder);

enum class TableProblem {
    None,
    GradeNotWhole,   // the grade begins with a digit but is not a whole number
    TooManyEntries,  // a key or list of more than 200 entries
    OrderOutOfRange, // an order entry that names no question of booklet A
    NumberTooLarge,  // a number that does not fit its field
};

// The field texts of one row by title number. A sheet row fills all 56; a
// text line the first 26, whose titles 18 to 25 mean booklets B to D, the
// topic tree and the topic lists there.
using ExamRowTexts = std::array<std::u16string, kExamSheetColumns>;

struct BuiltExam {
    ExamPtr exam;   // null when the row is wrong
    int title = -1; // the field at fault
    TableProblem problem = TableProblem::None;
};

// `rowNumber` names an unnamed exam (the sheet row or the text line, from 1).
// The exam gets no EID: the caller numbers the exams it appends.
BuiltExam BuildExamFromRow(const ExamRowTexts& fields, ExamTableForm form, const ExamTableTexts& texts, int rowNumber);

// The characters a key keeps: A to E and the asterisk, and in a sheet also
// the digits 1 to 3.
std::u16string KeptKeyLetters(std::u16string_view cell, ExamTableForm form);

// One cell of a written row: nothing, an integer, a real or a text.
using ExamCell = std::variant<std::monostate, std::int32_t, double, std::u16string>;
using ExamRowCells = std::array<ExamCell, kExamSheetColumns>;

ExamRowCells ExamToRowCells(const Exam& exam, const GradeWords& words);

// "A" to "BD" for columns 1 to 56, "AAA" style beyond.
std::u16string ColumnLetters(int column);

} // namespace zembrik
