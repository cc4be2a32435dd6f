#pragma once
// The look of one cell in a workbook, and the table that gives each distinct
// look a small number so cells can share it.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zembrik {

// The spreadsheet alignment constants callers pass on.
enum class HorizontalAlignment : int { General = 1, Left = -4131, Center = -4108, Right = -4152 };
enum class VerticalAlignment : int { Top = -4160, Center = -4108, Bottom = -4107 };

// Whether `value` is one of the constants above; anything else is ignored.
std::optional<HorizontalAlignment> horizontalAlignmentFrom(int value);
std::optional<VerticalAlignment> verticalAlignmentFrom(int value);

inline constexpr char kDefaultFontName[] = "Calibri";
inline constexpr double kDefaultFontSize = 11.0;

struct CellStyle {
    std::string fontName = kDefaultFontName; // UTF-8
    double fontSize = kDefaultFontSize;
    std::uint32_t fontColor = 0; // 0xRRGGBB
    bool bold = false;
    bool italic = false;
    std::optional<std::uint32_t> fill; // 0xRRGGBB
    bool border = false;               // thin, continuous, on all four edges
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Bottom;
    bool wrap = false;
    bool shrinkToFit = false;
    // The spreadsheet's number format of the cell ("0.000"); general when empty.
    std::string numberFormat;

    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

using StyleId = std::uint32_t;
inline constexpr StyleId kDefaultStyle = 0;

class StyleTable {
public:
    StyleTable();

    StyleId intern(const CellStyle& style);
    const CellStyle& style(StyleId id) const { return styles_[id]; }
    std::size_t size() const { return styles_.size(); }

private:
    struct Hash {
        std::size_t operator()(const CellStyle& s) const;
    };
    std::vector<CellStyle> styles_;
    std::unordered_map<CellStyle, StyleId, Hash> ids_;
};

} // namespace zembrik
