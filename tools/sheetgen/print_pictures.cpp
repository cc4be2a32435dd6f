/*
 * Draws the print picture for each entry of the models table and works out where a choice's centre
 * falls in it. The entry's code selects the source: a strip form, the layout 66 camera card, or
 * another card of the family; printLayout makes the same choice for the fields. The entry's frame
 * ties the two halves together, since printPicture checks or scales the drawing to it and
 * printedPoint scales the layout's fractions by it. Two models have pictures turned a quarter
 * counter-clockwise, and printedPoint treats each separately.
 */
#include "sheetgen/print_pictures.h"

#include <cmath>
#include <stdexcept>

#include <opencv2/imgproc.hpp>

#include "sheetgen/camera_cards.h"
#include "sheetgen/camera_renderer.h"
#include "sheetgen/sheet_renderer.h"
#include "sheetgen/strip_forms.h"

namespace zembrik::sheetgen {

namespace {

constexpr int kTurnedCard = 52; // its picture holds the card a quarter turn counter-clockwise

cv::Mat stripModelPicture(const StripForm& form)
{
    cv::Mat page = renderScannerFormPage(form.timingFrameRight);
    if (carriesSchoolCode(form)) drawSchoolCodeBubbles(page);
    drawStripMarks(page, form);
    if (form.landscape) {
        // The marks are drawn before the turn and so turn with the page. The session bubbles come
        // after it, so that they stand upright in the finished picture; swapping the steps would
        // lay them on their side.
        cv::rotate(page, page, cv::ROTATE_90_COUNTERCLOCKWISE);
        drawUprightSessionBubbles(page, form);
    }
    return page;
}

bool isStripModel(int code)
{
    for (const StripForm& f : stripForms())
        if (f.code == code) return true;
    return false;
}

} // namespace

const std::vector<PrintPictureEntry>& printPictureTable()
{
    // One entry per model of the forms list. The school models 'D' differ in their layout number
    // only; our one scanner sheet serves them all.
    const cv::Rect d(82, 338, 2317, 2898);
    // Built on the first call and shared afterwards, so references to its entries stay valid. The
    // entries with code 68, which is 'D' in ASCII, all share the frame d.
    static const std::vector<PrintPictureEntry> table = {
        {"1-3_6_1_A4P_300dpi.jpg", 68, d},
        {"1-3_6_1_300dpi.jpg", 67, {0, 0, 2146, 1233}},
        {"ZMB-C40_300dpi.jpg", 47, {51, 583, 1645, 1452}},
        {"ZMB-C15YT_300dpi.jpg", 23, {0, 0, 908, 595}},
        {"ZMB-C15DTT_300dpi.jpg", 30, {0, 0, 1647, 757}},
        {"EU2_4_1_A4P_300dpi.jpg", 68, d},
        {"SEU2_3_1_A4P_300dpi.jpg", 68, d},
        {"EU3_5_1_A4P_300dpi.jpg", 68, d},
        {"SEU3_4_1_A4P_300dpi.jpg", 68, d},
        {"4-8_6_1_A4P_300dpi.jpg", 68, d},
        {"4-8_6_1_300dpi.jpg", 67, {0, 0, 2146, 1233}},
        {"ZMBD40_grid.jpg", 27, {51, 582, 1645, 1452}},
        {"ZMBD20_grid.jpg", 19, {51, 702, 1645, 796}},
        {"ZMB-D20YT_300dpi.jpg", 17, {0, 0, 1049, 595}},
        {"ZMB-D20DTT_300dpi.jpg", 29, {0, 0, 1647, 757}},
        {"ZMB-D10DTT_300dpi.jpg", 66, {0, 0, 1143, 757}},
        {"HB4_6_1_A4P_300dpi.jpg", 68, d},
        {"EU4_6_1_A4P_300dpi.jpg", 68, d},
        {"SEU4_4_1_A4P_300dpi.jpg", 68, d},
        {"SDT5-8_1_1_A4P_300dpi.jpg", 68, d},
        {"TYT9-12_4_2_A4L_300dpi.jpg", 64, {81, 209, 2316, 3100}},
        {"TYT9-12_4_2_300dpi.jpg", kTurnedCard, {0, 0, 1558, 2171}},
        {"9-12_6_1_A4P_300dpi.jpg", 68, d},
        {"9-12_6_1_300dpi.jpg", 67, {0, 0, 2146, 1233}},
        {"ZMB-E50_300dpi.jpg", 36, {50, 706, 1649, 1370}},
        {"ZMB-E50YT_300dpi.jpg", 54, {0, 0, 2099, 595}},
        {"ZMB-E30YT_300dpi.jpg", 26, {0, 0, 1399, 595}},
        {"ZMB-E20YT_300dpi.jpg", 24, {0, 0, 1049, 595}},
        {"ZMB-E20_300dpi.jpg", 21, {49, 702, 1649, 1045}},
    };
    return table;
}

// Strip models are tested first and layout 66 second; whatever code remains is looked up as a card
// of the family.
Layout printLayout(int code)
{
    if (isStripModel(code)) return stripLayout(stripForm(code));
    if (code == camera::kLayoutNumber) return cameraLayout66();
    return cameraCardLayout(cameraCard(code));
}

cv::Mat printPicture(const PrintPictureEntry& entry)
{
    if (isStripModel(entry.code)) {
        const StripForm& form = stripForm(entry.code);
        // The form's measurements are cut to whole pixels before comparing. A mismatch stops the
        // run, because printedPoint would otherwise place choices by a frame that the drawing does
        // not have.
        if (entry.frame !=
            cv::Rect(int(form.frameLeft), int(form.frameTop), int(form.frameWidth), int(form.frameHeight)))
            throw std::logic_error("model " + std::to_string(entry.code) + " does not have the frame of " +
                                   entry.fileName);
        return stripModelPicture(form);
    }
    cv::Mat card;
    if (entry.code == camera::kLayoutNumber) {
        // The whole picture is the card's frame, at the size the forms list gives it.
        const cv::Mat page = renderCameraCardPage();
        const cv::Rect frame{int(camera::kFrameLeft), int(camera::kFrameTop), int(camera::kFrameWidth),
                             int(camera::kFrameHeight)};
        // Scaling to the entry's size means the size check below holds for this card.
        cv::resize(page(frame), card, entry.frame.size(), 0, 0, cv::INTER_AREA);
    } else {
        card = renderCardPage(cameraCard(entry.code));
        // The turn swaps width and height, and the entry's 1558 x 2171 is the size after it, so it
        // must come before the size check.
        if (entry.code == kTurnedCard) cv::rotate(card, card, cv::ROTATE_90_COUNTERCLOCKWISE);
    }
    if (card.size() != entry.frame.size())
        throw std::logic_error("card " + std::to_string(entry.code) + " does not have the frame of " + entry.fileName);
    if (entry.frame.x == 0 && entry.frame.y == 0) return card;
    // A margin below the card as wide as the one beside it.
    cv::Mat page(entry.frame.y + entry.frame.height + entry.frame.x, entry.frame.x * 2 + entry.frame.width, CV_8UC1,
                 cv::Scalar(255));
    card.copyTo(page(entry.frame));
    return page;
}

PagePoint printedPoint(const PrintPictureEntry& entry, const Choice& c, double pictureHeight)
{
    const double l = entry.frame.x, t = entry.frame.y, w = entry.frame.width, h = entry.frame.height;
    // This frame is measured on the turned picture, so its height is the upright card's width. The
    // card's x runs up the picture: centreX 0.25 gives a = trunc(0.5 + 542.75) = 543 and y = 2171
    // - 543 = 1628.
    if (entry.code == kTurnedCard) {
        const double a = std::trunc(l + 0.5 + h * c.centreX);
        return {std::trunc(t + 0.5 + w * c.centreY), std::trunc(h - a)};
    }
    // '@' is 64 in ASCII, the code of the A4L entry. Its frame is measured on the page before the
    // turn, so width still goes with centreX, and the flip needs the height of the whole turned
    // picture. This is the only case that uses pictureHeight.
    if (entry.code == '@')
        return {std::trunc(t + 0.5 + h * c.centreY), pictureHeight - std::trunc(l + 0.5 + w * c.centreX)};
    // Adding 0.5 and truncating rounds to the nearest pixel: left 51, width 1645 and centreX 0.5
    // give 51 + 0.5 + 822.5 = 874.
    return {std::trunc(l + 0.5 + w * c.centreX), std::trunc(t + 0.5 + h * c.centreY)};
}

cv::Mat uprightKeySheetPicture()
{
    // The turned card's frame laid upright, its letters where the answer-key
    // sheets mark them: unturned fractions of a frame as wide as the turned
    // picture, so the card's columns come closer and its rows further apart.
    const PrintPictureEntry* turned = nullptr;
    for (const PrintPictureEntry& e : printPictureTable())
        if (e.code == kTurnedCard) turned = &e;
    if (turned == nullptr) throw std::logic_error("no turned card in the forms list");
    const cv::Rect frame = turned->frame;
    cv::Mat page(frame.y + frame.height, frame.x + frame.width, CV_8UC1, cv::Scalar(255));
    for (const Item& item : printLayout(kTurnedCard).items)
        for (const Choice& c : item.choices) {
            // Only letter choices are drawn, with value codes 1 to 26 standing for A to Z; the
            // bubble's text below relies on that range.
            if (c.type != 3 || c.valueCode < 1 || c.valueCode > 26) continue;
            const PagePoint p{std::trunc(frame.x + 0.5 + frame.width * c.centreX),
                              std::trunc(frame.y + 0.5 + frame.height * c.centreY)};
            drawBubble(page, p, 30.0, 34.0, std::string(1, char('A' + c.valueCode - 1)), 18.0);
        }
    return page;
}

const std::vector<PictureAlias>& keySheetPictureAliases()
{
    // The second name of each pair is a file name from printPictureTable or what lowResolutionName
    // makes of one, so renaming a picture there means changing it here too.
    static const std::vector<PictureAlias> aliases = {
        {"ZMB-D20YT_6_300dpi.jpg", "ZMB-D20YT_300dpi.jpg"}, {"ZMB-D20YT_6_72dpi.jpg", "ZMB-D20YT_72dpi.jpg"},
        {"ZMB-E20YT_6_300dpi.jpg", "ZMB-E20YT_300dpi.jpg"}, {"ZMB-E20YT_6_72dpi.jpg", "ZMB-E20YT_72dpi.jpg"},
        {"ZMB-D120_300dpi.jpg", "1-3_6_1_300dpi.jpg"},      {"ZMB-D120_72dpi.jpg", "1-3_6_1_72dpi.jpg"},
        {"ZMBD20_grid_72.jpg", "ZMBD20_grid_72dpi.jpg"},    {"ZMBD40_grid_72.jpg", "ZMBD40_grid_72dpi.jpg"},
    };
    return aliases;
}

std::string lowResolutionName(const std::string& fileName)
{
    const std::size_t at = fileName.find("_300dpi");
    // The 7 is the length of "_300dpi". A name without that part gets the suffix before its
    // extension, so ZMBD40_grid.jpg becomes ZMBD40_grid_72dpi.jpg.
    if (at != std::string::npos) return fileName.substr(0, at) + "_72dpi" + fileName.substr(at + 7);
    const std::size_t dot = fileName.rfind('.');
    return fileName.substr(0, dot) + "_72dpi" + fileName.substr(dot);
}

} // namespace zembrik::sheetgen
