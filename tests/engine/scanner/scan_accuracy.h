#pragma once
// Seeded scans of our answer sheet with mixed degradations, read through
// the scanner engine and judged against what the generator marked: read
// right, rejected, or read wrong.

#include "evaluate/evaluate_scanner_track.h"
#include "sheetgen/scan_request.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zembrik::test {

enum class Outcome { Right, Rejected, Wrong };

struct ScanCase {
    std::string kind; // the degradation the case stands for
    sheetgen::ScanRequest request;
};

// `count` cases from `seed`: clean sheets first (every corner layout, both
// resolutions, with and without a QR code), then single and mixed
// degradations.
std::vector<ScanCase> accuracyCases(int count, std::uint64_t seed, double maxRotation = 2.0);

// `count` noisy scans of our sheet at `dpi` without a QR code, as a school's scanner feeds them:
// grain and JPEG at 90, lying straight or, with `skewed`, turned by up to a degree either way; the
// marks, grain and turn drawn from `seed`.
std::vector<ScanCase> noisyCases(int count, double dpi, std::uint64_t seed, bool skewed = true);

// The spoils that once had the '@' model read wrong, `perSpoil` sheets of each (of the perspective
// three times as many), 150 dpi with the QR code and all 120 questions marked: each corner disc
// left out, the top discs with the frame, the frame alone, a slight perspective. `stripModel` as the generator takes it
// (0: our sheet). The kind names the model and the spoil.
std::vector<ScanCase> modelSpoilCases(int stripModel, int perSpoil, std::uint64_t seed);

// Writes the case's scan into `folder` and reads it; `why` tells what was
// wrong or why it was refused.
Outcome readCase(engine::EvaluateScannerTrack& engine, const std::filesystem::path& folder, const ScanCase& c,
                 int index, std::string& why);

// Sheets that carry, in place of the QR code, a code of another symbology:
// each symbology at each of a few places on the page, turned by each
// quarter, on an upright or upside-down page, dark or light on its field, at
// 150 and 300 dpi. `count` of them picked by `seed` (all when count is 0 or
// more than there are), in the list's order.
std::vector<ScanCase> symbologyCases(int count, std::uint64_t seed);

// What the scanner engine takes from a case's code: its text and whether it
// turned the page over for it.
struct CodeRead {
    std::string text;
    bool upsideDown = false;
};
CodeRead readCode(engine::EvaluateScannerTrack& engine, const std::filesystem::path& folder, const ScanCase& c,
                  int index);

struct Tally {
    int right = 0, rejected = 0, wrong = 0;
};

// Lets files of any size through the engine's size gate (degraded JPEGs of
// a 150-dpi sheet fall below it).
void openSizeGate(engine::EvaluateScannerTrack& engine);

// A working folder for an engine: the layouts and generic templates of
// data/ copied into the current directory.
void prepareWorkFolder(const std::filesystem::path& dataFolder);

} // namespace zembrik::test
