#include "exports/pdf_screen/frame_pictures.h"

#include "exports/pdf_screen/pdf_export_frame.h"

#include "report_render/frame_painter.h"

#include <QImage>

namespace zembrik {

std::shared_ptr<const pdf::RenderImage> FramePicture(const FrameModel& frame, int x, int y, int w, int h,
                                                     std::optional<int> widthPt)
{
    if (w <= 0 || h <= 0 || frame.w <= 0 || frame.h <= 0) throw PdfExportError("A picture of no size");
    const QImage whole = FrameImage(frame);
    const QImage part = whole.copy(x, y, w, h).convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(part.constScanLine(row));
        std::copy(line, line + w, argb.begin() + static_cast<std::ptrdiff_t>(row) * w);
    }
    std::string error;
    auto image = pdf::RenderImage::FromPixels(w, h, std::move(argb), widthPt.value_or(w), &error);
    if (image == nullptr) throw PdfExportError(error);
    return image;
}

pdf::Font LabelFont(const FrameItem& item, double size)
{
    pdf::Font f;
    f.size = size;
    f.bold = item.font.bold;
    f.italic = item.font.italic;
    f.color = ToRgb(item.color);
    return f;
}

} // namespace zembrik
