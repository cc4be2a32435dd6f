#pragma once
// PNG bytes of a picture for the workbook, without a pixel-density chunk
// (so the picture shows at 96 dpi).

#include <QByteArray>
#include <QImage>

namespace zembrik {

// Eight bits a channel: RGBA when the image has an alpha channel, RGB
// otherwise. An empty array when the image is null or cannot be encoded.
QByteArray EncodePng(QImage image);

} // namespace zembrik
