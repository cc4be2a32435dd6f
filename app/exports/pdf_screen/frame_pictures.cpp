/*
 * Copies parts of a painted frame into PDF images and carries label styles over to PDF fonts.
 */
#include "exports/pdf_screen/frame_pictures.h"

#include "exports/pdf_screen/pdf_export_frame.h"

#include "report_render/frame_painter.h"

#include <QImage>

namespace zembrik {

std::shared_ptr<const pdf::RenderImage> FramePicture(const FrameModel& frame, int x, int y, int w, int h,
                                                     std::optional<int> widthPt, int scale)
{
    if (w <= 0 || h <= 0 || frame.w <= 0 || frame.h <= 0) throw PdfExportError("A picture of no size");
    scale = std::max(scale, 1);
    // In this format a pixel is one 32-bit value, which lets the loop below copy whole lines.
    const QImage part = FramePart(frame, QRect(x, y, w, h), scale).convertToFormat(QImage::Format_ARGB32);
    const int pw = part.width(), ph = part.height();
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
    for (int row = 0; row < ph; ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(part.constScanLine(row));
        std::copy(line, line + pw, argb.begin() + static_cast<std::ptrdiff_t>(row) * pw);
    }
    std::string error;
    // The printed width does not depend on the scale: 284 frame pixels at scale 2 give 568 pixels,
    // still 284 points wide unless widthPt says otherwise.
    auto image = pdf::RenderImage::FromPixels(pw, ph, std::move(argb), widthPt.value_or(w), &error);
    if (image == nullptr) throw PdfExportError(error);
    return image;
}

pdf::Font LabelFont(const FrameItem& item, double size)
{
    // The label's font family is not carried over, only its style and colour.
    pdf::Font f;
    f.size = size;
    f.bold = item.font.bold;
    f.italic = item.font.italic;
    f.color = ToRgb(item.color);
    return f;
}

} // namespace zembrik
