/*
 * Lays out sections of nested cells, tables, text, images and drawings on pages measured in
 * points. Measurer turns source cells into boxes of known height; Placer then walks the boxes and
 * appends drawing operations to the current page. What does not fit comes back as a continuation,
 * and the section loop opens pages until none is left. Both passes write to one shared LayoutData,
 * which holds the Pango objects, text boxes, pages and links. The calls go in order: construct
 * SectionFlow, Place each section, End, then TakeDestinations, after which LayOut resolves links
 * by name.
 */
#include "platform/pdf_layout_data.h"

#include "common/ascii_case.h"
#include "common/readable_type.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <utility>

namespace zembrik::pdf {

namespace {

// Slack for comparing sums of doubles, so that a box whose height equals the room left is not
// split over a rounding error.
constexpr double kEps = 1e-6;
// Stands for unlimited room: a box given this height to fill is drawn whole and none of its parts
// is split.
constexpr double kInf = 1e12;
// Counts cells inside cells, also through tables. The 64th level is still measured, the 65th fails
// the layout, which bounds the recursion.
constexpr int kMaxNesting = 64;
// The error text in SectionFlow::State::Put spells this number out, so change both together.
constexpr std::size_t kMaxPages = 100000;
const PlatformColor kPaper = 0xFFFFFF;

// Pango counts in units of 1/PANGO_SCALE, which is 1024, so 12288 units give 12.0.
double FromPango(int units) { return static_cast<double>(units) / PANGO_SCALE; }

struct CellBox;
struct TableBox;

// One block of a cell's stacked content. Just one of the two pointers is set, and Placer::Cell
// tests text first.
struct FlowChild {
    TextBox* text = nullptr;
    CellBox* cell = nullptr;
};

// An item set at a fixed offset from the cell's padded corner, outside the stacked flow. The image
// and drawing pointers are borrowed from the source document, which must outlive the boxes.
struct ItemBox {
    TableBox* table = nullptr;
    const RenderImage* image = nullptr;
    const Drawing* drawing = nullptr;
    double x = 0, y = 0, w = 0, h = 0;
};

struct CellBox {
    const RenderCell* source = nullptr;
    double width = 0, height = 0;
    Padding pad;
    // Border widths, where a negative value means that side has no border. Zero still counts as a
    // border in HasBorder.
    double left = -1, top = -1, right = -1, bottom = -1;
    std::vector<FlowChild> flow;
    std::vector<ItemBox> items;
    // True when the cell holds flow content or a table. A cell with only images or drawings cannot
    // be divided between pages and is moved or cut instead.
    bool splittable = false;
    bool HasBorder() const { return left >= 0 || top >= 0 || right >= 0 || bottom >= 0; }
};

struct RowBox {
    PlatformColor bg = kNoColor;
    std::vector<CellBox*> cells;
    double height = 0;
};

struct TableBox {
    const RenderTable* source = nullptr;
    std::vector<double> x; // column offsets
    double width = 0, height = 0;
    std::vector<RowBox> rows;
    bool hasHeader = false;
};

// Where the rest of a box continues on the next page.
struct Cont;
using ContPtr = std::shared_ptr<const Cont>;
struct TextCont {
    int line = 0;
};
// Resume point of a cell. The flow goes on at flowIndex, with child as that block's own resume
// point or null if it has not begun. Tables are listed by their index in CellBox::items, because
// several may be unfinished at once.
struct CellCont {
    std::size_t flowIndex = 0;
    ContPtr child;
    bool itemsPlaced = false;
    std::vector<std::pair<std::size_t, ContPtr>> tables;
};
// Resume point of a table: the row to go on with and, if that row was already begun, one entry per
// cell. A null entry in a filled list means that cell has drawn nothing yet, and DoneCont means it
// has finished.
struct TableCont {
    std::size_t row = 0;
    std::vector<ContPtr> cells; // empty: the row starts afresh
};
struct DoneCont {};
struct Cont {
    std::variant<TextCont, CellCont, TableCont, DoneCont> v;
};
template <class T>
ContPtr Make(T value)
{
    return std::make_shared<const Cont>(Cont{std::move(value)});
}
// Gives null both for a null continuation and for one of another kind, so callers can pass on what
// they carry and a null reads as a fresh start.
template <class T>
const T* As(const ContPtr& c)
{
    return c ? std::get_if<T>(&c->v) : nullptr;
}

// Result of placing a box. Without progress nothing of the box stays on the page and the caller
// keeps the continuation it already had. With progress, used is the height taken, and a null rest
// means the box is finished.
struct Placed {
    double used = 0;
    ContPtr rest;
    bool progress = false;
};

// A background is drawn only if it has a colour and that colour differs from what already lies
// behind it, so a white cell on white paper adds no fill.
bool Paints(PlatformColor color, PlatformColor holder)
{
    const auto rgb = ToRgb(color);
    return rgb && rgb != ToRgb(holder);
}

PlatformColor Effective(PlatformColor color, PlatformColor holder) { return ToRgb(color) ? color : holder; }

// First pass: builds the box tree and works out heights without regard to pages. The cell and
// table boxes belong to this object and die with it, while text boxes go into LayoutData and
// outlive it. After a failure the first error is kept and null travels up through the callers.
class Measurer {
public:
    explicit Measurer(LayoutData& data) : d_(data) {}
    std::string error;

