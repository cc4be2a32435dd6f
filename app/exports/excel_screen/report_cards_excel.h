#pragma once
// The student report cards on screen (kind 3) as a workbook: per student a
// sheet with the title rows and the card (key and marks in banded blocks,
// item breakdown, success order, chart), and a sheet of its own for each
// subsection or topic result. The export writes each sheet to the file as
// the next begins and lets it go, so it holds one pupil's sheets, not all;
// the file is packed once, at the end: rewriting the workbook every few
// cards (as a workbook that had to be freed and reloaded to save memory once
// did) made the export's time grow with the square of the cards.

#include "exports/excel_screen/excel_export_frame.h"

namespace zembrik {

// The card bands (0xRRGGBB).
inline constexpr std::uint32_t kCardHeadingBand = 0xFFFFD2;
inline constexpr std::uint32_t kCardOddBand = 0xFFFFFF;
inline constexpr std::uint32_t kCardEvenBand = 0xC0C0C0;
// The chart picture's width: 145 mm in points.
inline constexpr double kCardChartWidthPoints = 145.0 / (25.4 / 72.0);

// Writes the frames into the run's workbook (no file, unless the run
// writes its sheets as they are added).
void WriteStudentReports(ExcelRun& run, const std::vector<const FrameModel*>& frames);

ExcelExportOutcome ExportStudentReportToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);

} // namespace zembrik
