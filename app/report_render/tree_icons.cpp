/*
 * Paints a set of 16 by 16 pixmaps in code on first use and keeps them for the rest of the run,
 * handed out as the shared list or one at a time as an image.
 */
#include "report_render/tree_icons.h"

#include <QPainter>

#include <functional>

namespace zembrik {

namespace {

QPixmap Picture(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(16, 16);
    // A new pixmap's pixels are undefined, so it is cleared before anything is drawn; what the
    // drawing leaves out then stays see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

QPixmap Folder(QColor fill)
{
    return Picture([fill](QPainter& p) {
        p.setPen(fill.darker(160));
        p.setBrush(fill);
        // Half coordinates centre a one-pixel pen on whole pixels: an edge at 1.5 covers 1 to 2,
        // so antialiasing doesn't smear it. The tab below ends at 2.5 + 2 = 4.5, on this body's
        // top edge.
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
    });
}

QPixmap Book(bool open)
{
    return Picture([open](QPainter& p) {
        const QColor c(70, 110, 180);
        p.setPen(c.darker(150));
        p.setBrush(open ? QColor(250, 250, 240) : c);
        if (open) {
            p.drawRect(QRectF(1.5, 3.5, 6, 10));
            p.drawRect(QRectF(8.5, 3.5, 6, 10));
        } else {
            p.drawRect(QRectF(3.5, 1.5, 9, 13));
            p.drawLine(QPointF(5.5, 2), QPointF(5.5, 14));
        }
    });
}

} // namespace

const std::vector<QPixmap>& ResultTreeIcons()
{
    static const std::vector<QPixmap> icons = [] {
        // Indexes 0 and 1 keep this blank picture, so the others can be looked up by icon index
        // without an offset.
        std::vector<QPixmap> v(8, Picture([](QPainter&) {}));
        v[2] = Picture([](QPainter& p) {
            p.setPen(QColor(40, 120, 40));
            p.setBrush(QColor(120, 200, 120));
            p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        });
        v[3] = Folder(QColor(90, 140, 220));
        v[4] = Folder(QColor(240, 190, 80));
        v[5] = Book(false);
        v[6] = Book(true);
        v[7] = Picture([](QPainter& p) {
            p.setPen(QColor(120, 120, 120));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3.5, 1.5, 9, 13));
            p.setPen(QColor(160, 40, 40));
            QFont f = p.font();
            // A size in pixels, not points, keeps the mark inside the 16-pixel picture whatever
            // the screen's resolution.
            f.setPixelSize(10);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(3, 2, 10, 12), Qt::AlignCenter, QStringLiteral("?"));
        });
        return v;
    }();
    return icons;
}

QImage TreeIconImage(int index)
{
    const std::vector<QPixmap>& icons = ResultTreeIcons();
    // Tested before the cast below, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(icons.size())) return {};
    return icons[static_cast<std::size_t>(index)].toImage();
}

} // namespace zembrik
