/*
 * Draws laid-out pages with cairo as PDF and sends the bytes to memory or to a file, or only
 * counts the pages. RenderPdf() takes a finished layout and draws it in one pass, while
 * PdfFileStream takes one section at a time, drawing and letting go of its pages as SectionFlow
 * completes them. Both go through PdfOutput, which owns the cairo surface and a Renderer that
 * caches pictures and destination ids for the whole output. PdfPageCounter drives the same
 * SectionFlow without any output. A stream needs its Take() calls first and then one Finish(), and
 * nothing is committed to the file before that.
 */
#include "platform/pdf_writer.h"

#include "common/atomic_file.h"
#include "common/c_locale.h"
#include "platform/pdf_layout_data.h"

#include <cairo-pdf.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace zembrik::pdf {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Tag attributes are parsed by cairo; numbers must not follow the locale.
std::string Num(double v)
{
    // Fixed notation with three decimals turns 12.5 into "12.500". A huge value needs more than 64
    // characters, to_chars then reports an error and the number becomes "0" instead of a cut-off
    // attribute.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// cairo calls this from C code, which no exception may pass through, so a failed allocation
// becomes a write error. It stays in the surface's status, where PdfOutput::Finish() finds it.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length)
{
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

void SetColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// What lands on one page besides its drawing: the destinations declared
// there (each name once, its first place) and the link areas.
struct PageMarks {
    // Names and links are borrowed. Their owner must neither move nor free them until the page has
    // been drawn.
    std::vector<std::pair<const std::string*, Destination>> destinations;
    std::vector<const LinkArea*> links;
};

// Turns the operations of a page into cairo calls. One instance serves the whole output, because
// the ids and the cached surfaces must hold from page to page.
class Renderer {
public:
    Renderer(const LayoutData& data, cairo_t* cr) : d_(data), cr_(cr) {}
    // A picture that could not be made; the file would lack it.
    bool failed() const { return failed_; }

    ~Renderer() { ReleasePictures(); }

    // Destinations get ASCII ids, so that no name can break cairo's tag
    // attributes. Links name their destination rather than its page, which
    // lets a link point at a page that is not written yet.
    void Page(const zembrik::pdf::Page& page, const PageMarks& marks)
    {
        // Operations are painted in list order, so a later one covers an earlier one. The
        // variant's type picks the Draw() overload, and a new kind of operation does not compile
        // until it has one.
        for (const PageOp& op : page.ops) std::visit([&](const auto& o) { Draw(o); }, op);
        for (const auto& [name, destination] : marks.destinations) {
            // Yields for example "name='d1' x=12.500 y=40.000".
            const std::string attributes =
                "name='" + Id(*name) + "' x=" + Num(destination.x) + " y=" + Num(destination.y);
            cairo_tag_begin(cr_, CAIRO_TAG_DEST, attributes.c_str());
            cairo_tag_end(cr_, CAIRO_TAG_DEST);
        }
        for (const LinkArea* link : marks.links) {
            const std::string attributes = "rect=[" + Num(link->x) + " " + Num(link->y) + " " + Num(link->width) + " " +
                                           Num(link->height) + "] dest='" + Id(link->target) + "'";
            // Nothing is drawn between begin and end: the clickable area comes from the rect
            // attribute alone.
            cairo_tag_begin(cr_, CAIRO_TAG_LINK, attributes.c_str());
            cairo_tag_end(cr_, CAIRO_TAG_LINK);
        }
    }

    // Lets go of the pictures drawn so far but those kept; cairo keeps what
    // it still needs.
    void ReleasePictures(const std::unordered_set<const RenderImage*>& keep = {})
    {
        // An entry whose surface could not be made holds null, which cairo_surface_destroy
        // ignores. Erasing it means the next use tries again, but failed_ stays set.
        for (auto it = surfaces_.begin(); it != surfaces_.end();) {
            if (keep.contains(it->first)) {
                ++it;
                continue;
            }
            cairo_surface_destroy(it->second);
            it = surfaces_.erase(it);
        }
    }

private:
    void Draw(const FillOp& op)
    {
        if (op.h <= 0 || op.w <= 0) return;
        SetColour(cr_, op.color);
        cairo_rectangle(cr_, op.x, op.y, op.w, op.h);
        cairo_fill(cr_);
    }

    void Draw(const BorderOp& op)
    {
        cairo_set_source_rgb(cr_, 0, 0, 0);
        auto side = [&](double thickness, double x1, double y1, double x2, double y2) {
            // Below 0 means no line, while 0 still draws a hairline of 0.25 points. The stroke is
            // centred on the box edge, so half of its thickness lies outside the box.
            if (thickness < 0) return;
            cairo_set_line_width(cr_, thickness > 0 ? thickness : 0.25);
            cairo_move_to(cr_, x1, y1);
            cairo_line_to(cr_, x2, y2);
            cairo_stroke(cr_);
        };
        side(op.left, op.x, op.y, op.x, op.y + op.h);
        side(op.top, op.x, op.y, op.x + op.w, op.y);
        side(op.right, op.x + op.w, op.y, op.x + op.w, op.y + op.h);
        side(op.bottom, op.x, op.y + op.h, op.x + op.w, op.y + op.h);
    }

    void Draw(const TextOp& op)
    {
        const auto& lines = op.text->lines;
        const double top = lines[static_cast<std::size_t>(op.firstLine)].top;
        cairo_set_source_rgb(cr_, 0, 0, 0);
        for (int k = op.firstLine; k < op.endLine; ++k) {
            const LineInfo& line = lines[static_cast<std::size_t>(k)];
            // The pointer is null while the text's layout is let go, and the line is then left out
            // without an error. Whoever lets layouts go has to call Shape() before drawing.
            if (line.line == nullptr) continue;
            cairo_move_to(cr_, op.x + line.x, op.y + line.baseline - top);
            pango_cairo_show_layout_line(cr_, line.line);
        }
    }

    void Draw(const ImageOp& op) { Picture(op.image, op.x, op.y, op.w, op.h); }

    void Draw(const DrawingOp& op)
    {
        const Drawing& drawing = *op.drawing;
        // The scale is multiplied into each position and size below rather than set on the
        // context, which is why the text's font size is not affected by it.
        const double s = drawing.scale();
        cairo_save(cr_);
        cairo_translate(cr_, op.x, op.y);
        for (const Drawing::Op& item : drawing.ops()) {
            if (const auto* shape = std::get_if<Drawing::Shape>(&item)) {
                // A text leaves a current point; an arc would join it.
                cairo_new_path(cr_);
                if (shape->kind == Drawing::Shape::Ellipse) {
                    // Scaling by zero would give cairo a matrix it cannot invert and put the
                    // context in an error state that spoils everything drawn later.
                    if (shape->w <= 0 || shape->h <= 0) continue;
                    cairo_save(cr_);
                    cairo_translate(cr_, (shape->x + shape->w / 2) * s, (shape->y + shape->h / 2) * s);
                    // A unit circle is stretched to the ellipse: with w = 40 and s = 0.5 the
                    // horizontal radius is 10 points.
                    cairo_scale(cr_, shape->w * s / 2, shape->h * s / 2);
                    cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
                    // The path is not part of the saved state and survives the restore. Stroking
                    // happens after it, so that the outline has the same thickness all round
                    // instead of being stretched with the circle.
                    cairo_restore(cr_);
                } else {
                    cairo_rectangle(cr_, shape->x * s, shape->y * s, shape->w * s, shape->h * s);
                }
                if (shape->fill) {
                    SetColour(cr_, *shape->fill);
                    // The path is kept for the outline, which is stroked over the fill.
                    cairo_fill_preserve(cr_);
                }
                if (shape->outline) {
                    SetColour(cr_, *shape->outline);
                    cairo_set_line_width(cr_, shape->lineWidth * s);
                    cairo_stroke_preserve(cr_);
                }
                // Both calls above preserve the path, so it has to be dropped here or the next
                // fill would paint this shape again.
                cairo_new_path(cr_);
            } else if (const auto* pixel = std::get_if<Drawing::Pixel>(&item)) {
                SetColour(cr_, pixel->color);
                cairo_rectangle(cr_, pixel->x * s, pixel->y * s, s, s);
                cairo_fill(cr_);
            } else if (const auto* picture = std::get_if<Drawing::Picture>(&item)) {
                if (picture->image)
                    Picture(picture->image.get(), picture->x * s, picture->y * s, picture->w * s, picture->h * s);
            } else if (const auto* text = std::get_if<Drawing::Text>(&item)) {
                Text(*text, s);
            }
        }
        cairo_restore(cr_);
    }

    void Text(const Drawing::Text& text, double s)
    {
        if (text.text.empty()) return;
        // The context is the one the pages' texts were measured with, so drawings get their fonts
        // from the same font map.
        PangoLayout* layout = pango_layout_new(d_.context);
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, ResolveFontFace(text.font.face).c_str());
        // Pango counts in 1/PANGO_SCALE of a point, so size 10 becomes 10240. Sizes below 0.1,
        // including zero and negative ones, are raised to 0.1.
        pango_font_description_set_size(description, static_cast<gint>(std::max(text.font.size, 0.1) * PANGO_SCALE));
        pango_font_description_set_weight(description, text.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description, text.font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout, description);
        // The layout has made its own copy of the description.
        pango_font_description_free(description);
        pango_layout_set_text(layout, text.text.data(), static_cast<int>(text.text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        // The box serves the background and the clipping. A side without a clip size takes the
        // measured extent, which is in Pango units and needs no scale: 51200 is 50 points.
        const double w = text.clipWidth ? *text.clipWidth * s : static_cast<double>(logical.width) / PANGO_SCALE;
        const double h = text.clipHeight ? *text.clipHeight * s : static_cast<double>(logical.height) / PANGO_SCALE;
        cairo_save(cr_);
        cairo_translate(cr_, text.x * s, text.y * s);
        // cairo's y axis points down and its positive angles turn clockwise, so the minus sign
        // makes turn count counter-clockwise in degrees. The pivot is the text's top-left corner,
        // and a turn of 90 makes the text read upwards.
        if (text.turn != 0) cairo_rotate(cr_, -text.turn * kPi / 180);
        if (text.background) {
            SetColour(cr_, *text.background);
            cairo_rectangle(cr_, 0, 0, w, h);
            cairo_fill(cr_);
        }
        // One clip size is enough to clip both ways, the other side then being the measured one.
        // The background was filled before, with the same box, and the restore below lifts the
        // clip.
        if (text.clipWidth || text.clipHeight) {
            cairo_rectangle(cr_, 0, 0, w, h);
            cairo_clip(cr_);
        }
        SetColour(cr_, text.font.color);
        cairo_move_to(cr_, 0, 0);
        pango_cairo_show_layout(cr_, layout);
        cairo_restore(cr_);
        g_object_unref(layout);
    }

    void Picture(const RenderImage* image, double x, double y, double w, double h)
    {
        // The surface is asked for before the size is checked, so a picture that cannot be made
        // counts as failed even when its box is empty.
        cairo_surface_t* surface = Surface(image);
        if (!surface || w <= 0 || h <= 0) return;
        cairo_save(cr_);
        cairo_translate(cr_, x, y);
        // The scale comes from the surface's own size, not from the picture's pixel size: 200
        // pixels in a box of 50 points give 0.25, while the one-pixel surface of a JPEG gives 50.
        cairo_scale(cr_, w / cairo_image_surface_get_width(surface), h / cairo_image_surface_get_height(surface));
        cairo_set_source_surface(cr_, surface, 0, 0);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    // One surface per picture, so a picture on many pages is stored once.
    cairo_surface_t* Surface(const RenderImage* image)
    {
        // The null entry also remembers a failure: until it is released, later uses return null at
        // once instead of trying again.
        auto [it, added] = surfaces_.try_emplace(image, nullptr);
        if (!added) return it->second;
        const int w = image->pixelWidth(), h = image->pixelHeight();
        cairo_surface_t* surface = nullptr;
        if (image->passesJpeg()) {
            // The PDF takes the JPEG bytes as they stand and reads no pixels.
            // A one-pixel stand-in keeps cairo from holding (and, when its
            // snapshots are released, copying) a full-size pixel buffer;
            // Picture() scales it to the picture's box.
            surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
            // cairo does not copy these bytes, and no destroy callback is given. The RenderImage
            // must therefore outlive the surface and any snapshot cairo keeps of it.
            cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG,
                                        reinterpret_cast<const unsigned char*>(image->jpeg().data()),
                                        image->jpeg().size(), nullptr, nullptr);
        } else {
            // Alpha is the top byte of a pixel. One pixel that is not fully opaque is enough to
            // need the format with alpha; otherwise the picture goes without, which spares the PDF
            // a transparency mask.
            bool opaque = true;
            for (std::uint32_t p : image->pixels())
                if ((p >> 24) != 0xFF) {
                    opaque = false;
                    break;
                }
            surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
            if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
                cairo_surface_flush(surface);
                unsigned char* data = cairo_image_surface_get_data(surface);
                const int stride = cairo_image_surface_get_stride(surface);
                for (int row = 0; row < h; ++row) {
                    // The stride is in bytes and may be longer than the row's pixels. The offset
                    // is computed in ptrdiff_t, since row times stride can exceed an int in a
                    // large picture.
                    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
                    for (int col = 0; col < w; ++col) {
                        const std::uint32_t p = image->pixels()[static_cast<std::size_t>(row) * w + col];
                        const std::uint32_t a = p >> 24;
                        // ARGB32 wants colours already multiplied by alpha, and adding 127 rounds
                        // to the nearest value: c = 200 with a = 128 gives (25600 + 127) / 255 =
                        // 100. The result never exceeds a, as the format requires.
                        auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                        out[col] = opaque ? p
                                          : (a << 24) | (premultiply((p >> 16) & 0xFF) << 16) |
                                                (premultiply((p >> 8) & 0xFF) << 8) | premultiply(p & 0xFF);
                    }
                }
                // cairo has to be told of pixels written behind its back, just as it had to be
                // flushed before the writing.
                cairo_surface_mark_dirty(surface);
            }
        }
        // On failure cairo returns a surface in an error state rather than null, and that one is
        // turned into null here for Picture().
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            surface = nullptr;
        }
        if (!surface) failed_ = true;
        it->second = surface;
        return surface;
    }

    std::string Id(const std::string& name)
    {
        // Ids follow first use, the size being read after the insertion: the first name becomes
        // "d1", the next "d2". Links and destinations share the map, so a link drawn on page 1
        // already fixes the id that its destination gets on a later page.
        auto [it, added] = ids_.try_emplace(name);
        if (added) {
            it->second = std::to_string(ids_.size());
            it->second.insert(0, 1, 'd');
        }
        return it->second;
    }

    const LayoutData& d_;
    cairo_t* cr_;
    std::unordered_map<const RenderImage*, cairo_surface_t*> surfaces_;
    std::unordered_map<std::string, std::string> ids_;
    bool failed_ = false;
};

// One PDF surface drawn page by page. A page is shown when the next one
// begins or the document ends, so that the document's structure element can
// close on the last page.
class PdfOutput {
public:
    // `tagged`: the pages carry links, which need the document element.
    PdfOutput(const LayoutData& data, cairo_write_func_t write, void* closure, bool tagged) : tagged_(tagged)
    {
        const CLocaleScope cLocale;
        surface_ = cairo_pdf_surface_create_for_stream(write, closure, data.pageWidth, data.pageHeight);
        cr_ = cairo_create(surface_);
        renderer_.emplace(data, cr_);
        // Links alone leave cairo 1.16 writing a structure tree that refers to
        // an element it never writes; one element around the whole document
        // makes it write the tree whole.
        if (tagged_) cairo_tag_begin(cr_, "Document", "");
    }
    ~PdfOutput()
    {
        // Does nothing after Finish(). Without it, finishing the surface still sends bytes to the
        // write function, so the closure has to outlive this object.
        Close();
        // The pictures go after the PDF surface: a picture released while
        // cairo still holds a snapshot of it is copied first.
        renderer_.reset();
    }
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    void Draw(const Page& page, const PageMarks& marks)
    {
        // cairo reads the numbers of the link and destination attributes
        // back with the thread's locale; under a decimal comma it refuses
        // them, and a destination without coordinates crashes it.
        const CLocaleScope cLocale;
        if (drawn_) cairo_show_page(cr_);
        renderer_->Page(page, marks);
        drawn_ = true;
    }

    void ReleasePictures(const std::unordered_set<const RenderImage*>& keep) { renderer_->ReleasePictures(keep); }

    // The error of the whole output, or empty.
    std::string Finish()
    {
        const CLocaleScope cLocale;
        if (tagged_ && drawn_) cairo_tag_end(cr_, "Document");
        if (drawn_) cairo_show_page(cr_);
        drawn_ = false;
        std::string error;
        // A cairo context keeps its first error and ignores later drawing, so one check here
        // covers every page.
        const cairo_status_t status = cairo_status(cr_);
        if (status != CAIRO_STATUS_SUCCESS) error = cairo_status_to_string(status);
        if (error.empty() && renderer_->failed()) error = "a picture cannot be made";
        // Closes even after an error, and may itself fail, since the last bytes are written only
        // now. An earlier error is reported in preference to one from closing.
        const std::string closed = Close();
        return error.empty() ? closed : error;
    }

private:
    std::string Close()
    {
        if (!surface_) return {};
        const CLocaleScope cLocale;
        // The status is read between finishing, which can still cause a write error, and
        // destroying the surface. The null pointer afterwards marks the output as closed.
        cairo_destroy(cr_);
        cairo_surface_finish(surface_);
        const cairo_status_t status = cairo_surface_status(surface_);
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        return status == CAIRO_STATUS_SUCCESS ? std::string() : cairo_status_to_string(status);
    }

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::optional<Renderer> renderer_;
    bool tagged_ = false;
    bool drawn_ = false;
};

// The pictures of the repeated header and footer: they stay drawn (and
// stored once) across the sections of a stream.
void CollectPictures(const RenderCell& cell, std::unordered_set<const RenderImage*>& out)
{
    // Pictures may sit in nested cells, in the cells of tables or inside drawings. One missed here
    // would be released after each section and stored again in the next.
    for (const auto& block : cell.blocks())
        if (const auto* child = std::get_if<std::unique_ptr<RenderCell>>(&block)) CollectPictures(**child, out);
    for (const PlacedItem& placed : cell.items()) {
        if (const auto* table = std::get_if<std::shared_ptr<RenderTable>>(&placed.item)) {
            if (*table)
                for (const RenderRow& row : (*table)->rows())
                    for (const RenderCell& c : row.cells) CollectPictures(c, out);
        } else if (const auto* image = std::get_if<std::shared_ptr<const RenderImage>>(&placed.item)) {
            out.insert(image->get());
        } else if (const auto& drawing = std::get<std::shared_ptr<const Drawing>>(placed.item)) {
            // The std::get above throws for anything but a drawing, so a further kind of item
            // needs its own branch before it.
            for (const Drawing::Op& op : drawing->ops())
                if (const auto* picture = std::get_if<Drawing::Picture>(&op)) out.insert(picture->image.get());
        }
    }
}

} // namespace

