#pragma once
// A combined report card (four-test exam with its companions, or the two
// newer national exams) in a PDF: the breakdown, the rankings and the exam
// history, each grid copied cell by cell under its label's caption into
// the section the card's header opened.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

// TShowResultsSectionedCombinedFrm, TShowResultsSectionedCombinedTYTAYTFrm
void AddCombinedCard(const FrameModel& frame, PdfExportState& state);

} // namespace zembrik
