#pragma once
// The request PDFs in the kind table: a queued request of kind 3, 11 or 16
// that carries the PDF flag writes its files instead of showing a page.

#include "exports/pdf_request/request_pdf_run.h"

namespace zembrik {

class ReportsController;
struct ReportsHost;

// The builders' view of the window now.
RequestPdfContext RequestPdfContextOf(const ReportsController& controller, const ReportsHost& host);

// Sets `buildPdf` of kinds 3, 11 and 16.
void RegisterRequestPdfs(ReportsController& controller, const ReportsHost& host);

} // namespace zembrik
