#pragma once
// The report page: a scroll area that holds the frames of the report on
// screen at absolute page positions, in creation order. Printing and the
// exporters walk frames() in that order.
//
// The page is virtual: no widget is as tall as the page (Qt caps a widget
// at 16,777,215 pixels, and a full report of thousands of students is
// taller). The scroll bars span the whole page. Only the frames within about
// a screen of the view have a widget, placed in the viewport where the view
// sees them; a frame's widget is built when the frame comes that near and
// dropped when it is far again, and the rest are models and page positions.

#include "reports/frame_widget.h"

#include <QAbstractScrollArea>
#include <QString>

#include <cstddef>
#include <utility>
#include <vector>

namespace zembrik {

class ReportPage : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportPage(QWidget* parent = nullptr);
    ~ReportPage() override;

    // Places a frame at its model's position; the page grows to hold it
    // (at once, or at the end of the placement in progress). `onWidget`
    // gives each widget built for the frame its live parts.
    ReportFrame* addFrame(FrameModel model, std::function<void(ReportFrameWidget&)> onWidget = {});
    // Destroys every frame of the page. When they held at least
    // kReturnedAfter bytes, the freed memory goes back to the system.
    void clearPage();
    static constexpr std::size_t kReturnedAfter = std::size_t{64} << 20;
    // The build stopped part way for this reason: the page stays to be read
    // but does not print as if whole. A cleared page is whole again.
    void setIncomplete(QString reason)
    {
        incomplete_ = true;
        whyIncomplete_ = std::move(reason);
    }
    bool incomplete() const { return incomplete_; }
    const QString& whyIncomplete() const { return whyIncomplete_; }
    const std::vector<ReportFrame*>& frames() const { return frames_; }
    std::vector<const FrameModel*> models() const;
    // The page's extent in pixels: the frames' right and bottom edges.
    QSize pageSize() const { return page_; }
    // The page position the view's top left corner shows.
    QPoint scrollPosition() const;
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
    // Page Up and Down as a scroll area has them; Home and End (with or
    // without Ctrl) go to the top and the bottom of the page.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void growPage();
    void updateScrollBars();
    // The page area whose frames are shown: the view and `screens` screens
    // around it.
    QRect areaAround(int screens) const;
    // Shows the frames near the view where the view sees them; hides the
    // rest and drops the widgets of those far from it.
    void showFramesNearView();
    void place(ReportFrame* frame, const QRect& shown, const QRect& kept);

    std::vector<ReportFrame*> frames_;
    int placements_ = 0;
    QSize needed_{1, 1};
    QSize page_{1, 1};
    bool incomplete_ = false;
    QString whyIncomplete_;
};

} // namespace zembrik
