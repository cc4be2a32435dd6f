#include "sheet_fixtures.h"

#include "model/utf.h"

#include <algorithm>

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
        g = &frame.grids.back();
    }
    g->cell(col, row).text = std::move(text);
}

SheetExport ExportInto(Workbook& book, bool withSheet)
{
    SheetExport x;
    x.book = &book;
    if (withSheet) x.sheet = &book.addWorksheet();
    return x;
}

std::u16string TextAt(const Worksheet& sheet, int row, int col)
{
    const CellValue v = sheet.value(row, col);
    if (const auto* s = std::get_if<std::string>(&v)) return Utf8ToUtf16(*s);
    return {};
}

bool IsEmpty(const Worksheet& sheet, int row, int col)
{
    return std::holds_alternative<std::monostate>(sheet.value(row, col));
}

std::optional<std::int32_t> IntAt(const Worksheet& sheet, int row, int col)
{
    const CellValue v = sheet.value(row, col);
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    return std::nullopt;
}

std::optional<double> RealAt(const Worksheet& sheet, int row, int col)
{
    const CellValue v = sheet.value(row, col);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}

bool Merged(const Worksheet& sheet, int r1, int c1, int r2, int c2)
{
    const CellArea want{r1, c1, r2, c2};
    const auto& m = sheet.merges();
    return std::find(m.begin(), m.end(), want) != m.end();
}

} // namespace zembrik::test
