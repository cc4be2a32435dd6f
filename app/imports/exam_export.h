#pragma once
// The listed own exams as a new workbook in the log folder, one exam per
// row under the 56 column titles, in the form the exam import reads back.

#include "imports/exam_table.h"
#include "model/list_registry.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

class Workbook;

// The workbook of the exams with these ids, in this order; a missing id or
// an exam removed from the web service gives no row. Returns the rows written.
int BuildExamWorkbook(Workbook& book, const ListRegistry& lists, const std::vector<int>& ids,
                      const ExamTableTexts& texts, std::u16string_view sheetName);

// "<name>_YYYYMMDD_HHMMSS.xlsx" in `logFolder`, the name cleaned to a plain
// file name part; " (2)", " (3)" ... before ".xlsx" when that file exists.
std::filesystem::path ExamExportPath(const std::filesystem::path& logFolder, std::u16string_view name,
                                     const std::tm& localTime);

struct ExamExport {
    bool written = false;
    std::filesystem::path path;
    std::string error;
    int rows = 0;
};

// Builds and saves the workbook (through the atomic writer); opens nothing.
ExamExport WriteExamWorkbook(const ListRegistry& lists, const std::vector<int>& ids, const ExamTableTexts& texts,
                             std::u16string_view fileName, const std::filesystem::path& logFolder,
                             const std::tm& localTime);

} // namespace zembrik
