#pragma once
// The full report of a school on screen (kind 12) as one workbook: a sheet
// per section title block (score list, exam statistics, question
// difficulty, each class's answer list), a sheet per student card and per
// result tree or class comparison. Each frame goes to the writer its report
// of its own uses; only the section title blocks are laid out for this
// report, by the kind of section they head.
//
// The workbook is saved once, whole, at the end (a run cancelled or failed
// half way leaves no file).

#include "exports/excel_screen/excel_export_frame.h"

namespace zembrik {

// Writes the frames into the run's workbook (no file).
void WriteSchoolBundle(ExcelRun& run, const std::vector<const FrameModel*>& frames);

ExcelExportOutcome ExportSchoolBundleToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);

} // namespace zembrik
