/*
 * Applies the silver style to a QApplication and reads the result back through Qt: the style's
 * name, then lightness and saturation of palette colours. Ranges are checked, not exact shades, so
 * small colour changes pass.
 */
#include "platform/style.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

namespace {

TEST(SilverStyle, UsesFusionWithALightSilverWindow)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    zembrik::applySilverStyle(app);
    EXPECT_EQ(app.style()->name().toLower(), QStringLiteral("fusion"));
    const QColor window = app.palette().color(QPalette::Window);
    EXPECT_GT(window.lightness(), 200);
    EXPECT_LT(window.hslSaturation(), 40); // grey, not tinted
    EXPECT_LT(app.palette().color(QPalette::Text).lightness(), 60);
}

} // namespace
