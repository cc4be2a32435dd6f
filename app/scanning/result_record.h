#pragma once
// The result record of scanner reading: two text files in the scan folder,
// named by the moment the record started, into which the scanner job writes
// one line per sheet.

#include <ctime>
#include <filesystem>

namespace zembrik {

struct ResultRecordPaths {
    std::filesystem::path result;     // "TaramaSonucu_YYYYMMDDhhmmss.txt"
    std::filesystem::path correction; // "TaramaSonucu_düzeltilmeli_YYYYMMDDhhmmss.txt"
};

ResultRecordPaths ResultRecordNames(const std::filesystem::path& scanFolder, const std::tm& started);

// The names of a new record: those of ResultRecordNames, or, when a record
// of that second exists already, the same with "_2", "_3" ... after the time.
ResultRecordPaths NewResultRecordNames(const std::filesystem::path& scanFolder, const std::tm& started);

// Creates the result file empty. A file of that name (a record restarted
// within the same second) keeps its lines. False when it cannot be written.
bool CreateResultRecord(const ResultRecordPaths& paths);

} // namespace zembrik
