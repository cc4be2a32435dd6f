/*
 * Records what is drawn on a sheet as a list of operations and replays that list in two ways:
 * PaintSheet() onto a QImage and SheetDrawing() into a PDF drawing. The canvas paints nothing
 * itself; a call stores its box or position with the font size, colours and turn in force, so
 * these must be set beforehand. Both replays keep the recorded order, so later operations cover
 * earlier ones. Positions are canvas pixels, which the PDF side hands over with a scale to points.
 */
#include "sheets/sheet_canvas.h"

#include "platform/qt_text.h"

#include "model/utf.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace zembrik {

// Points to pixels at 96 to the inch, rounded: 12 pt gives 16, 10 pt gives 13.33 and so 13.
int SheetFontPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

int SheetMinimumFontSize(double scale)
{
    // 7 pt of paper in pixels of the picture, back to the canvas's points.
    return static_cast<int>(std::ceil(7.0 / 72.0 * 300.0 * scale * 72.0 / 96.0));
}

SheetCanvas::SheetCanvas(int width, int height)
{
    recording_.width = width;
    recording_.height = height;
}

// No value means that text is drawn straight on what lies below, without a filled cell.
std::optional<SheetColor> SheetCanvas::Background() const
{
    if (brushClear_) return std::nullopt;
    return brushColor_;
}

// Drops everything recorded so far, so it has to come before the drawing that should stay. The
// flag makes PaintSheet() start from white and SheetDrawing() leave out the template picture.
void SheetCanvas::Blank()
{
    recording_.blank = true;
    recording_.ops.clear();
}

// Uses the brush's colour even while the brush is clear, whereas Ellipse() then records nothing.
void SheetCanvas::FillRect(const SheetBox& box) { recording_.ops.push_back(SheetFillOp{box, brushColor_}); }

void SheetCanvas::TextOut(int x, int y, std::u16string_view text)
{
    if (text.empty()) return;
    recording_.ops.push_back(
        SheetTextOp{x, y, std::u16string(text), fontSize_, Background(), std::nullopt, fontColor_, textsTurned_});
}

// The box only clips; x and y place the text and may differ from its corner. An empty text or a
// box without area records nothing.
void SheetCanvas::TextRect(const SheetBox& box, int x, int y, std::u16string_view text)
{
    if (text.empty() || box.right <= box.left || box.bottom <= box.top) return;
    recording_.ops.push_back(
        SheetTextOp{x, y, std::u16string(text), fontSize_, Background(), box, fontColor_, textsTurned_});
}

// Shrinks the text a point at a time down to minPoints, then cuts it and adds an ellipsis if it is
// still too wide. Only the width is fitted; the height is left to the clip. Returns the text as
// shown, empty if nothing was drawn. A font already at or below minPoints is not shrunk, only cut.
std::u16string SheetCanvas::FitText(const SheetBox& box, std::u16string_view text, int minPoints)
{
    const int width = box.right - box.left;
    if (text.empty() || width <= 0 || box.bottom <= box.top) return {};
    const int before = fontSize_;
    int size = fontSize_;
    while (size > minPoints && SheetTextWidth(text, size) > width) --size;
    std::u16string shown(text);
    if (SheetTextWidth(shown, size) > width) {
        // Cut between characters, never inside one: a grapheme boundary.
        const QString whole = QString::fromStdU16String(shown);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
        const QString ellipsis(QChar(0x2026));
        // Stays 0 when not even the first character fits beside the ellipsis; the ellipsis is then
        // drawn alone and clipped by the box.
        qsizetype cut = 0;
        // toNextBoundary() returns -1 past the end, which ends the loop. Each prefix is measured
        // with the ellipsis on, so the kept cut fits as a whole.
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
            if (SheetTextWidth((whole.left(at) + ellipsis).toStdU16String(), size) > width) break;
            cut = at;
        }
        shown = (whole.left(cut).trimmed() + ellipsis).toStdU16String();
    }
    // TextRect() records the current font size, so the fitted one is put in for that call and the
    // caller's size restored after it.
    fontSize_ = size;
    TextRect(box, box.left, box.top, shown);
    fontSize_ = before;
    return shown;
}

void SheetCanvas::Ellipse(const SheetBox& box)
{
    if (!brushClear_) recording_.ops.push_back(SheetDiscOp{box, brushColor_});
}

void SheetCanvas::StretchCode(const QImage& modules, const SheetBox& box)
{
    // A null image has no width or height, and SheetDrawing() divides by both.
    if (modules.isNull()) return;
    recording_.ops.push_back(SheetCodeOp{box, modules});
}

