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
}

ReportFrameWidget* ReportPage::addFrame(FrameModel model)
{
    auto* frame = new ReportFrameWidget(std::move(model), canvas_);
    frames_.push_back(frame);
    canvas_->resize(std::max(canvas_->width(), frame->x() + frame->width()),
                    std::max(canvas_->height(), frame->y() + frame->height()));
    frame->show();
    return frame;
}

void ReportPage::clearPage()
{
    for (ReportFrameWidget* f : frames_) delete f;
    frames_.clear();
    canvas_->resize(1, 1);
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

} // namespace zembrik
