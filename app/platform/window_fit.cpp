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
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog)) FitWindowToScreen(*w);
        return false;
    }
};

} // namespace

void FitWindowToScreen(QWidget& window)
{
    QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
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
