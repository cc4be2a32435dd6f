#pragma once
// A folder of filled-in scans (or camera frames) with their ground truth, for the reading tests
// and the demo: every picture from one seed, a CSV of what each file holds and whether the reader
// must read or reject it, a few files that are no sheets at all, and the same sheets as lines of
// an optical reader's text file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zembrik::sheetgen {

struct FolderRequest {
    int count = 10; // filled-in sheets
    std::uint64_t seed = 1;
    int card = 0;       // 0: scanner sheets; otherwise the camera card's code
    int stripModel = 0; // scanner sheets of a school model ('D', '@', ':', '<'): its row marks too
    int questions = 0;  // 0: all the sheet holds
    int rejects = 2;    // sheets the reader must reject (files too small, pictures of nothing)
    int schoolId = 1;
    int instanceId = 1;
    double dpi = 0;     // scanner sheets: 0 picks 150 or 200 dpi per sheet
    bool jpeg = false;  // every scanner sheet as JPEG, as a scan folder holds them
    int withoutQr = 0;  // every n-th scanner sheet carries no QR code: its code comes from the marks
    int repeatCode = 0; // every n-th sheet repeats the previous sheet's student and session: the same code
};

struct TruthRow {
    std::string file;
    int formType = 0;
    char booklet = 0;
    std::string student;
    int session = 0;
    std::string answers;
    bool readable = true;
    std::string why;  // for a must-be-rejected file
    std::string code; // the QR code's text, empty without one
};

// File name of a sheet from its fields: only digits and letters of the fields survive, so that
// nothing becomes a path outside the folder.
std::string cleanFileStem(const std::string& text);

// The ground truth of a request, without writing anything.
std::vector<TruthRow> folderTruth(const FolderRequest& request);

// Writes the pictures, "truth.csv" and "optic.txt"; returns the paths written. Throws
// std::invalid_argument for a bad request and std::runtime_error when a file cannot be written.
std::vector<std::filesystem::path> writeScanFolder(const std::filesystem::path& folder, const FolderRequest& request);

// The CSV text of a truth table, and the optical-reader line of a readable scanner sheet:
// school id (6), exam instance (6), form id (2), student number (4), part ' ', booklet letter,
// then the answers in fields of 20 characters per section of 20 questions, ' ' for a blank.
std::string truthCsv(const std::vector<TruthRow>& rows);
std::string opticalLine(const TruthRow& row, int schoolId, int instanceId);

} // namespace zembrik::sheetgen
