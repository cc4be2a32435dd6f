#include "platform/window_fit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zembrik {

namespace {

class WindowFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog)) return false;
        // A window nothing placed opens in the middle of the screen, not
        // where the window system puts it; Qt places a dialog over its owner.
        if (type == Qt::Window && !w->testAttribute(Qt::WA_Moved)) CentreWindowOnScreen(*w);
        FitWindowToScreen(*w);
        return false;
    }
};

} // namespace

namespace {

QRect AvailableArea(const QWidget& window)
{
    QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

void CentreWindowOnScreen(QWidget& window)
{
    const QRect area = AvailableArea(window);
    if (area.isEmpty()) return;
    const QRect frame = window.frameGeometry();
    // A window larger than the screen starts at its top left; the fit then shrinks it.
    window.move(area.left() + std::max((area.width() - frame.width()) / 2, 0),
                area.top() + std::max((area.height() - frame.height()) / 2, 0));
}

void FitWindowToScreen(QWidget& window)
{
    const QRect area = AvailableArea(window);
    if (area.isEmpty()) return;
    // The frame's border and title bar count, where the window system gave one.
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    const int extraW = std::max(frame.width() - inner.width(), 0);
    const int extraH = std::max(frame.height() - inner.height(), 0);
    const int w = std::max(std::min(inner.width(), area.width() - extraW), window.minimumWidth());
    const int h = std::max(std::min(inner.height(), area.height() - extraH), window.minimumHeight());
    if (w != inner.width() || h != inner.height()) window.resize(w, h);
    const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - w - extraW));
    const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - h - extraH));
    if (x != frame.x() || y != frame.y()) window.move(x, y);
}

void FitWindowsToScreen(QApplication& app) { app.installEventFilter(new WindowFitter(&app)); }

} // namespace zembrik
