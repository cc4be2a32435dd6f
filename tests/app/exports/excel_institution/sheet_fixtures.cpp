/*
 * Builds the frames the writer tests feed in and the export state they write through. Tests make a
 * frame first, then fill its grids cell by cell, and the state only points at the caller's
 * workbook, which must outlive it.
 */
#include "sheet_fixtures.h"

namespace zembrik::test {

FrameModel MakeFrame(const char* cls, std::initializer_list<Caption> captions)
{
    FrameModel f;
    f.className = cls;
    f.w = 700;
    f.h = 40;
    for (const Caption& c : captions) {
        FrameItem i;
        i.name = c.first;
        i.caption = c.second;
        f.add(std::move(i));
    }
    return f;
}

FrameItem Named(std::string name, std::u16string caption)
{
    FrameItem i;
    i.name = std::move(name);
    i.caption = std::move(caption);
    return i;
}

FrameItem Placed(std::string name, int x, int y, int w, int h)
{
    FrameItem i;
    i.name = std::move(name);
    i.x = x;
    i.y = y;
    i.w = w;
    i.h = h;
    return i;
}

void SetCell(FrameModel& frame, const char* grid, int col, int row, std::u16string text)
{
    GridModel* g = frame.grid(grid);
    if (g == nullptr) {
        GridModel fresh;
        fresh.name = grid;
        frame.grids.push_back(std::move(fresh));
        // The move has emptied the local grid, so the text must go to the stored one.
        g = &frame.grids.back();
    }
    g->cell(col, row).text = std::move(text);
}

SheetExport ExportInto(Workbook& book, bool withSheet)
{
    SheetExport x;
    x.book = &book;
    // Without this the export has no sheet until a section title adds one.
    if (withSheet) x.sheet = &book.addWorksheet();
    return x;
}

} // namespace zembrik::test
