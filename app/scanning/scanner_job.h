#pragma once
// One run of the engine's whole-file scanner job, on whatever thread calls
// it, with the parsed fields of a good read taken right after it, while no
// other call can reach the scanner engine.

#include "scanning/scanner_sheet_store.h"

#include <filesystem>
#include <string>

namespace zembrik {

struct ScannerJobInput {
    std::filesystem::path image;
    // Copies of the record's paths taken when the job was made.
    std::filesystem::path resultLog, correctionLog;
    int sheetCounter = 0;
    bool preview = false;
    bool perspective = true;
};

struct ScannerJobOutput {
    int code = 8;
    // The job's first result text; empty unless the code is 0.
    std::string text;
    // The picture to show (UTF-8); kept only with code 0.
    std::string shownImage;
    ScannerParsedRead read;
    int sheetCounter = 0;
};

// Paths cross as UTF-8.
ScannerJobOutput RunScannerJob(const ScannerJobInput& input);

} // namespace zembrik
