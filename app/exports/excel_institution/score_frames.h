#pragma once
// The score list of a section: the statistics table (its heading and the
// averages rows) on fixed columns, and the student table (its heading and
// one row per student) packed from the first column, leaving out the school
// and class columns that the frames hide.

#include "exports/excel_institution/export_state.h"

namespace zembrik {

void WriteScoresFooter(SheetExport& x, const FrameModel& frame);
void WriteScoresAverages(SheetExport& x, const FrameModel& frame);
void WriteScoresHeader(SheetExport& x, const FrameModel& frame);
void WriteScoresRow(SheetExport& x, const FrameModel& frame);

} // namespace zembrik
