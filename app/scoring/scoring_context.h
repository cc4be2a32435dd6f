#pragma once
// What an evaluation needs from the program around it: the roster lists,
// the coefficient tables, the text of the default section's name, the rank
// method and a clock that tests can set.

#include "model/list_registry.h"
#include "scoring/coefficient_tables.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zembrik {

struct ScoringContext {
    const ListRegistry* lists = nullptr;
    // Kinds 1, 8 and the national kinds read these; none: no rows.
    const CoefficientTables* tables = nullptr;
    // The text a section made for an exam without sections is named after
    // ("<text> 1").
    std::u16string defaultSectionText;
    // The orderCalcMethod setting: 1 dense ranks, else competition ranks.
    int orderCalcMethod = 0;
    // Seconds since 1970; the system clock when empty.
    std::function<std::int64_t()> clock;

    std::int64_t now() const;
    const CoefficientTables& coefficients() const;
};

} // namespace zembrik