    // Blocks stack, so their heights add up; placed items lie at their own offsets and only
    // stretch the content to their lowest edge. With blocks of 20 and 30 and an image at y 40 that
    // is 25 high, the content is max(50, 65) = 65, and the padding is added to that.
    CellBox* Cell(const RenderCell& cell, double width, Padding pad, double tableBorder)
    {
        if (++depth_ > kMaxNesting) return Fail("the document nests deeper than " + std::to_string(kMaxNesting));
        CellBox& c = cells_.emplace_back();
        c.source = &cell;
        c.width = width;
        c.pad = cell.padding.value_or(pad);
        // A side marked as inheriting takes the table's border width. Nested cells and sections
        // are measured with -1 here, so for them inheriting means no border.
        auto side = [&](double b) { return b <= kBorderInherit + kEps ? tableBorder : b; };
        c.left = side(cell.borderLeft);
        c.top = side(cell.borderTop);
        c.right = side(cell.borderRight);
        c.bottom = side(cell.borderBottom);
        const double inner = std::max(0.0, width - c.pad.left - c.pad.right);
        double content = 0;
        for (const auto& block : cell.blocks()) {
            if (const auto* text = std::get_if<TextBlock>(&block)) {
                TextBox* t = Text(*text, inner, cell.indent);
                c.flow.push_back({t, nullptr});
                content += t->height;
            } else {
                // A nested cell gets zero padding as its default rather than its parent's, since
                // the parent's padding has already been taken off the inner width.
                CellBox* child = Cell(*std::get<std::unique_ptr<RenderCell>>(block), inner, Padding{}, -1);
                if (!child) return nullptr;
                c.flow.push_back({nullptr, child});
                content += child->height;
            }
        }
        c.splittable = !c.flow.empty();
        for (const auto& placed : cell.items()) {
            ItemBox box;
            box.x = placed.x;
            box.y = placed.y;
            if (const auto* table = std::get_if<std::shared_ptr<RenderTable>>(&placed.item)) {
                // Null items are skipped, so positions in CellBox::items need not match those in
                // the source cell. Continuations use the box index.
                if (!*table) continue;
                box.table = Table(**table);
                if (!box.table) return nullptr;
                box.w = box.table->width;
                box.h = box.table->height;
                c.splittable = true;
            } else if (const auto* image = std::get_if<std::shared_ptr<const RenderImage>>(&placed.item)) {
                if (!*image) continue;
                box.image = image->get();
                box.w = box.image->width();
                box.h = box.image->height();
            } else if (const auto& drawing = std::get<std::shared_ptr<const Drawing>>(placed.item)) {
                box.drawing = drawing.get();
                box.w = drawing->width();
                box.h = drawing->height();
            } else {
                continue;
            }
            content = std::max(content, box.y + box.h);
            c.items.push_back(box);
        }
        c.height = c.pad.top + content + c.pad.bottom;
        --depth_;
        return &c;
    }

    // A row is as high as its tallest cell, and the offsets in x are running sums of the widths:
    // 50, 80, 70 give 0, 50, 130 and a width of 200.
    TableBox* Table(const RenderTable& table)
    {
        // Holds the tables now being measured, so a table met again inside itself fails instead of
        // recursing. It is taken out at the end, which lets the same table stand in two separate
        // places.
        if (!open_.insert(&table).second) return Fail<TableBox>("a table holds itself");
        TableBox& t = tables_.emplace_back();
        t.source = &table;
        t.hasHeader = table.hasHeader;
        double x = 0;
        for (double w : table.widths()) {
            t.x.push_back(x);
            x += w;
        }
        t.width = x;
        for (const RenderRow& row : table.rows()) {
            RowBox r;
            r.bg = row.bgColor;
            for (std::size_t i = 0; i < row.cells.size(); ++i) {
                // Widths are indexed by cell position, so a row must not have more cells than the
                // table has widths.
                CellBox* c = Cell(row.cells[i], table.widths()[i], table.padding, table.border);
                if (!c) return nullptr;
                r.cells.push_back(c);
                r.height = std::max(r.height, c->height);
            }
            t.height += r.height;
            t.rows.push_back(std::move(r));
        }
        open_.erase(&table);
        return &t;
    }

private:
    template <class T = CellBox>
    T* Fail(std::string why)
    {
        if (error.empty()) error = std::move(why);
        return nullptr;
    }

    // Shapes a text block once at its final width and records the geometry of its lines in points.
    // Placement then works from those numbers alone, without needing the Pango layout.
    TextBox* Text(const TextBlock& block, double width, double indent)
    {
        TextBox& t = d_.texts.emplace_back();
        t.source = &block;
        t.x = indent;
        t.width = std::max(0.0, width - indent);
        std::string text;
        t.layout = d_.NewLayout(block, t.width, &text, &t.links);
        // Text made only of spaces, tabs and line ends takes up room but does not by itself keep a
        // page from being dropped as blank.
        t.shows = text.find_first_not_of(" \n\t") != std::string::npos;

        PangoLayoutIter* it = pango_layout_get_iter(t.layout);
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            LineInfo line;
            line.line = pango_layout_iter_get_line_readonly(it);
            line.top = FromPango(logical.y);
            line.height = FromPango(logical.height);
            line.x = FromPango(logical.x);
            line.width = FromPango(logical.width);
            line.baseline = FromPango(pango_layout_iter_get_baseline(it));
            t.lines.push_back(line);
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        // Measured from the top of the first line to the bottom of the last, matching how
        // Placer::Text measures the lines it takes.
        if (!t.lines.empty()) t.height = t.lines.back().top + t.lines.back().height - t.lines.front().top;

        for (std::size_t span = 0; span < t.links.size(); ++span) {
            for (std::size_t k = 0; k < t.lines.size(); ++k) {
                int* ranges = nullptr;
                int count = 0;
                pango_layout_line_get_x_ranges(t.lines[k].line, t.links[span].start, t.links[span].end, &ranges,
                                               &count);
                // Ranges come as pairs of left and right edges. One link can have several on a
                // line when the text mixes writing directions, and each becomes its own piece.
                for (int r = 0; r < count; ++r) {
                    const std::ptrdiff_t at = 2 * static_cast<std::ptrdiff_t>(r);
                    const double a = FromPango(ranges[at]), b = FromPango(ranges[at + 1]);
                    if (b - a > kEps) t.linkPieces.push_back({span, static_cast<int>(k), a, b});
                }
                g_free(ranges);
            }
        }
        // This must follow the link ranges, which need the live line pointers. Shape can build the
        // layout again later.
        if (!d_.KeepsLayouts()) d_.LetGo(t);
        return &t;
    }

