/*
 * Copies a rectangle of the root window into a QImage and then paints the pointer's picture over
 * it. The display connection is opened and closed within the call. No connection, no captured
 * image or a pixel size other than 32 bits gives a null image; a missing pointer picture still
 * gives the screen.
 */
#include "screen_grab.h"

#include <QPainter>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace zembrik {

QImage GrabScreenWithPointer(const QRect& region)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    QImage out;
    const Window root = DefaultRootWindow(display);
    if (XImage* image = XGetImage(display, root, region.x(), region.y(), static_cast<unsigned>(region.width()),
                                  static_cast<unsigned>(region.height()), AllPlanes, ZPixmap)) {
        // The QImage first borrows the X image's buffer; copy() gives it pixels of its own before
        // XDestroyImage frees that buffer.
        if (image->bits_per_pixel == 32)
            out = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                         image->bytes_per_line, QImage::Format_RGB32)
                      .copy();
        XDestroyImage(image);
    }
    int event = 0, error = 0;
    if (!out.isNull() && XFixesQueryExtension(display, &event, &error) != 0) {
        if (XFixesCursorImage* cursor = XFixesGetCursorImage(display)) {
            QImage sprite(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
            // XFixes stores each pixel in an unsigned long, 64 bits wide on many systems, so the
            // pixels are narrowed one by one instead of wrapping the array.
            for (int y = 0; y < cursor->height; ++y)
                for (int x = 0; x < cursor->width; ++x)
                    sprite.setPixel(x, y, static_cast<QRgb>(cursor->pixels[y * cursor->width + x]));
            QPainter painter(&out);
            // The reported position is that of the hotspot. With the pointer at x 500, a hotspot
            // of 4 and a region starting at 100, the sprite is drawn at 396.
            painter.drawImage(cursor->x - cursor->xhot - region.x(), cursor->y - cursor->yhot - region.y(), sprite);
            XFree(cursor);
        }
    }
    XCloseDisplay(display);
    return out;
}

} // namespace zembrik
