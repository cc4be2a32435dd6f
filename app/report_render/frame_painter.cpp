/*
 * Draws frame models with a QPainter, for the screen, for images and for printed bands, and
 * measures their text. PaintFrame fills the background and then paints grids, charts, gauges and
 * items in that order, so later kinds lie on top. Item boxes come from ItemRect and long texts go
 * through FitText. CutTextAt asks the same two helpers, so a tool tip appears where the painting
 * shortened a text. The image functions set up a QImage and its painter and then use the same
 * drawing code. The one state kept between calls is the font metrics that CaptionWidthPx holds for
 * each thread.
 */
#include "report_render/frame_painter.h"

#include "report_render/tree_icons.h"

#include "report_model/result_trees.h"

#include "platform/qt_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace zembrik {

QColor ToQColor(FrameColor c) { return QColor(c.r, c.g, c.b); }

QFont ToQFont(const FontSpec& f)
{
    // The family is passed with its length, so it need not end in a null character.
    QFont font(QString::fromUtf8(f.family.data(), static_cast<qsizetype>(f.family.size())));
    // Qt refuses a pixel size of zero or less, so such a size becomes 1.
    font.setPixelSize(std::max(1, f.pixelSize));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

int CaptionWidthPx(const FontSpec& font, std::u16string_view text)
{
    // A page measures its rows by the hundred thousand in one or two fonts.
    thread_local std::optional<std::pair<FontSpec, QFontMetrics>> last;
    // One font is remembered for each thread. Metrics are rebuilt when the font differs from the
    // previous call's, so measuring row by row in alternating fonts rebuilds them every time,
    // while measuring column by column does not.
    if (!last || !(last->first == font)) last.emplace(font, QFontMetrics(ToQFont(font)));
    return last->second.horizontalAdvance(toQString(text));
}

namespace {

Qt::Alignment ToQAlign(FrameAlign a)
{
    switch (a) {
    case FrameAlign::Centre:
        return Qt::AlignHCenter;
    case FrameAlign::Right:
        return Qt::AlignRight;
    case FrameAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

QRect ItemRect(const FrameModel& frame, const FrameItem& item)
{
    // An item aligned to the top takes the frame's whole width; its own x and w are ignored.
    if (item.alignTop) return QRect(0, item.y, frame.w, item.h);
    int w = item.w;
    if (item.autoSize) {
        const QFontMetrics fm(ToQFont(item.font));
        // An automatic size can widen the box but never narrow it: with w 40 and a caption 55
        // pixels wide the box becomes 57, and with a caption of 20 it stays 40.
        w = std::max(w, fm.horizontalAdvance(toQString(item.caption)) + 2);
    }
    return QRect(item.x, item.y, w, item.h);
}

// How a text is drawn in a box: whole on one line, wrapped onto the lines
// the box holds, or cut short with an ellipsis when even that is too little.
struct FittedText {
    QString text;
    int flags = Qt::TextSingleLine;
    // True only when words were dropped; a wrapped text is still whole. CutTextAt relies on this
    // to decide whether there is anything to show.
    bool cut = false;
};

// Tries the least harmful way first: one line, then wrapping, then an ellipsis that spares a last
// word with a figure, then a plain ellipsis at the right.
FittedText FitText(const QFontMetrics& fm, const QString& full, const QRect& box, bool wrap)
{
    if (fm.horizontalAdvance(full) <= box.width()) return {full, Qt::TextSingleLine, false};
    // A box with room for two lines wraps its text even when the caller did not ask for wrapping,
    // as tall grid cells do.
    const bool roomForLines = box.height() >= 2 * fm.lineSpacing();
    if (wrap || roomForLines) {
        const QRect needed = fm.boundingRect(box, Qt::TextWordWrap, full);
        // The width is checked as well as the height, because word wrapping does not break a
        // single word that is wider than the box.
        if (needed.height() <= box.height() && needed.width() <= box.width()) return {full, Qt::TextWordWrap, false};
    }
    // A last word with a figure ("Matematik 1(19)") tells columns of one
    // name apart, so it stays and the words before it are cut.
    const qsizetype space = full.trimmed().lastIndexOf(QLatin1Char(' '));
    // For "Matematik 1(19)" the last space is at 9, so the tail is " 1(19)" with its space and the
    // head is "Matematik", elided to the width the tail leaves. A text without a space inside it
    // has no head to shorten and falls through to the plain ellipsis.
    if (space > 0) {
        const QString tail = full.trimmed().mid(space);
        const int tailWidth = fm.horizontalAdvance(tail);
        if (std::any_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); }) && tailWidth < box.width()) {
            const QString head = fm.elidedText(full.trimmed().left(space), Qt::ElideRight, box.width() - tailWidth);
            // When not even part of the head fits, a lone ellipsis still shows that words are
            // gone.
            return {(head.isEmpty() ? QString(QChar(0x2026)) : head) + tail, Qt::TextSingleLine, true};
        }
    }
    return {fm.elidedText(full, Qt::ElideRight, box.width()), Qt::TextSingleLine, true};
}

// What the tree widget shows on screen, for a reader without it: each
// visible node beside its grid row, indented by its level, with its picture.
// Rows outside `within` (when valid) are left out, not drawn under the
// clip: a PDF file would keep their words on a page that does not show them.
void PaintTreeRows(QPainter& p, const FrameModel& frame, const FrameItem& item, const QRect& r, const QRect& within)
{
    constexpr int kIndent = 19, kIcon = 16, kDefaultRow = 17;
    const GridModel* grid = frame.grids.empty() ? nullptr : &frame.grids.front();
    const std::vector<bool> visible = VisibleTreeNodes(frame);
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.setFont(ToQFont(item.font));
    p.setPen(ToQColor(item.color));
    const QFontMetrics fm(p.font());
    int y = r.y();
    int row = 1; // the grid's first row is its heading
    // Hidden nodes use up neither a grid row nor any height, so `row` counts visible nodes and not
    // positions in the tree.
    for (std::size_t i = 0; i < frame.tree.size() && i < visible.size(); ++i) {
        if (!visible[i]) continue;
        // Nodes without a matching grid row, or in a frame without a grid, get the default height.
        const int h =
            grid != nullptr && row < grid->rowCount() ? grid->rowHeights[static_cast<std::size_t>(row)] : kDefaultRow;
        // The row's last pixel is y + h - 1, so a row that ends exactly at the band's top is
        // outside: with the top at 100, a row of 17 at y 83 is skipped and one at 84 is drawn. A
        // skipped row must still advance `y` and `row`, or the nodes after it would move away from
        // their grid rows.
        if (within.isValid() && (y + h <= within.top() || y > within.bottom())) {
            y += h;
            ++row;
            continue;
        }
        const TreeNodeModel& node = frame.tree[i];
        // Level 0 starts one indent in, at 19 pixels, and level 2 at 57. A negative level counts
        // as 0.
        int x = r.x() + kIndent * (std::max(node.level, 0) + 1);
        const QImage icon = TreeIconImage(node.icon);
        if (!icon.isNull()) p.drawImage(QRect(x, y + (h - kIcon) / 2, kIcon, kIcon), icon);
        // The picture's room is kept even when the node has none, so texts of one level stay in
        // line.
        x += kIcon + 4;
        const QRect box(x, y, r.right() - x, h);
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(toQString(node.text), Qt::ElideRight, box.width()));
        y += h;
        ++row;
    }
    p.restore();
}

