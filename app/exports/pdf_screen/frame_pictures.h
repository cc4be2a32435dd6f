#pragma once
// Pictures of what a frame shows on screen, for the conversions that copy a
// gauge or a chart into the PDF: the frame is painted whole, as the screen
// paints it, and the control's rectangle is cut out at one pixel a point.

#include "report_model/frame_model.h"

#include "platform/pdf_document.h"

#include <optional>

namespace zembrik {

// The rectangle (x, y, w, h) of the frame's painting, at `scale` pixels a
// frame pixel; PdfExportError when it is empty. The picture is `widthPt`
// points wide, else one frame pixel a point.
std::shared_ptr<const pdf::RenderImage> FramePicture(const FrameModel& frame, int x, int y, int w, int h,
                                                     std::optional<int> widthPt = std::nullopt, int scale = 1);
// A label's font as a PDF font of `size` points, with its colour and style.
pdf::Font LabelFont(const FrameItem& item, double size);

} // namespace zembrik