    LayoutData& d_;
    // Deques, because boxes point at each other and appending to a deque does not move the
    // elements it already holds.
    std::deque<CellBox> cells_;
    std::deque<TableBox> tables_;
    std::set<const RenderTable*> open_;
    int depth_ = 0;
};

// Second pass: draws boxes on the current page. Its Text, Cell, Row and Table methods share one
// contract: they get the room left and whether they stand at the top of the page's body, and
// return a Placed. At the top they force some content out, so that a page cannot end with nothing
// done and the loop over pages moves on.
class Placer {
public:
    Placer(LayoutData& data, double halfBody) : d_(data), halfBody_(halfBody) {}

    // Lengths of the append-only lists at one moment. Cutting the lists back to these lengths
    // undoes what was drawn since, provided the page has not changed in between.
    struct Mark {
        std::size_t ops, placements, links, destinations;
    };
    std::vector<std::pair<std::string, Destination>> destinations;
    int page = -1;

    void NewPage()
    {
        d_.pages.emplace_back();
        page = static_cast<int>(d_.pages.size()) - 1;
    }

    // Lets go of the last page begun when nothing seen has been drawn on it
    // since `m` and nothing links to or from it.
    void DropPageIfBlank(const Mark& m)
    {
        const Mark now = Here();
        if (now.links != m.links || now.destinations != m.destinations) return;
        // Operations made before the mark, such as the repeated header and footer, do not count as
        // content.
        for (std::size_t i = m.ops; i < now.ops; ++i)
            if (Shows(Ops()[i])) return;
        d_.pages.pop_back();
        page = static_cast<int>(d_.pages.size()) - 1;
        // Links and destinations need no trimming, since the check above found their counts
        // unchanged.
        d_.placements.resize(m.placements);
    }

    static bool Shows(const PageOp& op)
    {
        if (const auto* fill = std::get_if<FillOp>(&op)) return fill->w > kEps && fill->h > kEps;
        if (const auto* border = std::get_if<BorderOp>(&op))
            return border->left >= 0 || border->top >= 0 || border->right >= 0 || border->bottom >= 0;
        if (const auto* text = std::get_if<TextOp>(&op)) return text->text->shows;
        return true;
    }

    Mark Here() const { return {Ops().size(), d_.placements.size(), d_.links.size(), destinations.size()}; }

    void Rollback(const Mark& m)
    {
        Ops().resize(m.ops);
        d_.placements.resize(m.placements);
        d_.links.resize(m.links);
        destinations.resize(m.destinations);
    }

    Placed Text(TextBox& t, const TextCont* cont, double x, double y, double avail, bool pageTop)
    {
        const int n = static_cast<int>(t.lines.size());
        const int s = cont ? cont->line : 0;
        if (s >= n) return {0, nullptr, true};
        const double top0 = t.lines[s].top;
        int i = s;
        while (i < n && t.lines[i].top + t.lines[i].height - top0 <= avail + kEps) ++i;
        bool forced = false;
        if (i == s) {
            // Elsewhere the caller retries on a fresh page. At the top another page would offer no
            // more room, so one line is drawn even if it is too tall.
            if (!pageTop) return {0, nullptr, false};
            i = s + 1;
            forced = true;
        }
        double used = t.lines[i - 1].top + t.lines[i - 1].height - top0;
        // A forced line reports no more than the room there was, so the heights of the boxes
        // around it stay within the page.
        if (forced) used = std::min(used, std::max(avail, 0.0));
        Ops().push_back(TextOp{&t, s, i, x + t.x, y});

        double left = kInf, right = -kInf;
        for (int k = s; k < i; ++k) {
            left = std::min(left, t.lines[k].x);
            right = std::max(right, t.lines[k].x + t.lines[k].width);
        }
        Record(t.source, x + t.x + left, y, right - left, used, i - s);

        // Link pieces are tied to lines, so a link that wraps over a page break gets areas on both
        // pages. The target stays a name here, and LayOut fills in the destination.
        for (const LinkPiece& piece : t.linkPieces) {
            if (piece.line < s || piece.line >= i) continue;
            const LineInfo& line = t.lines[static_cast<std::size_t>(piece.line)];
            d_.links.push_back({page,
                                x + t.x + piece.left,
                                y + line.top - top0,
                                piece.right - piece.left,
                                line.height,
                                t.links[piece.span].target,
                                {}});
        }
        return {used, i < n ? Make(TextCont{i}) : nullptr, true};
    }