void PaintItem(QPainter& p, const FrameModel& frame, const FrameItem& item, const QRect& within)
{
    QRect r = ItemRect(frame, item);
    // The box of a label that crosses the band's edge is reduced to the part inside, and both its
    // background and its text are laid out in that part.
    if (within.isValid() && (item.type == ControlType::Label || item.type == ControlType::StaticText))
        r = r.intersected(within);
    const QColor ink = item.enabled ? ToQColor(item.color) : QColor(128, 128, 128);
    switch (item.type) {
    case ControlType::CheckBox: {
        const QRect box(r.x(), r.y(), 13, 13);
        p.setPen(QColor(80, 80, 80));
        p.setBrush(Qt::white);
        p.drawRect(box);
        if (item.checked) {
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(box.left() + 3, box.center().y(), box.center().x(), box.bottom() - 3);
            p.drawLine(box.center().x(), box.bottom() - 3, box.right() - 2, box.top() + 3);
        }
        return;
    }
    case ControlType::ComboBox: {
        p.setPen(QColor(120, 120, 120));
        p.setBrush(Qt::white);
        // An outline one pixel wide reaches one pixel past the rectangle's width and height, so
        // the rectangle is made smaller by one to stay inside the item.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setFont(ToQFont(item.font));
        p.setPen(ink);
        // An index outside the list, such as -1 for no choice, leaves the field blank.
        const QString text = item.itemIndex >= 0 && item.itemIndex < static_cast<int>(item.items.size())
                                 ? toQString(item.items[static_cast<std::size_t>(item.itemIndex)])
                                 : QString();
        p.drawText(r.adjusted(3, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        return;
    }
    case ControlType::SpeedButton: {
        p.setPen(QColor(150, 150, 150));
        p.setBrush(QColor(245, 245, 245));
        p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 3, 3);
        p.setFont(ToQFont(item.font));
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, toQString(item.caption));
        return;
    }
    case ControlType::Tree:
        PaintTreeRows(p, frame, item, r, within);
        return;
    default:
        break;
    }
    // Item types without a case of their own are drawn from here on as a text on an optional
    // background.
    if (!item.transparent) p.fillRect(r, ToQColor(item.background));
    p.setFont(ToQFont(item.font));
    p.setPen(ink);
    const QFontMetrics fm(p.font());
    const QString text = toQString(item.caption);
    // Captions stay whole in the model; the drawing wraps them where the box
    // has the lines, else cuts them (the frame's tool tip shows them whole).
    const FittedText shown = item.autoSize ? FittedText{text} : FitText(fm, text, r, item.wordWrap);
    p.drawText(r, ToQAlign(item.align) | Qt::AlignTop | shown.flags, shown.text);
}

