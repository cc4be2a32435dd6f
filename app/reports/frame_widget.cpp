/*
 * Turns a frame's model into child check boxes and combo boxes, hands the model to PaintFrame for
 * drawing, and turns mouse releases into link calls. One hit test over the model's items serves
 * the cursor, the clicks and the tooltips. A change in a box goes into the model first and then
 * out through the frame's callbacks. Frame and widget point at each other, so a widget that goes
 * away clears the frame's pointer, but only while that pointer still names it.
 */
#include "reports/frame_widget.h"

#include "report_render/frame_painter.h"

#include "platform/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace zembrik {

bool ReportFrame::isVisible() const { return widget_ != nullptr && widget_->isVisible(); }

void ReportFrame::clickLink(const std::string& name)
{
    const FrameItem* item = model_.item(name);
    if (item == nullptr || !item->visible || !item->enabled) return;
    if (onLink) onLink(item->name);
}

void ReportFrame::setChecked(const std::string& name, bool checked)
{
    // With a widget the change goes through its box, whose toggled signal updates the model and
    // reports it; changing the model here as well would do the work twice.
    if (widget_ != nullptr) {
        widget_->setChecked(name, checked);
        return;
    }
    FrameItem* item = model_.item(name);
    if (item == nullptr || item->type != ControlType::CheckBox || item->checked == checked) return;
    item->checked = checked;
    if (onChange) onChange(name);
}

// own_ is declared before frame_, so the frame exists by the time frame_ takes its address; the
// member order must stay.
ReportFrameWidget::ReportFrameWidget(FrameModel model, QWidget* parent)
    : QWidget(parent), own_(std::make_unique<ReportFrame>(std::move(model))), frame_(own_.get())
{
    build();
}

ReportFrameWidget::ReportFrameWidget(ReportFrame& frame, QWidget* parent) : QWidget(parent), frame_(&frame)
{
    // Set before onWidget runs, so that callback already finds this widget through the frame.
    frame_->widget_ = this;
    build();
    if (frame_->onWidget) frame_->onWidget(*this);
}

ReportFrameWidget::~ReportFrameWidget()
{
    // A released widget dies later from the event loop, when its frame may be gone, so released_
    // is tested before frame_ is touched.
    if (!released_ && frame_->widget_ == this) frame_->widget_ = nullptr;
}

void ReportFrameWidget::release()
{
    if (released_) return;
    released_ = true;
    // Another widget may have registered with the frame since; its pointer must stay.
    if (frame_->widget_ == this) frame_->widget_ = nullptr;
    hide();
    // Later: the widget may be in one of its own event handlers.
    deleteLater();
}

void ReportFrameWidget::build()
{
    const FrameModel& m = frame_->model();
    setObjectName(QString::fromStdString(m.objectName));
    setGeometry(m.x, m.y, m.w, m.h);
    setMouseTracking(true);
    for (const FrameItem& item : m.items) {
        const QString name = QString::fromStdString(item.name);
        if (item.type == ControlType::CheckBox) {
            auto* box = new QCheckBox(this);
            box->setObjectName(name);
            box->setGeometry(item.x, item.y, item.w, item.h);
            // State goes in before the signal is connected, so building neither writes to the
            // model nor reports a change.
            box->setChecked(item.checked);
            box->setVisible(item.visible);
            box->setToolTip(toQString(item.hint.get()));
            // The slot keeps the name and looks the item up at each signal; a pointer to the item
            // would dangle if the model's list were reallocated.
            const std::string key = item.name;
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
                if (released_) return;
                if (FrameItem* i = model().item(key)) i->checked = on;
                if (frame_->onChange) frame_->onChange(key);
            });
        } else if (item.type == ControlType::ComboBox) {
            auto* combo = new QComboBox(this);
            combo->setObjectName(name);
            combo->setGeometry(item.x, item.y, item.w, item.h);
            for (const auto& text : item.items) combo->addItem(toQString(text));
            // Adding the first text to an empty combo box already moves its index from -1 to 0.
            // With the signal connected earlier, a stored itemIndex of 2 would be overwritten with
            // 0 before this line read it.
            combo->setCurrentIndex(item.itemIndex);
            combo->setVisible(item.visible);
            combo->setToolTip(toQString(item.hint.get()));
            const std::string key = item.name;
            connect(combo, &QComboBox::currentIndexChanged, this, [this, key](int index) {
                if (released_) return;
                if (FrameItem* i = model().item(key)) i->itemIndex = index;
                if (frame_->onChange) frame_->onChange(key);
            });
        }
    }
}

void ReportFrameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintFrame(p, model(), {true});
}

const FrameItem* ReportFrameWidget::itemAt(const QPoint& pos) const
{
    // The first match in model order wins where items overlap. Hidden and disabled items are
    // passed over, so they don't cover one behind them.
    for (const FrameItem& item : model().items) {
        if (!item.visible || !item.enabled) continue;
        QRect r(item.x, item.y, item.w, item.h);
        // A top-aligned item takes the frame's full width: with x 40 and w 100 in a 700 pixel wide
        // frame it is hit from 0 to 699.
        if (item.alignTop) r = QRect(0, item.y, width(), item.h);
        if (item.autoSize)
            r.setWidth(std::max(item.w, QFontMetrics(ToQFont(item.font)).horizontalAdvance(toQString(item.caption))));
        if (r.contains(pos)) return &item;
    }
    return nullptr;
}

void ReportFrameWidget::mouseMoveEvent(QMouseEvent* event)
{
    const FrameItem* item = itemAt(event->position().toPoint());
    // Same condition as in mouseReleaseEvent; change both together, or the hand shows where a
    // click does nothing.
    const bool clickable = item != nullptr && (item->link || item->type == ControlType::SpeedButton);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void ReportFrameWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The place of the release decides, not that of the press. A click's handler may release this
    // widget; the deferred delete keeps it alive for the base call below.
    if (event->button() == Qt::LeftButton)
        if (const FrameItem* item = itemAt(event->position().toPoint()))
            if (item->link || item->type == ControlType::SpeedButton) clickLink(item->name);
    QWidget::mouseReleaseEvent(event);
}

bool ReportFrameWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const FrameItem* item = itemAt(help->pos());
        // A caption the frame cannot show whole is shown whole here.
        const QString tip =
            item != nullptr && !item->hint.empty() ? toQString(item->hint.get()) : CutTextAt(model(), help->pos());
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ReportFrameWidget::setChecked(const std::string& name, bool checked)
{
    if (auto* box = findChild<QCheckBox*>(QString::fromStdString(name))) box->setChecked(checked);
}

} // namespace zembrik
