#pragma once
// The format readers behind OpenSpreadsheet.

#include "platform/spreadsheet_reader.h"

namespace zembrik {

SpreadsheetOpenResult OpenXlsx(std::string bytes, const std::string& name);
// FreeXL reads from a path; with no path, the bytes go to a private
// temporary file first.
SpreadsheetOpenResult OpenXls(const std::string& bytes, const std::string& name);

// "_xHHHH_" decoded, as .xlsx texts carry characters XML cannot.
std::u16string DecodeXlsxEscapes(std::u16string_view text);

} // namespace zembrik
