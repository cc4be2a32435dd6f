/*
 * Supplies scoring with the time, from the set clock or else the system's, and with coefficient
 * tables, falling back to one shared empty set.
 */
#include "scoring/scoring_context.h"

#include <chrono>

namespace zembrik {

std::int64_t ScoringContext::now() const
{
    if (clock) return clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const CoefficientTables& ScoringContext::coefficients() const
{
    static const CoefficientTables kEmpty;
    return tables != nullptr ? *tables : kEmpty;
}

} // namespace zembrik