PdfBytes RenderPdf(const LaidOutDocument& document)
{
    const LayoutData& data = document.data();
    // One entry per page, so that marks[i] belongs to pages[i]. Destinations are declared only
    // when the document has links, and entries for a page outside the range are skipped. This path
    // does not shape texts again: it draws just the lines whose layout is still held.
    std::vector<PageMarks> marks(data.pages.size());
    for (const auto& [name, destination] : data.destinations)
        if (!data.links.empty() && destination.page >= 0 && destination.page < static_cast<int>(marks.size()))
            marks[static_cast<std::size_t>(destination.page)].destinations.emplace_back(&name, destination);
    for (const LinkArea& link : data.links)
        if (link.page >= 0 && link.page < static_cast<int>(marks.size()))
            marks[static_cast<std::size_t>(link.page)].links.push_back(&link);
    PdfBytes out;
    {
        PdfOutput output(data, Append, &out.bytes, !data.links.empty());
        for (std::size_t i = 0; i < data.pages.size(); ++i) output.Draw(data.pages[i], marks[i]);
        out.error = output.Finish();
    }
    // After an error the bytes may be a truncated PDF, so the caller gets none.
    if (!out.error.empty()) out.bytes.clear();
    return out;
}

struct PdfFileStream::Impl {
    explicit Impl(std::filesystem::path target) : path(std::move(target)), file(path) {}

