#pragma once
// The class and school item analyses in a PDF: each block of up to 25
// questions becomes a caption table and a question table whose header row
// holds the question numbers and key letters and whose rows copy the
// students' answer cells with their colours. In the class full report the
// question cells and the names link to the difficulty rows and the cards.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddItemBlockCaption(const FrameModel& frame, PdfExportState& state); // TClassTextFrame, TSchoolTextFrame
void AddItemStudentRow(const FrameModel& frame, PdfExportState& state);   // TClassItemsFrame2, TSchoolItemsFrame2

// The anchors that join a question's item analysis column and its
// difficulty row in the bundle; `number` runs over the whole exam from 1.
std::string ItemColumnAnchor(int number);
std::string DifficultyRowAnchor(int number);

} // namespace zembrik
