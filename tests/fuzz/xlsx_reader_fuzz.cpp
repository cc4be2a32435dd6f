// Any bytes through the .xlsx reader: open, every sheet, every cell of a
// bounded corner of each.

#include "platform/spreadsheet_formats.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto opened = zembrik::OpenXlsx(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xlsx");
    if (!opened.reader) return 0;
    auto& reader = *opened.reader;
    (void)reader.activeSheet();
    for (int s = 0; s < reader.sheetCount(); ++s) {
        (void)reader.sheetName(s);
        (void)reader.openSheet(s);
        const zembrik::SheetExtent extent = reader.extent(s);
        for (int r = 1; r <= std::min(extent.rows, 64); ++r) {
            for (int c = 1; c <= std::min(extent.cols, 64); ++c) (void)reader.cell(s, r, c);
        }
    }
    return 0;
}
