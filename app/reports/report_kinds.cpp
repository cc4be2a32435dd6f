#include "reports/report_kinds.h"

namespace zembrik {

ReportKindTable EmptyReportKindTable()
{
    ReportKindTable t{};
    for (int k : {12, 15, 25}) t[static_cast<std::size_t>(k)].printEnabled = false;
    return t;
}

const ReportKindEntry* KindEntry(const ReportKindTable& table, int kind)
{
    if (kind < 0 || kind >= kReportKinds) return nullptr;
    return &table[static_cast<std::size_t>(kind)];
}

} // namespace zembrik