    // Places a cell or what is left of it. Here avail is the room on this page, and full is the
    // room a fresh page would offer at this place. With ownFrame false, the row calling it draws
    // the background and border, because only the row knows the common height. The holder is the
    // colour lying behind the cell.
    Placed Cell(const CellBox& c, const CellCont* cont, double x, double y, double avail, double full, bool pageTop,
                bool ownFrame, PlatformColor holder)
    {
        const double room = avail;
        bool cut = false;
        if (!cont && c.height <= avail + kEps) {
            // The measured height fits, so the contents get unlimited room and rounding inside
            // them cannot cause a split.
            avail = full = kInf;
        } else if (!cont && !c.splittable) {
            // Moved to a fresh page when it fits there; one taller than a page
            // is drawn where it stands and cut at the page's edge, for
            // another page would not show it whole either.
            if (!pageTop && c.height <= full + kEps) return {0, nullptr, false};
            avail = full = kInf;
            cut = true;
        }
        const Mark mark = Here();
        const PlatformColor own = c.source->bgColor;
        const PlatformColor effective = Effective(own, holder);
        std::size_t fill = SIZE_MAX;
        if (ownFrame && Paints(own, holder)) {
            // The fill has to come before the contents to lie beneath them, but its height is
            // known only at the end. It is found again by index, since a pointer into the list
            // could dangle once the list grows.
            fill = Ops().size();
            Ops().push_back(FillOp{x, y, c.width, 0, *ToRgb(own)});
        }
        const Padding& pad = c.pad;
        // Padding is taken off for each fragment, so a cell that runs over a break keeps its top
        // and bottom padding on both pages.
        const double a = avail - pad.top - pad.bottom;
        const double f = full - pad.top - pad.bottom;
        bool progress = false;
        double cur = 0;
        CellCont next;
        bool flowRest = false;

        const std::size_t k0 = cont ? cont->flowIndex : 0;
        for (std::size_t k = k0; k < c.flow.size(); ++k) {
            // Only the block where the last page stopped has a resume point; the ones after it
            // start from their beginning.
            const ContPtr carried = (cont && k == k0) ? cont->child : nullptr;
            // Once something is placed, the following content no longer stands at the top of the
            // page, so it may be put off rather than forced.
            const bool top = pageTop && !progress;
            const FlowChild& child = c.flow[k];
            Placed r = child.text
                           ? Text(*child.text, As<TextCont>(carried), x + pad.left, y + pad.top + cur, a - cur, top)
                           : Cell(*child.cell, As<CellCont>(carried), x + pad.left, y + pad.top + cur, a - cur, f, top,
                                  true, effective);
            if (!r.progress) {
                next.flowIndex = k;
                next.child = carried;
                flowRest = true;
                break;
            }
            progress = true;
            cur += r.used;
            if (r.rest) {
                next.flowIndex = k;
                next.child = r.rest;
                flowRest = true;
                break;
            }
        }

        double extent = cur;
        // Tables in a cell run side by side with its flow and with one another, so each one that
        // is unfinished goes into the list separately and does not stop the others.
        auto placeTable = [&](std::size_t index, const TableCont* tc, double dy) {
            const ItemBox& item = c.items[index];
            Placed r = Table(*item.table, tc, x + pad.left + item.x, y + pad.top + dy, a - dy, f, pageTop && !progress,
                             effective);
            if (!r.progress) {
                next.tables.emplace_back(index, tc ? Make(*tc) : nullptr);
                return;
            }
            progress = true;
            extent = std::max(extent, dy + r.used);
            if (r.rest) next.tables.emplace_back(index, r.rest);
        };
        if (!cont || !cont->itemsPlaced) {
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                const ItemBox& item = c.items[i];
                if (item.table) {
                    // A table that starts below the room left waits for the next page, where it is
                    // placed at offset 0. With 400 points of room, a table at y 500 opens the next
                    // page's fragment. If nothing else has been placed at the top of a page, it is
                    // tried here anyway.
                    if (item.y > 0 && item.y >= a - kEps && !(pageTop && !progress)) {
                        next.tables.emplace_back(i, nullptr);
                        continue;
                    }
                    placeTable(i, nullptr, item.y);
                    continue;
                }
                // Images and drawings are placed with the first fragment at their own offsets,
                // whatever room is left. Later fragments carry on only flow and tables.
                const double ix = x + pad.left + item.x, iy = y + pad.top + item.y;
                if (item.image) {
                    Ops().push_back(ImageOp{item.image, ix, iy, item.w, item.h});
                    Record(item.image, ix, iy, item.w, item.h);
                } else {
                    Ops().push_back(DrawingOp{item.drawing, ix, iy});
                    Record(item.drawing, ix, iy, item.w, item.h);
                }
                progress = true;
                extent = std::max(extent, item.y + item.h);
            }
        } else {
            // What is left of a table starts at the top of the new fragment, as its old vertical
            // offset belonged to the earlier page.
            for (const auto& [index, carried] : cont->tables) placeTable(index, As<TableCont>(carried), 0);
        }
        next.itemsPlaced = true;

        // Takes back the background drawn above, so a cell that moves to the next page leaves no
        // trace. An empty cell is not splittable and so counts as placed, with its padding as its
        // height.
        if (!progress && c.splittable) {
            Rollback(mark);
            return {0, nullptr, false};
        }
        double used = pad.top + std::max(0.0, std::min(extent, a)) + pad.bottom;
        // The content was drawn with unlimited room, so the height is brought back to what this
        // page had: a cell 900 high with 700 points of room reports 700.
        if (cut) used = std::min(c.height, std::max(room, 0.0));
        if (fill != SIZE_MAX) std::get<FillOp>(Ops()[fill]).h = used;
        if (ownFrame) Frame(c, x, y, used);
        // Only the first fragment sets the named destination, so a link leads to where the cell
        // begins.
        if (!cont && !c.source->linkName.empty()) destinations.push_back({c.source->linkName, {page, x, y}});
        const bool more = flowRest || !next.tables.empty();
        return {used, more ? Make(std::move(next)) : nullptr, true};
    }

