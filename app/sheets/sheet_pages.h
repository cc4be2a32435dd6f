#pragma once
// Lays the sheets of one PDF file on its pages: one or two to a page, with
// a caption table above each sheet of the captioned models.

#include "sheets/sheet_models.h"

#include "platform/pdf_document.h"
#include "platform/pdf_font_set.h"

#include <memory>
#include <optional>
#include <string>

namespace zembrik {

class SheetPages {
public:
    // `econoX`, `econoY`: the stored shift, hundredths of a millimetre.
    // `page` replaces the code's page (the other tabs' models).
    SheetPages(int code, bool doublePP, int econoX, int econoY, const pdf::PdfFontSet& fonts,
               const std::optional<SheetPageFormat>& page = std::nullopt);

    // The sheet `item` is `widthPt` points wide; `caption` is used by the
    // captioned models only.
    void PlaceSheetOnPage(const pdf::Item& item, int widthPt, std::string_view caption);

    pdf::PdfDocument& document() { return *document_; }
    int SheetsPlaced = 0;
    int PageSection = 0;

    // A table of one column `widthMm` wide, without rules, holding the line.
    std::shared_ptr<pdf::RenderTable> SheetCaptionTable(std::string_view caption, double widthMm) const;

private:
    int code_;
    bool doublePP_;
    int econoX_, econoY_;
    pdf::PdfFontSet fonts_;
    std::unique_ptr<pdf::PdfDocument> document_;
};

} // namespace zembrik
