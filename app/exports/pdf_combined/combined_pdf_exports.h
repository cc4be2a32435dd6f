#pragma once
// The PDF button's exporters of the institution full report (15), the
// combined reports (18, 20, 21, 26), the four-test national score list
// (19, and 4, 11, 14 on exams scored that way), the comparisons (22) and
// the topic and subsection details (23, 24).

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

struct Exam;

// The exporter of a kind; null for a kind this folder does not export.
// Kinds 4, 11 and 14 give the four-test list's exporter.
const PdfExporter* CombinedPdfExporter(int kind);

// Whether the PDF button of kind 4, 11 or 14 writes the four-test list for
// this exam.
bool ExportsAsYgsList(const Exam* exam);

} // namespace zembrik
