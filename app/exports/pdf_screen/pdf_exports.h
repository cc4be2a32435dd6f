#pragma once
// The PDF button's exporters: one per report kind whose frames this folder
// converts, registered with the Reports tab's kind table.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

class ReportsController;
struct ReportsHost;

// The exporter of a kind; null for a kind exported elsewhere or not at all.
const PdfExporter* ReportPdfExporter(int kind);

// Sets `exportPdf` of every kind that ReportPdfExporter knows.
void RegisterPdfExports(ReportsController& controller, const ReportsHost& host);

} // namespace zembrik
