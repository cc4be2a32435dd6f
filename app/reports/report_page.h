#pragma once
// The report page: a scroll area that holds the frames of the report on
// screen at absolute positions, in creation order. Printing and the
// exporters walk frames() in that order.

#include "reports/frame_widget.h"

#include <QScrollArea>

#include <vector>

namespace zembrik {

class ReportPage : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportPage(QWidget* parent = nullptr);

    // Places a frame at its model's position; the page grows to hold it.
    ReportFrameWidget* addFrame(FrameModel model);
    // Destroys every frame of the page.
    void clearPage();
    const std::vector<ReportFrameWidget*>& frames() const { return frames_; }
    std::vector<const FrameModel*> models() const;
    QWidget* canvas() const { return canvas_; }
    // One wheel step: the scroll position moves by delta / 4 (up for positive).
    void scrollByWheel(int delta);

protected:
    void wheelEvent(QWheelEvent* event) override;
    // Page Up and Down as the scroll area has them; Home and End (with or
    // without Ctrl) go to the top and the bottom of the page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* canvas_ = nullptr;
    std::vector<ReportFrameWidget*> frames_;
};

} // namespace zembrik
