#pragma once
// The topic and subsection detail reports in a PDF: the node's title, the
// groups' table and the students' table, each after an empty line in the
// section of the report's title, the success gauges as pictures cut from
// the painted rows.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddDetailTitle(const FrameModel& frame, PdfExportState& state);          // TTextItemFrm
void AddDetailGroupCaption(const FrameModel& frame, PdfExportState& state);   // TTopicItemDetailHeaderFrame
void AddDetailGroupRow(const FrameModel& frame, PdfExportState& state);       // TTopicItemDetailFrame
void AddDetailStudentCaption(const FrameModel& frame, PdfExportState& state); // TTopicDetailHeaderFrame
void AddDetailStudentRow(const FrameModel& frame, PdfExportState& state);     // TTopicDetailFrame

} // namespace zembrik
