#include "platform/png_encoder.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

QImage Sample(QImage::Format format)
{
    QImage image(37, 11, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(x * 7, y * 23, (x * y) % 256, 255 - x * 3));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return image.convertToFormat(format);
}

// Every pixel comes back as it went in, whatever the layout it was held in,
// and the file carries no density that would scale it off 96 dpi.
TEST(PngEncoder, PixelsSurviveTheRoundTripWithoutADensityChunk)
{
    const QImage::Format formats[] = {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGB888, QImage::Format_Grayscale8};
    for (QImage::Format format : formats) {
        const QImage image = Sample(format);
        const QByteArray png = EncodePng(image);
        ASSERT_FALSE(png.isEmpty()) << format;
        EXPECT_FALSE(png.contains("pHYs")) << format;
        const QImage back = QImage::fromData(png, "PNG");
        ASSERT_FALSE(back.isNull()) << format;
        EXPECT_EQ(back.hasAlphaChannel(), image.hasAlphaChannel()) << format;
        const QImage::Format common = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        EXPECT_EQ(back.convertToFormat(common), image.convertToFormat(common)) << format;
    }
}

TEST(PngEncoder, ANullImageGivesNoBytes) { EXPECT_TRUE(EncodePng(QImage()).isEmpty()); }

} // namespace
} // namespace zembrik
