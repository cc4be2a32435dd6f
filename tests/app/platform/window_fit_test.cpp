// Every window the program shows lands on the screen whole.

#include "platform/window_fit.h"

#include "qt_app.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>

namespace zembrik {
namespace {

TEST(WindowFit, AWindowTooLargeOrOffTheScreenIsBroughtInsideAndOneThatFitsStays)
{
    test::QtApp app;
    // Called once, before any window exists; the windows shown later are expected to be fitted
    // without a further call.
    FitWindowsToScreen(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_FALSE(area.isEmpty());

    QDialog big;
    big.resize(area.width() + 700, area.height() + 500);
    // Too large and also placed near the lower right corner, so neither moving nor shrinking alone
    // would bring it inside.
    big.move(area.right() - 100, area.bottom() - 50);
    big.show();
    // frameGeometry includes the title bar and borders, which have to be on the screen too.
    EXPECT_TRUE(area.contains(big.frameGeometry())) << big.frameGeometry().x() << "," << big.frameGeometry().y();

    QDialog small;
    small.resize(area.width() / 3, area.height() / 3);
    const QPoint at(area.left() + 10, area.top() + 20);
    small.move(at);
    small.show();
    // move() places the frame, not the client area, so the frame's corner is what must equal the
    // point asked for.
    EXPECT_EQ(small.frameGeometry().topLeft(), at);
    EXPECT_EQ(small.size(), QSize(area.width() / 3, area.height() / 3));
}

// Windows nothing placed (the main window, the editors) open in the middle
// of the screen.
TEST(WindowFit, AWindowNothingPlacedOpensInTheMiddle)
{
    test::QtApp app;
    FitWindowsToScreen(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_FALSE(area.isEmpty());
    struct Case {
        const char* name;
        QSize size;
    } cases[] = {
        {"a small window", area.size() / 3},
        {"a window wider than the screen", QSize(area.width() + 400, area.height() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window(nullptr, Qt::Window);
        window.resize(c.size);
        window.show();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width();
        // One pixel is allowed because QRect::center rounds to whole pixels, so an odd and an even
        // width cannot share an exact centre.
        EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
    }
}

} // namespace
} // namespace zembrik
