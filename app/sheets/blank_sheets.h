#pragma once
// Blank copies of the model chosen on one of the four sheet tabs, written
// into one PDF file of the log folder and opened: the dialog's locks for
// the tab and code, the page of each tab, and where each copy goes.

#include "sheets/pdf_options.h"
#include "sheets/sheet_models.h"

#include "platform/pdf_font_set.h"

#include "model/store_status.h"

#include <QImage>

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace zembrik {

class Dialogs;
class FileOpener;

inline constexpr UiTextRef kBlankSheetPrefixText{"NoForm", "MiscItems", 14};

enum class SheetTab { Forms, MyForms, OurForms, Maker };

// The dialog before a run: only the copy count on the other tabs' codes;
// the tab's full-page codes lock one sheet a page in high resolution.
void ApplyBlankPresets(PdfOptState& state, SheetTab tab, int code);
bool BlankHighResolution(const PdfOptState& state, SheetTab tab, int code);
bool BlankTwoPerPage(const PdfOptState& state, SheetTab tab);

SheetPageFormat BlankPageFormat(SheetTab tab, int code, bool twoPerPage, bool ourLandscape);

// Copy `copy` (from 0) of a run: its section, its offset in points, and
// whether it sits in a table of its own (code 52, two a page).
struct BlankPlacement {
    int section = 0;
    int x = 0, y = 0;
    bool inTable = false;
    friend bool operator==(const BlankPlacement&, const BlankPlacement&) = default;
};
BlankPlacement BlankSheetPlace(int code, bool twoPerPage, int copy, int widthPt);

struct BlankSheetInputs {
    SheetTab tab = SheetTab::Forms;
    int code = kNoSheetModel; // the model chosen last, on any tab
    // The tab's own model: its picture as the preview shows it, and where it
    // came from (named when it cannot be used).
    QImage picture;
    std::filesystem::path picturePath;
    // The model's frame at 300 dpi, when it has one: a picture too small to
    // hold it (a half-size copy) is refused, as the pupil and key runs do.
    std::optional<SheetRect> frame;
    PdfOptState options;
    int copies = 1;
    bool ourLandscape = false;
    std::filesystem::path logFolder;
    RunMoment moment;
    pdf::PdfFontSet fonts = pdf::CreatePdfFonts();
    FileOpener* opener = nullptr;
    Dialogs* dialogs = nullptr;
    QWidget* parent = nullptr;
};

struct BlankSheetResult {
    std::filesystem::path file;
    int sections = 0;
    std::u16string message; // what the run showed, if anything
};

BlankSheetResult WriteBlankSheetPdf(const BlankSheetInputs& inputs);

} // namespace zembrik
