#pragma once
// The report page: a scroll area that holds the frames of the report on
// screen at absolute positions, in creation order. Printing and the
// exporters walk frames() in that order.
//
// A long report holds many thousands of frames, and Qt walks a widget's
// siblings on every show, move and hit test. So only the frames within about
// a screen of the view are shown; the rest stay hidden, keeping their
// geometry and model, until the view scrolls near them.

#include "reports/frame_widget.h"

#include <QScrollArea>

#include <vector>

namespace zembrik {

class ReportPage : public QScrollArea {
    Q_OBJECT
public:
    explicit ReportPage(QWidget* parent = nullptr);

    // Places a frame at its model's position; the page grows to hold it
    // (at once, or at the end of the placement in progress).
    ReportFrameWidget* addFrame(FrameModel model);
    // Destroys every frame of the page.
    void clearPage();
    const std::vector<ReportFrameWidget*>& frames() const { return frames_; }
    std::vector<const FrameModel*> models() const;
    QWidget* canvas() const { return canvas_; }
    // One wheel step: the scroll position moves by delta / 4 (up for positive).
    void scrollByWheel(int delta);

    // While one lives, added frames grow the page once, when the last ends,
    // instead of once each.
    class Placement {
    public:
        explicit Placement(ReportPage& page);
        ~Placement();
        Placement(const Placement&) = delete;
        Placement& operator=(const Placement&) = delete;

    private:
        ReportPage& page_;
    };

protected:
    void wheelEvent(QWheelEvent* event) override;
    // Page Up and Down as the scroll area has them; Home and End (with or
    // without Ctrl) go to the top and the bottom of the page.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void growCanvas();
    // The canvas area whose frames are shown: the view and a screen around it.
    QRect shownArea() const;
    void showFramesNearView();

    QWidget* canvas_ = nullptr;
    std::vector<ReportFrameWidget*> frames_;
    int placements_ = 0;
    int neededWidth_ = 1;
    int neededHeight_ = 1;
};

} // namespace zembrik
