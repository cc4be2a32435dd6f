#include "exports/common/sheet_cells.h"

#include <utility>

namespace zembrik {

std::uint32_t SheetColour(FrameColor c)
{
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

std::u16string CaptionOf(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i != nullptr ? i->caption : std::u16string();
}

std::u16string ComboText(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    if (i == nullptr || i->itemIndex < 0 || i->itemIndex >= static_cast<int>(i->items.size())) return {};
    return i->items[static_cast<std::size_t>(i->itemIndex)];
}

std::u16string ShownText(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    if (i == nullptr) return {};
    if (i->type == ControlType::ComboBox && i->itemIndex >= 0 && i->itemIndex < static_cast<int>(i->items.size()))
        return i->items[static_cast<std::size_t>(i->itemIndex)];
    return i->caption;
}

FrameColor ItemColour(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i != nullptr ? i->color : colours::kBlack;
}

std::uint32_t ItemSheetColour(const FrameModel& frame, std::string_view item)
{
    return SheetColour(ItemColour(frame, item));
}

void SetUpSheetFont(Worksheet& sheet, double size, double rowHeight)
{
    sheet.allCells().setFontName(u"Verdana").setFontSize(size).setFontColor(0).setRowHeight(rowHeight);
}

void SetMargins(Worksheet& sheet, const SheetMargins& m)
{
    PageMargins& p = sheet.margins();
    if (m.left) p.left = *m.left;
    if (m.top) p.top = *m.top;
    if (m.right) p.right = *m.right;
    if (m.bottom) p.bottom = *m.bottom;
}

std::optional<std::size_t> PictureAt(Worksheet& sheet, int row, int col, const QImage& image)
{
    sheet.cell(row, col).select();
    if (image.isNull()) return std::nullopt;
    return sheet.addPicture(image, true);
}

} // namespace zembrik
