#pragma once
// The six fonts every PDF writer of the program sets its texts in. Each
// document takes its own copy, so a writer that changes a size or colour
// changes it for its own document only.

#include "platform/pdf_document.h"

namespace zembrik::pdf {

struct PdfFontSet {
    Font PdfTextFont, PdfBoldFont, PdfCaptionFont, PdfTitleFont, PdfNavyFont, PdfNavyBoldFont;
};

// Verdana throughout: black or navy, regular or bold, 6 points (titles 12).
PdfFontSet CreatePdfFonts();
// Every font but the title one at 5 points.
void SetSmallPdfFontSizes(PdfFontSet& fonts);

} // namespace zembrik::pdf