// Calls visit(col, row, cell rectangle) for every cell, row by row; stops
// when it returns false.
template <class Visit>
void ForEachCell(const GridModel& g, Visit visit)
{
    int y = g.y;
    for (int row = 0; row < g.rowCount(); ++row) {
        const int h = g.rowHeights[static_cast<std::size_t>(row)];
        int x = g.x;
        for (int col = 0; col < g.colCount(); ++col) {
            const int w = g.colWidths[static_cast<std::size_t>(col)];
            // A false result ends the whole walk, not just the current row. A visitor that wants
            // to pass over one cell must return true.
            if (!visit(col, row, QRect(x, y, w, h))) return;
            x += w;
        }
        y += h;
    }
}

void PaintGrid(QPainter& p, const GridModel& g, const QRect& within)
{
    ForEachCell(g, [&](int col, int row, const QRect& cell) {
        // True here means "go on": a cell outside the band is passed over and the walk continues.
        if (within.isValid() && !within.intersects(cell)) return true;
        p.setPen(QColor(210, 210, 210));
        p.setBrush(Qt::NoBrush);
        if (const FrameCell* c = g.find(col, row); c != nullptr && c->hasBackground)
            p.fillRect(cell.adjusted(0, 0, -1, -1), ToQColor(c->background));
        if (g.cellLines) p.drawRect(cell.adjusted(0, 0, -1, -1));
        const std::u16string_view text = g.text(col, row);
        if (!text.empty()) {
            p.setFont(ToQFont(g.fontOf(col, row)));
            p.setPen(ToQColor(g.colorOf(col, row)));
            const QFontMetrics fm(p.font());
            const QString full = toQString(text);
            // Numbers and marks are clipped, never elided: "24" must not become "...".
            const bool shortText = full.size() <= 3;
            // Texts of up to three characters also give up the side margin, which leaves them the
            // cell's full width. CutTextAt uses the same limit of three and the same margin, and
            // the two must change together.
            const QRect box = cell.adjusted(shortText ? 0 : 2, 0, shortText ? 0 : -2, 0);
            const FittedText s = shortText ? FittedText{full} : FitText(fm, full, box, false);
            p.save();
            // Intersecting keeps the clip already set on the painter, such as the frame's edges;
            // replacing it would let a cell draw outside them.
            p.setClipRect(cell.adjusted(1, 1, -1, -1), Qt::IntersectClip);
            p.drawText(box, ToQAlign(g.alignOf(col)) | Qt::AlignVCenter | s.flags, s.text);
            p.restore();
        }
        return true;
    });
}

} // namespace

