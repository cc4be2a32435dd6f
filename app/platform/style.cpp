/*
 * Builds one palette from five base colours and a few derived shades, and gives it to the
 * application together with the Fusion style.
 */
#include "style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace zembrik {

void applySilverStyle(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QColor silver(0xE4, 0xE6, 0xEA);
    const QColor light(0xF6, 0xF7, 0xF9);
    const QColor shadow(0xA8, 0xAD, 0xB5);
    const QColor text(0x1E, 0x22, 0x28);
    const QColor highlight(0x5B, 0x7F, 0xB0);

    QPalette p;
    p.setColor(QPalette::Window, silver);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, light);
    p.setColor(QPalette::ToolTipBase, light);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, silver);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Light, light);
    // lighter and darker scale the HSV value in percent: darker(120) divides it by 1.2, so the 181
    // of `shadow` becomes about 151.
    p.setColor(QPalette::Midlight, silver.lighter(105));
    p.setColor(QPalette::Mid, shadow);
    p.setColor(QPalette::Dark, shadow.darker(120));
    p.setColor(QPalette::Shadow, QColor(0x60, 0x64, 0x6B));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, highlight.darker(110));
    // These must follow the calls above: setColor without a group writes the role in every group,
    // and would put the normal text colour back into Disabled.
    p.setColor(QPalette::Disabled, QPalette::Text, shadow);
    p.setColor(QPalette::Disabled, QPalette::WindowText, shadow);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, shadow);
    app.setPalette(p);
}

} // namespace zembrik
