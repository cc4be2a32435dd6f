#pragma once
// Where the program prints the QR code of its school sheets, and so where
// the reader looks for it first: a square of the upright 300-dpi 'D' sheet,
// in pixels from the page's top left (the '@' sheet holds it turned).

namespace zembrik {

struct SheetQrPlace {
    int left = 0, top = 0, side = 0;
};

inline constexpr SheetQrPlace kSheetQrPlace{380, 920, 200};
// The 300-dpi A4 page the place is measured on.
inline constexpr int kSheetWidthPx = 2480, kSheetHeightPx = 3508;

} // namespace zembrik
