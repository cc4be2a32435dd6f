#pragma once
// The score lists on screen as workbooks. The class list (kind 4): per class
// a sheet with the title rows, the statistics rows and the student rows, and
// a sheet of its own for each class-against-school subsection or topic tree.
// The school list (kind 11) shares the row writers.

#include "exports/excel_screen/excel_export_frame.h"

namespace zembrik {

// The lesson columns of the score grids: the exam's sections plus all their
// subsections (0 without an exam).
int ScoreLessonCount(const Exam* exam);

// The score-list frame writers, shared by every score list: each writes its
// frame from run.row down and leaves run.row below it. `lessons` is the
// exam's sections plus subsections; the bold and wrapped bands reach
// run.lastColumn. The averages block (heading and averages rows) has fixed
// columns: titles 1-4, participants 5, score 6-7, lessons from 8; the column
// heading and the student rows follow the shown school and class columns.
void WriteScoresFooterFrame(ExcelRun& run, const FrameModel& frame, int lessons);
void WriteScoresAvrgFrame(ExcelRun& run, const FrameModel& frame, int lessons);
void WriteScoresHeaderFrame(ExcelRun& run, const FrameModel& frame, int lessons);
void WriteScoresFrame(ExcelRun& run, const FrameModel& frame, int lessons);
// The writer of the frame's class among these four; false, writing nothing,
// for a frame of another class.
bool WriteScoreRowsFrame(ExcelRun& run, const FrameModel& frame, int lessons);

// Writes the frames into the run's workbook (no file).
void WriteClassScores(ExcelRun& run, const std::vector<const FrameModel*>& frames);

// The class-against-school tree frames' sheet, shared with other lists.
void WriteClassSchoolTreeSheet(ExcelRun& run, const FrameModel& frame);

ExcelExportOutcome ExportClassScoresToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);

// The school score list (kind 11): a sheet per school with its section
// title block and score-list rows, and a sheet per class comparison frame.
void WriteSchoolScores(ExcelRun& run, const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportSchoolScoresToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);

// The coordinator score list (kind 14): the school list's writers with three
// more columns (school and class beside each student) and the comparison
// frames across schools.
void WriteCoordScores(ExcelRun& run, const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportCoordScoresToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);

} // namespace zembrik
