#pragma once
// The report kinds as the timer and the export buttons see them: one entry
// per kind with its builders, file writers and exporters. Later reports add
// their entries; a kind without a builder yet only clears the pending flag.

#include "report_model/report_spine.h"

#include <array>
#include <functional>

namespace zembrik {

class ReportPage;

// What a builder is handed: the page, the request and its exam.
struct BuildCall {
    ReportPage* page = nullptr;
    ReportRequest* request = nullptr;
    ReportTarget target;
    int start = 0; // the vertical position of the first frame
    // The builder refused the request (it asked for a choice first): the
    // request leaves the history, so no later visit repeats the refusal.
    bool refused = false;
};

struct ReportKindEntry {
    // The report's name, ("NoForm", "ReportItems", title); -1 for none.
    int title = -1;
    // Builders: on screen, and to files for the export flags.
    std::function<int(BuildCall&)> build;
    std::function<void(BuildCall&)> buildPdf, buildExcel;
    // Exporters of the report on screen.
    std::function<void()> exportExcel, exportPdf;
};

inline constexpr int kReportKinds = 28;
using ReportKindTable = std::array<ReportKindEntry, kReportKinds>;

// The table with every kind's name and no builders.
ReportKindTable EmptyReportKindTable();

// The kind's entry; null outside 0-27.
const ReportKindEntry* KindEntry(const ReportKindTable& table, int kind);

} // namespace zembrik