    // Gathers cairo's writes until the buffer holds at least 1 MiB, then passes them to the file.
    // What remains below that size is written by PdfFileStream::Finish(). A failed write reaches
    // cairo as an error status.
    static cairo_status_t Out(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* self = static_cast<Impl*>(closure);
        self->buffer.append(reinterpret_cast<const char*>(data), length);
        if (self->buffer.size() >= kChunk && !self->Spill()) return CAIRO_STATUS_WRITE_ERROR;
        return CAIRO_STATUS_SUCCESS;
    }

    bool Spill()
    {
        const bool ok = file.Write(buffer);
        buffer.clear();
        return ok;
    }

    std::string Fail(const std::string& what, const std::string& why)
    {
        // The first error stays and is what every later call returns, for example "cannot write
        // out.pdf: disk full".
        if (error.empty()) error = what + " " + path.string() + ": " + why;
        return error;
    }

    bool Start(const PdfDocument& document)
    {
        // Set up on the first Take() or Finish(), because the page, header and footer come from
        // the document passed there.
        if (flow) return true;
        if (!file.error().empty()) {
            Fail("cannot write", file.error());
            return false;
        }
        data = std::make_unique<LayoutData>();
        // About 30 MB of shaped text; a longer section's cells are shaped
        // again when their page is drawn.
        data->keptLayouts = 20000;
        flow.emplace(document, *data);
        if (!flow->error().empty()) {
            Fail("cannot lay out", flow->error());
            return false;
        }
        // Runs inside Place() while a section is still being laid out. It captures this, so an
        // Impl must not move; the unique_ptr holding it sees to that.
        flow->OnPageDone([this] { DrawPages(); });
        CollectPictures(document.header(), kept);
        CollectPictures(document.footer(), kept);
        // Whether links come is not known yet; the document element costs
        // nothing when none do.
        output.emplace(*data, Out, this, true);
        return true;
    }

