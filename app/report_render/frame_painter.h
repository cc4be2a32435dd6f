#pragma once
// The one painter of report frames: draws a frame model on any QPainter
// (a window, a printer, an image). Charts and gauges are drawn by shared
// painters into images at the sizes the frames give, for the exporters too.

#include "report_model/frame_model.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>

class QPainter;

namespace zembrik {

QColor ToQColor(FrameColor c);
QFont ToQFont(const FontSpec& f);

struct PaintOptions {
    // Items drawn by child widgets on screen (combo boxes, check boxes, the
    // result trees) are left out; off screen the painter draws their state.
    bool skipChildWidgets = false;
    // A printed column band (frame coordinates): what lies outside is left
    // out, and a heading over columns on both sides is set within the band.
    QRect band{};
    // The least pixel size of a chart's own type (its values and names),
    // so that on paper it is as readable as the frame's figures (0: as drawn
    // on screen).
    int minTextPixels = 0;
};

// Draws the frame at the painter's origin (frame coordinates).
void PaintFrame(QPainter& p, const FrameModel& frame, const PaintOptions& options = {});

// A chart drawn as bars per series into `box`, as lines and text: on a
// printer at the printer's resolution.
void DrawChart(QPainter& p, const ChartModel& chart, const QRect& box, int minTextPixels = 0);
// The same as a picture, at the chart's own size unless given.
QImage PaintChart(const ChartModel& chart, QSize size = {});
// The same into `canvas`, whose pixels are reused when it already has the
// size: an export that draws a chart per student spares a fresh picture each.
void PaintChart(const ChartModel& chart, QSize size, QImage& canvas);
QImage PaintGauge(const GaugeModel& gauge, QSize size = {});

// The width in pixels the painter gives a caption in `font`: a box at least
// this wide shows it whole.
int CaptionWidthPx(const FontSpec& font, std::u16string_view text);

// The whole text of the caption or grid cell at `pos` (frame coordinates)
// when the drawing cannot show it whole; empty otherwise.
QString CutTextAt(const FrameModel& frame, QPoint pos);

// The whole frame as an image (what printing and a reader see), at `scale`
// pixels a frame pixel.
QImage FrameImage(const FrameModel& frame, int scale = 1);

// Pictures of a frame's parts for paper are painted at this many pixels a
// frame pixel: shown at the frame's size they hold 384 ppi, where one pixel a
// pixel gives the 96 ppi of the screen, which prints blurred.
inline constexpr int kPaperPictureScale = 4;
// Points a frame pixel takes when shown at the frame's size (96 ppi).
inline constexpr double kPointsPerFramePixel = 0.75;
// The part `area` of the frame (frame coordinates) at `scale` pixels a frame
// pixel; what lies outside the frame stays white.
QImage FramePart(const FrameModel& frame, const QRect& area, int scale = 1);

} // namespace zembrik
