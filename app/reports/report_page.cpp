#include "reports/report_page.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace zembrik {

ReportPage::ReportPage(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ItemAnalysisReport"));
    canvas_ = new QWidget;
    canvas_->setObjectName(QStringLiteral("ItemAnalysisReportCanvas"));
    canvas_->setAutoFillBackground(true);
    canvas_->resize(1, 1);
    setWidget(canvas_);
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showFramesNearView(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { showFramesNearView(); });
}

ReportPage::Placement::Placement(ReportPage& page) : page_(page) { ++page_.placements_; }

ReportPage::Placement::~Placement()
{
    if (--page_.placements_ > 0) return;
    page_.growCanvas();
    page_.showFramesNearView();
}

ReportFrameWidget* ReportPage::addFrame(FrameModel model)
{
    auto* frame = new ReportFrameWidget(std::move(model), canvas_);
    frames_.push_back(frame);
    neededWidth_ = std::max(neededWidth_, frame->x() + frame->width());
    neededHeight_ = std::max(neededHeight_, frame->y() + frame->height());
    if (placements_ > 0) return frame;
    growCanvas();
    frame->setVisible(frame->geometry().intersects(shownArea()));
    return frame;
}

void ReportPage::clearPage()
{
    for (ReportFrameWidget* f : frames_) delete f;
    frames_.clear();
    neededWidth_ = 1;
    neededHeight_ = 1;
    canvas_->resize(1, 1);
}

void ReportPage::growCanvas()
{
    const QSize size(std::max(canvas_->width(), neededWidth_), std::max(canvas_->height(), neededHeight_));
    if (size != canvas_->size()) canvas_->resize(size);
}

QRect ReportPage::shownArea() const
{
    // Never less than this around the view, so a page not yet laid out on
    // screen still shows its top.
    constexpr int kMinMargin = 768;
    const QSize view = viewport()->size();
    const int dx = std::max(view.width(), kMinMargin);
    const int dy = std::max(view.height(), kMinMargin);
    return QRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), view).adjusted(-dx, -dy, dx, dy);
}

void ReportPage::showFramesNearView()
{
    const QRect area = shownArea();
    for (ReportFrameWidget* f : frames_) {
        const bool near = f->geometry().intersects(area);
        if (near == f->isHidden()) f->setVisible(near);
    }
}

std::vector<const FrameModel*> ReportPage::models() const
{
    std::vector<const FrameModel*> out;
    out.reserve(frames_.size());
    for (const ReportFrameWidget* f : frames_) out.push_back(&f->model());
    return out;
}

void ReportPage::scrollByWheel(int delta)
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - delta / 4);
}

void ReportPage::wheelEvent(QWheelEvent* event)
{
    scrollByWheel(event->angleDelta().y());
    event->accept();
}

void ReportPage::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier || mods == Qt::ControlModifier;
    if (plain && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(event->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void ReportPage::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    showFramesNearView();
}

void ReportPage::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    showFramesNearView();
}

} // namespace zembrik
