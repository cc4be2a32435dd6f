#pragma once
// What the layout hands the writer: measured text, the operations of every
// page and the pango context the text was measured with. Internal to the
// PDF layer.

#include "platform/pdf_layout.h"

#include <pango/pangocairo.h>

#include <deque>
#include <map>
#include <unordered_map>
#include <variant>

namespace zembrik::pdf {

struct LineInfo {
    PangoLayoutLine* line = nullptr; // owned by the layout
    double top = 0, height = 0, baseline = 0, x = 0, width = 0;
};

struct LinkSpan {
    int start = 0, end = 0; // byte range in the layout's text
    std::string target;
};

struct TextBox {
    const TextBlock* source = nullptr;
    PangoLayout* layout = nullptr;
    double x = 0; // indent inside the cell
    double width = 0, height = 0;
    std::vector<LineInfo> lines;
    std::vector<LinkSpan> links;
};

struct FillOp {
    double x = 0, y = 0, w = 0, h = 0;
    Rgb color;
};
struct BorderOp {
    double x = 0, y = 0, w = 0, h = 0;
    double left = -1, top = -1, right = -1, bottom = -1; // thickness, or below 0 for none
};
struct TextOp {
    const TextBox* text = nullptr;
    int firstLine = 0, endLine = 0;
    double x = 0, y = 0; // top-left of the fragment's first line box
};
struct ImageOp {
    const RenderImage* image = nullptr;
    double x = 0, y = 0, w = 0, h = 0;
};
struct DrawingOp {
    const Drawing* drawing = nullptr;
    double x = 0, y = 0;
};
using PageOp = std::variant<FillOp, BorderOp, TextOp, ImageOp, DrawingOp>;

struct Page {
    std::vector<PageOp> ops;
};

struct LayoutData {
    LayoutData();
    ~LayoutData();
    LayoutData(const LayoutData&) = delete;
    LayoutData& operator=(const LayoutData&) = delete;

    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;

    double pageWidth = 0, pageHeight = 0;
    std::deque<TextBox> texts;
    std::vector<Page> pages;
    std::vector<std::pair<const void*, Placement>> placements;
    std::map<std::string, Destination> destinations;
    std::vector<LinkArea> links;

    PangoFontDescription* Describe(const Font& font);

private:
    std::unordered_map<std::string, PangoFontDescription*> fonts_;
};

} // namespace zembrik::pdf
