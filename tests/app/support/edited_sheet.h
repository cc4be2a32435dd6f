#pragma once
// A workbook as a teacher edits an exported one: rows cut off, a blank row
// put in, a title worded anew. Read back through the program's reader and
// written through its workbook layer.

#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace zembrik::test {

// The active sheet of `from` with the rows after `cutAfter` left out (0:
// none), a blank row after `blankAfter` (0: none) and each text equal to
// `retitle.first` written as `retitle.second`; numbers are written whole.
inline std::filesystem::path EditedSheet(const std::filesystem::path& from, const std::filesystem::path& to,
                                         int blankAfter, int cutAfter,
                                         const std::pair<std::u16string, std::u16string>& retitle)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(from);
    EXPECT_TRUE(opened.reader) << opened.error;
    if (!opened.reader) return to;
    SpreadsheetReader& r = *opened.reader;
    const int sheet = r.activeSheet();
    EXPECT_EQ(r.openSheet(sheet), "");
    Workbook book;
    Worksheet& out = book.addWorksheet();
    const SheetExtent extent = r.extent(sheet);
    for (int row = 1; row <= extent.rows && (cutAfter == 0 || row <= cutAfter); ++row)
        for (int col = 1; col <= extent.cols; ++col) {
            const ReadCell c = r.cell(sheet, row, col);
            const int at = blankAfter > 0 && row > blankAfter ? row + 1 : row;
            if (c.kind == ReadCell::Kind::Number) out.cell(at, col).setInteger(static_cast<int>(c.number));
            if (c.kind == ReadCell::Kind::Text)
                out.cell(at, col).setText(!retitle.first.empty() && c.text == retitle.first ? retitle.second : c.text);
        }
    EXPECT_TRUE(book.save(to).ok);
    return to;
}

} // namespace zembrik::test
