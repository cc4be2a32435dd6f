#pragma once
// The class and school item analyses in a PDF: each block of up to 25
// questions becomes a caption table and a question table whose header row
// holds the question numbers and key letters and whose rows copy the
// students' answer cells with their colours. In the class full report the
// question cells and the names link to the difficulty rows and the cards.
// Where a block's questions do not fit beside the student columns at the
// readable size, both tables are cut into column bands, each led by the
// student columns.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddItemBlockCaption(const FrameModel& frame, PdfExportState& state); // TClassTextFrame, TSchoolTextFrame
void AddItemStudentRow(const FrameModel& frame, PdfExportState& state);   // TClassItemsFrame2, TSchoolItemsFrame2

// An answer block's tables, one a column band: the caption (the student
// columns' captions, then `caption` over the band's questions) and the
// question table (the student columns, then one a question of the band).
struct ItemBandTables {
    std::shared_ptr<pdf::RenderTable> caption, questions;
};
// The bands of a block of `questions` questions whose student columns take
// `keysMm`; each band's questions table has `keysMm.size()` columns before its
// questions. `state.listBands` holds the question tables, the first of them
// `state.listTable`.
std::vector<ItemBandTables> OpenItemBands(PdfExportState& state, const std::vector<double>& keysMm, int questions,
                                          pdf::Padding captionPadding);
// The cell of a block's question `index` (from 0) in row `row` of its band;
// PdfExportError when no block is open or the block has no such question.
pdf::RenderCell& ItemCell(const PdfExportState& state, int keyColumns, int index, int row);
// The open block's questions over all its bands.
int ItemColumns(const PdfExportState& state, int keyColumns);
// A pupil's marks into row `row` of the open block, boxed on their colours.
void AddItemMarks(const FrameModel& frame, PdfExportState& state, int keyColumns, int row);

// The anchors that join a question's item analysis column and its
// difficulty row in the bundle; `number` runs over the whole exam from 1.
std::string ItemColumnAnchor(int number);
std::string DifficultyRowAnchor(int number);

} // namespace zembrik
