#pragma once
// Pictures of filled-in sheets for trying the reading without paper: every
// student of the selection on the chosen generic template, pre-filled as
// the PDF run fills it and answered as a pupil would, saved as upright A4
// JPEG pictures of 1240 x 1754 pixels into a new folder in the log folder.

#include "sheets/generic_template_sheet.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace zembrik {

class Dialogs;
struct ListRegistry;

inline constexpr UiTextRef kTestDataFolderFailedText{"NoForm", "Message", 129};
inline constexpr UiTextRef kTestDataWriteFailedText{"NoForm", "Message", 130};

inline constexpr int kTestPictureWidth = 1240;
inline constexpr int kTestPictureHeight = 1754;
// Students between two steps of the progress text.
inline constexpr int kTestDataBatch = 500;

struct TestDataInputs {
    SheetContext context;
    GenericSheetSetup setup;
    std::filesystem::path picture, logFolder;
    const ListRegistry* lists = nullptr;
    std::vector<int> studentIds;
    RunMoment moment;
    std::uint32_t seed = 0; // of the pupils' answers
    // The reader takes smaller files for junk: each picture is at least
    // this long.
    std::size_t minFileBytes = 0;
    Dialogs* dialogs = nullptr;
    QWidget* parent = nullptr;
    std::function<void(const std::u16string&)> status;
};

struct TestDataResult {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> pictures;
    // The answer text each picture was marked with (empty when it got none).
    std::vector<std::u16string> answers;
    QImage lastSheet;       // upright, at the template's size
    std::u16string message; // what the run showed, if anything
};

TestDataResult GenerateTestData(const TestDataInputs& inputs);

// The run on the chosen generic template, as its pre-filled PDF run draws
// it; `picture` is the template's picture.
TestDataInputs TestDataRunInputs(const SheetChoice& choice, const std::filesystem::path& picture,
                                 const PdfFormOptions& options);

// The recorded sheet painted over the template, turned upright and
// resampled smoothly to 1240 x 1754.
QImage TestSheetPicture(const QImage& templ, const SheetRecording& recording, int landscape);

// JPEG bytes of the picture: the usual quality, raised until the file is at
// least `minBytes` long (or the quality is at its top).
std::string EncodeTestSheetJpeg(const QImage& picture, std::size_t minBytes, int* quality = nullptr);

} // namespace zembrik
