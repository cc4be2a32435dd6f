#pragma once
// Blank pictures of the camera cards under the names and with the frames the program's printing
// looks for in its forms folder.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace zembrik::sheetgen {

struct PrintPictureEntry {
    std::string fileName; // 300-dpi picture
    int code;             // form-type code of the card
    cv::Rect frame;       // where the printing takes the card's frame to be
};

// The models of the forms list that one of our cards serves, in list order.
const std::vector<PrintPictureEntry>& printPictureTable();

// The 300-dpi picture of an entry: the card with its frame where the entry says, on white.
cv::Mat printPicture(const PrintPictureEntry& entry);

// Name of the 72-dpi twin: "_300dpi" becomes "_72dpi", or "_72dpi" goes before the extension.
std::string lowResolutionName(const std::string& fileName);

} // namespace zembrik::sheetgen
