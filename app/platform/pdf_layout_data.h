#pragma once
// What the layout hands the writer: measured text, the operations of every
// page and the pango context the text was measured with. Internal to the
// PDF layer.

#include "platform/pdf_layout.h"

#include <pango/pangocairo.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <variant>

namespace zembrik::pdf {

struct LineInfo {
    PangoLayoutLine* line = nullptr; // owned by the layout; none while it is let go
    double top = 0, height = 0, baseline = 0, x = 0, width = 0;
};

struct LinkSpan {
    int start = 0, end = 0; // byte range in the layout's text
    std::string target;
};

// Where a link's text lies on one of the text's lines.
struct LinkPiece {
    std::size_t span = 0;
    int line = 0;
    double left = 0, right = 0;
};

struct TextBox {
    const TextBlock* source = nullptr;
    // Needed only to draw: the measures below outlive it, and LayoutData
    // shapes the text again when it was let go.
    PangoLayout* layout = nullptr;
    double x = 0; // indent inside the cell
    double width = 0, height = 0;
    bool shows = false;    // anything but blanks
    bool repeated = false; // in the header or footer of every page
    std::vector<LineInfo> lines;
    std::vector<LinkSpan> links;
    std::vector<LinkPiece> linkPieces;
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
    TextBox* text = nullptr;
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

    // How many texts keep the layout they were measured with until they are
    // drawn; the others are shaped again for their page. A section of a
    // hundred thousand cells would otherwise hold them all at once.
    std::size_t keptLayouts = SIZE_MAX;
    // Makes the text's layout when it has none; false when pango breaks
    // its lines otherwise than when it was measured.
    bool Shape(TextBox& text);
    void LetGo(TextBox& text);
    // A layout of the block's runs at the width; its text and link spans
    // when asked for.
    PangoLayout* NewLayout(const TextBlock& block, double width, std::string* text = nullptr,
                           std::vector<LinkSpan>* links = nullptr);
    bool KeepsLayouts() const { return liveLayouts_ <= keptLayouts; }

private:
    std::size_t liveLayouts_ = 0;
    std::unordered_map<std::string, PangoFontDescription*> fonts_;
};

// Lays a document's sections out one after another, each from a fresh page,
// under the document's page, header and footer: all at once, or one section
// at a time while the pages before are written and let go.
class SectionFlow {
public:
    // Measures the header and the footer; error() when they or the page fail.
    SectionFlow(const PdfDocument& document, LayoutData& data);
    ~SectionFlow();
    SectionFlow(const SectionFlow&) = delete;
    SectionFlow& operator=(const SectionFlow&) = delete;

    // Adds the section's pages to the data; false with error() when it
    // cannot be placed, and for every later call.
    bool Place(const RenderCell& section);
    // The footer as the last row when it is not repeated; one blank page
    // for a document without any.
    bool End();
    const std::string& error() const { return error_; }

    // The destinations placed since the last call, in page order; a name
    // may come more than once, the first counts.
    std::vector<std::pair<std::string, Destination>> TakeDestinations();
    // Forgets the texts, placements and links of the sections placed so
    // far, once their pages are written; the header and footer stay.
    void ReleaseSection();
    // Called as soon as a page of a section is final, before the next one
    // is begun: its pages can be written and let go while the section is
    // still being placed. The links, placements and destinations of those
    // pages are the callee's to take; the page list keeps its length.
    void OnPageDone(std::function<void()> done);

private:
    struct State;
    bool Fail(std::string why);
    LayoutData& d_;
    std::unique_ptr<State> s_;
    std::size_t keptTexts_ = 0;
    std::string error_;
};

} // namespace zembrik::pdf