    // Places the cells of a row side by side, each breaking at its own point. If a cell of 50
    // stands beside one of 500 and 300 points are left, the first is marked done while the second
    // goes on overleaf, and the row stays unfinished until both are done.
    Placed Row(const TableBox& t, const RowBox& row, const std::vector<ContPtr>* conts, double x, double y,
               double avail, double full, bool pageTop, PlatformColor holder)
    {
        const Mark mark = Here();
        const bool whole = !conts && row.height <= avail + kEps;
        if (whole) avail = full = kInf;
        const PlatformColor rowColour = Effective(row.bg, holder);
        std::size_t rowFill = SIZE_MAX;
        if (Paints(row.bg, holder)) {
            rowFill = Ops().size();
            Ops().push_back(FillOp{x, y, t.width, 0, *ToRgb(row.bg)});
        }
        const std::size_t n = row.cells.size();
        std::vector<ContPtr> next(n);
        std::vector<std::size_t> fills(n, SIZE_MAX);
        bool progress = false, more = false;
        double height = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const CellBox& cell = *row.cells[i];
            const ContPtr carried = conts ? (*conts)[i] : nullptr;
            if (Paints(cell.source->bgColor, rowColour)) {
                fills[i] = Ops().size();
                // Cell fills are drawn here rather than in Cell, so that they reach the full
                // height of the row. A finished cell still gets its fill and frame on the pages
                // the row runs on to.
                Ops().push_back(FillOp{x + t.x[i], y, cell.width, 0, *ToRgb(cell.source->bgColor)});
            }
            if (As<DoneCont>(carried)) {
                next[i] = carried;
                continue;
            }
            Placed r = Cell(cell, As<CellCont>(carried), x + t.x[i], y, avail, full, pageTop, false, rowColour);
            if (r.progress) {
                progress = true;
                height = std::max(height, r.used);
                next[i] = r.rest ? r.rest : Make(DoneCont{});
            } else {
                next[i] = carried;
            }
            if (!As<DoneCont>(next[i])) more = true;
        }
        if (!progress) {
            Rollback(mark);
            return {0, nullptr, false};
        }
        // A row drawn whole takes its measured height, so that the rows add up to the table height
        // the fit test relied on.
        if (whole) height = row.height;
        if (rowFill != SIZE_MAX) std::get<FillOp>(Ops()[rowFill]).h = height;
        // The frames wait until all cells are placed, because the tallest fragment sets the height
        // they share.
        for (std::size_t i = 0; i < n; ++i) {
            if (fills[i] != SIZE_MAX) std::get<FillOp>(Ops()[fills[i]]).h = height;
            Frame(*row.cells[i], x + t.x[i], y, height);
        }
        return {height, more ? Make(TableCont{0, std::move(next)}) : nullptr, true};
    }

    // Places rows until the page is full. A row that fits is drawn whole, one that would fit on a
    // fresh page is moved there, and only a row too tall for that is split. With 700 points on a
    // page, a header of 20 and 200 left below other rows, a row of 300 moves on while one of 900
    // starts here.
    Placed Table(const TableBox& t, const TableCont* cont, double x, double y, double avail, double full, bool pageTop,
                 PlatformColor holder)
    {
        if (t.rows.empty()) return {0, nullptr, true};
        const Mark mark = Here();
        if (!cont && t.height <= avail + kEps) {
            double cur = 0;
            for (const RowBox& row : t.rows) cur += Row(t, row, nullptr, x, y + cur, kInf, kInf, false, holder).used;
            Record(t.source, x, y, t.width, cur);
            return {cur, nullptr, true};
        }
        // The header row is repeated only if it takes at most half the body height, so that rows
        // below it still find room.
        const bool repeat = t.hasHeader && t.rows.size() > 1 && t.rows[0].height <= halfBody_ + kEps;
        const double headHeight = repeat ? t.rows[0].height : 0;
        const std::size_t start = cont ? cont->row : 0;
        double cur = 0;
        // Nothing is repeated while the first row itself is still being finished.
        if (cont && repeat && start > 0 && t.rows[0].height <= avail + kEps) {
            cur += Row(t, t.rows[0], nullptr, x, y, kInf, kInf, false, holder).used;
        }
        bool body = false;
        std::optional<TableCont> rest;
        for (std::size_t r = start; r < t.rows.size(); ++r) {
            const RowBox& row = t.rows[r];
            const std::vector<ContPtr>* carried = (cont && r == start && !cont->cells.empty()) ? &cont->cells : nullptr;
            const double remaining = avail - cur;
            const bool isHeader = r == 0 && repeat;
            if (!carried && row.height <= remaining + kEps) {
                cur += Row(t, row, nullptr, x, y + cur, kInf, kInf, false, holder).used;
                // A header row alone does not count as progress, which keeps it from being left at
                // the foot of a page without a row under it.
                if (!isHeader) body = true;
                continue;
            }
            // On a fresh page the repeated header takes its share first, so later rows have that
            // much less room.
            const double fullHere = r == 0 ? full : full - headHeight;
            // Moving the row only helps if this page already holds something. At the top of a page
            // with no body row yet, the row is split instead, or the table would never advance.
            if (!carried && row.height <= fullHere + kEps && (body || !pageTop)) {
                rest = TableCont{r, {}};
                break;
            }
            Placed placed = Row(t, row, carried, x, y + cur, remaining, fullHere, pageTop && !body, holder);
            if (!placed.progress) {
                rest = TableCont{r, carried ? *carried : std::vector<ContPtr>{}};
                break;
            }
            cur += placed.used;
            body = true;
            if (placed.rest) {
                // Row does not know its own index and returns 0 for it, so only the cell states
                // are taken and the real index is put in.
                rest = TableCont{r, As<TableCont>(placed.rest)->cells};
                break;
            }
        }
        // Removes a header drawn on its own, so that the table starts on the next page as a whole.
        if (!body && !pageTop) {
            Rollback(mark);
            return {0, nullptr, false};
        }
        Record(t.source, x, y, t.width, cur);
        return {cur, rest ? Make(std::move(*rest)) : nullptr, true};
    }

private:
    std::vector<PageOp>& Ops() { return d_.pages[static_cast<std::size_t>(page)].ops; }
    const std::vector<PageOp>& Ops() const { return d_.pages[static_cast<std::size_t>(page)].ops; }

