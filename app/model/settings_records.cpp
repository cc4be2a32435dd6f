/*
 * Defines the program's two global settings records and fills an adjustment record with either of
 * two default sets.
 */
#include "model/settings_records.h"

#include "common/adjustment_defaults.h"

namespace zembrik {

AdjustmentInfo Adjustments{};
UserSettingsRecord UserSettings{};

void SetDefaultAdjustments(AdjustmentInfo& a) { SetAdjustmentDefaults(a, AdjustmentFile::Adjustments); }

void SetDefaultScannerAdjustments(AdjustmentInfo& a) { SetAdjustmentDefaults(a, AdjustmentFile::ScannerAdjustments); }

} // namespace zembrik
