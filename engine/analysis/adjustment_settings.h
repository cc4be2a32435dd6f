#pragma once
// The reading settings of an engine: the 29 ints the program edits, the
// scanned-images folder and the scanner factor derived from them.

#include "analysis/engine_log.h"
#include "analysis/engine_records.h"

#include <string>

namespace zembrik::engine {

// The values the program puts in place when its settings files are missing.
ADJUSTMENT_INFO defaultAdjustmentInfo();

class AdjustmentSettings {
public:
    // Defaults only; readFiles() fills in what the files hold.
    AdjustmentSettings();

    // Reads `folder`/ScannerAdjustments.xml and `folder`/Adjustments.xml,
    // each on its own. A missing file leaves its fields as they were, without
    // a word; one that does not load, or a value that is not a number, does
    // too and is logged.
    // The result is the first file's fault, or ok.
    FileResult readFiles(const std::string& folder = "db");

    ADJUSTMENT_INFO* copyInfo(ADJUSTMENT_INFO* dst) const;
    void setInfo(const ADJUSTMENT_INFO* src);
    double scannerK() const { return scannerK_; }
    const ADJUSTMENT_INFO& info() const { return info_; }
    const std::string& imagesDir() const { return imagesDir_; }

private:
    FileResult readFile(const std::string& path, bool scanner);

    ADJUSTMENT_INFO info_;
    std::string imagesDir_;
    double scannerK_;
};

} // namespace zembrik::engine