    // Borders, the cell's place and its whole-cell link, once its height is known.
    void Frame(const CellBox& c, double x, double y, double height)
    {
        if (c.HasBorder()) Ops().push_back(BorderOp{x, y, c.width, height, c.left, c.top, c.right, c.bottom});
        Record(c.source, x, y, c.width, height);
        if (!c.source->linkTarget.empty()) d_.links.push_back({page, x, y, c.width, height, c.source->linkTarget, {}});
    }

    // Notes where a source object landed. An object split over pages gets one entry per fragment,
    // and lines stays 0 for anything but text.
    void Record(const void* source, double x, double y, double w, double h, int lines = 0)
    {
        d_.placements.push_back({source, Placement{page, x, y, w, h, lines}});
    }

    LayoutData& d_;
    double halfBody_;
};

} // namespace

// Replaces a few common screen fonts and an empty name by one font, ignoring ASCII case; other
// names go through unchanged for fontconfig to match.
std::string ResolveFontFace(const std::string& face)
{
    const std::string key = AsciiLowered(face);
    if (key == "verdana" || key == "tahoma" || key == "ms sans serif" || key.empty()) return "DejaVu Sans";
    return face;
}

namespace {

// Text is matched under a fontconfig configuration the PDF layer keeps for
// the life of the process. pango's font-matching threads use the font map's
// configuration after the layout is done; Qt's font database releases the
// process-wide one each time its application object goes, a reference it
// never took, and so could free it under one of those threads.
FcConfig* LayoutFontConfig()
{
    static FcConfig* const config = [] {
        // pango starts by initialising the process-wide configuration on a
        // thread; made here first, that thread finds it and does nothing.
        FcInit();
        return FcInitLoadConfigAndFonts();
    }();
    return config;
}

} // namespace

LayoutData::LayoutData()
{
    FcConfig* const fonts = LayoutFontConfig();
    fontMap = pango_cairo_font_map_new();
    // If the private configuration could not be loaded, the font map keeps the default one.
    if (fonts && PANGO_IS_FC_FONT_MAP(fontMap)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), fonts);
    context = pango_font_map_create_context(fontMap);
    // At 72 dots per inch one unit is one point, so Pango's measures need no scaling to page
    // coordinates.
    pango_cairo_context_set_resolution(context, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting and rounding would fit glyph widths to a pixel grid. With both off, the widths stay
    // fractional, as suits output that has no fixed pixel size.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
}

LayoutData::~LayoutData()
{
    for (TextBox& t : texts)
        if (t.layout) g_object_unref(t.layout);
    for (auto& [key, description] : fonts_) pango_font_description_free(description);
    g_object_unref(context);
    g_object_unref(fontMap);
}

// Returns a cached description, which stays owned by the cache and is freed in the destructor, so
// callers must not free it.
PangoFontDescription* LayoutData::Describe(const Font& font)
{
    // Text in a table is read on paper: no run is set smaller than the floor
    // printing keeps, whatever size its writer asked for.
    const double size = std::max(font.size, kReadablePoints);
    std::string key = font.face;
    // The separator keeps a face that ends in digits apart from the size: without it, "A1" at 10
    // and "A" at 110 would share one key.
    key += '\x1f';
    key += std::to_string(size);
    key += font.bold ? 'b' : '-';
    key += font.italic ? 'i' : '-';
    auto [it, added] = fonts_.try_emplace(key, nullptr);
    if (added) {
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, ResolveFontFace(font.face).c_str());
        pango_font_description_set_size(description, static_cast<gint>(size * PANGO_SCALE));
        pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(description, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        it->second = description;
    }
    return it->second;
}

