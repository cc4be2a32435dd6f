/*
 * Answers whether developer mode counts, combining the compile-time build option with the
 * DebugMode value of the given settings.
 */
#include "model/developer_mode.h"

namespace zembrik {

bool DeveloperBuild()
{
#ifdef ZEMBRIK_DEVELOPER_OPTION
    return true;
#else
    return false;
#endif
}

bool DeveloperModeActive(const AdjustmentInfo& adjustments)
{
    return DeveloperModeGranted(adjustments.DebugMode, DeveloperBuild());
}

bool DeveloperModeActive() { return DeveloperModeActive(Adjustments); }

} // namespace zembrik
