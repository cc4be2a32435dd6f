/*
 * Builds the PDF document of one output file and puts sheets on it, one call at a time. The
 * constructor fixes the page; PlaceSheetOnPage then picks the spot from the model code, the
 * two-to-a-page flag and the running counters, so sheets must arrive in print order. SheetsPlaced
 * tells the first sheet of a page from the second, and PageSection is the section being written
 * to.
 */
#include "sheets/sheet_pages.h"

namespace zembrik {

namespace {
pdf::PageSetup SetupOf(const SheetPageFormat& f)
{
    pdf::PageSetup page;
    page.widthMm = f.widthMm;
    page.heightMm = f.heightMm;
    page.marginLeftMm = f.leftMm;
    page.marginTopMm = f.topMm;
    page.marginRightMm = f.rightMm;
    page.marginBottomMm = f.bottomMm;
    return page;
}
} // namespace

SheetPages::SheetPages(int code, bool doublePP, int econoX, int econoY, const pdf::PdfFontSet& fonts,
                       const std::optional<SheetPageFormat>& page)
    : code_(code), doublePP_(doublePP), econoX_(econoX), econoY_(econoY), fonts_(fonts),
      document_(std::make_unique<pdf::PdfDocument>(SetupOf(page ? *page : PageFormatFor(code, doublePP))))
{
    document_->hasHeader = false;
    document_->hasFooter = false;
}

std::shared_ptr<pdf::RenderTable> SheetPages::SheetCaptionTable(std::string_view caption, double widthMm) const
{
    auto table = std::make_shared<pdf::RenderTable>(std::vector<double>{double(pdf::MmToPoints(widthMm))});
    table->border = -1;
    table->padding = {double(pdf::MmToPoints(0.5)), double(pdf::MmToPoints(2)), double(pdf::MmToPoints(0.5)),
                      double(pdf::MmToPoints(2))};
    table->Cell(0, 0).cell->AddText(caption, fonts_.PdfBoldFont, pdf::Align::Left);
    return table;
}

void SheetPages::PlaceSheetOnPage(const pdf::Item& item, int widthPt, std::string_view caption)
{
    auto section = [this]() -> pdf::RenderCell& { return *document_->Section(PageSection).cell; };
    const bool even = SheetsPlaced % 2 == 0;
    if (doublePP_) {
        // The section advances only when a third, fifth or later odd sheet arrives, so PageSection
        // stays on the page in use. This must come before section() is called, which reads the
        // counter afresh.
        if (SheetsPlaced > 0 && even) ++PageSection;
        if (IsStackedModel(code_)) {
            auto table = SheetCaptionTable(caption, 190);
            if (even) {
                section().AddParagraph().AddItem(0, 0, table);
                section().AddParagraph().AddItem(0, 0, item);
            } else {
                section().AddItem(0, pdf::MmToPoints(142), table);
                section().AddItem(0, pdf::MmToPoints(149), item);
            }
        } else if (code_ == '4') {
            auto table = SheetCaptionTable(caption, 145);
            // The picture sits inside the caption table's cell, so placing the table moves both;
            // the second table starts 145 mm across, exactly one table width.
            table->Cell(0, 0).cell->AddParagraph().AddItem(0, pdf::MmToPoints(2), item);
            if (even)
                section().AddParagraph().AddItem(0, 0, table);
            else
                section().AddItem(pdf::MmToPoints(145), 0, table);
        } else {
            section().AddItem(even ? 0 : widthPt, 0, item);
        }
        ++SheetsPlaced;
        return;
    }
    if (HasSheetCaption(code_)) {
        section().AddParagraph().AddItem(0, 0, SheetCaptionTable(caption, 190));
        section().AddParagraph().AddItem(0, 0, item);
    } else {
        // The stored shift applies only here, to uncaptioned models with one sheet to a page.
        section().AddParagraph().AddItem(EconoShiftPoints(econoX_), EconoShiftPoints(econoY_), item);
    }
    // With one sheet to a page the counter moves on at once, so it ends equal to the number of
    // pages.
    ++PageSection;
    ++SheetsPlaced;
}

} // namespace zembrik
