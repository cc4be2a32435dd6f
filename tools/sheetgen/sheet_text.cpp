/*
 * Draws UTF-8 text on 8-bit grey pictures with Pango and cairo. A text is rasterised once into a
 * coverage mask with its measurements, kept in a cache for the life of the process, and then
 * blended onto the page in the wanted grey. drawText and textSize both go through that cache, so
 * measured and drawn sizes agree. A mutex guards the cache, but the page itself is the caller's to
 * protect.
 */
#include "sheetgen/sheet_text.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace zembrik::sheetgen {

namespace {

// Coverage of a text: 8-bit alpha and where the anchor point lies in it.
struct Glyphs {
    // May be a few columns wider than the text, because its width is rounded up to cairo's row
    // length.
    cv::Mat alpha;
    cv::Point2d origin;   // top-left of the logical box within `alpha`
    cv::Size2d inkSize;   // ink box
    cv::Point2d inkStart; // top-left of the ink box within `alpha`
};

using Key = std::tuple<std::string, double, bool>;

// Lays the text out to learn its size, then draws it into a mask that just holds it. Distances in
// the result are measured from the mask's top-left corner.
Glyphs rasterise(const std::string& text, double pixelHeight, bool bold)
{
    // A scratch surface for the layout, then one that fits the text with a margin.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> scratch(
        cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr0(cairo_create(scratch.get()), cairo_destroy);
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(pango_cairo_create_layout(cr0.get()),
                                                                   g_object_unref);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Without hinting, letters keep their true shapes and spacing instead of being fitted to the
    // pixel grid.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout.get()), options);
    cairo_font_options_destroy(options);
    // Pango does not notice changes to a layout's context by itself; this makes it drop anything
    // computed with the old options.
    pango_layout_context_changed(layout.get());

    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    // An absolute size is in pixels, not points, so no resolution setting affects it. It is the
    // font's size, and a capital letter is lower than that.
    pango_font_description_set_absolute_size(font, pixelHeight * PANGO_SCALE);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_text(layout.get(), text.c_str(), -1);

    PangoRectangle ink{}, logical{};
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    const int margin = 2;
    // Ink can stick out of the logical box, so the mask covers both. With ink.x at -1 and
    // logical.x at 0, left is -3, origin.x becomes 3 and inkStart.x 2.
    const int left = std::min(ink.x, logical.x) - margin, top = std::min(ink.y, logical.y) - margin;
    const int right = std::max(ink.x + ink.width, logical.x + logical.width) + margin;
    const int bottom = std::max(ink.y + ink.height, logical.y + logical.height) + margin;

    Glyphs g;
    // cairo wants rows of a multiple of 4 bytes; the padding stays empty.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, right - left);
    g.alpha = cv::Mat::zeros(bottom - top, stride, CV_8UC1);
    // The surface draws straight into g.alpha's memory and does not own it, so alpha must not be
    // reallocated while the surface is in use.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_for_data(g.alpha.data, CAIRO_FORMAT_A8, stride, g.alpha.rows, stride),
        cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    pango_cairo_update_layout(cr.get(), layout.get());
    cairo_move_to(cr.get(), -left, -top);
    cairo_set_source_rgba(cr.get(), 0, 0, 0, 1);
    pango_cairo_show_layout(cr.get(), layout.get());
    cairo_surface_flush(surface.get());
    // A cairo context keeps its first error, so one check at the end covers the drawing calls
    // before it.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot draw text: " + text);
    g.origin = {double(logical.x - left), double(logical.y - top)};
    g.inkStart = {double(ink.x - left), double(ink.y - top)};
    g.inkSize = {double(ink.width), double(ink.height)};
    return g;
}

// The reference stays valid after the lock is released: map entries do not move when others are
// added, and none is erased or changed.
const Glyphs& glyphs(const std::string& text, const TextStyle& style)
{
    static std::mutex lock;
    static std::map<Key, Glyphs> cache;
    const std::lock_guard<std::mutex> guard(lock);
    // The grey is left out, since the mask holds coverage only and serves any shade.
    const Key key{text, style.pixelHeight, style.bold};
    auto it = cache.find(key);
    // If rasterise throws, nothing is stored and the next call tries again.
    if (it == cache.end()) it = cache.emplace(key, rasterise(text, style.pixelHeight, style.bold)).first;
    return it->second;
}

} // namespace

// The ink's size without side bearings or line height, matching what TextAnchor::Centre centres
// on.
cv::Size2d textSize(const std::string& utf8, const TextStyle& style) { return glyphs(utf8, style).inkSize; }

void drawText(cv::Mat& page, const std::string& utf8, PagePoint at, const TextStyle& style, TextAnchor anchor)
{
    if (utf8.empty()) return;
    if (page.type() != CV_8UC1) throw std::invalid_argument("text goes on 8-bit grey pictures");
    const Glyphs& g = glyphs(utf8, style);
    // Top-left of `alpha` on the page.
    cv::Point2d corner;
    switch (anchor) {
    case TextAnchor::TopLeft:
        // Anchors the logical box, so lines of the same style share a baseline whether or not
        // their letters have accents.
        corner = {at.x - g.origin.x, at.y - g.origin.y};
        break;
    case TextAnchor::Centre:
        // Centres the visible ink, so a digit or letter sits in the middle of its bubble without
        // regard to the font's line spacing.
        corner = {at.x - g.inkStart.x - g.inkSize.width / 2, at.y - g.inkStart.y - g.inkSize.height / 2};
        break;
    case TextAnchor::TopCentre:
        corner = {at.x - g.inkStart.x - g.inkSize.width / 2, at.y - g.origin.y};
        break;
    }
    const cv::Point c(int(std::lround(corner.x)), int(std::lround(corner.y)));
    // Text that runs over the border is cut off, and text wholly outside leaves an empty rectangle
    // and draws nothing.
    const cv::Rect where = cv::Rect(c, g.alpha.size()) & cv::Rect(0, 0, page.cols, page.rows);
    for (int y = where.y; y < where.y + where.height; ++y) {
        uchar* row = page.ptr<uchar>(y);
        const uchar* a = g.alpha.ptr<uchar>(y - c.y);
        for (int x = where.x; x < where.x + where.width; ++x) {
            const int k = a[x - c.x];
            if (k == 0) continue;
            // The 127 makes the division round to nearest. Half coverage, k = 128, of grey 110 on
            // white gives 182.
            const int blended = (row[x] * (255 - k) + style.grey * k + 127) / 255;
            // Keeps the darker value, so light text of 226 across a line of 110 leaves the line as
            // it was.
            row[x] = static_cast<uchar>(std::min<int>(row[x], blended));
        }
    }
}

} // namespace zembrik::sheetgen
