#pragma once
// The SMS list on the page (kind 25) in a PDF: per school its name and its
// list as a table on A4 landscape, the titles repeated on each page.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddSMSListTable(const FrameModel& frame, PdfExportState& state); // TSMSListFrame

// The exporter of the SMS list page ("NoForm", "ReportItems", 44).
const PdfExporter& SMSListPdfExporter();

// Whether the page's lists hold a student row.
bool SMSListHasRows(const std::vector<const FrameModel*>& frames);

} // namespace zembrik
