#pragma once
// The writers of the frame classes that the combined and comparison
// exports meet, each appending its rows at the context's row cursor or
// opening a worksheet of its own.

#include "exports/excel_combined/excel_export_context.h"

namespace zembrik::combined_excel {

// The six title block layouts, one per exporter.
enum class TitleVariant { YgsScores, CombinedCards, ExamSummary, Comparison, TopicDetail, TytAyt };

void WriteTitleBlock(ExcelExportContext& ctx, const FrameModel& frame, TitleVariant variant);

// The four-test national score list.
void WriteYgsFooterFrame(ExcelExportContext& ctx, const FrameModel& frame);
void WriteYgsAvrgFrame(ExcelExportContext& ctx, const FrameModel& frame);
void WriteYgsHeaderFrame(ExcelExportContext& ctx, const FrameModel& frame);
void WriteYgsFrame(ExcelExportContext& ctx, const FrameModel& frame);

// School and coordinator comparisons; class against school. `finish` lays
// out the worksheet that was current before the new one.
void WriteComparisonFrameSheet(ExcelExportContext& ctx, const FrameModel& frame, bool finish);
void WriteClassSchoolFrameSheet(ExcelExportContext& ctx, const FrameModel& frame, bool finish);

// The report card over combined exams (both variants).
void WriteCombinedCard(ExcelExportContext& ctx, const FrameModel& frame);

// The multi-exam summary.
void WriteExamSummaryHeaderFrame(ExcelExportContext& ctx, const FrameModel& frame);
void WriteExamSummaryFrame(ExcelExportContext& ctx, const FrameModel& frame);

// The topic detail pages.
int TopicDetailLastColumn(const std::vector<const FrameModel*>& frames);
void WriteTextItemFrame(ExcelExportContext& ctx, const FrameModel& frame);
void WriteTopicDetailHeader(ExcelExportContext& ctx, const FrameModel& frame);
void WriteTopicDetailRow(ExcelExportContext& ctx, const FrameModel& frame);

// The combined TYT/AYT report.
void WriteTytAytFooterFrame(ExcelExportContext& ctx, const FrameModel& frame);
void WriteTytAytAvrgFrame(ExcelExportContext& ctx, const FrameModel& frame);
void WriteTytAytHeaderFrame(ExcelExportContext& ctx, const FrameModel& frame);
void WriteTytAytFrame(ExcelExportContext& ctx, const FrameModel& frame);

} // namespace zembrik::combined_excel
