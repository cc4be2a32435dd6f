/*
 * Fills the font set through one helper and can later shrink every font in it except the title.
 */
#include "platform/pdf_font_set.h"

namespace zembrik::pdf {

namespace {
Font Verdana(double size, bool bold, Rgb color)
{
    Font font;
    font.face = "Verdana";
    font.size = size;
    font.bold = bold;
    font.color = color;
    return font;
}
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kNavy{0, 0, 128};
} // namespace

PdfFontSet CreatePdfFonts()
{
    // The values are matched by position, so they must follow the order in which PdfFontSet
    // declares its members.
    return {Verdana(6, false, kBlack), Verdana(6, true, kBlack), Verdana(6, true, kBlack),
            Verdana(12, true, kBlack), Verdana(6, false, kNavy), Verdana(6, true, kNavy)};
}

void SetSmallPdfFontSizes(PdfFontSet& fonts)
{
    for (Font* font :
         {&fonts.PdfTextFont, &fonts.PdfBoldFont, &fonts.PdfCaptionFont, &fonts.PdfNavyFont, &fonts.PdfNavyBoldFont})
        font->size = 5;
}

} // namespace zembrik::pdf
