#pragma once
// The PDF button's exporters: one per report kind whose frames this folder
// converts.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

// The exporter of a kind; null for a kind exported elsewhere or not at all.
const PdfExporter* ReportPdfExporter(int kind);

} // namespace zembrik
