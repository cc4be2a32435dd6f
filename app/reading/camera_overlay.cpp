/*
 * Gathers what the camera engine found in its last frame and paints it over the engine's working
 * image, or paints a grey picture with one or two lines of text. Gathering and painting are
 * separate steps: the painter calls no engine function and follows the bare pointers it is given,
 * so the engine's lists must stay unchanged while it runs.
 */
#include "reading/camera_overlay.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace zembrik {
namespace {

const QColor kTeal(0, 128, 128), kNavy(0, 0, 128), kGreen(0, 128, 0), kMaroon(128, 0, 0), kGray(128, 128, 128);

// The engine's coordinates are doubled onto the picture. Doubling comes before the cast to keep
// half pixels: 100.7 gives 201, while casting first would give 200.
QPoint Scaled(double x, double y) { return {static_cast<int>(x * 2), static_cast<int>(y * 2)}; }

// A closed outline through four points.
void Outline(QPainter& p, const QPoint (&pts)[4])
{
    // The last step wraps round, 3 to 0, so the points must come in order around the shape.
    for (int i = 0; i < 4; ++i) p.drawLine(pts[i], pts[(i + 1) % 4]);
}

} // namespace

OverlayInput EngineOverlayInput(bool resultEmpty, bool debug)
{
    OverlayInput in;
    in.marks = getHeadTrk();
    in.frame = getFrameTrk();
    in.imageRgb = getImageBits();
    in.innerFrame = getZembrikInsiderFrame();
    in.regions = getHeadRegion();
    in.resultEmpty = resultEmpty;
    in.debug = debug;
    return in;
}

QImage PaintCameraOverlay(const OverlayInput& in)
{
    QImage image(640, 480, QImage::Format_RGB888);
    if (in.imageRgb != nullptr) {
        constexpr std::size_t kRowBytes = std::size_t{640} * 3;
        for (int y = 0; y < 480; ++y)
            std::memcpy(image.scanLine(y), in.imageRgb + static_cast<std::size_t>(y) * kRowBytes, kRowBytes);
    } else {
        image.fill(Qt::black);
    }
    QPainter p(&image);
    p.setBrush(Qt::NoBrush);
    // Holds the last colour set through `use`; a mark with a choice but no item is drawn in it.
    QColor pen = kGreen;
    auto use = [&](const QColor& c, int width) {
        pen = c;
        p.setPen(QPen(c, width));
    };
    if (const pix_track* f = in.frame) {
        use(in.resultEmpty ? QColor(Qt::red) : kTeal, 1);
        const QPoint corners[4] = {Scaled(f->topLeftX, f->topLeftY), Scaled(f->topRightX, f->topRightY),
                                   Scaled(f->bottomRightX, f->bottomRightY), Scaled(f->bottomLeftX, f->bottomLeftY)};
        Outline(p, corners);
        if (in.debug) {
            if (in.innerFrame != nullptr) {
                use(Qt::blue, 1);
                const MyPoint* q = in.innerFrame;
                const QPoint inner[4] = {Scaled(q[0].x, q[0].y), Scaled(q[1].x, q[1].y), Scaled(q[2].x, q[2].y),
                                         Scaled(q[3].x, q[3].y)};
                Outline(p, inner);
            }
            // Blue when an inner frame was drawn, otherwise the frame's colour.
            const QColor current = pen;
            for (const th_region* r = in.regions; r != nullptr; r = r->next) {
                p.setPen(QPen(r->type == 1 || r->type == 2 ? kGray : current, 1));
                p.drawLine(Scaled(r->x1, r->y1), Scaled(r->x2, r->y2));
            }
            p.setPen(QPen(current, 1));
        }
    }
    for (const pix_track* m = in.marks; m != nullptr; m = m->next) {
        const double cx = m->meanX * 2 + 0.5, cy = m->meanY * 2 + 0.5;
        // QRect takes both corners as inside, hence the -1: a mean of 50 gives 100.5 and a square
        // from 96 to 103, eight pixels wide.
        const QRect square(QPoint(static_cast<int>(cx - 4), static_cast<int>(cy - 4)),
                           QPoint(static_cast<int>(cx + 4) - 1, static_cast<int>(cy + 4) - 1));
        const answer_key_choice* choice = m->choice;
        if (choice == nullptr) {
            use(kNavy, 2);
            p.drawRect(square);
        } else if (choice->valueCode != 0) {
            if (m->item != nullptr)
                use(m->item->choiceCount < 2 ? kGreen : kMaroon, 2);
            else
                use(pen, 2);
            // Printed reference marks are not outlined.
            if (choice->type != 2 && choice->type != 4) p.drawRect(square);
        } else {
            use(Qt::red, 2);
            p.drawRect(square);
        }
    }
    return image;
}

QImage PaintCameraState(QSize size, const QFont& font, const QString& first, const QString& second)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    QFont f = font;
    f.setPointSize(24);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics metrics(f);
    // drawText places the baseline, so the ascent is added to put the top of the text at 10.
    p.drawText(QPoint(10, 10 + metrics.ascent()), first);
    if (!second.isEmpty()) p.drawText(QPoint(10, 10 + metrics.height() + metrics.ascent()), second);
    return image;
}

} // namespace zembrik
