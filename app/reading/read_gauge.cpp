/*
 * Draws a progress bar from a clamped percentage and a colour; both setters store their value and
 * schedule a repaint.
 */
#include "reading/read_gauge.h"

#include <QPainter>

#include <algorithm>

namespace zembrik {

ReadGauge::ReadGauge(QWidget* parent) : QWidget(parent) { setMinimumSize(60, 16); }

void ReadGauge::setProgress(int progress)
{
    progress_ = std::clamp(progress, 0, 100);
    update();
}

void ReadGauge::setForeColor(const QColor& colour)
{
    fore_ = colour;
    update();
}

void ReadGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // One pixel smaller, because drawRect's outline extends one pixel past the rectangle's right
    // and bottom. Of 160 pixels, 159 remain, and progress 50 fills 79.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, Qt::white);
    p.fillRect(QRect(r.left(), r.top(), r.width() * progress_ / 100, r.height()), fore_);
    p.setPen(Qt::darkGray);
    p.drawRect(r);
}

} // namespace zembrik
