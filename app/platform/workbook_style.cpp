/*
 * Checks alignment numbers before they become enum values, and gives each distinct cell look one
 * id: its position in styles_, which ids_ finds again for an equal look. Nothing is removed, so
 * ids stay good.
 */
#include "platform/workbook_style.h"

#include <functional>

namespace zembrik {

std::optional<HorizontalAlignment> horizontalAlignmentFrom(int value)
{
    switch (value) {
    case static_cast<int>(HorizontalAlignment::General):
    case static_cast<int>(HorizontalAlignment::Left):
    case static_cast<int>(HorizontalAlignment::Center):
    case static_cast<int>(HorizontalAlignment::Right):
        return static_cast<HorizontalAlignment>(value);
    default:
        return std::nullopt;
    }
}

std::optional<VerticalAlignment> verticalAlignmentFrom(int value)
{
    switch (value) {
    case static_cast<int>(VerticalAlignment::Top):
    case static_cast<int>(VerticalAlignment::Center):
    case static_cast<int>(VerticalAlignment::Bottom):
        return static_cast<VerticalAlignment>(value);
    default:
        return std::nullopt;
    }
}

std::size_t StyleTable::Hash::operator()(const CellStyle& s) const
{
    std::size_t h = std::hash<std::string>()(s.fontName);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<double>()(s.fontSize));
    mix(s.fontColor);
    mix(static_cast<std::size_t>(s.bold) | static_cast<std::size_t>(s.italic) << 1 |
        static_cast<std::size_t>(s.border) << 2 | static_cast<std::size_t>(s.wrap) << 3 |
        static_cast<std::size_t>(s.shrinkToFit) << 4 | static_cast<std::size_t>(s.fill.has_value()) << 5);
    // No fill and a black fill both mix 0 here; bit 5 of the flags above tells them apart.
    mix(s.fill.value_or(0));
    mix(std::hash<std::string>()(s.numberFormat));
    // Adding 10000 brings the negative constants back to small positive numbers: Left, -4131,
    // becomes 5869.
    mix(static_cast<std::size_t>(static_cast<int>(s.horizontal)) + 10000);
    mix(static_cast<std::size_t>(static_cast<int>(s.vertical)) + 10000);
    return h;
}

// The default look goes in first so that it gets id 0, the value of kDefaultStyle.
StyleTable::StyleTable() { intern(CellStyle{}); }

StyleId StyleTable::intern(const CellStyle& style)
{
    auto it = ids_.find(style);
    if (it != ids_.end()) return it->second;
    // Read before the push, so the id is the new look's index.
    auto id = static_cast<StyleId>(styles_.size());
    styles_.push_back(style);
    ids_.emplace(style, id);
    return id;
}

} // namespace zembrik
