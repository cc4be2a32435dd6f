#pragma once
// Blank pictures of our cards and sheets under the names and with the frames the program's printing
// looks for in its forms folder.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sheetgen/sheet_geometry.h"

namespace zembrik::sheetgen {

struct PrintPictureEntry {
    std::string fileName; // 300-dpi picture
    int code;             // form-type code of the model: the layout the printing fetches
    cv::Rect frame;       // where the printing takes the layout's frame to be
};

// The models of the forms list that one of our cards or sheets serves, in list order.
const std::vector<PrintPictureEntry>& printPictureTable();

// The 300-dpi picture of an entry: the card or sheet with its frame where the entry says.
cv::Mat printPicture(const PrintPictureEntry& entry);

// The layout the printing fetches for an entry's model.
Layout printLayout(int code);

// Where the printing puts a choice's centre on the entry's picture (of height `pictureHeight`):
// models 52 and '@' hold their layout's frame a quarter turn against the picture.
PagePoint printedPoint(const PrintPictureEntry& entry, const Choice& choice, double pictureHeight);

// Further names the answer-key sheets look pictures up by: each is the picture of a model of the
// forms list (the same code and frame) under the key sheet's own name, at 300 or 72 dpi.
struct PictureAlias {
    std::string fileName;
    std::string sameAs; // a picture written under its own name first
};
const std::vector<PictureAlias>& keySheetPictureAliases();

// The answer-key sheet of the turned card (code 52): its letters drawn upright, where the key
// sheets' frame rule puts them on a picture as wide as the turned one.
inline constexpr const char* kUprightKeySheetName = "ZMB-E_160-YGS-dikey-300dpi.jpg";
inline constexpr const char* kUprightKeySheetLowName = "ZMB-E_160-YGS-dikey-72dpi.jpg";
cv::Mat uprightKeySheetPicture();

// Name of the 72-dpi twin: "_300dpi" becomes "_72dpi", or "_72dpi" goes before the extension.
std::string lowResolutionName(const std::string& fileName);

} // namespace zembrik::sheetgen
