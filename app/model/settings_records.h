#pragma once
// The reading adjustments and report options (handed to the engine as one
// record of 29 ints, in this order) and the login dialog's remembered values.

#include "model/wtext.h"

#include <zembrik/zembrik_web_engine.h>

#include <cstdint>

namespace zembrik {

// The engine's settings record; the program keeps its own copy and hands it
// over by value.
using AdjustmentInfo = ::ADJUSTMENT_INFO;
static_assert(sizeof(AdjustmentInfo) == 29 * sizeof(std::int32_t));

inline constexpr std::int32_t kDeveloperDebugMode = 9641;

struct UserSettingsRecord {
    std::int32_t defaultTopicListItem = 0;
    std::int32_t RememberSettings = 0;
    std::int32_t UpdateDataFromInternet = 0;
    WText<100> username;
    WText<100> password;
    WText<10> DefaultLanguage;
};

// The program's two settings records; zero until a file or the defaults
// fill them.
extern AdjustmentInfo Adjustments;
extern UserSettingsRecord UserSettings;

// Values put in place when Adjustments.xml is missing (UseMySchoolInfo
// untouched).
void SetDefaultAdjustments(AdjustmentInfo& adjustments);
// The same for ScannerAdjustments.xml (the two form deltas untouched).
void SetDefaultScannerAdjustments(AdjustmentInfo& adjustments);

} // namespace zembrik
