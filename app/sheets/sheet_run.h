#pragma once
// The pre-filled sheet run after its dialog: the template and layout
// checks, the batches of students, one PDF file per batch written into the
// log folder and opened, and the closing report of sheets that could not
// carry their fields.

#include "sheets/sheet_steps.h"

#include "platform/pdf_font_set.h"

#include "model/store_status.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zembrik {

class Dialogs;
class FileOpener;
struct ListRegistry;

// The texts the run shows (NoForm).
inline constexpr UiTextRef kSheetPrefixText{"NoForm", "MiscItems", 15};
inline constexpr UiTextRef kSheetClassLabelText{"NoForm", "MiscItems", 10};
inline constexpr UiTextRef kSheetProgressText{"NoForm", "Message", 112};
inline constexpr UiTextRef kSheetNoLayoutText{"NoForm", "Message", 113};
inline constexpr UiTextRef kSheetNoPictureText{"NoForm", "Message", 114};
inline constexpr UiTextRef kSheetWriteFailedText{"NoForm", "Message", 115};
inline constexpr UiTextRef kSheetMisfitText{"NoForm", "Message", 116};
inline constexpr UiTextRef kSheetFilesWrittenText{"NoForm", "Message", 126, "ds"};
inline constexpr UiTextRef kSheetNoStudentsText{"NoForm", "Message", 127};
inline constexpr UiTextRef kSheetFillInSetText{"NoForm", "Message", 128, "d"};
inline constexpr UiTextRef kChooseAFormText{"NoForm", "Message", 133};
// The run's files when no program opened the first.
inline constexpr UiTextRef kSheetFilesUnopenedText{"NoForm", "SheetRunTexts", 0, "ds"};

struct SheetRunInputs {
    SheetContext context; // the answer key included; null when the engine has none
    int formEntry = -1;   // FormSelect's entry; outside 1 to 29 there is no picture
    std::filesystem::path formsFolder, logFolder;
    // The other tabs' models: their picture, and their page when it is not
    // the forms tab's for the code.
    std::filesystem::path picture;
    std::optional<SheetPageFormat> page;
    // The row's own sheets to a file and drawing of a found student, when
    // not the forms tab's.
    int pagesPerFile = 0;
    std::function<SheetNumberTexts(SheetCanvas&, const SheetContext&, const SheetRecords&)> drawSheet;
    const ListRegistry* lists = nullptr;
    std::vector<int> studentIds;
    int econoX = 0, econoY = 0; // hundredths of a millimetre
    RunMoment moment;
    pdf::PdfFontSet fonts = pdf::CreatePdfFonts();
    FileOpener* opener = nullptr;
    Dialogs* dialogs = nullptr;
    QWidget* parent = nullptr;
    // The progress text, repainted as it changes.
    std::function<void(const std::u16string&)> status;
};

struct SheetRunResult {
    std::vector<std::filesystem::path> files;
    std::vector<int> pagesPerFile;
    QImage lastSheet; // the preview of the run's last sheet
    std::vector<std::u16string> misfits;
    std::u16string message; // what the run showed last, if anything
    std::u16string status;  // the status line a run of several files leaves
};

SheetRunResult RunSheetBatches(const SheetRunInputs& inputs);

// Opens a sheet file the run wrote. One that no viewer opens is still made:
// an information box says where it is. Gives the text shown, else empty.
std::u16string OpenSheetFile(FileOpener* opener, Dialogs* dialogs, QWidget* parent, const std::filesystem::path& file);

// The caption line of a sheet on the captioned models.
std::u16string SheetCaption(const SheetRecords& records, const SheetContext& context);

} // namespace zembrik
