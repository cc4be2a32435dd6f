/*
 * Paints the small topic pictures in code and hands them out by number, each drawn on its first
 * request and then kept in a static array.
 */
#include "topics/topic_icons.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace zembrik {
namespace {

QPixmap Draw(int index)
{
    QPixmap p(16, 16);
    // A new QPixmap has undefined content, so it is cleared before the shapes are painted.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 60, 60), 1));
    switch (index) {
    case 3: // a grade: a stack of books
        g.setBrush(QColor(200, 60, 50));
        g.drawRect(2, 9, 12, 4);
        g.setBrush(QColor(50, 110, 190));
        g.drawRect(3, 4, 10, 4);
        break;
    case 4: // a course: an open book
        g.setBrush(QColor(250, 240, 200));
        g.drawRect(1, 3, 7, 10);
        g.drawRect(8, 3, 7, 10);
        break;
    case 5: // a unit, closed
        g.setBrush(QColor(230, 190, 80));
        g.drawRect(1, 4, 14, 10);
        g.drawRect(1, 2, 6, 2);
        break;
    case 6: // a unit, open
        g.setBrush(QColor(230, 190, 80));
        g.drawRect(1, 2, 6, 2);
        g.drawRect(1, 4, 13, 10);
        g.setBrush(QColor(250, 220, 130));
        // Later shapes cover earlier ones, so the slanted front has to be drawn after the body
        // behind it.
        g.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
        break;
    default: // a topic: a sheet
        g.setBrush(Qt::white);
        g.drawRect(3, 1, 10, 14);
        g.drawLine(5, 5, 11, 5);
        g.drawLine(5, 8, 11, 8);
        g.drawLine(5, 11, 9, 11);
        break;
    }
    return p;
}

} // namespace

QIcon TopicImage(int index)
{
    static std::array<QIcon, 7> icons;
    // Any number outside 2 to 6, such as 0 or 9, gets the plain sheet; this also keeps the array
    // index in range.
    if (index < 2 || index > 6) index = 2;
    QIcon& icon = icons[static_cast<std::size_t>(index)];
    if (icon.isNull()) icon = QIcon(Draw(index));
    return icon;
}

} // namespace zembrik
