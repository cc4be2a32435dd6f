#pragma once
// The reading adjustments and report options (handed to the engine as one
// record of 29 ints, in this order) and the login dialog's remembered values.

#include "model/wtext.h"

#include <cstdint>

namespace zembrik {

struct AdjustmentInfo {
    std::int32_t BrightRulerPosBase = 0;
    std::int32_t BrightRulerPos = 0;
    std::int32_t SuccReadCount = 0;
    std::int32_t DupDifference = 0;
    std::int32_t MinThMultPos = 0;
    std::int32_t ScannerBrightRulerPos = 0;
    std::int32_t ScannerBrightRulerPosBase = 0;
    std::int32_t ScannerDupDifference = 0;
    std::int32_t ScannerKValue = 0;
    std::int32_t AllowMaxStudentSent = 0;
    std::int32_t EmptyStdDevTh = 0;
    std::int32_t MaxInitialPlotCount = 0;
    std::int32_t DebugMode = 0;
    std::int32_t AllowPercentageNets = 0;
    std::int32_t UseMySchoolInfo = 0;
    std::int32_t topicTreeShowLevelStudents = 0;
    std::int32_t topicTreeShowLevelOthers = 0;
    std::int32_t subsectTreeShowLevelStudents = 0;
    std::int32_t subsectTreeShowLevelOthers = 0;
    std::int32_t showSubsects = 0;
    std::int32_t showStudentOrders = 0;
    std::int32_t showClassSchoolSuccess = 0;
    std::int32_t showGraphics = 0;
    std::int32_t showSubjectAnalysis = 0;
    std::int32_t orderCalcMethod = 0;
    std::int32_t scannerFileK = 0;
    std::int32_t formsEconoXDelta = 0;
    std::int32_t formsEconoYDelta = 0;
    std::int32_t OpenEndedKVal = 0;
};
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
