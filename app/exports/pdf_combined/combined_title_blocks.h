#pragma once
// The title frames of the combined, comparison, detail and full reports in
// a PDF. Each opens the next document section, so it starts a page, in one
// of three ways: a title table that repeats on every page of its section
// (the institution full report and the combined reports' own titles), a
// report card's head that the combined score lists link to, or a title in
// the document header, which every page repeats, over an information table
// in the block's own section.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

// TReportsHdrFrm of kind 15, TCombinedYGSLYSReportsHdrFrm (kinds 18, 21)
// and TCombinedTYTAYTReportsHdrFrm (kind 26): leaves the title table in
// `sectionLayout`, its next free row in `layoutRow`.
void AddTitleTableBlock(const FrameModel& frame, PdfExportState& state);
// TStReportsHdrFrm of kinds 18 and 26.
void AddCardTitleBlock(const FrameModel& frame, PdfExportState& state);
// TReportsHdrFrm of kinds 19 (and the four-test lists of 4, 11, 14), 22,
// 23 and 24; TStReportsHdrFrm of kind 20.
void AddHeaderTitleBlock(const FrameModel& frame, PdfExportState& state);

// The destinations that join a student's list row and report card.
std::string CardAnchor(int studentId);    // "grade_report_<id>"
std::string ListRowAnchor(int studentId); // "school_report_<id>"

} // namespace zembrik
