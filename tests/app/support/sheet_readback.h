#pragma once
// Reading a workbook back in tests: what a cell of a sheet in memory holds,
// its merges, a sheet by name, a written file through the program's own
// reader, and the "form.object.n" marker texts the sheets carry (a "/" would
// make every sheet name one the workbook refuses).

#include "platform/spreadsheet_reader.h"
#include "platform/workbook.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zembrik::test {

// A cell's text; empty when it holds none.
std::u16string TextAt(const Worksheet& sheet, int row, int col);
// A cell's number, integer or real; a test failure when it holds none.
double NumberAt(const Worksheet& sheet, int row, int col);
bool IsEmpty(const Worksheet& sheet, int row, int col);
std::optional<std::int32_t> IntAt(const Worksheet& sheet, int row, int col);
std::optional<double> RealAt(const Worksheet& sheet, int row, int col);
// Whether the sheet holds a merge that is exactly the given block.
bool Merged(const Worksheet& sheet, int r1, int c1, int r2, int c2);
// The sheet index by name; -1 when none.
int SheetIndex(const Workbook& book, std::u16string_view name);

// The written file, sheet by sheet (sheets count from 0).
class Readback {
public:
    explicit Readback(const std::filesystem::path& path);
    bool ok() const { return reader_ != nullptr; }
    int sheets() const { return reader_->sheetCount(); }
    std::u16string name(int sheet) const { return reader_->sheetName(sheet); }
    ReadCell cell(int sheet, int row, int col) { return reader_->cell(sheet, row, col); }
    std::u16string text(int sheet, int row, int col);
    // The number in a cell; NaN when the cell holds none.
    double number(int sheet, int row, int col);
    bool empty(int sheet, int row, int col) { return cell(sheet, row, col).kind == ReadCell::Kind::Empty; }
    SheetExtent extent(int sheet) { return reader_->extent(sheet); }

private:
    std::unique_ptr<SpreadsheetReader> reader_;
};

// "form.object.n".
std::u16string Mark(const char* form, const char* object, int n);

} // namespace zembrik::test
