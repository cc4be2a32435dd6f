/*
 * Reads cells back for comparison, both from a Worksheet in memory and, through Readback, from a
 * file on disk. The free functions look at which type a CellValue holds and differ in how they
 * treat another type: an empty result for some, a test failure for NumberAt.
 */
#include "app/support/sheet_readback.h"

#include "model/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace zembrik::test {

std::u16string TextAt(const Worksheet& sheet, int row, int col)
{
    const CellValue v = sheet.value(row, col);
    if (const auto* s = std::get_if<std::string>(&v)) return Utf8ToUtf16(*s);
    return {};
}

double NumberAt(const Worksheet& sheet, int row, int col)
{
    const CellValue v = sheet.value(row, col);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    ADD_FAILURE() << "no number at " << row << "," << col;
    // The test goes on after the failure, so the return is a number far from what a test would
    // expect.
    return -1e300;
}

bool IsEmpty(const Worksheet& sheet, int row, int col)
{
    return std::holds_alternative<std::monostate>(sheet.value(row, col));
}

std::optional<std::int32_t> IntAt(const Worksheet& sheet, int row, int col)
{
    // Only an integer cell counts: a real 5.0 gives nullopt here, while NumberAt would return 5.
    const CellValue v = sheet.value(row, col);
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    return std::nullopt;
}

std::optional<double> RealAt(const Worksheet& sheet, int row, int col)
{
    const CellValue v = sheet.value(row, col);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

bool Merged(const Worksheet& sheet, int r1, int c1, int r2, int c2)
{
    const CellArea want{r1, c1, r2, c2};
    const auto& m = sheet.merges();
    return std::find(m.begin(), m.end(), want) != m.end();
}

int SheetIndex(const Workbook& book, std::u16string_view name)
{
    for (std::size_t i = 0; i < book.sheetCount(); ++i)
        if (book.sheet(i).name() == name) return static_cast<int>(i);
    return -1;
}

Readback::Readback(const std::filesystem::path& path)
{
    SpreadsheetOpenResult opened = OpenSpreadsheet(path);
    // A failed open is recorded but doesn't stop the test; check ok() before the other accessors,
    // which go through reader_.
    EXPECT_TRUE(opened.error.empty()) << opened.error;
    reader_ = std::move(opened.reader);
}

std::u16string Readback::text(int sheet, int row, int col)
{
    const ReadCell c = cell(sheet, row, col);
    EXPECT_NE(c.kind, ReadCell::Kind::Number) << "(" << row << ", " << col << ") holds a number";
    return c.text;
}

double Readback::number(int sheet, int row, int col)
{
    const ReadCell c = cell(sheet, row, col);
    // NaN equals nothing, itself included, so an equality check against an expected number fails
    // on a cell without one.
    return c.kind == ReadCell::Kind::Number ? c.number : std::numeric_limits<double>::quiet_NaN();
}

std::u16string Mark(const char* form, const char* object, int n)
{
    return Utf8ToUtf16(std::string(form) + "." + object + "." + std::to_string(n));
}

} // namespace zembrik::test
