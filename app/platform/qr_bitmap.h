#pragma once
// The QR code printed on an answer sheet: the caller's text and the kind of
// the sheet's form type, one pixel per module, a quiet zone of four modules,
// black on white.

#include <QImage>

#include <string_view>

namespace zembrik {

// The longest caller text: the payload ("<text>#<kind>") has room for 99
// characters. A longer text is refused rather than cut, since a cut code
// would read back as other data.
inline constexpr int kQrTextMax = 97;

// 1 for 'D', 2 for '@', 3 for ':', 4 for '<', 5 for 'F', otherwise 0.
int QrKindOfFormType(char formType);

// A null image when the text is too long or cannot be encoded. With `rotate`
// the symbol is turned a quarter turn counter-clockwise.
QImage MakeQrBitmap(std::u16string_view text, char formType, bool rotate);

} // namespace zembrik
