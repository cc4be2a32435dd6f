#pragma once
// DebugMode's developer value (9641) widens rights and switches on test
// behaviour. It counts only in a build made with the developer option
// (CMake ZEMBRIK_DEVELOPER_OPTION, off by default); the settings file keeps
// the value either way. Every test of the value goes through here.

#include "model/settings_records.h"

#include <cstdint>

namespace zembrik {

// True in a build with the developer option.
bool DeveloperBuild();

// The rule itself, for both kinds of build.
constexpr bool DeveloperModeGranted(std::int32_t debugMode, bool developerBuild)
{
    return developerBuild && debugMode == kDeveloperDebugMode;
}

bool DeveloperModeActive(const AdjustmentInfo& adjustments);
// The program's own Adjustments.
bool DeveloperModeActive();

} // namespace zembrik
