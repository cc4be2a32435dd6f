#pragma once
// The item analysis of each question (TItemsFrame) in a PDF: two questions
// side by side, each its title, its answer gauges as a picture and its
// choice table, six questions on the first page and eight on later ones.
// The question detail (TTextItemFrm) as one table per question title.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddItemPairColumn(const FrameModel& frame, PdfExportState& state); // TItemsFrame

// The title block, after which the lines start a new table.
void AddDetailTitleBlock(const FrameModel& frame, PdfExportState& state);
void AddQuestionDetailLine(const FrameModel& frame, PdfExportState& state); // TTextItemFrm

} // namespace zembrik
