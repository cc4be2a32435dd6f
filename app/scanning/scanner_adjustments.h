#pragma once
// The scanner side of the reading adjustments: the two track bars pass
// through the scanner engine's own values (get, change one field, set);
// the save writes ScannerAdjustments.xml and hands the program's copy over;
// the reset puts fixed values back. Engine calls go through `withEngine`,
// which holds them while a scanner job runs.

#include "model/settings_records.h"

#include <functional>
#include <string>

namespace zembrik {

struct ScannerAdjustmentHost {
    AdjustmentInfo* values = nullptr;
    // The scanner engine's settings; null: the engine library's.
    std::function<AdjustmentInfo()> getEngine;
    std::function<void(const AdjustmentInfo&)> setEngine;
    // Runs an engine call now or after the running job; null: now.
    std::function<void(std::function<void()>)> withEngine;
    // Writes the settings file (with the scan folder); true when written.
    std::function<bool(const AdjustmentInfo&)> save;
};

class ScannerAdjustments {
public:
    explicit ScannerAdjustments(ScannerAdjustmentHost host);

    bool saveEnabled = false;
    // "(%d)" of the brightness bar.
    std::string brightnessLabel;

    void MinimumScannerDeltaChange(int position);
    void ScannerKValBarChange(int position);
    // False when the file could not be written (the button stays enabled).
    bool SaveScannerAdjustBtnClick();
    // The bars then show ScannerBrightRulerPos and ScannerKValue.
    bool ResetAdjScannerBtnClick();

private:
    void Engine(std::function<void()> call);
    void Change(int position, std::int32_t AdjustmentInfo::*field);

    ScannerAdjustmentHost host_;
};

} // namespace zembrik