void DrawChart(QPainter& p, const ChartModel& chart, const QRect& box, int minTextPixels)
{
    p.save();
    // From here on coordinates count from the chart's own corner, so every way out must restore
    // the painter.
    p.translate(box.topLeft());
    const QSize size = box.size();
    p.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const auto font = [minTextPixels](int pixels, bool bold) {
        QFont f(QString::fromLatin1(kFrameFontFamily.data()));
        // The minimum raises small text only: with a minimum of 10 the bar values grow from 8 to
        // 10 and the title stays at 13.
        f.setPixelSize(std::max(pixels, minTextPixels));
        f.setBold(bold);
        return f;
    };
    p.setFont(font(13, true));
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRect(0, 2, size.width(), 18), Qt::AlignHCenter, toQString(chart.title));

    std::vector<const ChartSeries*> shown;
    for (const ChartSeries& s : chart.series)
        if (s.active) shown.push_back(&s);
    // The legend at the right: each series' title with its last value.
    const QFont small = font(11, false);
    p.setFont(small);
    // The legend's line height follows the font, so lines stay apart when the minimum text size
    // enlarges it.
    const int lineH = std::max(16, QFontMetrics(small).height() + 2);
    const int legendW = 150;
    int ly = 26;
    for (const ChartSeries* s : shown) {
        p.fillRect(QRect(size.width() - legendW, ly + 2, 10, 10), ToQColor(s->color));
        p.setPen(Qt::black);
        QString text = toQString(s->title);
        // The value is that of the last point in the series' stored order, which need not have the
        // greatest x.
        if (!s->points.empty()) text += QStringLiteral("  ") + QString::number(s->points.back().value, 'f', 0);
        p.drawText(QRect(size.width() - legendW + 14, ly, legendW - 14, lineH - 2), Qt::AlignLeft, text);
        ly += lineH;
    }
    // In a chart of 500 by 300 the plot is 292 wide and 236 high. It ends at x 340, ten pixels
    // before the legend at 350, and the 40 pixels below it hold the bar labels and the bottom
    // title.
    const QRect plot(48, 24, size.width() - legendW - 58, size.height() - 24 - 40);
    p.setPen(Qt::black);
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.save();
    // The origin moves to the middle of the left margin before the turn, so the title's rectangle,
    // centred on zero, runs upwards along the axis.
    p.translate(12, plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-60, -8, 120, 16), Qt::AlignCenter, toQString(chart.leftTitle));
    p.restore();
    p.drawText(QRect(plot.left(), size.height() - 14, plot.width(), 14), Qt::AlignHCenter,
               toQString(chart.bottomTitle));

    double top = 0;
    std::vector<double> xs;
    for (const ChartSeries* s : shown)
        for (const ChartPoint& pt : s->points) {
            top = std::max(top, pt.value);
            // Each x gets one slot however many series share it. The values are compared exactly,
            // here and when the bars are drawn, so points stand side by side only if their x is
            // identical.
            if (std::find(xs.begin(), xs.end(), pt.x) == xs.end()) xs.push_back(pt.x);
        }
    std::sort(xs.begin(), xs.end());
    // Without points the title, the axes and any legend stay, and the division by the number of
    // slots below is never reached.
    if (xs.empty() || shown.empty()) {
        p.restore();
        return;
    }
    // The tenth on top leaves room above the highest bar: a maximum of 50 gives a scale of 55, so
    // in a plot 220 high that bar is 200. When no value is above zero the scale is 1, which avoids
    // dividing by zero.
    top = top <= 0 ? 1 : top * 1.1;
    const double slot = static_cast<double>(plot.width()) / static_cast<double>(xs.size());
    // Eight pixels of each slot separate the groups. A slot of 73 with two series gives bars 32.5
    // wide; crowded charts stop at 2.
    const double barW = std::max(2.0, (slot - 8) / static_cast<double>(shown.size()));
    const QFont tiny = font(8, false);
    const QFontMetrics tm(tiny);
    // Values over bars narrower than their text take turns on stepped lines,
    // so neighbours never run together; past three lines the legend and the
    // figures beside the chart must do.
    int widest = 0;
    for (const ChartSeries* s : shown)
        for (const ChartPoint& pt : s->points)
            widest = std::max(widest, tm.horizontalAdvance(QString::number(pt.value, 'f', 0)));
    const int gap = tm.horizontalAdvance(QLatin1Char(' '));
    // The number of lines needed so that values on the same line do not touch: a widest value of
    // 12 with a gap of 3 over bars 6 wide gives 2.5, hence 3 lines.
    const int lines = static_cast<int>(std::ceil((widest + gap) / barW));
    const int valueH = tm.height();
    for (std::size_t xi = 0; xi < xs.size(); ++xi) {
        const double left = plot.left() + slot * static_cast<double>(xi) + 4;
        QString label;
        for (std::size_t si = 0; si < shown.size(); ++si)
            for (const ChartPoint& pt : shown[si]->points) {
                if (pt.x != xs[xi]) continue;
                // When several series have a point at this x, the label of the last one drawn is
                // kept.
                label = toQString(pt.label);
                const int h = static_cast<int>(std::lround(plot.height() * pt.value / top));
                const QRect bar(static_cast<int>(left + barW * static_cast<double>(si)), plot.bottom() - h,
                                static_cast<int>(barW) - 1, h);
                p.fillRect(bar, ToQColor(shown[si]->color));
                p.setPen(QColor(60, 60, 60));
                p.drawRect(bar);
                // Only the value is left out; the bar itself is already drawn.
                if (lines > 3) continue;
                p.setFont(tiny);
                // With three lines, series 0, 1 and 2 take steps 0, 1 and 2, and series 3 starts
                // again at step 0.
                const int step = static_cast<int>(si % static_cast<std::size_t>(std::max(lines, 1)));
                const int centre = bar.x() + bar.width() / 2;
                p.drawText(QRect(centre - widest, bar.y() - valueH * (step + 1), 2 * widest, valueH),
                           Qt::AlignHCenter | Qt::AlignBottom, QString::number(pt.value, 'f', 0));
            }
        p.setFont(tiny);
        p.setPen(Qt::black);
        p.drawText(QRect(static_cast<int>(left), plot.bottom() + 2, static_cast<int>(slot) - 8, 24),
                   Qt::AlignHCenter | Qt::TextWordWrap, label);
    }
    p.restore();
}

