/*
 * Turns a text into a QR picture in two steps. The UTF-16 input is widened into a payload that
 * ends in '#' and the digit for the form type, and ZXing encodes it into a bare module matrix.
 * That matrix is then painted into an image with the quiet zone added here. Text over the limit or
 * an encoder exception gives a null image.
 */
#include "platform/qr_bitmap.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <string>

namespace zembrik {

namespace {
constexpr int kQuietZone = 4;
}

int QrKindOfFormType(char formType)
{
    switch (formType) {
    case 'D':
        return 1;
    case '@':
        return 2;
    case ':':
        return 3;
    case '<':
        return 4;
    case 'F':
        return 5;
    default:
        return 0;
    }
}

QImage MakeQrBitmap(std::u16string_view text, char formType, bool rotate)
{
    if (text.size() > static_cast<std::size_t>(kQrTextMax)) return {};
    std::wstring payload;
    bool latin1 = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate pair becomes one code point: D83D DE00 gives 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        latin1 = latin1 && c <= 0xFF;
        payload += static_cast<wchar_t>(c);
    }
    payload += L'#';
    payload += std::to_wstring(QrKindOfFormType(formType));

    ZXing::BitMatrix modules;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // No margin from ZXing, or the quiet zone would be counted twice.
        writer.setMargin(0);
        // The encoder chooses the mode; texts beyond Latin-1 (Turkish names)
        // go as UTF-8 so they read back as written.
        if (!latin1) writer.setEncoding(ZXing::CharacterSet::UTF8);
        modules = writer.encode(payload, 0, 0);
    } catch (const std::exception&) {
        return {};
    }

    const int size = modules.width() + 2 * kQuietZone; // Rows == Columns
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int r = 0; r < size; ++r) {
        for (int c = 0; c < size; ++c) {
            const int mx = c - kQuietZone;
            const int my = r - kQuietZone;
            const bool inside = mx >= 0 && my >= 0 && mx < modules.width() && my < modules.height();
            if (!inside || !modules.get(mx, my)) continue;
            // With size 29, the module at column 4, row 4 lands at x 4, y 24: top left goes to
            // bottom left.
            if (rotate)
                image.setPixel(r, size - 1 - c, qRgb(0, 0, 0));
            else
                image.setPixel(c, r, qRgb(0, 0, 0));
        }
    }
    return image;
}

} // namespace zembrik
