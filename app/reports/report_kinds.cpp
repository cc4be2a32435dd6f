#include "reports/report_kinds.h"

namespace zembrik {

ReportKindTable EmptyReportKindTable()
{
    // The catalogue's names; a page opened from a row (a card, a list) is
    // named as that row, the combined choice pages and card as their report.
    static constexpr int kTitles[kReportKinds] = {-1, 0,  2,  8,  10, 14, 4, 6,  20, 22, 16, 12, 18, -1,
                                                  24, 28, 26, 30, 30, 32, 8, 34, 38, 40, 42, 44, 46, 46};
    ReportKindTable t{};
    for (int k = 0; k < kReportKinds; ++k) t[static_cast<std::size_t>(k)].title = kTitles[k];
    return t;
}

const ReportKindEntry* KindEntry(const ReportKindTable& table, int kind)
{
    if (kind < 0 || kind >= kReportKinds) return nullptr;
    return &table[static_cast<std::size_t>(kind)];
}

} // namespace zembrik
