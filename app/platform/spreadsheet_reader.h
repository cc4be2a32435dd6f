#pragma once
// Reading workbooks that come from outside (.xlsx and .xls), for imports.
// The format is chosen by the file's first bytes. Files are read whole into
// memory under a size cap; nothing in them can crash the reader, and every
// refusal names the file and, where it can, the part and line.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zembrik {

struct ReadCell {
    enum class Kind { Empty, Number, Text, Other }; // Other: boolean, date, time, error
    Kind kind = Kind::Empty;
    double number = 0;
    std::u16string text;
    // A formula whose value the reader cannot give (.xls): kind Other.
    bool formula = false;
};

struct SheetExtent {
    int rows = 0; // the last row and column holding a cell, 0 for none
    int cols = 0;
};

inline constexpr std::size_t kMaxSpreadsheetFileBytes = 64u << 20;
inline constexpr std::size_t kMaxSpreadsheetPartBytes = 256u << 20; // inflated, per part
// Parts read whole into a document tree (workbook, relationships, styles,
// shared strings) take several times their size in memory.
inline constexpr std::size_t kMaxSpreadsheetTreePartBytes = 64u << 20;
inline constexpr std::size_t kMaxSpreadsheetCells = 4000000; // per sheet

class SpreadsheetReader {
public:
    virtual ~SpreadsheetReader() = default;

    virtual int sheetCount() const = 0;
    virtual std::u16string sheetName(int index) const = 0;
    virtual int activeSheet() const = 0;

    // Reads a sheet's cells; empty on success, else why not. The calls below
    // open a sheet that is not yet open and show it empty if it cannot be.
    virtual std::string openSheet(int index) = 0;
    virtual SheetExtent extent(int sheet) = 0;
    // Rows and columns count from 1.
    virtual ReadCell cell(int sheet, int row, int col) = 0;
};

struct SpreadsheetOpenResult {
    std::unique_ptr<SpreadsheetReader> reader;
    std::string error;
};

SpreadsheetOpenResult OpenSpreadsheet(const std::filesystem::path& path);
// `name` only names the input in errors.
SpreadsheetOpenResult OpenSpreadsheetBytes(std::string bytes, const std::string& name);

} // namespace zembrik
