#pragma once
// The title block of a report (TReportsHdrFrm) in a PDF: the title and
// score-type lines, and the exam, date, school and class, and teacher, each
// beside its caption. Each block opens the next document section, so it
// starts a page.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

// Single-kind exports: the first block's title lines go into the page
// header, which every page repeats; each block's caption table starts its
// section. The class full report: the block heads a section layout table
// that repeats it on every page of its section, and carries the anchors and
// links that join the bundle's parts.
void AddReportTitleBlock(const FrameModel& frame, PdfExportState& state);

// Padding from millimetres, each side truncated to points.
pdf::Padding MmPadding(double left, double top, double right, double bottom);

// The anchor of a class item analysis in the bundle: its title, a blank and
// the class of "school / class"; empty without a "/".
std::string ClassAnalysisAnchor(std::u16string_view title, std::u16string_view schoolClass);
// The link to it from a class name.
std::string ClassAnalysisLink(std::u16string_view className);

} // namespace zembrik
