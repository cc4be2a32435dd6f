/*
 * Writes blank answer sheets from one picture to a PDF, one or two to a page, and opens the file.
 * WriteBlankSheetPdf checks the picture, settles resolution and layout from the options, tab and
 * code, places each copy and saves the result in the log folder. The presets for the options
 * dialog and the writer share the LocksDialog rule, so a locked sheet is written in high
 * resolution whatever the options hold. A failure on the way puts a message in the result and
 * leaves its file unset.
 */
#include "sheets/blank_sheets.h"

#include "sheets/sheet_run.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/pdf_document.h"
#include "platform/pdf_writer.h"
#include "platform/qt_text.h"

#include "model/file_names.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zembrik {

namespace {

constexpr int kLandscape = '@'; // 64
constexpr int kPortrait = 'D';  // 68
constexpr int kTwoUpInTables = '4';

// The codes each tab holds its full-page sheets under.
bool LocksDialog(SheetTab tab, int code)
{
    // The tab matters as much as the code: 'F' locks the dialog under OurForms only, and '@' under
    // Forms and MyForms only.
    switch (tab) {
    case SheetTab::Forms:
    case SheetTab::MyForms:
        return code == kLandscape || code == kPortrait;
    case SheetTab::OurForms:
        return code == 'F';
    case SheetTab::Maker:
        return code == kPortrait;
    }
    return false;
}

// Sets both choices and disables their controls, so the user cannot move a full-page sheet off
// high resolution and one per page.
void Lock(PdfOptState& s)
{
    s.HighResCheck = true;
    s.HighResCheckEnabled = false;
    s.TickSinglePP();
    s.DoublePPEnabled = false;
}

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

void Show(const BlankSheetInputs& in, BlankSheetResult& result, const UiTextRef& text, const UiTextRef& caption,
          const std::u16string& tail)
{
    std::u16string line = GetText(text);
    // The space goes in only after a non-empty text, so a missing text leaves the tail without a
    // leading blank.
    if (!tail.empty()) line += (line.empty() ? u"" : u" ") + tail;
    result.message = line;
    // The message is already in the result, so a caller without dialogs still gets it.
    if (in.dialogs) in.dialogs->showError(in.parent, toQString(line), toQString(GetText(caption)));
}

std::shared_ptr<const pdf::RenderImage> RasterOf(const QImage& picture, int widthPt)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(rgb.width()) * rgb.height());
    // Copying by scan line packs the rows at exactly four bytes a pixel, without relying on how
    // QImage spaces them in memory. The conversion to ARGB32 above is what makes that pixel size
    // hold for every source picture.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(&argb[static_cast<std::size_t>(y) * rgb.width()], rgb.constScanLine(y),
                    static_cast<std::size_t>(rgb.width()) * 4);
    return pdf::RenderImage::FromPixels(rgb.width(), rgb.height(), std::move(argb), widthPt);
}

} // namespace

void ApplyBlankPresets(PdfOptState& s, SheetTab tab, int code)
{
    s.CopyCountEnabled = true;
    if (tab == SheetTab::Forms) {
        s.HighResCheck = true;
        s.HighResCheckEnabled = false;
        if (LocksDialog(tab, code)) {
            s.TickSinglePP();
            s.DoublePPEnabled = false;
        } else {
            s.DoublePPEnabled = true;
        }
        return;
    }
    // On these tabs a code that does not lock leaves the resolution and page choices as they were;
    // only Forms sets them for every code.
    if (LocksDialog(tab, code)) Lock(s);
}

bool BlankHighResolution(const PdfOptState& s, SheetTab tab, int code)
{
    return s.HighResCheck || LocksDialog(tab, code);
}

// A two-per-page choice left over from Forms has no effect on another tab.
bool BlankTwoPerPage(const PdfOptState& s, SheetTab tab) { return tab == SheetTab::Forms && s.DoublePP; }

SheetPageFormat BlankPageFormat(SheetTab tab, int code, bool twoPerPage, bool ourLandscape)
{
    // The height comes before the width: portrait is 297 high and 210 wide.
    const SheetPageFormat portrait{297, 210, 0, 0, 0, 0}, landscape{210, 297, 0, 0, 0, 0};
    switch (tab) {
    case SheetTab::Forms:
        if (twoPerPage) {
            if (IsStackedModel(code)) return {297, 210, 5, 10, 5, 5};
            if (code == kTwoUpInTables) return {210, 297, 0, 10, 5, 5};
            return landscape;
        }
        if (code == kLandscape) return landscape;
        if (code == kPortrait) return portrait;
        return {297, 210, 5, 10, 5, 5};
    case SheetTab::OurForms:
        return ourLandscape ? landscape : portrait;
    case SheetTab::MyForms:
    case SheetTab::Maker:
        // A code chosen on another tab has no page of its own: A4 portrait.
        return code == kLandscape ? landscape : portrait;
    }
    return portrait;
}

