#include "sheetgen/print_pictures.h"

#include <stdexcept>

#include "sheetgen/camera_cards.h"
#include "sheetgen/camera_renderer.h"

namespace zembrik::sheetgen {

const std::vector<PrintPictureEntry>& printPictureTable()
{
    // Cards whose frame the list gives as the whole picture, then those it places inside a larger
    // picture. 17 and 66 are left out: the list's frames for them have another shape than the
    // frame the camera reader expects of those codes.
    static const std::vector<PrintPictureEntry> table = {
        {"1-3_6_1_300dpi.jpg", 67, {0, 0, 2146, 1233}},  {"ZMB-C40_300dpi.jpg", 47, {51, 583, 1645, 1452}},
        {"ZMB-C15YT_300dpi.jpg", 23, {0, 0, 908, 595}},  {"ZMB-C15DTT_300dpi.jpg", 30, {0, 0, 1647, 757}},
        {"4-8_6_1_300dpi.jpg", 67, {0, 0, 2146, 1233}},  {"ZMBD40_grid.jpg", 27, {51, 582, 1645, 1452}},
        {"ZMBD20_grid.jpg", 19, {51, 702, 1645, 796}},   {"ZMB-D20DTT_300dpi.jpg", 29, {0, 0, 1647, 757}},
        {"9-12_6_1_300dpi.jpg", 67, {0, 0, 2146, 1233}}, {"ZMB-E50_300dpi.jpg", 36, {50, 706, 1649, 1370}},
        {"ZMB-E50YT_300dpi.jpg", 54, {0, 0, 2099, 595}}, {"ZMB-E30YT_300dpi.jpg", 26, {0, 0, 1399, 595}},
        {"ZMB-E20YT_300dpi.jpg", 24, {0, 0, 1049, 595}}, {"ZMB-E20_300dpi.jpg", 21, {49, 702, 1649, 1045}},
    };
    return table;
}

cv::Mat printPicture(const PrintPictureEntry& entry)
{
    cv::Mat card = renderCardPage(cameraCard(entry.code));
    if (card.size() != entry.frame.size())
        throw std::logic_error("card " + std::to_string(entry.code) + " does not have the frame of " + entry.fileName);
    if (entry.frame.x == 0 && entry.frame.y == 0) return card;
    // A margin below the card as wide as the one beside it.
    cv::Mat page(entry.frame.y + entry.frame.height + entry.frame.x, entry.frame.x * 2 + entry.frame.width, CV_8UC1,
                 cv::Scalar(255));
    card.copyTo(page(entry.frame));
    return page;
}

std::string lowResolutionName(const std::string& fileName)
{
    const std::size_t at = fileName.find("_300dpi");
    if (at != std::string::npos) return fileName.substr(0, at) + "_72dpi" + fileName.substr(at + 7);
    const std::size_t dot = fileName.rfind('.');
    return fileName.substr(0, dot) + "_72dpi" + fileName.substr(dot);
}

} // namespace zembrik::sheetgen
