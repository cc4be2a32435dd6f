/*
 * Keeps the scroll bar ranges and the live frame widgets in step with the page as frames are
 * added, the view scrolls or its size changes. Adding a frame widens needed_, growPage carries
 * that into page_ and the scroll bars, and place builds, moves, hides or releases one frame's
 * widget. Scrolling, resizing and showing all end in showFramesNearView, which runs place over
 * every frame. While a Placement lives, needed_ may run ahead of page_ and new frames have no
 * widget yet.
 */
#include "reports/report_page.h"

#include "report_model/build_steps.h"

#include "common/heap_setup.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace zembrik {

ReportPage::ReportPage(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ItemAnalysisReport"));
    viewport()->setObjectName(QStringLiteral("ItemAnalysisReportCanvas"));
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    updateScrollBars();
}

ReportPage::Placement::Placement(ReportPage& page) : page_(page) { ++page_.placements_; }

ReportPage::Placement::~Placement()
{
    // Placements may nest: the count reaches zero only with the last one, which then does the work
    // addFrame put off.
    if (--page_.placements_ > 0) return;
    page_.growPage();
    page_.showFramesNearView();
}

// frames_ holds owning raw pointers, so the frames must be deleted here.
ReportPage::~ReportPage() { clearPage(); }

ReportFrame* ReportPage::addFrame(FrameModel model, std::function<void(ReportFrameWidget&)> onWidget)
{
    // Placing is part of the build: a long page is stepped through here too.
    BuildStep();
    auto* frame = new ReportFrame(std::move(model));
    frame->onWidget = std::move(onWidget);
    frames_.push_back(frame);
    const QRect r = frame->pageGeometry();
    // QRect::right() is the last pixel inside, hence the + 1: a frame at x 10, 100 wide, has
    // right() 109 and needs 110.
    needed_ = needed_.expandedTo(QSize(r.right() + 1, r.bottom() + 1));
    if (placements_ > 0) return frame;
    growPage();
    place(frame, areaAround(1), areaAround(3));
    return frame;
}

void ReportPage::clearPage()
{
    const std::size_t held = HeapInUse();
    for (ReportFrame* f : frames_) {
        // The widget was built on a reference to its frame, so it goes first; a null widget is
        // fine to delete.
        delete f->widget();
        delete f;
    }
    // Must come before updateScrollBars below: a range that shrinks can move the scroll position,
    // and scrollContentsBy then walks frames_.
    frames_.clear();
    // The heap keeps what a page of a hundred thousand pupils freed (gigabytes)
    // unless told once here.
    ReturnFreedHeap(held, kReturnedAfter);
    incomplete_ = false;
    whyIncomplete_.clear();
    needed_ = QSize(1, 1);
    // growPage only ever enlarges page_, so this is where it shrinks.
    page_ = QSize(1, 1);
    updateScrollBars();
}

void ReportPage::growPage()
{
    const QSize size = page_.expandedTo(needed_);
    if (size == page_) return;
    page_ = size;
    updateScrollBars();
}

void ReportPage::updateScrollBars()
{
    const QSize view = viewport()->size();
    // The largest value puts the page's last row at the view's bottom: page 5,000 and view 800
    // give 4,200.
    verticalScrollBar()->setRange(0, std::max(page_.height() - view.height(), 0));
    verticalScrollBar()->setPageStep(std::max(view.height(), 1));
    horizontalScrollBar()->setRange(0, std::max(page_.width() - view.width(), 0));
    horizontalScrollBar()->setPageStep(std::max(view.width(), 1));
}

QPoint ReportPage::scrollPosition() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

QRect ReportPage::areaAround(int screens) const
{
    // Never less than this around the view, so a page not yet laid out on
    // screen still shows its top.
    constexpr int kMinMargin = 768;
    const QSize view = viewport()->size();
    // A 1000 x 600 view at (0, 2000) with one screen gets margins of 1000 and 768, so the area
    // covers rows 1232 to 3367.
    const int dx = screens * std::max(view.width(), kMinMargin);
    const int dy = screens * std::max(view.height(), kMinMargin);
    return QRect(scrollPosition(), view).adjusted(-dx, -dy, dx, dy);
}

// Expects `shown` to lie inside `kept`. With a view 800 high, a frame 1,500 pixels below it keeps
// a widget it has, hidden, but gets none built; at 2,500 the widget is released.
void ReportPage::place(ReportFrame* frame, const QRect& shown, const QRect& kept)
{
    const QRect r = frame->pageGeometry();
    ReportFrameWidget* w = frame->widget();
    if (r.intersects(shown)) {
        if (w == nullptr) w = new ReportFrameWidget(*frame, viewport());
        w->move(r.topLeft() - scrollPosition());
        if (w->isHidden()) w->show();
        return;
    }
    if (w == nullptr) return;
    // Kept a while hidden, so a frame at the edge of reach is not built
    // again on every step of the scroll.
    if (r.intersects(kept))
        w->hide();
    else
        w->release();
}

void ReportPage::showFramesNearView()
{
    const QRect shown = areaAround(1), kept = areaAround(3);
    for (ReportFrame* f : frames_) place(f, shown, kept);
}

// The pointers belong to the frames and dangle after clearPage.
std::vector<const FrameModel*> ReportPage::models() const
{
    std::vector<const FrameModel*> out;
    out.reserve(frames_.size());
    for (const ReportFrame* f : frames_) out.push_back(&f->model());
    return out;
}

void ReportPage::scrollByWheel(int delta)
{
    QScrollBar* bar = verticalScrollBar();
    // A usual wheel notch of 120 moves 30 pixels; setValue stops at the range's ends.
    bar->setValue(bar->value() - delta / 4);
}

void ReportPage::wheelEvent(QWheelEvent* event)
{
    scrollByWheel(event->angleDelta().y());
    event->accept();
}

void ReportPage::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is dropped so the keypad's Home and End work too; with Shift or Alt they go
    // to the base class.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier || mods == Qt::ControlModifier;
    if (plain && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(event->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void ReportPage::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    showFramesNearView();
}

bool ReportPage::viewportEvent(QEvent* event)
{
    // A scroll bar that comes or goes resizes the view alone.
    if (event->type() == QEvent::Resize) {
        updateScrollBars();
        showFramesNearView();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ReportPage::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    updateScrollBars();
    showFramesNearView();
}

// The deltas are not needed, as place works out each position afresh from the scroll bars' values.
void ReportPage::scrollContentsBy(int, int) { showFramesNearView(); }

} // namespace zembrik
