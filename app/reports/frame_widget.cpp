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

ReportFrameWidget::ReportFrameWidget(FrameModel model, QWidget* parent) : QWidget(parent), model_(std::move(model))
{
    setObjectName(QString::fromStdString(model_.objectName));
    setGeometry(model_.x, model_.y, model_.w, model_.h);
    setMouseTracking(true);
    for (const FrameItem& item : model_.items) {
        const QString name = QString::fromStdString(item.name);
        if (item.type == ControlType::CheckBox) {
            auto* box = new QCheckBox(this);
            box->setObjectName(name);
            box->setGeometry(item.x, item.y, item.w, item.h);
            box->setChecked(item.checked);
            box->setVisible(item.visible);
            box->setToolTip(toQString(item.hint));
            const std::string key = item.name;
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
                if (FrameItem* i = model_.item(key)) i->checked = on;
                if (onChange) onChange(key);
            });
        } else if (item.type == ControlType::ComboBox) {
            auto* combo = new QComboBox(this);
            combo->setObjectName(name);
            combo->setGeometry(item.x, item.y, item.w, item.h);
            for (const auto& text : item.items) combo->addItem(toQString(text));
            combo->setCurrentIndex(item.itemIndex);
            combo->setVisible(item.visible);
            combo->setToolTip(toQString(item.hint));
            const std::string key = item.name;
            connect(combo, &QComboBox::currentIndexChanged, this, [this, key](int index) {
                if (FrameItem* i = model_.item(key)) i->itemIndex = index;
                if (onChange) onChange(key);
            });
        }
    }
}

void ReportFrameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintFrame(p, model_, {true});
}

const FrameItem* ReportFrameWidget::itemAt(const QPoint& pos) const
{
    for (const FrameItem& item : model_.items) {
        if (!item.visible || !item.enabled) continue;
        QRect r(item.x, item.y, item.w, item.h);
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
    const bool clickable = item != nullptr && (item->link || item->type == ControlType::SpeedButton);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void ReportFrameWidget::mouseReleaseEvent(QMouseEvent* event)
{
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
            item != nullptr && !item->hint.empty() ? toQString(item->hint) : CutTextAt(model_, help->pos());
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ReportFrameWidget::clickLink(const std::string& name)
{
    const FrameItem* item = model_.item(name);
    if (item == nullptr || !item->visible || !item->enabled) return;
    if (onLink) onLink(item->name);
}

void ReportFrameWidget::setChecked(const std::string& name, bool checked)
{
    if (auto* box = findChild<QCheckBox*>(QString::fromStdString(name))) box->setChecked(checked);
}

} // namespace zembrik