// Joins the runs into one string and ties the fonts, colours and links to byte offsets in it. The
// caller owns the layout and should release it through LetGo, which keeps the count of live
// layouts right. For example, "a\r\nb\n" becomes "a\nb", which is two lines.
PangoLayout* LayoutData::NewLayout(const TextBlock& block, double width, std::string* textOut,
                                   std::vector<LinkSpan>* links)
{
    // Every "\r", "\n" or "\r\n" ends a line; the last end opens no line.
    std::string text;
    PangoAttrList* attrs = pango_attr_list_new();
    for (const TextRun& run : block.runs) {
        const auto start = static_cast<guint>(text.size());
        for (std::size_t i = 0; i < run.text.size(); ++i) {
            const char ch = run.text[i];
            if (ch == '\r') {
                text += '\n';
                if (i + 1 < run.text.size() && run.text[i + 1] == '\n') ++i;
            } else {
                text += ch;
            }
        }
        const auto end = static_cast<guint>(text.size());
        PangoAttribute* font = pango_attr_font_desc_new(Describe(run.font));
        font->start_index = start;
        font->end_index = end;
        pango_attr_list_insert(attrs, font);
        // Multiplying by 257 spreads an 8-bit channel over Pango's 16 bits, so 255 becomes 65535.
        PangoAttribute* colour = pango_attr_foreground_new(static_cast<guint16>(run.font.color.r * 257),
                                                           static_cast<guint16>(run.font.color.g * 257),
                                                           static_cast<guint16>(run.font.color.b * 257));
        colour->start_index = start;
        colour->end_index = end;
        pango_attr_list_insert(attrs, colour);
        if (links && !run.link.empty()) links->push_back({static_cast<int>(start), static_cast<int>(end), run.link});
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();

    PangoLayout* layout = pango_layout_new(context);
    // An empty block still has one line, and no attribute covers any character there, so the
    // layout's own font gives that line its height.
    if (!block.runs.empty()) pango_layout_set_font_description(layout, Describe(block.runs.front().font));
    // Pango reads a width of -1 as no wrapping, so the value is kept at one unit or more.
    pango_layout_set_width(layout, std::max(1, static_cast<int>(width * PANGO_SCALE)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, block.align == Align::Right    ? PANGO_ALIGN_RIGHT
                                       : block.align == Align::Center ? PANGO_ALIGN_CENTER
                                                                      : PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    ++liveLayouts_;
    if (textOut) *textOut = std::move(text);
    return layout;
}

// Rebuilds a released layout from the same source and width, and points the stored lines at the
// new Pango lines. The text block must still be alive. It returns false if the number of lines
// differs from the measured one, as the stored geometry would then not match.
bool LayoutData::Shape(TextBox& t)
{
    if (t.layout) return true;
    t.layout = NewLayout(*t.source, t.width);
    std::size_t k = 0;
    PangoLayoutIter* it = pango_layout_get_iter(t.layout);
    do {
        if (k < t.lines.size()) t.lines[k].line = pango_layout_iter_get_line_readonly(it);
        ++k;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return k == t.lines.size();
}

// The line pointers belong to the layout, so they are cleared along with it. The measured geometry
// stays, so the box can still be placed and shaped again.
void LayoutData::LetGo(TextBox& t)
{
    if (!t.layout) return;
    g_object_unref(t.layout);
    t.layout = nullptr;
    --liveLayouts_;
    for (LineInfo& line : t.lines) line.line = nullptr;
}

LaidOutDocument::LaidOutDocument(std::unique_ptr<LayoutData> data) : data_(std::move(data)) {}
LaidOutDocument::~LaidOutDocument() = default;
int LaidOutDocument::pageCount() const { return static_cast<int>(data_->pages.size()); }
double LaidOutDocument::pageWidth() const { return data_->pageWidth; }
double LaidOutDocument::pageHeight() const { return data_->pageHeight; }
const std::vector<LinkArea>& LaidOutDocument::links() const { return data_->links; }

// Compares addresses, so the node must be the very object that was laid out. The result is empty
// if it was never placed and has several entries if it was split or repeated.
std::vector<Placement> LaidOutDocument::PlacementsOf(const void* node) const
{
    std::vector<Placement> found;
    for (const auto& [source, placement] : data_->placements)
        if (source == node) found.push_back(placement);
    return found;
}

std::optional<Destination> LaidOutDocument::DestinationOf(const std::string& name) const
{
    const auto it = data_->destinations.find(name);
    if (it == data_->destinations.end()) return std::nullopt;
    return it->second;
}

// Holds the boxes and the placer that last over all sections. A header or footer that is not
// repeated waits in first or last until it is placed as a section of its own, and the pointer is
// then cleared.
struct SectionFlow::State {
    explicit State(LayoutData& data) : d(data), measure(data) {}
    LayoutData& d;
    Measurer measure; // the header and the footer, kept for every page
    std::optional<Placer> place;
    Padding margins;
    CellBox* header = nullptr; // repeated on every page
    CellBox* footer = nullptr;
    CellBox* first = nullptr; // the header as the first ordinary row
    CellBox* last = nullptr;  // the footer as the last one
    double bodyTop = 0, bodyBottom = 0;
    std::function<void()> pageDone;
    std::string error;

    void NewPage()
    {
        // The page must exist before the header and footer are drawn, as the placer appends to the
        // current page. Both get unlimited room because their heights were already taken out of
        // the body.
        place->NewPage();
        if (header) place->Cell(*header, nullptr, 0, 0, kInf, kInf, true, true, kPaper);
        if (footer) place->Cell(*footer, nullptr, 0, bodyBottom, kInf, kInf, true, true, kPaper);
    }

    // Places one section, starting on a new page and opening more until nothing is left. An empty
    // section takes no page.
    bool Put(const CellBox& section)
    {
        if (section.source->empty()) return true;
        const double room = bodyBottom - bodyTop;
        ContPtr rest;
        do {
            if (d.pages.size() >= kMaxPages) return Fail("the document runs past 100000 pages");
            NewPage();
            // Taken after the header and footer are drawn, so that they alone do not keep a page.
            const Placer::Mark begun = place->Here();
            Placed r = place->Cell(section, As<CellCont>(rest), 0, bodyTop, room, room, true, true, kPaper);
            if (!r.progress) return Fail("the layout cannot place a section");
            // A page that gets nothing drawn on it (blank lines that open a
            // section or end one) is not kept.
            place->DropPageIfBlank(begun);
            // Runs once per pass of the loop, after the page has been kept or dropped, so the
            // callback sees the page list as it stands then.
            if (pageDone) pageDone();
            // Replaced only here, because the Cell call above reads through a pointer into the old
            // continuation.
            rest = r.rest;
        } while (rest);
        return true;
    }

    bool Fail(std::string why)
    {
        if (error.empty()) error = std::move(why);
        return false;
    }
};

// Checks the page size and margins, measures the header and footer and fixes the body area. On
// failure s_ stays null and error_ is set, and Place and End then return false.
SectionFlow::SectionFlow(const PdfDocument& document, LayoutData& data) : d_(data)
{
    const PageSetup& setup = document.page();
    if (setup.widthMm < 10 || setup.heightMm < 10) {
        error_ = "the page must be at least 10 mm wide and high";
        return;
    }
    const Padding margins = document.margins();
    if (setup.marginLeftMm < 0 || setup.marginTopMm < 0 || setup.marginRightMm < 0 || setup.marginBottomMm < 0 ||
        margins.left + margins.right >= MmToPointsExact(setup.widthMm) ||
        margins.top + margins.bottom >= MmToPointsExact(setup.heightMm)) {
        error_ = "the page margins leave no room";
        return;
    }
    d_.pageWidth = MmToPointsExact(setup.widthMm);
    d_.pageHeight = MmToPointsExact(setup.heightMm);
    const double pageH = d_.pageHeight;

    auto s = std::make_unique<State>(d_);
    s->margins = margins;
    CellBox* header = s->measure.Cell(document.header(), d_.pageWidth, margins, -1);
    CellBox* footer = header ? s->measure.Cell(document.footer(), d_.pageWidth, margins, -1) : nullptr;
    if (!header || !footer) {
        error_ = s->measure.error;
        return;
    }
    // A header or footer is repeated only while the two together take at most half the page, with
    // the header served first. On a page 842 high, a header of 300 is repeated, but a footer of
    // 150 is not, as 450 exceeds 421; it is placed once at the end instead.
    const bool repeatHeader = document.hasHeader && !document.header().empty() && header->height <= pageH / 2;
    const bool repeatFooter = document.hasFooter && !document.footer().empty() && footer->height <= pageH / 2 &&
                              (!repeatHeader || header->height + footer->height <= pageH / 2);
    s->bodyTop = repeatHeader ? header->height : 0;
    s->bodyBottom = pageH - (repeatFooter ? footer->height : 0);
    s->place.emplace(d_, (s->bodyBottom - s->bodyTop) / 2);
    (repeatHeader ? s->header : s->first) = header;
    (repeatFooter ? s->footer : s->last) = footer;
    s_ = std::move(s);
    // The texts of the header and footer come first in the list, so this count marks where the
    // texts of the sections begin.
    keptTexts_ = d_.texts.size();
    for (TextBox& t : d_.texts) t.repeated = true;
}

SectionFlow::~SectionFlow() = default;

bool SectionFlow::Fail(std::string why)
{
    if (error_.empty()) error_ = std::move(why);
    return false;
}

// Measures and places one section. After an error it does nothing more and returns false, so the
// first message is the one kept.
bool SectionFlow::Place(const RenderCell& section)
{
    if (!error_.empty() || !s_) return false;
    State& s = *s_;
    // Clearing the pointer first makes sure the header is placed once, ahead of the first section.
    if (s.first && !s.Put(*std::exchange(s.first, nullptr))) return Fail(s.error);
    // The boxes of a section live only while it is placed.
    Measurer measure(d_);
    const CellBox* box = measure.Cell(section, d_.pageWidth, s.margins, -1);
    if (!box) return Fail(measure.error);
    return s.Put(*box) || Fail(s.error);
}

// Places a header still waiting because there were no sections, then the footer. A document
// without content still gets one page.
bool SectionFlow::End()
{
    if (!error_.empty() || !s_) return false;
    State& s = *s_;
    if (s.first && !s.Put(*std::exchange(s.first, nullptr))) return Fail(s.error);
    if (s.last && !s.Put(*std::exchange(s.last, nullptr))) return Fail(s.error);
    if (d_.pages.empty()) s.NewPage();
    return true;
}

// Hands over the destinations and leaves the placer's list empty, so a second call returns only
// those added since.
std::vector<std::pair<std::string, Destination>> SectionFlow::TakeDestinations()
{
    if (!s_) return {};
    return std::exchange(s_->place->destinations, {});
}

// Drops the data of placed sections but keeps the header and footer texts. Pages hold pointers to
// the text boxes removed here, so drawing those pages must be finished first. Layouts are let go
// before the resize so that the live count stays right.
void SectionFlow::ReleaseSection()
{
    for (std::size_t i = keptTexts_; i < d_.texts.size(); ++i) d_.LetGo(d_.texts[i]);
    d_.texts.resize(keptTexts_);
    d_.placements.clear();
    d_.links.clear();
}

void SectionFlow::OnPageDone(std::function<void()> done)
{
    if (s_) s_->pageDone = std::move(done);
}

LayoutResult LayOut(const PdfDocument& document)
{
    auto data = std::make_unique<LayoutData>();
    SectionFlow flow(document, *data);
    // A failed section ends the loop, and End then returns false because the error is set, so
    // failures leave through one path.
    for (const RenderCell& section : document.sections())
        if (!flow.Place(section)) break;
    if (!flow.End()) return {nullptr, flow.error()};

    // If a name occurs twice, the first one placed wins.
    for (auto& [name, destination] : flow.TakeDestinations()) data->destinations.try_emplace(name, destination);
    std::vector<LinkArea> resolved;
    for (LinkArea& link : data->links) {
        const auto it = data->destinations.find(link.target);
        // Links whose name has no destination in the document are left out of the result.
        if (it == data->destinations.end()) continue;
        link.destination = it->second;
        resolved.push_back(std::move(link));
    }
    data->links = std::move(resolved);
    return {std::make_unique<LaidOutDocument>(std::move(data)), {}};
}

} // namespace zembrik::pdf
