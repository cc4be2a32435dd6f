/*
 * Writes chosen exams to a one-sheet workbook in the log folder. WriteExamWorkbook is the entry:
 * it takes a free path from ExamExportPath, has BuildExamWorkbook fill the sheet, then saves.
 * Failures come back in the result's error text, not as standard exceptions from the building or
 * saving.
 */
#include "imports/exam_export.h"

#include "platform/workbook.h"

#include "model/file_names.h"
#include "model/utf.h"

#include <cstdio>

namespace zembrik {
namespace {

// Excel's own limit for the length of a sheet name.
constexpr std::size_t kSheetNameLength = 31;

// A sheet name the workbook takes: no [ ] : * ? / \, no apostrophe at
// either end, at most 31 units.
std::u16string SheetName(std::u16string_view name)
{
    std::u16string out;
    for (char16_t c : name) out += std::u16string_view(u"[]:*?/\\").find(c) == std::u16string_view::npos ? c : u'_';
    while (!out.empty() && out.front() == u'\'') out.erase(out.begin());
    // The cut comes before the trailing apostrophes are stripped, because it can itself leave one
    // at the end.
    if (out.size() > kSheetNameLength) out.resize(kSheetNameLength);
    while (!out.empty() && out.back() == u'\'') out.pop_back();
    return out;
}

} // namespace

int BuildExamWorkbook(Workbook& book, const ListRegistry& lists, const std::vector<int>& ids,
                      const ExamTableTexts& texts, std::u16string_view sheetName)
{
    Worksheet& sheet = book.addWorksheet();
    // A name with nothing left after cleaning keeps the workbook's default.
    if (const std::u16string name = SheetName(sheetName); !name.empty()) (void)sheet.setName(name);
    for (int title = 0; title < kExamSheetColumns; ++title)
        sheet.cell(1, title + 1).setText(texts.titles[static_cast<std::size_t>(title)]);
    int row = 2;
    for (int id : ids) {
        const Exam* exam = FindMyExam(lists, id);
        // Unknown and deleted exams are passed over without using up a row, so the table has no
        // gaps.
        if (exam == nullptr || exam->DeletedFromInternet != 0) continue;
        const ExamRowCells cells = ExamToRowCells(*exam, texts.words);
        for (int title = 0; title < kExamSheetColumns; ++title) {
            const ExamCell& cell = cells[static_cast<std::size_t>(title)];
            Range target = sheet.cell(row, title + 1);
            if (const auto* i = std::get_if<std::int32_t>(&cell))
                target.setInteger(*i);
            else if (const auto* d = std::get_if<double>(&cell))
                target.setNumber(*d);
            else if (const auto* t = std::get_if<std::u16string>(&cell))
                target.setText(*t);
        }
        ++row;
    }
    // Data starts at row 2, under the titles: three exams leave row at 5 and return 3.
    return row - 2;
}

std::filesystem::path ExamExportPath(const std::filesystem::path& logFolder, std::u16string_view name, const std::tm& t)
{
    char stamp[40];
    // tm counts years from 1900 and months from 0; 9:05:03 ends the stamp with _090503.
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    // A second export within the same second gets " (2)" rather than the first's file.
    return FreeFilePath(logFolder, CleanFileNamePart(Utf16ToUtf8(name)) + stamp, ".xlsx");
}

ExamExport WriteExamWorkbook(const ListRegistry& lists, const std::vector<int>& ids, const ExamTableTexts& texts,
                             std::u16string_view fileName, const std::filesystem::path& logFolder,
                             const std::tm& localTime)
{
    ExamExport out;
    out.path = ExamExportPath(logFolder, fileName, localTime);
    // Without this test an empty folder would put the file in the working folder.
    if (logFolder.empty()) {
        out.error = "no log folder";
        return out;
    }
    try {
        Workbook book;
        out.rows = BuildExamWorkbook(book, lists, ids, texts, fileName);
        std::error_code ec;
        // The error code is not read; the save's result decides.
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