BlankPlacement BlankSheetPlace(int code, bool twoPerPage, int copy, int widthPt)
{
    // Copies count from 0, and two share a section: copies 0 to 4 go to sections 0, 0, 1, 1 and 2,
    // the odd ones in the second half.
    if (!twoPerPage) return {copy, 0, 0, false};
    const bool even = copy % 2 == 0;
    BlankPlacement p{copy / 2, 0, 0, false};
    if (IsStackedModel(code)) {
        // 149 mm is half of the 297 mm page height, rounded up, so the second sheet starts just
        // below the middle.
        p.y = even ? 0 : pdf::MmToPoints(149);
    } else if (code == kTwoUpInTables) {
        p.inTable = true;
        p.x = even ? 0 : pdf::MmToPoints(145);
    } else {
        // The second sheet starts where the first one ends, so the offset follows the drawn width.
        p.x = even ? 0 : widthPt;
    }
    return p;
}

BlankSheetResult WriteBlankSheetPdf(const BlankSheetInputs& in)
{
    BlankSheetResult result;
    // With no model chosen there is nothing to write, and the empty result carries no message.
    if (in.code == kNoSheetModel) return result;
    if (in.picture.isNull() ||
        (in.frame && !PictureHoldsFrame(in.picture.width(), in.picture.height(), *in.frame, 1.0))) {
        Show(in, result, kSheetNoPictureText, kWarningCaptionText, in.picturePath.u16string());
        return result;
    }
    const bool twoPerPage = BlankTwoPerPage(in.options, in.tab);
    const bool highRes = BlankHighResolution(in.options, in.tab, in.code);
    // Without high resolution one pixel takes one point, so a picture 595 pixels wide is drawn 595
    // points wide. RasterOf passes on all the pixels either way; only the drawn width changes.
    const int widthPt = highRes ? SheetWidthPoints(in.picture.width()) : in.picture.width();
    // Converted once and shared by all the copies, so more copies do not repeat the pixel data in
    // memory.
    const std::shared_ptr<const pdf::RenderImage> image = RasterOf(in.picture, widthPt);
    if (!image) {
        Show(in, result, kSheetNoPictureText, kWarningCaptionText, in.picturePath.u16string());
        return result;
    }

    pdf::PdfDocument document(SetupOf(BlankPageFormat(in.tab, in.code, twoPerPage, in.ourLandscape)));
    document.hasHeader = false;
    document.hasFooter = false;
    // Zero or a negative count still gives one sheet.
    const int copies = std::max(1, in.copies);
    for (int i = 0; i < copies; ++i) {
        const BlankPlacement at = BlankSheetPlace(in.code, twoPerPage, i, widthPt);
        pdf::RenderCell& section = *document.Section(at.section).cell;
        if (!at.inTable) {
            section.AddItem(at.x, at.y, image);
            continue;
        }
        auto table = std::make_shared<pdf::RenderTable>(std::vector<double>{double(pdf::MmToPoints(145))});
        table->border = pdf::kBorderNone;
        table->padding = {1, 5, 1, 5};
        pdf::Font font = in.fonts.PdfBoldFont;
        font.size = 6;
        table->Cell(0, 0).cell->AddText("", font, pdf::Align::Left);
        table->Cell(0, 0).cell->AddParagraph().AddItem(0, pdf::MmToPoints(2), image);
        // The left table goes into a paragraph of its own, the right one straight onto the
        // section, 145 mm across.
        if (i % 2 == 0)
            section.AddParagraph().AddItem(0, 0, table);
        else
            section.AddItem(at.x, 0, table);
    }
    result.sections = static_cast<int>(document.sections().size());

    char stamp[32];
    // Zero padding makes the names sort by time; the 15 characters and the terminator fit the
    // buffer.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", in.moment.year, in.moment.month, in.moment.day,
                  in.moment.hour, in.moment.minute, in.moment.second);
    const std::string prefix = Utf16ToUtf8(GetText(kBlankSheetPrefixText));
    // An empty prefix skips the cleaning, and the stamp alone is the name. Two sheets written
    // within one second get the same stem, so the path must come from FreeFilePath rather than be
    // joined here.
    const std::string stem = (prefix.empty() ? std::string() : CleanFileNamePart(prefix, 80)) + stamp;
    const std::filesystem::path path = FreeFilePath(in.logFolder, stem, ".pdf");
    if (!pdf::WritePdf(document, path)) {
        Show(in, result, kSheetWriteFailedText, kWarningCaptionText, path.u16string());
        return result;
    }
    // Set before opening, so a file that was written but could not be opened is still returned,
    // together with the message.
    result.file = path;
    const std::u16string unopened = OpenSheetFile(in.opener, in.dialogs, in.parent, path);
    if (!unopened.empty()) result.message = unopened;
    return result;
}

} // namespace zembrik
