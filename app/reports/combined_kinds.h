#pragma once
// Registers the combined national reports (choice pages 17 and 27, lists
// 18 and 26, cards 20) and the multi-exam summary (21) in the kind table,
// with their frames' clicks; keeps the choice tables and the combined
// instance for the whole run.

#include "reports/reports_tab.h"

#include "report_model/combined_reports.h"

namespace zembrik {

class CombinedReports : public QObject {
    Q_OBJECT
public:
    CombinedReports(ReportsController& controller, const ReportsHost& host);

    CombinedState state;
    // Clock of a build (tests fix it).
    std::function<std::uint32_t()> now;

private:
    CombinedInputs inputs() const;
    int showFrames(BuildCall& call, std::vector<FrameModel> frames);
    void wire(ReportFrame* frame);

    ReportsController& controller_;
    ReportsHost host_;
    mutable ScoringContext scoring_;
};

// Creates the combined reports on the controller (owned by it).
CombinedReports* RegisterCombinedReports(ReportsController& controller, const ReportsHost& host);

} // namespace zembrik