namespace {

QColor ToQColor(SheetColor c) { return QColor(c.r, c.g, c.b); }
pdf::Rgb ToRgb(SheetColor c) { return {c.r, c.g, c.b}; }

QFont SheetFont(int sizePt)
{
    QFont font(QString::fromLatin1(kSheetFontFace));
    // A pixel size keeps the text independent of the screen's resolution, and Qt needs it to be
    // above 0.
    font.setPixelSize(std::max(1, SheetFontPixels(sizePt)));
    return font;
}

// Runs of dark modules in one row of the code picture, as column spans.
template <class Fn>
void ForEachDarkRun(const QImage& modules, Fn&& fn)
{
    // The end column is exclusive: a row of dark, dark, light, dark calls fn with 0 to 2 and then
    // 3 to 4. A grey value below 128 counts as dark.
    for (int row = 0; row < modules.height(); ++row) {
        int col = 0;
        while (col < modules.width()) {
            if (qGray(modules.pixel(col, row)) >= 128) {
                ++col;
                continue;
            }
            const int start = col;
            while (col < modules.width() && qGray(modules.pixel(col, row)) < 128) ++col;
            fn(row, start, col);
        }
    }
}

} // namespace

// Measures with the font PaintSheet() draws with, so a text fitted here has the same width in the
// picture.
int SheetTextWidth(std::u16string_view text, int points)
{
    return QFontMetrics(SheetFont(points)).horizontalAdvance(QString::fromStdU16String(std::u16string(text)));
}

// Draws over what the picture already holds, so the caller puts the template in first unless the
// recording is blank.
void PaintSheet(const SheetRecording& recording, QImage& picture)
{
    if (recording.blank) picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const SheetOp& op : recording.ops) {
        if (const auto* text = std::get_if<SheetTextOp>(&op)) {
            const QFont font = SheetFont(text->sizePt);
            const QFontMetrics metrics(font);
            const QString s = toQString(text->text);
            // Turn, clip and pen belong to this one text; restoring them keeps them off the
            // operations that follow.
            painter.save();
            if (text->turned) {
                // Together these map a point (x, y) of the turned sheet to (y, height - x): on a
                // canvas 1000 high, (100, 50) lands at (50, 900) and the text runs upwards.
                painter.translate(0, recording.height);
                painter.rotate(-90);
            }
            // The box's right and bottom lie just outside it, while a QRect made from two points
            // includes both, hence the - 1. Set after the turn, the clip is in the turned sheet's
            // coordinates.
            if (text->clip)
                painter.setClipRect(QRect(QPoint(text->clip->left, text->clip->top),
                                          QPoint(text->clip->right - 1, text->clip->bottom - 1)));
            if (text->background)
                painter.fillRect(QRect(text->x, text->y, metrics.horizontalAdvance(s), metrics.height()),
                                 ToQColor(*text->background));
            painter.setFont(font);
            painter.setPen(ToQColor(text->color));
            // drawText() takes the baseline, while the recorded y is the top of the text.
            painter.drawText(QPoint(text->x, text->y + metrics.ascent()), s);
            painter.restore();
        } else if (const auto* disc = std::get_if<SheetDiscOp>(&op)) {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(ToQColor(disc->fill));
            const SheetBox& b = disc->box;
            painter.drawEllipse(QRectF(b.left, b.top, b.right - b.left, b.bottom - b.top));
        } else if (const auto* fill = std::get_if<SheetFillOp>(&op)) {
            const SheetBox& b = fill->box;
            painter.fillRect(QRect(b.left, b.top, b.right - b.left, b.bottom - b.top), ToQColor(fill->fill));
        } else if (const auto* code = std::get_if<SheetCodeOp>(&op)) {
            const SheetBox& b = code->box;
            painter.save();
            // Smoothing would blur the edges between dark and light modules when the small picture
            // is stretched.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(QRect(b.left, b.top, b.right - b.left, b.bottom - b.top), code->modules);
            painter.restore();
        }
    }
}