// Draws into the caller's image and allocates a new one only when the size or format differs, so
// repeated painting at one size can reuse the memory. An invalid size means the chart's own.
void PaintChart(const ChartModel& chart, QSize size, QImage& image)
{
    if (!size.isValid()) size = QSize(chart.w, chart.h);
    if (image.size() != size || image.format() != QImage::Format_RGB32) image = QImage(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawChart(p, chart, QRect(QPoint(0, 0), size));
}

QImage PaintChart(const ChartModel& chart, QSize size)
{
    QImage image;
    PaintChart(chart, size, image);
    return image;
}

QImage PaintGauge(const GaugeModel& gauge, QSize size)
{
    if (!size.isValid()) size = QSize(gauge.w, gauge.h);
    QImage image(size, QImage::Format_RGB32);
    image.fill(ToQColor(gauge.background));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    // The limits keep the fill inside the outline whatever progress the model holds.
    const int progress = std::clamp(gauge.progress, 0, 100);
    // The shape decides the direction: a gauge taller than wide fills from the bottom up, any
    // other, a square included, from the left. At height 52 and progress 50 the fill is 25 high
    // and starts at y 26, just above the bottom outline.
    if (size.height() > size.width()) {
        const int h = (size.height() - 2) * progress / 100;
        p.fillRect(QRect(1, size.height() - 1 - h, size.width() - 2, h), ToQColor(gauge.color));
    } else {
        const int w = (size.width() - 2) * progress / 100;
        p.fillRect(QRect(1, 1, w, size.height() - 2), ToQColor(gauge.color));
    }
    return image;
}

void PaintFrame(QPainter& p, const FrameModel& frame, const PaintOptions& options)
{
    // An invalid band in the options means no band, and then every visible part is drawn.
    p.save();
    p.fillRect(QRect(0, 0, frame.w, frame.h), ToQColor(frame.background));
    for (const GridModel& g : frame.grids)
        if (g.visible) PaintGrid(p, g, options.band);
    // A picture outside a printed band is left out, not drawn under the
    // clip: a file printer would keep it for every band.
    const auto outside = [&options](int x, int y, int w, int h) {
        return options.band.isValid() && !options.band.intersects(QRect(x, y, w, h));
    };
    for (const ChartModel& c : frame.charts)
        if (c.visible && !outside(c.x, c.y, c.w, c.h))
            DrawChart(p, c, QRect(c.x, c.y, c.w, c.h), options.minTextPixels);
    for (const GaugeModel& g : frame.gauges)
        if (g.visible && !outside(g.x, g.y, g.w, g.h)) p.drawImage(QPoint(g.x, g.y), PaintGauge(g));
    for (const FrameItem& item : frame.items) {
        if (!item.visible) continue;
        // Leaves out the kinds that the caller shows as real widgets over the painting.
        if (options.skipChildWidgets && (item.type == ControlType::CheckBox || item.type == ControlType::ComboBox ||
                                         item.type == ControlType::Tree))
            continue;
        // Tested with the computed box and not the stored width, since an item of automatic size
        // may reach into the band with its widened part.
        if (options.band.isValid() && !options.band.intersects(ItemRect(frame, item))) continue;
        PaintItem(p, frame, item, options.band);
    }
    p.restore();
}

QString CutTextAt(const FrameModel& frame, QPoint pos)
{
    // Items are searched from the last to the first because later ones are painted on top.
    for (auto it = frame.items.rbegin(); it != frame.items.rend(); ++it) {
        const FrameItem& item = *it;
        if (!item.visible || item.autoSize || item.type == ControlType::CheckBox ||
            item.type == ControlType::ComboBox || item.type == ControlType::SpeedButton)
            continue;
        const QRect r = ItemRect(frame, item);
        if (!r.contains(pos)) continue;
        const QString text = toQString(item.caption);
        // The first item under the point decides. If its text is whole the answer is empty, and
        // the grids beneath are not asked.
        return FitText(QFontMetrics(ToQFont(item.font)), text, r, item.wordWrap).cut ? text : QString();
    }
    QString cut;
    for (const GridModel& g : frame.grids) {
        if (!g.visible) continue;
        ForEachCell(g, [&](int col, int row, const QRect& cell) {
            if (!cell.contains(pos)) return true;
            const QString full = toQString(g.text(col, row));
            const QRect box = cell.adjusted(2, 0, -2, 0);
            if (full.size() > 3 && FitText(QFontMetrics(ToQFont(g.fontOf(col, row))), full, box, false).cut) cut = full;
            // The cell under the point has been found, so the walk of this grid ends.
            return false;
        });
    }
    return cut;
}

QImage FrameImage(const FrameModel& frame, int scale)
{
    // A frame without an area gives a null image, whereas FramePart would make one of at least a
    // single pixel.
    if (frame.w <= 0 || frame.h <= 0) return {};
    return FramePart(frame, QRect(0, 0, frame.w, frame.h), scale);
}

QImage FramePart(const FrameModel& frame, const QRect& area, int scale)
{
    scale = std::max(scale, 1);
    QImage image(std::max(area.width(), 1) * scale, std::max(area.height(), 1) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Scaling comes before the shift, so the area's corner is given in frame units: with the area
    // at (100, 50) and scale 2, the frame's point (110, 60) lands on pixel (20, 20).
    p.scale(scale, scale);
    p.translate(-area.topLeft());
    // The clip is set after the shift and so is in frame coordinates; parts of the area beyond the
    // frame stay white.
    p.setClipRect(QRect(0, 0, frame.w, frame.h));
    PaintFrame(p, frame);
    return image;
}

} // namespace zembrik
