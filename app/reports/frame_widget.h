#pragma once
// A report frame on screen: a widget that owns its frame model and paints
// it. Check boxes and combo boxes are child widgets that write their state
// back into the model; links show the hand cursor and report their clicks.

#include "report_model/frame_model.h"

#include <QWidget>

#include <functional>
#include <string>

namespace zembrik {

class ReportFrameWidget : public QWidget {
    Q_OBJECT
public:
    explicit ReportFrameWidget(FrameModel model, QWidget* parent = nullptr);

    const FrameModel& model() const { return model_; }
    // Where the frame stands on the report page (the widget itself sits
    // where the view shows it).
    QRect pageGeometry() const { return {model_.x, model_.y, model_.w, model_.h}; }
    FrameModel& model() { return model_; }

    // A link item was clicked (its name).
    std::function<void(const std::string&)> onLink;
    // A check box or combo box changed (its name).
    std::function<void(const std::string&)> onChange;

    // Clicks a link as the user would (tests, keys).
    void clickLink(const std::string& name);
    // Ticks or unticks a check box item through its widget.
    void setChecked(const std::string& name, bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    const FrameItem* itemAt(const QPoint& pos) const;
    FrameModel model_;
};

} // namespace zembrik