// Null for a recording without width or height, which also keeps the divisions below from dividing
// by 0. A 2480 by 3508 recording on 595 points gives a scale of about 0.24 and a height of 841.6,
// floored to 841.
std::shared_ptr<const pdf::Drawing> SheetDrawing(const SheetRecording& recording,
                                                 const std::shared_ptr<const pdf::RenderImage>& templ, int widthPt)
{
    if (recording.width <= 0 || recording.height <= 0) return nullptr;
    const double scale = static_cast<double>(widthPt) / recording.width;
    const double heightPt = static_cast<double>(widthPt) * recording.height / recording.width;
    auto drawing = std::make_shared<pdf::Drawing>(widthPt, std::floor(heightPt), scale);
    // Added first so that it lies under all the operations.
    if (!recording.blank && templ)
        drawing->Add(pdf::Drawing::Picture{0, 0, static_cast<double>(recording.width),
                                           static_cast<double>(recording.height), templ});
    for (const SheetOp& op : recording.ops) {
        if (const auto* text = std::get_if<SheetTextOp>(&op)) {
            // The sheet's own width and height: a turned sheet stands on the picture's height.
            const int width = text->turned ? recording.height : recording.width;
            const int height = text->turned ? recording.width : recording.height;
            // The picture ends where the canvas ends: nothing is drawn past it.
            if (text->x >= width || text->y >= height) continue;
            pdf::Drawing::Text t;
            // The same mapping as the painter's turn in PaintSheet(), worked out by hand; the two
            // must change together.
            t.x = text->turned ? text->y : text->x;
            t.y = text->turned ? recording.height - text->x : text->y;
            t.turn = text->turned ? 90 : 0;
            t.text = Utf16ToUtf8(text->text);
            t.font.face = kSheetFontFace;
            // The size is scaled here while the positions go over in canvas pixels: 12 pt is 16
            // pixels, which at scale 0.24 makes 3.84.
            t.font.size = SheetFontPixels(text->sizePt) * scale;
            t.font.color = ToRgb(text->color);
            if (text->background) t.background = ToRgb(*text->background);
            // The drawing clips from the text's corner; the sheet's texts
            // start at or inside their box's corner. A clip also sizes the
            // white cell, so a text on white keeps its own cell unless boxed.
            if (text->background && !text->clip) {
                drawing->Add(std::move(t));
                continue;
            }
            // The clip ends at the box or the sheet's edge, whichever comes first: with x at 900,
            // a box to 1200 and a sheet 1000 wide, the clip is 100 wide. A box that ends before
            // the text starts gives 0, not a negative width.
            const int right = text->clip ? std::min(text->clip->right, width) : width;
            const int bottom = text->clip ? std::min(text->clip->bottom, height) : height;
            t.clipWidth = std::max(0, right - text->x);
            t.clipHeight = std::max(0, bottom - text->y);
            drawing->Add(std::move(t));
        } else if (const auto* disc = std::get_if<SheetDiscOp>(&op)) {
            const SheetBox& b = disc->box;
            drawing->Add(pdf::Drawing::Shape{pdf::Drawing::Shape::Ellipse, static_cast<double>(b.left),
                                             static_cast<double>(b.top), static_cast<double>(b.right - b.left),
                                             static_cast<double>(b.bottom - b.top), ToRgb(disc->fill),
                                             pdf::Rgb{0, 0, 0}, 1});
        } else if (const auto* fill = std::get_if<SheetFillOp>(&op)) {
            const SheetBox& b = fill->box;
            drawing->Add(pdf::Drawing::Shape{pdf::Drawing::Shape::Rectangle, static_cast<double>(b.left),
                                             static_cast<double>(b.top), static_cast<double>(b.right - b.left),
                                             static_cast<double>(b.bottom - b.top), ToRgb(fill->fill), std::nullopt,
                                             1});
        } else if (const auto* code = std::get_if<SheetCodeOp>(&op)) {
            const SheetBox& b = code->box;
            // The size of one module, kept as a fraction so that the modules fill the box exactly.
            const double cw = static_cast<double>(b.right - b.left) / code->modules.width();
            const double ch = static_cast<double>(b.bottom - b.top) / code->modules.height();
            // A white ground goes under the code, so only the dark modules need shapes of their
            // own.
            drawing->Add(pdf::Drawing::Shape{pdf::Drawing::Shape::Rectangle, static_cast<double>(b.left),
                                             static_cast<double>(b.top), static_cast<double>(b.right - b.left),
                                             static_cast<double>(b.bottom - b.top), pdf::Rgb{255, 255, 255},
                                             std::nullopt, 1});
            // Neighbouring dark modules become one rectangle, which saves shapes and leaves no
            // seams inside a run. With modules 4 wide, a run from 3 to 7 starts 12 from the left
            // and is 16 wide.
            ForEachDarkRun(code->modules, [&](int row, int from, int to) {
                drawing->Add(pdf::Drawing::Shape{pdf::Drawing::Shape::Rectangle, b.left + from * cw, b.top + row * ch,
                                                 (to - from) * cw, ch, pdf::Rgb{0, 0, 0}, std::nullopt, 1});
            });
        }
    }
    return drawing;
}

} // namespace zembrik