    // Draws the pages laid out since the last call and lets go of them and
    // of the texts that end on them.
    void DrawPages()
    {
        // Page numbers count through the whole stream, while marks covers only the new pages: with
        // from = 7, page 9 has its marks at index 2.
        const std::size_t from = written;
        std::vector<PageMarks> marks(data->pages.size() - from);
        // Must stay alive until the loop below is done, because the marks point at the names in
        // it.
        const auto destinations = flow->TakeDestinations();
        for (const auto& [name, destination] : destinations)
            if (declared.insert(name).second && destination.page >= static_cast<int>(from))
                marks[static_cast<std::size_t>(destination.page) - from].destinations.emplace_back(&name, destination);
        for (const LinkArea& link : data->links)
            if (link.page >= static_cast<int>(from))
                marks[static_cast<std::size_t>(link.page) - from].links.push_back(&link);
        // Each page goes through a fixed order: shape its texts, draw, let the finished texts go,
        // free the operations. Shaping first matters because lines without a layout are skipped in
        // drawing. If the text now breaks differently, the fragments' line ranges no longer fit
        // and the stream fails.
        for (std::size_t i = from; i < data->pages.size(); ++i) {
            std::vector<PageOp>& ops = data->pages[i].ops;
            for (PageOp& op : ops)
                if (const auto* text = std::get_if<TextOp>(&op); text && !data->Shape(*text->text) && error.empty())
                    Fail("cannot make", "a text is broken into other lines than it was measured in");
            output->Draw(data->pages[i], marks[i - from]);
            // A text goes only with the fragment that holds its last line: one of ten lines split
            // into 0 to 6 and 6 to 10 is let go after the second page. Repeated header and footer
            // texts are kept, as the next page draws them again.
            for (PageOp& op : ops)
                if (const auto* text = std::get_if<TextOp>(&op);
                    text && !text->text->repeated && text->endLine == static_cast<int>(text->text->lines.size()))
                    data->LetGo(*text->text);
            // Swapping with an empty vector gives the memory back, which clear() would not. The
            // page itself stays, so that page numbers remain valid.
            std::vector<PageOp>().swap(ops);
        }
        written = data->pages.size();
        data->links.clear();
        data->placements.clear();
    }

