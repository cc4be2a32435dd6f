/*
 * Draws the editors' small list and tree pictures in code, so no image files are needed. Each
 * helper paints on a transparent square from Blank and wraps it in an icon. TotalMarkIcon draws a
 * new picture on each call, while SubsectionImage draws its set once and keeps it. Both need the
 * running GUI application, since they create pixmaps.
 */
#include "editors/editor_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace zembrik {

namespace {

constexpr int kSize = 16;

QPixmap Blank()
{
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents, so it has to be filled before anything is painted.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon Tick(const QColor& colour)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(3, 8.5);
    path.lineTo(6.5, 12);
    path.lineTo(13, 4);
    p.drawPath(path);
    return QIcon(pixmap);
}

QIcon Cross()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(4, 4, 12, 12);
    p.drawLine(12, 4, 4, 12);
    return QIcon(pixmap);
}

// A folder, open or shut.
QIcon Folder(const QColor& colour, bool open)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(150));
    p.setBrush(colour);
    // The half coordinates put the one-pixel outline on whole pixels, which keeps it sharp under
    // antialiasing.
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    // The lighter flap covers part of the body, so it has to be drawn after it.
    if (open) {
        p.setBrush(colour.lighter(130));
        QPolygonF flap({QPointF(3.5, 7.5), QPointF(15, 7.5), QPointF(13, 13.5), QPointF(1.5, 13.5)});
        p.drawPolygon(flap);
    }
    return QIcon(pixmap);
}

// A sheet with a few lines; `faded` for a question only booklet A has.
QIcon Sheet(bool faded)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    const QColor ink = faded ? QColor(160, 160, 160) : QColor(40, 70, 140);
    p.setPen(ink);
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 14);
    // The lines fall at 4, 7 and 10; the next step, 13, is past the limit.
    for (int y = 4; y <= 12; y += 3) p.drawLine(5, y, 11, y);
    return QIcon(pixmap);
}

QIcon Dot(const QColor& colour)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(150));
    p.setBrush(colour);
    p.drawEllipse(QRectF(4, 4, 8, 8));
    return QIcon(pixmap);
}

} // namespace

QIcon TotalMarkIcon(bool correct) { return correct ? Tick(QColor(20, 140, 40)) : Cross(); }

QIcon SubsectionImage(int index)
{
    // The set is built on the first call, and later calls hand out cheap shared copies. The
    // position in the array is the picture's number, so entries must not be reordered: 3 is the
    // open yellow folder and 6 the shut one.
    static const std::array<QIcon, 9> images = [] {
        return std::array<QIcon, 9>{Tick(QColor(40, 70, 140)),
                                    Dot(QColor(120, 120, 120)),
                                    Dot(QColor(230, 160, 40)),
                                    Folder(QColor(240, 200, 80), true),
                                    Dot(QColor(60, 150, 200)),
                                    Folder(QColor(220, 220, 220), false),
                                    Folder(QColor(240, 200, 80), false),
                                    Sheet(false),
                                    Sheet(true)};
    }();
    // A number outside 0 to 8 gives a null icon, which shows no picture.
    return index >= 0 && index < static_cast<int>(images.size()) ? images[static_cast<std::size_t>(index)] : QIcon();
}

} // namespace zembrik
