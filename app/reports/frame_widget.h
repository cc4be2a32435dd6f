#pragma once
// A report frame on a page, and the widget that shows it while it is near
// the view. The frame owns its model and what its clicks do; the widget
// paints the model, and its check boxes and combo boxes write their state
// back into it, so a widget can be dropped and built again at any time.
// Links show the hand cursor and report their clicks.

#include "report_model/frame_model.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace zembrik {

class ReportFrameWidget;

class ReportFrame {
public:
    explicit ReportFrame(FrameModel model) : model_(std::move(model)) {}
    ReportFrame(const ReportFrame&) = delete;
    ReportFrame& operator=(const ReportFrame&) = delete;

    const FrameModel& model() const { return model_; }
    FrameModel& model() { return model_; }
    // Where the frame stands on the report page.
    QRect pageGeometry() const { return {model_.x, model_.y, model_.w, model_.h}; }

    // A link item was clicked (its name).
    std::function<void(const std::string&)> onLink;
    // A check box or combo box changed (its name).
    std::function<void(const std::string&)> onChange;
    // Gives each widget built for the frame its live parts (a result tree).
    std::function<void(ReportFrameWidget&)> onWidget;

    // The frame's widget while the frame is near the view, else nullptr.
    ReportFrameWidget* widget() const { return widget_; }
    // Shown on screen (near the view and the page shown).
    bool isVisible() const;

    // Clicks a link as the user would (tests, keys).
    void clickLink(const std::string& name);
    // Ticks or unticks a check box item as its box would: a change is
    // reported, the same state is not.
    void setChecked(const std::string& name, bool checked);

private:
    friend class ReportFrameWidget;
    FrameModel model_;
    ReportFrameWidget* widget_ = nullptr;
};

class ReportFrameWidget : public QWidget {
    Q_OBJECT
public:
    // A widget of its own frame (a frame shown alone).
    explicit ReportFrameWidget(FrameModel model, QWidget* parent = nullptr);
    // The widget of a page's frame, standing at the frame's page position
    // until the page moves it.
    ReportFrameWidget(ReportFrame& frame, QWidget* parent);
    ~ReportFrameWidget() override;

    ReportFrame& frame() const { return *frame_; }
    const FrameModel& model() const { return frame_->model(); }
    FrameModel& model() { return frame_->model(); }
    QRect pageGeometry() const { return frame_->pageGeometry(); }

    void clickLink(const std::string& name) { frame_->clickLink(name); }
    // Ticks or unticks a check box item through its box.
    void setChecked(const std::string& name, bool checked);
    // The page no longer shows the frame through this widget; it is deleted
    // later and acts for the frame no more.
    void release();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    const FrameItem* itemAt(const QPoint& pos) const;
    std::unique_ptr<ReportFrame> own_;
    ReportFrame* frame_;
    bool released_ = false;
};

} // namespace zembrik
