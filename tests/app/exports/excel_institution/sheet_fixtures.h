#pragma once
// Small hand-made frames and readers of the sheets they are written into.

#include "app/support/sheet_readback.h"

#include "exports/excel_institution/export_state.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace zembrik::test {

using Caption = std::pair<const char*, std::u16string>;

// A frame of `cls` with one static text per caption.
FrameModel MakeFrame(const char* cls, std::initializer_list<Caption> captions = {});
FrameItem Named(std::string name, std::u16string caption = {});
FrameItem Placed(std::string name, int x, int y, int w, int h);
// Sets grid `name`'s cell (col, row) of the frame, making the grid if needed.
void SetCell(FrameModel& frame, const char* grid, int col, int row, std::u16string text);

// An export into `book` with one sheet already current at row 1.
SheetExport ExportInto(Workbook& book, bool withSheet = true);

} // namespace zembrik::test
