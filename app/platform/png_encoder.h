#pragma once
// PNG bytes of a picture for the workbook, without a pixel-density chunk
// (so the picture shows at 96 dpi).

#include <QByteArray>
#include <QImage>

namespace zembrik {

// Eight bits a channel: RGBA when the image has an alpha channel or
// `transparentCorner` is set, RGB otherwise. With `transparentCorner`, every
// pixel of the top-left pixel's colour is written see-through (0, 0, 0, 0).
// The image itself is left as it is. An empty array when the image is null.
QByteArray EncodePng(const QImage& image, bool transparentCorner = false);

} // namespace zembrik
