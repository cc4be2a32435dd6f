#pragma once
// The four-test national score list in a PDF: the averages heading and its
// rows make one table, the students' heading and its rows another. The
// four-test list (kind 19, and kinds 4, 11 and 14 on such exams) writes all
// twenty score columns in small type and leaves the sizes as it set them;
// the institution full report (kind 15) writes the six score types, the
// four tests and the total, and gives the sizes back after each frame.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

// A namespace of their own: the class full report's tables of the same names
// would otherwise stand in for these at link time.
namespace combined_pdf {

void AddYgsAveragesCaption(const FrameModel& frame, PdfExportState& state); // TYGSFooterFrame
void AddYgsAveragesRow(const FrameModel& frame, PdfExportState& state);     // TYGSAvrgFrame
void AddYgsStudentCaption(const FrameModel& frame, PdfExportState& state);  // TYGSHeaderFrame
void AddYgsStudentRow(const FrameModel& frame, PdfExportState& state);      // TYGSFrame

} // namespace combined_pdf

// The score columns' item stems in list order ("YGS_1" ... "Sect_0").
std::vector<std::string> YgsColumnStems(bool allTwenty);

} // namespace zembrik
