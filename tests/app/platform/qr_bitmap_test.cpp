/*
 * Checks the pictures made by MakeQrBitmap in two ways: ReadBack decodes them with ZXing to
 * compare the text, and direct pixel reads check size, border and rotation. Text that is too long
 * shows up as a null image, so that test decodes nothing.
 */
#include "platform/qr_bitmap.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <string>

namespace zembrik {
namespace {

// A picture that cannot be decoded gives "<unreadable>", which equals no expected text, so the
// comparison fails and shows why.
std::string ReadBack(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // Scale up so the reader sees modules of several pixels.
    grey = grey.scaled(grey.width() * 4, grey.height() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryRotate(true);
    // The view borrows grey's pixels without copying them, so grey must stay alive and unchanged
    // until ReadBarcode returns.
    ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(grey.bytesPerLine()));
    ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? QString::fromStdWString(r.text()).toStdString() : std::string("<unreadable>");
}

TEST(QrBitmap, EveryFormTypeKindReadsBack)
{
    struct Case {
        char formType;
        const char* suffix;
    };
    for (Case c :
         {Case{'D', "#1"}, Case{'@', "#2"}, Case{':', "#3"}, Case{'<', "#4"}, Case{'F', "#5"}, Case{'x', "#0"}})
        for (bool rotate : {false, true}) {
            QImage image = MakeQrBitmap(u"0123456789012345678", c.formType, rotate);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(ReadBack(image), std::string("0123456789012345678") + c.suffix) << c.formType;
        }
    EXPECT_EQ(ReadBack(MakeQrBitmap(u"Çağrı Öztürk 8-B", 'D', false)), "Çağrı Öztürk 8-B#1");
}

TEST(QrBitmap, OnePixelPerModuleWithAWhiteBorderAndTheQuarterTurn)
{
    QImage plain = MakeQrBitmap(u"ABC", 'D', false); // "ABC#1" fits version 1: 21 modules
    // 21 modules plus 4 white pixels on either side make 29.
    ASSERT_EQ(plain.width(), 29);
    ASSERT_EQ(plain.height(), 29);
    for (int i = 0; i < 29; ++i)
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(plain.pixel(i, b), qRgb(255, 255, 255));
            EXPECT_EQ(plain.pixel(i, 28 - b), qRgb(255, 255, 255));
            EXPECT_EQ(plain.pixel(b, i), qRgb(255, 255, 255));
            EXPECT_EQ(plain.pixel(28 - b, i), qRgb(255, 255, 255));
        }
    // Module (0, 0) is the corner of a finder pattern: dark, top left; turned,
    // it lands bottom left, and the pixel at (x, y) is the plain one at
    // (column size - 1 - y, x).
    EXPECT_EQ(plain.pixel(4, 4), qRgb(0, 0, 0));
    QImage turned = MakeQrBitmap(u"ABC", 'D', true);
    // Solving 28 - y = 4 with x = 4 gives y = 24.
    EXPECT_EQ(turned.pixel(4, 24), qRgb(0, 0, 0));
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x) ASSERT_EQ(turned.pixel(x, y), plain.pixel(28 - y, x)) << x << "," << y;
}

TEST(QrBitmap, TooLongTextIsRefusedNotCut)
{
    // The suffix "#1" counts too: 97 digits make 99 characters and pass, 98 make 100 and are
    // refused.
    EXPECT_FALSE(MakeQrBitmap(std::u16string(97, u'7'), 'D', false).isNull());
    EXPECT_TRUE(MakeQrBitmap(std::u16string(98, u'7'), 'D', false).isNull());
}

} // namespace
} // namespace zembrik
