// Every window the program shows lands on the screen whole.

#include "platform/window_fit.h"

#include "qt_app.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include <gtest/gtest.h>

namespace zembrik {
namespace {

TEST(WindowFit, AWindowTooLargeOrOffTheScreenIsBroughtInsideAndOneThatFitsStays)
{
    test::QtApp app;
    FitWindowsToScreen(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_FALSE(area.isEmpty());

    QDialog big;
    big.resize(area.width() + 700, area.height() + 500);
    big.move(area.right() - 100, area.bottom() - 50);
    big.show();
    EXPECT_TRUE(area.contains(big.frameGeometry())) << big.frameGeometry().x() << "," << big.frameGeometry().y();

    QDialog small;
    small.resize(area.width() / 3, area.height() / 3);
    const QPoint at(area.left() + 10, area.top() + 20);
    small.move(at);
    small.show();
    EXPECT_EQ(small.frameGeometry().topLeft(), at);
    EXPECT_EQ(small.size(), QSize(area.width() / 3, area.height() / 3));
}

} // namespace
} // namespace zembrik
