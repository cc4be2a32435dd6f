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

// Pictures built to walk every way a row is coded: runs of the pixel before
// (longer than one back-reference can copy, with remainders of one and two
// bytes), rows equal to the one above, partly equal rows, pixels that differ
// only in an alpha an opaque picture does not write, rows too wide to refer
// to the row above, and noise that leaves nothing to copy.
QImage Built(int w, int h, int kind)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgba(255, 255, 255, 255));
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (kind) {
            case 0: // bands of rows, a few equal to the one above
                line[x] = y / 3 % 2 ? qRgba(10, 20, 30, 255) : qRgba(0, 0, 0, 0);
                break;
            case 1: // a short stroke per row, moving, over a flat ground
                if (x >= y * 5 % w && x < y * 5 % w + 4) line[x] = qRgba(x, y, 200, 128);
                break;
            case 2: // noise
                line[x] = qRgba((x * 97 + y * 31) % 256, (x * x + y * 7) % 256, (x ^ y) % 256, (x * y + 1) % 256);
                break;
            default: // runs whose lengths end at every remainder of a back-reference
                line[x] = x < 66 + y || x % 9 == 0 ? qRgba(1, 2, 3, 4) : qRgba(200, 100, 50, 255);
                break;
            }
        }
    }
    return image;
}

TEST(PngEncoder, RunsAndRepeatedRowsComeBackPixelForPixel)
{
    const struct {
        int w, h, kind;
    } cases[] = {{1, 1, 0},   {1, 40, 0},   {86, 5, 0},   {129, 5, 0},  {300, 30, 0}, {300, 30, 1},  {57, 23, 2},
                 {700, 4, 3}, {8191, 3, 1}, {8192, 3, 0}, {8192, 3, 1}, {8200, 2, 3}, {10922, 3, 1}, {11000, 2, 0}};
    for (const auto& c : cases) {
        for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32}) {
            const QImage image = Built(c.w, c.h, c.kind).convertToFormat(format);
            const QImage back = QImage::fromData(EncodePng(image), "PNG");
            ASSERT_FALSE(back.isNull()) << c.w << "x" << c.h << " kind " << c.kind << " format " << format;
            EXPECT_EQ(back.convertToFormat(format), image)
                << c.w << "x" << c.h << " kind " << c.kind << " format " << format;
        }
    }
}

// An opaque picture whose pixels differ only in their (unwritten) alpha
// bytes still comes back with every colour in place.
TEST(PngEncoder, AnOpaquePictureIgnoresTheAlphaBytesItHolds)
{
    QImage image(40, 3, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (x % 3 == 0 ? 0x12u : 0xFEu) << 24 | (x < 20 ? 0x336699u : 0x996633u);
    }
    const QImage back = QImage::fromData(EncodePng(image), "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(back.isNull());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) EXPECT_EQ(back.pixel(x, y) & 0xFFFFFFu, image.pixel(x, y) & 0xFFFFFFu);
}

// Every pixel of the top-left pixel's colour comes back see-through, and
// only those, whatever layout the picture is held in.
TEST(PngEncoder, TheCornerColourBecomesSeeThrough)
{
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        QImage image(30, 6, QImage::Format_ARGB32);
        image.fill(qRgb(255, 255, 255));
        for (int x = 5; x < 25; ++x) image.setPixel(x, 2, qRgb(0, 0, 0));
        image.setPixel(7, 4, qRgb(254, 255, 255));
        image = image.convertToFormat(format);
        const QImage back = QImage::fromData(EncodePng(image, true), "PNG").convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(back.isNull()) << format;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb in = image.pixel(x, y);
                const QRgb expected = in == image.pixel(0, 0) ? qRgba(0, 0, 0, 0) : in;
                ASSERT_EQ(back.pixel(x, y), expected) << format << " at " << x << "," << y;
            }
        }
    }
}

TEST(PngEncoder, ANullImageGivesNoBytes) { EXPECT_TRUE(EncodePng(QImage()).isEmpty()); }

} // namespace
} // namespace zembrik