    void WritePages()
    {
        // Draws the pages not yet handed over by the page callback. This must come before
        // ReleaseSection(), since their operations point at texts which that call forgets.
        // Pictures go too, because the cache is keyed by address and a later section's picture
        // could reuse the address of a freed one.
        DrawPages();
        output->ReleasePictures(kept);
        flow->ReleaseSection();
    }

    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::filesystem::path path;
    AtomicFileWriter file;
    std::string buffer;
    // Declared in order of dependence: flow and output refer to the data, and members are
    // destroyed in reverse.
    std::unique_ptr<LayoutData> data;
    std::optional<SectionFlow> flow;
    std::optional<PdfOutput> output;
    std::unordered_set<const RenderImage*> kept;
    std::unordered_set<std::string> declared;
    // Pages drawn so far, which is also the index of the next one to draw.
    std::size_t written = 0;
    std::string error;
};

PdfFileStream::PdfFileStream(std::filesystem::path path) : impl_(std::make_unique<Impl>(std::move(path))) {}

PdfFileStream::~PdfFileStream()
{
    // The surface goes before the layout it draws from.
    if (impl_) impl_->output.reset();
}

int PdfFileStream::pagesWritten() const { return static_cast<int>(impl_->written); }

std::string PdfFileStream::Take(const PdfDocument& document, const RenderCell& section)
{
    Impl& s = *impl_;
    // Once an error is recorded, no further section is placed and the same text is returned. An
    // empty string means success.
    if (!s.error.empty() || !s.Start(document)) return s.error;
    if (!s.flow->Place(section)) return s.Fail("cannot lay out", s.flow->error());
    s.WritePages();
    return s.error;
}

