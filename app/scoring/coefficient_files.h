#pragma once
// Readers of the eight national coefficient files. Each empties its table,
// then appends the rows of the file in order; a row whose second key is not
// above 0 is dropped. A root of another name leaves the table empty. A file
// that is not well-formed, or an integer field that is empty or not an
// integer, stops the reading: the rows before it stay and the result names
// the file and line.

#include "scoring/coefficient_tables.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

struct CoefficientLoadResult {
    bool ok = true;
    int rows = 0;        // rows in the table afterwards
    std::string message; // "<file>:<line>: <what went wrong>" when not ok
};

CoefficientLoadResult LoadSbsCoefficients(const std::filesystem::path& file, CoefficientTables& t);
CoefficientLoadResult LoadSbsMaxima(const std::filesystem::path& file, CoefficientTables& t);
CoefficientLoadResult LoadSbs700Coefficients(const std::filesystem::path& file, CoefficientTables& t);
CoefficientLoadResult LoadSbs700Maxima(const std::filesystem::path& file, CoefficientTables& t);
CoefficientLoadResult LoadYgsCoefficients(const std::filesystem::path& file, CoefficientTables& t);
CoefficientLoadResult LoadTytCoefficients(const std::filesystem::path& file, CoefficientTables& t);
CoefficientLoadResult LoadAytCoefficients(const std::filesystem::path& file, CoefficientTables& t);
CoefficientLoadResult LoadLysCoefficients(const std::filesystem::path& file, CoefficientTables& t);

// Reads each of the eight files that exists in `dbDir`, in the start-up
// order. The failures come back for the caller to log; the tables keep what
// was read.
struct CoefficientFilesResult {
    int filesRead = 0;
    std::vector<CoefficientLoadResult> failures;
};
CoefficientFilesResult LoadNationalCoefficientFiles(const std::filesystem::path& dbDir, CoefficientTables& t);

// The conversions of the files: integers strictly decimal (surrounding
// blanks allowed); reals from their first 19 characters, '.' as the point,
// up to the first character that is not part of the number, 0 without one.
bool ParseCoefficientInt(std::string_view text, int& value);
double ParseCoefficientReal(std::string_view text);

} // namespace zembrik