PdfResult PdfFileStream::Finish(PdfDocument& document)
{
    Impl& s = *impl_;
    if (s.path.empty() || !s.path.has_filename()) return {false, "no file name for the PDF file"};
    // Comes before End(), which may place the footer as the last row and so leaves no place for
    // another section.
    if (const std::string error = document.FlushSections(); !error.empty()) return {false, error};
    if (!s.Start(document)) return {false, s.error};
    if (!s.flow->End()) return {false, s.Fail("cannot lay out", s.flow->error())};
    s.WritePages();
    if (!s.error.empty()) return {false, s.error};
    // Closing the PDF puts its last bytes into the buffer, so the remaining spill has to follow it
    // and the commit comes last. Each return before that leaves the file uncommitted.
    const std::string made = s.output->Finish();
    if (!made.empty()) return {false, s.Fail("cannot make", made)};
    if (!s.buffer.empty()) s.Spill();
    const FileWriteResult committed = s.file.Commit();
    if (!committed) return {false, s.Fail("cannot write", committed.error)};
    return {true, {}};
}

struct PdfPageCounter::Impl {
    bool Start(const PdfDocument& document)
    {
        // Unlike the stream's Start(), this reports a failed setup again on every later call, so
        // Take() and Finish() need no check of their own.
        if (flow) return error.empty();
        data = std::make_unique<LayoutData>();
        // Nothing is drawn: a text is let go as soon as it is measured.
        data->keptLayouts = 0;
        flow.emplace(document, *data);
        if (!flow->error().empty()) error = flow->error();
        flow->OnPageDone([this] { DropPages(); });
        return error.empty();
    }

    // Lets go of what the pages laid out since the last call draw, as the
    // stream does once it has written them; the pages stay counted.
    void DropPages()
    {
        // Starts at the first page not yet emptied, so earlier pages are not walked through again
        // for each new one.
        for (std::size_t i = dropped; i < data->pages.size(); ++i) std::vector<PageOp>().swap(data->pages[i].ops);
        dropped = data->pages.size();
        // Taken only to empty the flow's list, which would otherwise grow with the document.
        flow->TakeDestinations();
        data->links.clear();
        data->placements.clear();
    }

    void Drop()
    {
        DropPages();
        flow->ReleaseSection();
    }

    std::unique_ptr<LayoutData> data;
    std::optional<SectionFlow> flow;
    std::size_t dropped = 0;
    std::string error;
};

PdfPageCounter::PdfPageCounter() : impl_(std::make_unique<Impl>()) {}

PdfPageCounter::~PdfPageCounter() = default;

std::string PdfPageCounter::Take(const PdfDocument& document, const RenderCell& section)
{
    Impl& s = *impl_;
    if (!s.Start(document)) return s.error;
    // Storing the error makes it last: the next Start() returns false because of it.
    if (!s.flow->Place(section)) return s.error = s.flow->error();
    s.Drop();
    return {};
}

PdfPageCounter::Count PdfPageCounter::Finish(PdfDocument& document)
{
    Impl& s = *impl_;
    if (std::string error = document.FlushSections(); !error.empty()) return {0, std::move(error)};
    if (!s.Start(document)) return {0, s.error};
    if (!s.flow->End()) return {0, s.flow->error()};
    s.Drop();
    // Only the operations of pages were freed, never the pages, so the length of the list is the
    // total.
    return {static_cast<int>(s.data->pages.size()), {}};
}

PdfResult WritePdf(const LaidOutDocument& document, const std::filesystem::path& path)
{
    if (path.empty() || !path.has_filename()) return {false, "no file name for the PDF file"};
    // The whole PDF is made in memory first, so a drawing error leaves the file at the path
    // untouched.
    PdfBytes pdf = RenderPdf(document);
    if (!pdf.error.empty()) return {false, "cannot make " + path.string() + ": " + pdf.error};
    const FileWriteResult written = WriteWholeFile(path, pdf.bytes);
    if (!written) return {false, "cannot write " + path.string() + ": " + written.error};
    return {true, {}};
}

PdfResult WritePdf(const PdfDocument& document, const std::filesystem::path& path)
{
    // The layout owns the texts and pages being drawn and must live until the writing is over.
    LayoutResult laid = LayOut(document);
    if (!laid) return {false, "cannot lay out " + path.string() + ": " + laid.error};
    return WritePdf(*laid.document, path);
}

} // namespace zembrik::pdf
